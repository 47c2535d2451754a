// Exploding a library symbol into items: the width-slot allocation, the
// items made at the cursor, the block that follows, and the failures.
#include <gtest/gtest.h>

#include <cstring>

#include "block/block.h"
#include "database/definitions.h"
#include "editors/symbol_explode.h"
#include "filing/body_builder.h"
#include "shell/loop_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// Width slots

class WidthSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_design_database();
        slots.widths = DRAWING_DEFAULTS_START;
        std::fill(std::begin(slots.track_used), std::end(slots.track_used), false);
        std::fill(std::begin(slots.pad_used), std::end(slots.pad_used), false);
        slots.track_used_count = slots.pad_used_count = 0;
    }
    void use_tracks(std::initializer_list<uint8_t> codes) {
        for (uint8_t c : codes) {
            slots.track_used[c] = true;
            ++slots.track_used_count;
        }
    }
    WidthSlots slots;
};

TEST_F(WidthSlotTest, TrackSlotChoice) {
    // Start widths {0, 2, 4, 7, 12, 24, 48, 96}.
    uint8_t code = 0;
    use_tracks({0, 1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(allocate_track_width_slot(slots, 30, code));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(slots.widths.track_widths[7], 30);
    EXPECT_EQ(slots.widths.track_widths[5], 24);
    // All used now: an equal width still shares its slot, another fails.
    ASSERT_TRUE(allocate_track_width_slot(slots, 12, code));
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(allocate_track_width_slot(slots, 13, code));
}

TEST_F(WidthSlotTest, TrackSlotTieGoesHigherAndExactUnusedFirst) {
    uint8_t code = 0;
    use_tracks({0, 3, 4, 5, 6, 7});
    // Unused: 1 (2) and 2 (4); 3 lies at distance 1 from both.
    ASSERT_TRUE(allocate_track_width_slot(slots, 3, code));
    EXPECT_EQ(code, 2);
    EXPECT_EQ(slots.widths.track_widths[2], 3);
    SetUp();
    // An unused slot of exactly that width is taken before a nearer-by-order one.
    ASSERT_TRUE(allocate_track_width_slot(slots, 48, code));
    EXPECT_EQ(code, 6);
    EXPECT_TRUE(slots.track_used[6]);
}

TEST_F(WidthSlotTest, PadSlotChoice) {
    uint8_t index = 0;
    for (int s = 0; s < 16; ++s) slots.widths.pad_sizes[s] = slots.widths.pad_hole_sizes[s] = 0;
    slots.widths.pad_sizes[3] = 20, slots.widths.pad_hole_sizes[3] = 10;
    slots.widths.pad_sizes[5] = 20, slots.widths.pad_hole_sizes[5] = 4;
    slots.widths.pad_sizes[9] = 24, slots.widths.pad_hole_sizes[9] = 6;
    for (int s = 0; s < 16; ++s)
        if (s != 3 && s != 5 && s != 9) slots.pad_used[s] = true;
    slots.pad_used_count = 13;
    // Outside 22: slots 3, 5 and 9 at distance 2; hole 7 is nearer slot 9's 6.
    ASSERT_TRUE(allocate_pad_width_slot(slots, 22, 7, index));
    EXPECT_EQ(index, 9);
    EXPECT_EQ(slots.widths.pad_sizes[9], 22);
    EXPECT_EQ(slots.widths.pad_hole_sizes[9], 7);
    // Outside 20, hole 7: slots 3 and 5 both at (0, 3): the higher.
    ASSERT_TRUE(allocate_pad_width_slot(slots, 20, 7, index));
    EXPECT_EQ(index, 5);
    // The last free slot, then only equal pairs.
    ASSERT_TRUE(allocate_pad_width_slot(slots, 1, 0, index));
    EXPECT_EQ(index, 3);
    ASSERT_TRUE(allocate_pad_width_slot(slots, 22, 7, index));
    EXPECT_EQ(index, 9);
    EXPECT_FALSE(allocate_pad_width_slot(slots, 22, 8, index));
}

TEST_F(WidthSlotTest, UsedSlotsFromTheDesign) {
    ASSERT_TRUE(append_track(3));
    current_track_point(0).set_attribute(track_attribute(1, 2));
    current_track_point(1).set_attribute(track_attribute(1, 5));
    current_track_point(2).set_attribute(0x1C);  // code 12: no slot
    current_track().set_count(3);
    ASSERT_TRUE(append_pad(100, 100, 0));
    current_pad().set_width_index(15);
    mark_used_width_slots(slots);
    EXPECT_EQ(slots.track_used_count, 2);
    EXPECT_TRUE(slots.track_used[2]);
    EXPECT_TRUE(slots.track_used[5]);
    EXPECT_EQ(slots.pad_used_count, 1);
    EXPECT_TRUE(slots.pad_used[15]);
}

// ---------------------------------------------------------------------------
// The conversion, in the running program

Bytes explode_body;
uint16_t explode_row = 0;

void explode_program() {
    install_interrupt_vectors();
    set_graphics_mode();
    cursor.cursor_max_x = int16_t(display_params.screen_width - 1);
    cursor.cursor_max_y = int16_t(display.drawing_height - 1);
    view.zoom_shift = 6;
    centre_view_on_cursor();
    convert_symbol_to_items(explode_row);
    for (;;) read_command();
}

class Explode : public loop_test::LoopTest {
protected:
    // The machine starts again with the conversion first, on the design
    // that the test has put in.
    void start(const Bytes& body, int16_t x = 2000, int16_t y = 2000) {
        explode_body = body;
        set_symbol_name_key("DIP8", 4);
        ASSERT_TRUE(find_or_add_definition_name(explode_row));
        ++db.definition_count;
        ASSERT_EQ(load_definition_body(explode_row, explode_body.data(), uint16_t(explode_body.size())),
                  BodyLoad::loaded);
        cursor.cursor_x = x;
        cursor.cursor_y = y;
        ui.last_error_number = 0;
        runner.start(explode_program, pc::MachineConfig{});
        settle();
    }
    uint8_t error_shown() {
        runner.run_for(5000);
        settle();
        return ui.last_error_number;
    }
};

TEST_F(Explode, ItemsAtTheCursorBecomeTheBlock) {
    ASSERT_TRUE(append_pad(100, 100, 0));  // an existing pad of index 0
    const Bytes body = BodyBuilder()
                           .track({{-100, 0, 12}, {100, 0, 12}, {100, 200, 30}}, 1)
                           .text(0, 300, text_attribute(2, 1, false, 1), "U1")
                           .pin(-100, -50, 0x41, 20, 8)
                           .pin(100, -50, 0x02, 2, 1)
                           .build();
    start(body);
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    ASSERT_EQ(db.track_count, 1);
    const TrackIndexEntry e = track_entry(1);
    EXPECT_EQ(e.count(), 3);
    EXPECT_EQ(e.capacity(), 3);
    EXPECT_EQ(track_point(e, 0).x(), 1900);
    EXPECT_EQ(track_point(e, 2).y(), 2200);
    // Layer 9; half-width 12 is slot 4; 30 takes the nearest free slot.
    EXPECT_EQ(track_point(e, 0).attribute(), 0x94);
    const uint8_t code30 = uint8_t(track_point(e, 2).attribute() & 0x0F);
    EXPECT_EQ(settings.user_defaults.drawing_defaults.track_widths[code30], 30);
    ASSERT_EQ(db.text_count, 1);
    EXPECT_EQ(text_record(1).x(), 2000);
    EXPECT_EQ(text_record(1).y(), 2300);
    EXPECT_EQ(text_record(1).layer(), 0);
    EXPECT_EQ(text_record(1).attribute(), text_attribute(2, 1, false, 1));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text_chars(text_record(1))), 2), "U1");
    ASSERT_EQ(db.pad_count, 3);
    EXPECT_EQ(pad_record(2).x(), 1900);
    EXPECT_EQ(pad_record(2).y(), 1950);
    EXPECT_EQ(pad_record(2).flags() & 0x7F, 0x41);
    const uint8_t w = pad_record(2).width_index();
    EXPECT_EQ(settings.user_defaults.drawing_defaults.pad_sizes[w], 20);
    EXPECT_EQ(settings.user_defaults.drawing_defaults.pad_hole_sizes[w], 8);
    // 2/1 is the existing pad's slot 0 with the start sizes.
    EXPECT_EQ(pad_record(3).width_index(), 0);
    // The block: the new items, the box around them, the origin at the cursor.
    EXPECT_EQ(block.block_first_track, 1);
    EXPECT_EQ(block.block_first_pad, 2);
    EXPECT_EQ(block.block_first_text, 1);
    EXPECT_EQ(block.block_x1, 1900);
    EXPECT_EQ(block.block_y1, 1950);
    EXPECT_EQ(block.block_x2, 2100);
    EXPECT_EQ(block.block_y2, 2300);
    EXPECT_EQ(block.block_box_shown, 1);
    EXPECT_EQ(shell.origin_x, 2000);
    EXPECT_EQ(db.definition_count, 0);
    EXPECT_EQ(db.definition_area_used, 0);
    // The block functions work on the new items at once.
    settings.user_defaults.snap_mode = SNAP_FREE;
    cursor_at(2100, 2000);
    type("s");
    EXPECT_EQ(pad_record(2).x(), 2000);
    EXPECT_EQ(track_point(track_entry(1), 0).x(), 2000);
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
}

TEST_F(Explode, NoSlotLeftFailsWithNothingAdded) {
    // Eight tracks of the eight codes: every slot used by another width.
    ASSERT_TRUE(append_track(8));
    for (uint8_t c = 0; c < 8; ++c) current_track_point(c).set_attribute(track_attribute(1, c));
    current_track().set_count(8);
    const DrawingDefaults before = settings.user_defaults.drawing_defaults;
    start(BodyBuilder().track({{0, 0, 5}, {50, 0, 5}}).build());
    EXPECT_EQ(error_shown(), 87);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.track_count, 1);
    EXPECT_EQ(db.track_points_used, 8 * TrackPoint::SIZE);
    EXPECT_EQ(std::memcmp(&settings.user_defaults.drawing_defaults, &before, sizeof before), 0);
    EXPECT_EQ(db.definition_count, 0);
    EXPECT_EQ(block.block_first_track, 2);
}

TEST_F(Explode, EqualWidthsConvertWithEverySlotUsed) {
    ASSERT_TRUE(append_track(8));
    for (uint8_t c = 0; c < 8; ++c) current_track_point(c).set_attribute(track_attribute(1, c));
    current_track().set_count(8);
    start(BodyBuilder().track({{0, 0, 7}, {50, 0, 96}}).build());
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    ASSERT_EQ(db.track_count, 2);
    EXPECT_EQ(track_point(track_entry(2), 0).attribute() & 0x0F, 3);
    EXPECT_EQ(track_point(track_entry(2), 1).attribute() & 0x0F, 7);
    tap("Esc");
}

TEST_F(Explode, PointBeyondTheRightEdgeFails) {
    start(BodyBuilder().track({{0, 0, 2}, {161, 0, 2}}).pin(0, 0).build(), 8000, 2000);
    EXPECT_EQ(error_shown(), 31);
    EXPECT_EQ(db.track_count, 0);
    EXPECT_EQ(db.pad_count, 0);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
}

TEST_F(Explode, PointOnTheRightEdgeFits) {
    start(BodyBuilder().track({{0, 0, 2}, {160, 0, 2}}).build(), 8000, 2000);
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    EXPECT_EQ(track_point(track_entry(1), 1).x(), 8160);
    tap("Esc");
}

TEST_F(Explode, NoRoomFailsWithMessage7) {
    db.track_index_used = track_index_limit - 4;
    db.track_count = 0;
    start(BodyBuilder().track({{0, 0, 2}, {10, 0, 2}}).track({{0, 10, 2}, {10, 10, 2}}).build());
    EXPECT_EQ(error_shown(), 7);
    EXPECT_EQ(db.track_index_used, track_index_limit - 4);
    db.track_index_used = 0;
}

// A symbol created in a design that holds placed symbols (merged in this
// mode): the fetched definition is converted, not the one at offset 0, and
// the placed symbols keep their definitions.
TEST_F(Explode, PlacedSymbolsKeepTheirDefinitions) {
    const Bytes other = BodyBuilder().pin(0, 0).pin(10, 0).build();
    set_symbol_name_key("R", 1);
    uint16_t r = 0;
    ASSERT_TRUE(find_or_add_definition_name(r));
    ++db.definition_count;
    ASSERT_EQ(load_definition_body(r, other.data(), uint16_t(other.size())), BodyLoad::loaded);
    ASSERT_TRUE(append_symbol(5000, 5000, r, 0, 1));
    start(BodyBuilder().track({{0, 0, 2}, {40, 0, 2}}).build());
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    EXPECT_EQ(db.track_count, 1);
    EXPECT_EQ(db.pad_count, 0);  // not the pins of R
    ASSERT_EQ(db.definition_count, 1);
    EXPECT_EQ(std::memcmp(definition_row(1).name, "R           ", 12), 0);
    EXPECT_EQ(symbol_record(1).definition(), 1);
    EXPECT_EQ(definition_body_length(1), other.size());
    EXPECT_EQ(std::memcmp(definition_body(1), other.data(), other.size()), 0);
    tap("Esc");
}

} // namespace
