// Add to Lib: the body made from the design, the refusals, a missing
// library, and the library whole when a write fails.
#include <functional>

#include "filing/library_maint_fixture.h"

namespace {

// Stands for bodies already in a library. The expected files are built from the same constant, so
// a changed byte in an old entry fails the comparison.
const Bytes OTHER = small_body(10);

// A design whose body is exactly `size` bytes (at least 8 + 7 + 1): whole
// tracks of 255 points (1277 bytes), then texts of up to 250 characters.
void design_of_size(uint32_t size) {
    reset_design_database();
    uint32_t left = size - DEFINITION_HEADER_SIZE;
    std::vector<std::array<uint16_t, 3>> points;
    // The 8 spare bytes are the smallest text, 7 bytes and one character, so a remainder of 1 to 7
    // bytes that nothing could fill does not arise.
    while (left >= 1277 + 8) {
        ASSERT_TRUE(append_track(255));
        TrackIndexEntry e = current_track();
        for (unsigned i = 0; i < 255; ++i) store_le16(track_point(e, i).bytes(), uint16_t(i));
        e.set_count(255);
        left -= 1277;
    }
    while (left > 0) {
        // With 258 to 265 bytes left, 8 are held back for one last text: 260 is split into 252 and
        // 8, where 257 would leave 3.
        const uint32_t text = left > 257 + 8 ? 257 : (left > 257 ? left - 8 : left);
        design::add_text(100, 100, 0, std::string(text - 7, 'T'));
        left -= text;
    }
}

} // namespace

class LibraryAdd : public LibraryMaintTest {
protected:
    // The keys are scheduled before the call, which reads them as it runs. The library must exist:
    // the question about a missing one would find no key to answer it.
    bool add(const char* name, const char* library = "PARTS.LLB") {
        answer_names(library, name);
        return add_symbol_to_library();
    }
};

TEST_F(LibraryAdd, BodyTakesTheItemsRelativeToTheOrigin) {
    struct Case {
        const char* what;
        int16_t origin_x, origin_y;
        std::function<void()> design;
        Bytes body;
    };
    // Expected coordinates are the design's minus the origin, so 3990 with origin 4000 becomes
    // -10. The low four bits of a track code select the width (1 gives 2, 7 gives 96), and the top
    // bit of the first point gives the layer.
    const Case cases[] = {
        {"nothing", 0, 0, [] {}, BodyBuilder().build()},
        {"points left and below the origin as negative words", 4000, 4000,
         [] { design::add_track({{3990, 4100, 0x00}, {4010, 3900, 0x07}}); },
         BodyBuilder().track({{-10, 100, 0}, {10, -100, 96}}).build()},
        {"a track of one point has no segment", 0, 0, [] { design::add_track({{5, 6, 0x91}}); },
         BodyBuilder().track({{5, 6, 2}}, 1).build()},
        {"tracks without points are left out", 0, 0,
         [] {
             // Tracks without points stand on both sides of the real one, and they must not count
             // in symbol_body_size either.
             design::add_track({});
             design::add_track({{1, 1, 0x01}, {2, 2, 0x01}});
             design::add_track({});
         },
         BodyBuilder().track({{1, 1, 2}, {2, 2, 2}}).build()},
        {"the first segment's layer decides; width codes above 7 have no width", 0, 0,
         [] { design::add_track({{1, 1, 0x98}, {2, 2, 0x0F}, {3, 3, 0x04}}); },
         BodyBuilder().track({{1, 1, 0}, {2, 2, 0}, {3, 3, 12}}, 1).build()},
        {"a text keeps its attribute; layer bits leave the position", 100, 200,
         [] {
             design::add_text(150, 250, 0xF5, "ABC");
             current_text().set_layer(9);
             design::add_text(90, 190, 0x08, "");
         },
         BodyBuilder().text(50, 50, 0xF5, "ABC", 1).text(-10, -10, 0x08, "").build()},
        {"a pad's width index gives both sizes; flag bit 7 is cleared", 10, 10,
         [] {
             // The top three bits of y are 7 and bit 7 of the flags is 1, giving 7 * 2 + 1 = 15.
             // None of them may reach the pin: its y is 30 - 10 = 20.
             design::add_pad(0xE000 | 20, 0xE000 | 30, 0xFF);  // index 15, the via
             design::add_pad(10, 10, 0x0B);                    // index 0
         },
         BodyBuilder().pin(10, 20, 0x7F, 8, 4).pin(0, 0, 0x0B, 2, 1).build()},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file("PARTS.LLB"));
        write_file("PARTS.LLB", LibraryBuilder().build());
        reset_design_database();
        reset_ui_state();
        shell.origin_x = c.origin_x;
        shell.origin_y = c.origin_y;
        c.design();
        // Asked before the add, on the same design, so the computed size is checked apart from the
        // body that gets written.
        EXPECT_EQ(symbol_body_size(), c.body.size()) << c.what;
        EXPECT_TRUE(add("S")) << c.what;
        // Comparing the whole file checks the entry count, the next free offset and the directory
        // row along with the body.
        EXPECT_EQ(read_file("PARTS.LLB"), LibraryBuilder().entry("S", c.body).build()) << c.what;
        EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN) << c.what;
    }
}

TEST_F(LibraryAdd, AppendsAfterTheEntriesAndKeepsWhatIsThere) {
    // The entries use rows 1 and 2 and the add takes row 3, so row 4 is the first one it must
    // leave alone.
    Bytes lib = LibraryBuilder().entry("ONE", OTHER).entry("TWO", small_body(20)).build();
    // Leftover rows past N stay as they were.
    std::memset(&lib[library_row_offset(4)], 0x55, LIBRARY_ENTRY_SIZE);
    write_file("PARTS.LLB", lib);
    design::add_pad(0, 0, 0x02);
    ASSERT_TRUE(add("three"));
    Bytes expected = LibraryBuilder()
                         .entry("ONE", OTHER)
                         .entry("TWO", small_body(20))
                         .entry("THREE", BodyBuilder().pin(0, 0, 0x02, 2, 1).build())
                         .build();
    std::memset(&expected[library_row_offset(4)], 0x55, LIBRARY_ENTRY_SIZE);
    EXPECT_EQ(read_file("PARTS.LLB"), expected);
}

TEST_F(LibraryAdd, Refusals) {
    struct Case {
        const char* what;
        std::function<Bytes()> library;
        std::function<void()> design;
        const char* name;
        uint8_t message;
    };
    // Names run E0, E1 and so on. The duplicate case types e1, so it also shows that the
    // comparison ignores case.
    const auto with_entries = [](int n) {
        LibraryBuilder b;
        for (int i = 0; i < n; ++i) b.entry("E" + std::to_string(i), OTHER);
        return b.build();
    };
    // A library whose next free offset is `next`.
    const auto ending_at = [](uint32_t next) {
        // The single body runs from 4008 to the end of the file. For `next` 65521 it is 61513
        // bytes long, and the 15 bytes of the pad's body would end at 65536, one too far.
        Bytes body = small_body();
        body.resize(next - LIBRARY_DATA_START, 0);
        return LibraryBuilder().entry("FILL", body).build();
    };
    const auto pad = [] { design::add_pad(0, 0, 0); };  // a body of 15 bytes
    const Case cases[] = {
        {"placed symbols", [&] { return with_entries(1); },
         [] {
             const uint16_t row = design::add_definition("R", small_body());
             design::add_symbol(100, 100, row);
         },
         "NEW", 55},
        {"the name is in the library", [&] { return with_entries(3); }, pad, "e1", 53},
        {"250 entries", [&] { return with_entries(250); }, pad, "NEW", 54},
        {"the body would end past 65535", [&] { return ending_at(65535 - 15 + 1); }, pad, "NEW", 54},
        {"the body is larger than the definition area", [&] { return with_entries(1); },
         [] { design_of_size(DEFINITION_AREA_SIZE + 1); }, "NEW", 54},
        {"a foreign file", [] { return Bytes(5000, 0x20); }, pad, "NEW", 27},
        {"N above 250", [&] {
             // Only the count at offset 4 changes. A count of 250 is a valid, full library and
             // gives 54; with 251 the file is not accepted as a library at all.
             Bytes b = with_entries(1);
             set_word(b, 4, 251);
             return b;
         },
         pad, "NEW", 27},
    };
    for (const Case& c : cases) {
        const Bytes lib = c.library();
        write_file("PARTS.LLB", lib);
        // Without this the symbol placed by the first case would still be there, and the later
        // cases would be refused for it.
        reset_design_database();
        reset_ui_state();
        c.design();
        EXPECT_FALSE(add(c.name)) << c.what;
        EXPECT_EQ(ui.last_error_number, c.message) << c.what;
        EXPECT_EQ(read_file("PARTS.LLB"), lib) << c.what;
        // A temporary file left behind by a refused add would show up in this list.
        EXPECT_EQ(files(), std::vector<std::string>{"PARTS.LLB"}) << c.what;
    }
}

TEST_F(LibraryAdd, LimitsThatStillFit) {
    // 249 entries take one more.
    {
        LibraryBuilder b;
        for (int i = 0; i < 249; ++i) b.entry("E" + std::to_string(i), OTHER);
        write_file("PARTS.LLB", b.build());
        design::add_pad(0, 0, 0);
        EXPECT_TRUE(add("LAST"));
        EXPECT_EQ(lookup("PARTS.LLB", "LAST"), BodyBuilder().pin(0, 0, 0, 2, 1).build());
    }
    // A body ending the library at 65535, the largest next free offset.
    {
        Bytes body = small_body();
        // 61512 bytes put the next free offset at 65520, and 15 more reach 65535 exactly. The
        // refused case starts one byte later.
        body.resize(65535 - 15 - LIBRARY_DATA_START, 0);
        write_file("PARTS.LLB", LibraryBuilder().entry("FILL", body).build());
        // The lookup above left its loaded definition in the database; this design must hold the
        // pad alone.
        reset_design_database();
        design::add_pad(0, 0, 0);
        EXPECT_TRUE(add("END"));
        EXPECT_EQ(read_file("PARTS.LLB").size(), 65535u);
        EXPECT_EQ(lookup("PARTS.LLB", "END"), BodyBuilder().pin(0, 0, 0, 2, 1).build());
    }
    // A body as large as the definition area.
    {
        write_file("PARTS.LLB", LibraryBuilder().build());
        design_of_size(DEFINITION_AREA_SIZE);
        ASSERT_EQ(symbol_body_size(), DEFINITION_AREA_SIZE);
        EXPECT_TRUE(add("HUGE"));
        // Loading it back shows that a body of this size still fits a lookup. One byte more is
        // refused with 54.
        EXPECT_EQ(lookup("PARTS.LLB", "HUGE").size(), DEFINITION_AREA_SIZE);
    }
    // The ui state is not reset between the blocks, so this check covers all three adds.
    EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN);
}

TEST_F(LibraryAdd, MissingLibraryIsCreatedOnlyOnYes) {
    // This pad serves all three attempts. Neither the No nor the failed creation may disturb the
    // design, as the last add builds its body from it.
    design::add_pad(0, 0, 0);
    answer_names("NEWLIB.LLB", "P");
    // Requested after the name keys and before the n, so the row is caught while the question
    // waits for its answer.
    snap_before_next_input();
    type("n");
    EXPECT_FALSE(add_symbol_to_library());
    EXPECT_EQ(snapped_row().substr(0, 34), "Create new library? Confirm (Y/N).");
    EXPECT_TRUE(files().empty());

    // The library cannot be created.
    pc::dos.fault[2] = pc::DiskFault::WriteProtected;
    answer_names("NEWLIB.LLB", "P");
    type("y");
    EXPECT_FALSE(add_symbol_to_library());
    pc::dos.fault[2] = pc::DiskFault::None;
    EXPECT_EQ(ui.last_error_number, 43);
    EXPECT_TRUE(files().empty());

    answer_names("NEWLIB.LLB", "P");
    type("y");
    EXPECT_TRUE(add_symbol_to_library());
    EXPECT_EQ(read_file("NEWLIB.LLB"), LibraryBuilder().entry("P", BodyBuilder().pin(0, 0, 0, 2, 1).build()).build());
    EXPECT_EQ(files(), std::vector<std::string>{"NEWLIB.LLB"});
}

TEST_F(LibraryAdd, CancelledPromptsAddNothing) {
    const Bytes lib = LibraryBuilder().entry("ONE", OTHER).build();
    write_file("PARTS.LLB", lib);
    design::add_pad(0, 0, 0);
    // Three rounds: Esc at the library name, Esc at the symbol name, and an empty symbol name.
    // Each returns false without an error number, since cancelling is not a failure.
    set_library("PARTS.LLB");
    press("Esc");
    EXPECT_FALSE(add_symbol_to_library());
    keys_from_now();
    press("Return");
    press("Esc");
    EXPECT_FALSE(add_symbol_to_library());
    keys_from_now();
    press("Return");
    press("Return");  // an empty symbol name
    EXPECT_FALSE(add_symbol_to_library());
    EXPECT_EQ(read_file("PARTS.LLB"), lib);
    EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN);
}

TEST_F(LibraryAdd, AFailedWriteLeavesTheLibraryWhole) {
    Bytes big = small_body();
    // Together with OTHER this exceeds one piece of 17200 bytes, so copying the old bodies takes
    // two writes and a failure can fall between them.
    big.resize(20000, 0);
    const Bytes lib = LibraryBuilder().entry("ONE", OTHER).entry("BIG", big).build();
    design_of_size(20000);
    write_file("PARTS.LLB", lib);
    const uint32_t start = pc::dos.write_calls;
    ASSERT_TRUE(add("NEW"));
    const uint32_t writes = pc::dos.write_calls - start;
    ASSERT_GE(writes, 5u);  // two pieces of bodies, the new body, directory, header

    for (uint32_t n = 1; n <= writes; ++n) {
        // The counting run has already added NEW. Without the old file put back, the add would be
        // refused as a duplicate, with 53 instead of 43.
        write_file("PARTS.LLB", lib);
        reset_ui_state();
        // The failing call is given as a position on the running counter, so n is added to the
        // calls made so far.
        pc::dos.fail_write_call = pc::dos.write_calls + n;
        EXPECT_FALSE(add("NEW")) << "write " << n;
        EXPECT_EQ(ui.last_error_number, 43) << "write " << n;
        EXPECT_EQ(read_file("PARTS.LLB"), lib) << "write " << n;
        EXPECT_EQ(files(), std::vector<std::string>{"PARTS.LLB"}) << "write " << n;
    }
    pc::dos.fail_write_call = 0;

    // The size of the finished library; the new row costs nothing, as the directory has a fixed
    // size. Even one byte less fails, so the space must be free beside the old file. A full disk
    // gives 28 here, a failed write 43.
    const int64_t needed = int64_t(lib.size() + 20000);
    for (int64_t free_bytes : {int64_t(0), int64_t(17200), int64_t(30000), needed - 1}) {
        write_file("PARTS.LLB", lib);
        reset_ui_state();
        pc::dos.disk_free_bytes = free_bytes;
        EXPECT_FALSE(add("NEW")) << free_bytes;
        pc::dos.disk_free_bytes = -1;
        EXPECT_EQ(ui.last_error_number, 28) << free_bytes;
        EXPECT_EQ(read_file("PARTS.LLB"), lib) << free_bytes;
        EXPECT_EQ(files(), std::vector<std::string>{"PARTS.LLB"}) << free_bytes;
    }
}
