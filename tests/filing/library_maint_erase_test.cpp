// Erase Item: the entry's body and row taken out, the rest moved down, and
// the library whole whatever fails on the way.
#include <functional>

#include "filing/library_maint_fixture.h"

namespace {

const Bytes BODY_A = small_body(10);
const Bytes BODY_B = BodyBuilder().track({{0, 0, 2}, {5, 5, 2}, {9, 0, 3}}).text(1, 2, 0x41, "BB").build();
const Bytes BODY_C = BodyBuilder().pin(0, 0).pin(30, 0, 0x40).pin(60, 0, 0x13).build();

Bytes three_entries() {
    return LibraryBuilder().entry("A", BODY_A).entry("BEE", BODY_B).entry("C", BODY_C).build();
}

// A body of `tracks` tracks of 254 segments each (1277 bytes a track).
Bytes large_body(int tracks, int16_t seed) {
    BodyBuilder b;
    for (int t = 0; t < tracks; ++t) {
        std::vector<BodyBuilder::Point> points;
        for (int k = 0; k <= 254; ++k) points.push_back({int16_t(k + seed), int16_t(t * 7 + seed), uint8_t(k % 50)});
        b.track(points, uint8_t(t & 1));
    }
    return b.build();
}

} // namespace

class LibraryErase : public LibraryMaintTest {
protected:
    // Erase Item on PARTS.LLB with the name typed, answering the question
    // with `answer` (no key when 0).
    void erase(const char* name, char answer = 'y') {
        answer_names("PARTS.LLB", name);
        if (answer != 0) type(std::string(1, answer));
        erase_library_entry();
    }
};

TEST_F(LibraryErase, EachOfThreeEntries) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const Bytes*>> left;
    };
    const Case cases[] = {
        {"a", {{"BEE", &BODY_B}, {"C", &BODY_C}}},  // bodies 2 and 3 move down by A's length
        {"BEE", {{"A", &BODY_A}, {"C", &BODY_C}}},
        {"C", {{"A", &BODY_A}, {"BEE", &BODY_B}}},  // only the header changes
    };
    const Bytes before = three_entries();
    for (const Case& c : cases) {
        write_file("PARTS.LLB", before);
        reset_ui_state();
        erase(c.name);
        LibraryBuilder left;
        for (const auto& [name, body] : c.left) left.entry(name, *body);
        Bytes expected = left.build();
        // The row that was the last keeps its old contents.
        std::memcpy(&expected[library_row_offset(3)], &before[library_row_offset(3)], LIBRARY_ENTRY_SIZE);
        EXPECT_EQ(read_file("PARTS.LLB"), expected) << c.name;
        EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN) << c.name;
        EXPECT_EQ(files(), std::vector<std::string>{"PARTS.LLB"}) << c.name;
    }
}

TEST_F(LibraryErase, LargeBodiesBehindTheEntryMoveWhole) {
    // 2 x 12778 bytes behind the erased entry: more than one piece.
    const Bytes x = large_body(10, 1), y = large_body(10, 3);
    ASSERT_GT(x.size() + y.size(), LIBRARY_MOVE_CHUNK);
    write_file("PARTS.LLB", LibraryBuilder().entry("FIRST", BODY_A).entry("X", x).entry("Y", y).build());
    erase("FIRST");
    EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN);
    EXPECT_EQ(read_file("PARTS.LLB").size(), LIBRARY_DATA_START + x.size() + y.size());
    EXPECT_EQ(lookup("PARTS.LLB", "X"), x);
    EXPECT_EQ(lookup("PARTS.LLB", "Y"), y);
}

TEST_F(LibraryErase, MoveGoesInPiecesFromTheFront) {
    // 40000 bytes moved down by 1000 within one file: pieces of 17200,
    // 17200 and 5600, none overwriting bytes still to be read.
    Bytes content(41000);
    for (size_t i = 0; i < content.size(); ++i) content[i] = uint8_t(i * 7 + i / 251);
    write_file("MOVE.DAT", content);
    const pc::DosResult opened = pc::dos.open("MOVE.DAT", pc::DOS_OPEN_READ_WRITE);
    ASSERT_TRUE(opened.ok);
    const uint32_t writes = pc::dos.write_calls;
    EXPECT_EQ(move_library_tail(opened.ax, 1000, opened.ax, 0, 40000), FILE_OK);
    EXPECT_EQ(pc::dos.write_calls - writes, 3u);
    pc::dos.close(opened.ax);
    Bytes expected = content;
    std::copy(content.begin() + 1000, content.end(), expected.begin());
    EXPECT_EQ(read_file("MOVE.DAT"), expected);
}

TEST_F(LibraryErase, BodiesOutOfDirectoryOrderStayWithTheirRows) {
    // Rows 1 and 3 swapped: the bodies lie in the reverse order of rows.
    Bytes lib = three_entries();
    Bytes row1(&lib[library_row_offset(1)], &lib[library_row_offset(2)]);
    std::copy(&lib[library_row_offset(3)], &lib[library_row_offset(4)], &lib[library_row_offset(1)]);
    std::copy(row1.begin(), row1.end(), &lib[library_row_offset(3)]);
    write_file("PARTS.LLB", lib);
    erase("BEE");
    EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN);
    EXPECT_EQ(read_file("PARTS.LLB").size(), LIBRARY_DATA_START + BODY_A.size() + BODY_C.size());
    EXPECT_EQ(lookup("PARTS.LLB", "C"), BODY_C);
    EXPECT_EQ(lookup("PARTS.LLB", "A"), BODY_A);
    EXPECT_EQ(lookup("PARTS.LLB", "BEE"), Bytes{});
}

TEST_F(LibraryErase, RefusalsLeaveTheFileAsItWas) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;  // nullptr: no file at all
        const char* name;
        char answer;
        uint8_t message;
    };
    const size_t row2 = library_row_offset(2);
    const Case cases[] = {
        {"name differs in its last character", [](Bytes&) {}, "BEF", 0, 83},
        {"name with a leading blank", [](Bytes&) {}, " A", 0, 83},
        {"answered No", [](Bytes&) {}, "A", 'n', NO_ERROR_SHOWN},
        {"no entries", [](Bytes& b) { b = LibraryBuilder().build(); }, "A", 0, 81},
        {"no such library", nullptr, "A", 0, 25},
        {"wrong magic", [](Bytes& b) { b[0] = 0; }, "A", 0, 27},
        {"header cut short", [](Bytes& b) { b.resize(5); }, "A", 0, 27},
        {"N above 250", [](Bytes& b) { set_word(b, 4, 251); }, "A", 0, 27},
        {"next free past the file", [](Bytes& b) { b.pop_back(); }, "A", 0, 27},
        // A broken row after the one erased is found before anything moves.
        {"row 3 ends past next free", [](Bytes& b) { set_word(b, library_row_offset(3) + 14, 0x7000); }, "A", 0, 27},
        {"row 2 first beyond last", [&](Bytes& b) { set_word(b, row2 + 12, uint16_t(load_le16(&b[row2 + 14]) + 1)); },
         "C", 0, 27},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file("PARTS.LLB"));
        Bytes lib = three_entries();
        if (c.damage) {
            c.damage(lib);
            write_file("PARTS.LLB", lib);
        }
        reset_ui_state();
        erase(c.name, c.answer);
        EXPECT_EQ(ui.last_error_number, c.message) << c.what;
        if (c.damage) {
            EXPECT_EQ(read_file("PARTS.LLB"), lib) << c.what;
            EXPECT_EQ(files(), std::vector<std::string>{"PARTS.LLB"}) << c.what;
        } else {
            EXPECT_TRUE(files().empty()) << c.what;
        }
    }
}

TEST_F(LibraryErase, CancelledPromptsTouchNothing) {
    const Bytes lib = three_entries();
    write_file("PARTS.LLB", lib);
    set_library("PARTS.LLB");
    press("Esc");
    erase_library_entry();
    keys_from_now();
    press("Return");
    press("Return");  // an empty symbol name
    erase_library_entry();
    EXPECT_EQ(read_file("PARTS.LLB"), lib);
    EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN);
    EXPECT_NE(ui.status_line_cache.status_refresh_flag, STATUS_FORCE_REDRAW);
}

TEST_F(LibraryErase, AFailureAtAnyWriteLeavesTheLibraryWhole) {
    const Bytes big = large_body(15, 2);
    const Bytes lib = LibraryBuilder()
                          .entry("A", BODY_A)
                          .entry("BIG", big)
                          .entry("BEE", BODY_B)
                          .entry("HUGE", large_body(14, 5))
                          .entry("C", BODY_C)
                          .build();
    // The writes of one whole erase.
    write_file("PARTS.LLB", lib);
    const uint32_t start = pc::dos.write_calls;
    erase("A");
    const uint32_t writes = pc::dos.write_calls - start;
    ASSERT_EQ(ui.last_error_number, NO_ERROR_SHOWN);
    ASSERT_GE(writes, 4u);  // at least two pieces of bodies, the directory, the header

    for (uint32_t n = 1; n <= writes; ++n) {
        write_file("PARTS.LLB", lib);
        reset_ui_state();
        pc::dos.fail_write_call = pc::dos.write_calls + n;
        erase("A");
        EXPECT_EQ(ui.last_error_number, 43) << "write " << n;
        EXPECT_EQ(read_file("PARTS.LLB"), lib) << "write " << n;
        EXPECT_EQ(files(), std::vector<std::string>{"PARTS.LLB"}) << "write " << n;
    }
    pc::dos.fail_write_call = 0;

    // A disk that fills up anywhere on the way: erasing BIG writes the
    // other bodies, the directory and the header.
    const int64_t needed = int64_t(lib.size() - big.size());
    for (int64_t free_bytes : {int64_t(0), int64_t(1), int64_t(5000), int64_t(17199), needed - 1}) {
        write_file("PARTS.LLB", lib);
        reset_ui_state();
        pc::dos.disk_free_bytes = free_bytes;
        erase("BIG");
        pc::dos.disk_free_bytes = -1;
        EXPECT_EQ(ui.last_error_number, 43) << free_bytes;
        EXPECT_EQ(read_file("PARTS.LLB"), lib) << free_bytes;
        EXPECT_EQ(files(), std::vector<std::string>{"PARTS.LLB"}) << free_bytes;
    }

    // A write-protected disk.
    reset_ui_state();
    pc::dos.fault[2] = pc::DiskFault::WriteProtected;
    erase("C");
    pc::dos.fault[2] = pc::DiskFault::None;
    EXPECT_EQ(ui.last_error_number, 43);
    EXPECT_EQ(read_file("PARTS.LLB"), lib);
}

TEST_F(LibraryErase, ANameThatCannotBeFreedKeepsTheOldLibrary) {
    // The old library cannot make way: its staging name is taken by a
    // directory.
    const Bytes lib = three_entries();
    write_file("PARTS.LLB", lib);
    std::filesystem::create_directory(file("PARTS.###"));
    erase("BEE");
    EXPECT_EQ(ui.last_error_number, 43);
    EXPECT_EQ(read_file("PARTS.LLB"), lib);
    EXPECT_FALSE(exists("PARTS.$$$"));

    // A temporary file left over from before is replaced, and goes.
    std::filesystem::remove(file("PARTS.###"));
    write_file("PARTS.$$$", Bytes(50000, 0xAA));
    reset_ui_state();
    erase("BEE");
    EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN);
    EXPECT_EQ(files(), std::vector<std::string>{"PARTS.LLB"});
    EXPECT_EQ(lookup("PARTS.LLB", "C"), BODY_C);
}
