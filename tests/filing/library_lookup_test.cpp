// Fetching a definition by name from good and damaged library files.
#include <functional>

#include "filing/library_fixture.h"

namespace {

constexpr uint8_t NO_MESSAGE = 6;  // the last error number before any error

// What a refused load must leave as it was, including the start of the last counted row.
struct Counters {
    uint16_t definition_count, definition_area_used, row_start;
    bool operator==(const Counters&) const = default;
};

Counters counters() {
    // Without definitions there is no last row to read, so its start counts as 0.
    return {db.definition_count, db.definition_area_used,
            db.definition_count ? definition_row(db.definition_count).start : uint16_t(0)};
}

} // namespace

class LibraryLookup : public LibraryTest {};

TEST_F(LibraryLookup, FindsTheNamedBodyAndAppendsIt) {
    // The three bodies differ, so a body fetched from the wrong row fails the comparison.
    const Bytes a = small_body(10), b = small_body(20), c = BodyBuilder().text(0, 0, 0, "R").pin(1, 1).build();
    write_file("PARTS.LLB", LibraryBuilder().entry("A", a).entry("R12", b).entry("C", c).build());

    // A body already in memory: the new one goes after it.
    enter_name("A");
    // The loader is given no name: it looks up the one in the last counted row and fills in that
    // row, so enter_name() has to come first.
    ASSERT_TRUE(load_definition_from_library_file("PARTS.LLB"));
    EXPECT_EQ(loaded_body(1), a);

    enter_name("r12");  // looked up as R12 and nine blanks
    ASSERT_TRUE(load_definition_from_library_file("parts.llb"));
    // For two bodies of 27 bytes this means start 27, end 53 and 54 bytes used.
    EXPECT_EQ(definition_row(2).start, a.size());
    EXPECT_EQ(definition_row(2).end, a.size() + b.size() - 1);
    EXPECT_EQ(db.definition_area_used, a.size() + b.size());
    EXPECT_EQ(loaded_body(2), b);

    enter_name("C");  // the last row
    ASSERT_TRUE(load_definition_from_library_file("PARTS.LLB"));
    EXPECT_EQ(loaded_body(3), c);
    EXPECT_EQ(ui.last_error_number, NO_MESSAGE);
}

TEST_F(LibraryLookup, TwoRowsOfOneNameGiveTheFirst) {
    const Bytes first = small_body(10), second = small_body(30);
    // Another entry stands before the pair, so taking row 1 blindly would fail too.
    write_file("SYMB.LLB", LibraryBuilder().entry("X", small_body()).entry("DUP", first).entry("DUP", second).build());
    enter_name("DUP");
    ASSERT_TRUE(load_definition_from_library_file("SYMB.LLB"));
    EXPECT_EQ(loaded_body(1), first);
}

TEST_F(LibraryLookup, AbsentNameAndEmptyLibraryAreFalseWithoutAMessage) {
    // The directory still has its 250 rows here, but the header counts none of them.
    write_file("EMPTY.LLB", LibraryBuilder().build());
    write_file("SYMB.LLB", LibraryBuilder().entry("R12", small_body()).entry("R1", small_body()).build());
    struct Case {
        const char* file;
        const char* name;
    };
    // "R12X" would match if only the stored letters were compared, and the leading blank of " R12"
    // is part of the name.
    const Case cases[] = {
        {"EMPTY.LLB", "R12"},
        {"SYMB.LLB", "R13"},  // differs only in the last character typed
        {"SYMB.LLB", "R12X"},
        {"SYMB.LLB", " R12"},
    };
    for (const Case& c : cases) {
        reset_design_database();
        enter_name(c.name);
        const Counters before = counters();
        EXPECT_FALSE(load_definition_from_library_file(c.file)) << c.file << " " << c.name;
        // The entered name stays counted after a failed lookup; the loader does not take it back.
        EXPECT_EQ(counters(), before) << c.name;
        EXPECT_EQ(ui.last_error_number, NO_MESSAGE) << c.name;
    }
}

TEST_F(LibraryLookup, DamagedLibrariesAreRefusedWithTheirMessage) {
    // Row 2 is the one looked up; its body starts at 4008 + 40.
    const Bytes good = LibraryBuilder().entry("A", small_body()).entry("B", small_body()).build();
    const size_t row2 = library_row_offset(2);
    // The cases rely on these numbers: an 8-byte header and 250 rows of 16 bytes put the data at
    // 4008. With bodies of 27 bytes, row 2's body runs from 4035 to 4061 and next free is 4062.
    ASSERT_EQ(good.size(), 4008u + 2 * 27);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        uint8_t message;
    };
    // Each case breaks one rule, several of them by the smallest step. Next free may not be below
    // 4008, so 4007 is refused; last is inclusive, so 4062, equal to next free, is one too high. A
    // last of 4040 leaves a body of 6 bytes, less than its four header words. In a row, first is
    // at offset 12 and last at 14, after the 12 characters of the name.
    const Case cases[] = {
        {"wrong magic", [](Bytes& b) { b[3] = 'X'; }, 27},
        {"header cut short", [](Bytes& b) { b.resize(6); }, 27},
        {"no directory", [](Bytes& b) { b.resize(8); }, 27},
        {"N above 250", [](Bytes& b) { set_word(b, 4, 251); }, 27},
        {"N 0xFFFF", [](Bytes& b) { set_word(b, 4, 0xFFFF); }, 27},
        {"next free inside the directory", [](Bytes& b) { set_word(b, 6, 4007); }, 27},
        {"next free past the file", [](Bytes& b) { b.pop_back(); }, 27},
        {"first beyond last", [&](Bytes& b) { set_word(b, row2 + 12, 4008 + 60); }, 27},
        {"first inside the directory", [&](Bytes& b) { set_word(b, row2 + 12, 100); }, 27},
        {"last at next free", [&](Bytes& b) { set_word(b, row2 + 14, 4008 + 54); }, 27},
        {"last wraps below first", [&](Bytes& b) { set_word(b, row2 + 14, 0xFFFF); }, 27},
        {"body counts break the body", [](Bytes& b) { b[4008 + 27 + 4] = 9; }, 27},
        {"pin offset off the parts", [](Bytes& b) { b[4008 + 27 + 6] = 21; }, 27},
        {"body shorter than its header", [&](Bytes& b) { set_word(b, row2 + 14, 4008 + 27 + 5); }, 27},
    };
    for (const Case& c : cases) {
        Bytes lib = good;
        c.damage(lib);
        write_file("BAD.LLB", lib);
        reset_design_database();
        // Without this reset, the 27 left by one case would satisfy the check of the next.
        reset_ui_state();
        enter_name("B");
        const Counters before = counters();
        EXPECT_FALSE(load_definition_from_library_file("BAD.LLB")) << c.what;
        EXPECT_EQ(counters(), before) << c.what;
        EXPECT_EQ(ui.last_error_number, c.message) << c.what;
    }
    // The undamaged file passes, and so does a library with trailing bytes.
    Bytes lib = good;
    // The file may be longer than next free says, but not shorter, as the case that drops one byte
    // shows.
    lib.insert(lib.end(), 100, 0xEE);
    write_file("OK.LLB", lib);
    reset_design_database();
    reset_ui_state();
    enter_name("B");
    EXPECT_TRUE(load_definition_from_library_file("OK.LLB"));
    EXPECT_EQ(loaded_body(1), small_body());
    EXPECT_EQ(ui.last_error_number, NO_MESSAGE);
}

TEST_F(LibraryLookup, MissingLibraryCannotBeOpened) {
    enter_name("A");
    const Counters before = counters();
    EXPECT_FALSE(load_definition_from_library_file("NONE.LLB"));
    // A library that cannot be opened gives 25, while one that opens with bad contents gives 27.
    EXPECT_EQ(ui.last_error_number, 25);
    EXPECT_EQ(counters(), before);
}

TEST_F(LibraryLookup, BodyFitsExactlyOrGivesMessage47) {
    const Bytes body = small_body();
    write_file("SYMB.LLB", LibraryBuilder().entry("A", body).build());
    struct Case {
        uint16_t used;
        bool fits;
    };
    // The first value leaves room for exactly the body, which then ends on the last byte of the
    // area; the second is one byte short.
    const Case cases[] = {{uint16_t(DEFINITION_AREA_SIZE - body.size()), true},
                          {uint16_t(DEFINITION_AREA_SIZE - body.size() + 1), false}};
    for (const Case& c : cases) {
        reset_design_database();
        reset_ui_state();
        // The area is made to look nearly full without any bodies in it, so the new row starts at
        // this value and not at 0.
        db.definition_area_used = c.used;
        enter_name("A");
        const Counters before = counters();
        EXPECT_EQ(load_definition_from_library_file("SYMB.LLB"), c.fits) << c.used;
        if (c.fits) {
            EXPECT_EQ(db.definition_area_used, DEFINITION_AREA_SIZE);
            EXPECT_EQ(definition_row(1).start, c.used);
            EXPECT_EQ(ui.last_error_number, NO_MESSAGE);
        } else {
            EXPECT_EQ(counters(), before);
            EXPECT_EQ(ui.last_error_number, 47);
        }
    }
}

TEST_F(LibraryLookup, AnyFailureToOpenGivesMessage25) {
    write_file("SYMB.LLB", LibraryBuilder().entry("A", small_body()).build());
    enter_name("A");
    // Index 2 is drive C:. The file exists, so the failure comes from the drive alone.
    pc::dos.fault[2] = pc::DiskFault::NotReady;
    const Counters before = counters();
    EXPECT_FALSE(load_definition_from_library_file("SYMB.LLB"));
    // The load is checked with EXPECT and not ASSERT, so this line runs even if that check fails
    // and the fault does not stay set.
    pc::dos.fault[2] = pc::DiskFault::None;
    EXPECT_EQ(counters(), before);
    EXPECT_EQ(ui.last_error_number, 25);
}
