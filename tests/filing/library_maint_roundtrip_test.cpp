// A library's life: created by the first Add to Lib, three symbols added,
// one of them updated into a design, the middle one erased, each looked up.
#include "filing/library_maint_fixture.h"

namespace {

// Symbol-creation designs and the bodies Add to Lib must make of them,
// with the user origin at (1000, 2000).
void amplifier_design() {
    reset_design_database();
    design::add_track({{1000, 2000, 0x02}, {1100, 2000, 0x02}, {1100, 2100, 0x03}});
    design::add_track({});  // no points: left out
    design::add_track({{900, 1900, 0x95}, {950, 1900, 0x95}});
    design::add_text(1200, 2050, 0x4A, "R?");
    current_text().set_layer(9);
    // Single-layer pad on layer 2, width index 5 (bits 3-1 in y, bit 0 in
    // the flags' bit 7).
    design::add_pad(0x2000 | 1050, 0x4000 | 2050, 0xD3);
}
Bytes amplifier_body() {
    // The default widths: track codes 2, 3 and 5 are 4, 7 and 24; pad 5 is
    // 8 outside, 4 hole.
    return BodyBuilder()
        .track({{0, 0, 4}, {100, 0, 4}, {100, 100, 7}}, 0)
        .track({{-100, -100, 24}, {-50, -100, 24}}, 1)
        .text(200, 50, 0x4A, "R?", 1)
        .pin(50, 50, 0x53, 8, 4)
        .build();
}

void buffer_design() {
    reset_design_database();
    design::add_pad(1000, 2000, 0x01);
    design::add_pad(1200, 2000, 0x21);
}
Bytes buffer_body() { return BodyBuilder().pin(0, 0, 0x01, 2, 1).pin(200, 0, 0x21, 2, 1).build(); }

void capacitor_design() {
    reset_design_database();
    design::add_text(1000, 1990, 0x00, "C");
    design::add_track({{980, 2000, 0x06}, {1020, 2000, 0x06}});
}
Bytes capacitor_body() { return BodyBuilder().track({{-20, 0, 48}, {20, 0, 48}}).text(0, -10, 0x00, "C").build(); }

} // namespace

class LibraryRoundTrip : public LibraryMaintTest {
protected:
    void add(void (*design)(), const char* name) {
        design();
        answer_names("PARTS.LLB", name);
        ASSERT_TRUE(add_symbol_to_library()) << name;
    }
};

TEST_F(LibraryRoundTrip, CreateAddUpdateEraseAndLookUp) {
    shell.origin_x = 1000;
    shell.origin_y = 2000;

    // The first Add asks to create the missing library.
    amplifier_design();
    answer_names("PARTS.LLB", "amp");
    snap_before_next_input();
    type("y");
    ASSERT_TRUE(add_symbol_to_library());
    EXPECT_EQ(snapped_row().substr(0, 34), "Create new library? Confirm (Y/N).");
    add(buffer_design, "BUF");
    add(capacitor_design, "cap");
    EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN);

    const Bytes three = LibraryBuilder()
                            .entry("AMP", amplifier_body())
                            .entry("BUF", buffer_body())
                            .entry("CAP", capacitor_body())
                            .build();
    ASSERT_EQ(read_file("PARTS.LLB"), three);
    EXPECT_EQ(files(), std::vector<std::string>{"PARTS.LLB"});
    EXPECT_EQ(lookup("PARTS.LLB", "AMP"), amplifier_body());
    EXPECT_EQ(lookup("PARTS.LLB", "BUF"), buffer_body());
    EXPECT_EQ(lookup("PARTS.LLB", "CAP"), capacitor_body());

    // Update Def in a layout: two symbols use an old BUF, one uses AMP.
    reset_design_database();
    shell.symbol_creation_mode = 0;
    const uint16_t old_buf = design::add_definition("BUF", small_body(99));
    const uint16_t amp = design::add_definition("AMP", amplifier_body());
    design::add_symbol(100, 100, old_buf);
    design::add_symbol(200, 200, amp);
    design::add_symbol(300, 300, old_buf);
    keys_from_now();
    type("buf");
    press("Return");
    set_library("PARTS.LLB");
    press("Return");
    update_symbol_definition();
    EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN);
    ASSERT_EQ(db.definition_count, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(definition_row(2).name), 12), "BUF         ");
    EXPECT_EQ(loaded_body(2), buffer_body());
    EXPECT_EQ(loaded_body(1), amplifier_body());
    EXPECT_EQ(symbol_record(1).definition(), 2);
    EXPECT_EQ(symbol_record(2).definition(), 1);
    EXPECT_EQ(symbol_record(3).definition(), 2);

    // Erase the middle entry: CAP's body moves down by BUF's length, its
    // row up by one; the row that was third keeps its old contents.
    answer_names("PARTS.LLB", "BUF");
    type("y");
    erase_library_entry();
    Bytes two = LibraryBuilder().entry("AMP", amplifier_body()).entry("CAP", capacitor_body()).build();
    std::memcpy(&two[library_row_offset(3)], &three[library_row_offset(3)], LIBRARY_ENTRY_SIZE);
    EXPECT_EQ(read_file("PARTS.LLB"), two);
    EXPECT_EQ(files(), std::vector<std::string>{"PARTS.LLB"});
    EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN);

    EXPECT_EQ(lookup("PARTS.LLB", "AMP"), amplifier_body());
    EXPECT_EQ(lookup("PARTS.LLB", "BUF"), Bytes{});
    EXPECT_EQ(lookup("PARTS.LLB", "CAP"), capacitor_body());
}
