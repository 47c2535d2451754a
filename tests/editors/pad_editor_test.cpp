// The pad editor headless: New Pad with the defaults, the defaults taken
// from the pad edited last, width, layer, variant, repeat, move, delete,
// zap, and the pad marks cleared on entry.
#include "editor_fixture.h"

namespace editor_test {
namespace {

// Each test drives the editor by cursor position and key taps, then reads the design records and
// the shell state back. The helpers work on pad numbers that count from 1, and a new pad goes to
// the end, so the first pad placed in an empty design is pad 1.
class PadEditor : public EditorTest {
protected:
    // A decoded copy of one record, kept beside its raw words. The low 13 bits of each word are
    // the coordinate; the top three carry layer minus one in x_word and the width index without
    // its lowest bit in y_word. Holding both lets a test tell a changed field from a changed
    // packing.
    struct Pad {
        int x, y;
        uint8_t layer;  // 0 all layers
        uint8_t width_index;
        uint8_t variant;
        uint8_t flags;
        uint16_t x_word, y_word;
    };
    // Returns values, so a copy taken before a command still shows the old state afterwards. The
    // initializer list follows the member order of Pad; reordering one without the other would mix
    // up the fields.
    static Pad pad(uint16_t n) {
        const PadRecord p = pad_record(n);
        return {p.x(), p.y(), p.copper_layer(), p.width_index(), p.variant(), p.flags(), p.x_word(), p.y_word()};
    }
    // Leaves the editor open with the new pad current. The position is exact only after
    // free_snap(); otherwise the pad lands on the grid.
    void new_pad_at(int16_t x, int16_t y) {
        cursor_at(x, y);
        tap("F4");
    }
};

TEST_F(PadEditor, NewPadBeforeAnyEditIsAnAllLayerVariantBWidth11) {
    // Both snapped results in this test are multiples of 48, taken to the nearest: 4096 goes down
    // to 85 * 48 = 4080, and 2000 further on goes up to 42 * 48 = 2016.
    cursor_at(4096, 4096);  // grid snap: 4080
    tap("F4");
    EXPECT_EQ(shell.active_editor, EDITOR_PAD);
    EXPECT_EQ(shell.last_item_kind, 2);
    ASSERT_EQ(db.pad_count, 1);
    EXPECT_EQ(db.pads_used, PadRecord::SIZE);
    const Pad p = pad(1);
    EXPECT_EQ(p.x, 4080);
    EXPECT_EQ(p.y, 4080);
    EXPECT_EQ(p.layer, 0);
    // The index counts from 0, so width 11 is index 10. That is even, so the width's low bit in
    // the flags stays clear and the flag byte holds just variant 1, which is B.
    EXPECT_EQ(p.width_index, 10);
    EXPECT_EQ(p.variant, 1);
    EXPECT_EQ(p.flags, 0x01);
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.pad_count, 1);
    // Return at the top level places the next one.
    cursor_at(2000, 2000);
    tap("Return");
    EXPECT_EQ(shell.active_editor, EDITOR_PAD);
    EXPECT_EQ(db.pad_count, 2);
    EXPECT_EQ(pad(2).x, 2016);
}

TEST_F(PadEditor, TheNextNewPadTakesEverythingFromThePadEditedLast) {
    show_layer(5);
    free_snap();
    new_pad_at(1000, 1000);
    type("l5");
    type("vd");
    type("w12\n");
    tap("Esc");
    // The defaults keep the packed bits where they sit in the high byte of each word. Layer 5
    // gives 5 - 1 = 4, shifted up by 5; width 12 is index 11, whose upper part 11 >> 1 = 5 goes to
    // y while its odd bit goes to the flags.
    EXPECT_EQ(item_defaults.pad_default_x_bits, 4 << 5);
    EXPECT_EQ(item_defaults.pad_default_y_bits, 5 << 5);
    EXPECT_EQ(item_defaults.pad_default_flags, PAD_SINGLE_LAYER | PAD_WIDTH_BIT0 | 3);
    new_pad_at(3000, 2500);
    ASSERT_EQ(db.pad_count, 2);
    const Pad p = pad(2);
    EXPECT_EQ(p.x, 3000);
    EXPECT_EQ(p.y, 2500);
    EXPECT_EQ(p.layer, 5);
    EXPECT_EQ(p.variant, 3);
    EXPECT_EQ(p.width_index, 11);
}

// The index is split in two: width 16 is index 15 = 7 * 2 + 1, so y_bits is 7 and the flag is set;
// width 9 is index 8 = 4 * 2 + 0, so y_bits is 4 and the flag is clear.
TEST_F(PadEditor, WidthStoresTheIndexInTheYWordAndFlagBit7) {
    const struct Case {
        const char* keys;
        uint8_t index;
        uint8_t y_bits;
        bool bit0;
    } cases[] = {
        {"16\n", 15, 7, true}, {"1\n", 0, 0, false}, {"2\n", 1, 0, true},
        {"9\n", 8, 4, false},  {"\n", 10, 5, false},  // cancelled: as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Every case needs a fresh design and fresh defaults. The cancelled case expects index 10
        // from the start state, not the 8 chosen in the case before it.
        SetUp();
        free_snap();
        new_pad_at(1000, 1000);
        type("w");
        EXPECT_TRUE(row_starts_with("Please key in width (1-16) :"));
        type(c.keys);
        const Pad p = pad(1);
        EXPECT_EQ(p.width_index, c.index);
        EXPECT_EQ(p.y_word >> 13, c.y_bits);
        EXPECT_EQ((p.flags & PAD_WIDTH_BIT0) != 0, c.bit0);
        // The width bits share a word with y, and the flag shares a byte with the variant, so
        // position and variant are checked for damage too.
        EXPECT_EQ(p.x, 1000);
        EXPECT_EQ(p.y, 1000);
        EXPECT_EQ(p.variant, 1);
        EXPECT_EQ(shell.active_editor, EDITOR_PAD);
    }
}

TEST_F(PadEditor, LayerAllKeepsTheLayerBitsAndADigitSetsThem) {
    // A layer that is not displayed is refused at the prompt, so it has to be shown before it can
    // be chosen.
    show_layer(6);
    free_snap();
    new_pad_at(1000, 1000);
    type("l6");
    EXPECT_EQ(pad(1).layer, 6);
    type("la");
    EXPECT_EQ(pad(1).layer, 0);
    EXPECT_EQ(pad(1).x_word >> 13, 5);  // carried along
    EXPECT_EQ(pad(1).x, 1000);
    type("l1");
    EXPECT_EQ(pad(1).layer, 1);
    // Layer 1 stores 0 in the top bits, so those bits alone cannot tell it from a pad on all
    // layers; the single-layer flag makes the difference.
    EXPECT_EQ(pad(1).x_word >> 13, 0);
}

TEST_F(PadEditor, LayerRefusalsByKeyModeAndDisplay) {
    free_snap();
    new_pad_at(1000, 1000);
    // Upper-case "A" is no choice: message 23 and the prompt waits on.
    EXPECT_EQ(type_and_peek("lA", 35), "Range is 1 through 8, or A for all.");
    type("9");
    EXPECT_TRUE(row_starts_with("Range is 1 through 8"));
    type("8");
    EXPECT_EQ(pad(1).layer, 8);
    // A hidden layer: message 58, and the key is waited for again.
    type("l4");
    // The wait lets the message run out first, so that the "1" that follows answers the prompt.
    expect_error(58);
    type("1");
    EXPECT_EQ(pad(1).layer, 1);
    // Esc ends the prompt with nothing changed.
    type("l");
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_PAD);
    EXPECT_EQ(pad(1).layer, 1);
    // Creating a layout symbol: "1" and "a" only; another key ends it.
    mode(MODE_LAYOUT_SYMBOL);
    EXPECT_EQ(type_and_peek("l3", 33), "Valid options are 1 or A for all.");
    runner.run_for(1000);
    type("8");  // the command has ended: "8" is no pad command
    EXPECT_EQ(pad(1).layer, 1);
    type("la");
    EXPECT_EQ(pad(1).layer, 0);
    type("l1");
    EXPECT_EQ(pad(1).layer, 1);
    // Schematic work of both kinds: layers are fixed.
    for (DesignMode m : {MODE_SCHEMATIC, MODE_SCHEMATIC_SYMBOL}) {
        mode(m);
        type("l");
        expect_error(4);
        // Shows that no layer prompt was left open: had there been one, "a" would have put the pad
        // on all layers and the layer would read 0.
        type("a");
        EXPECT_EQ(pad(1).layer, 1);
    }
}

TEST_F(PadEditor, VariantTakesEitherCaseAndRefusesOthers) {
    free_snap();
    new_pad_at(1000, 1000);
    type("v");
    EXPECT_TRUE(row_starts_with("Please key in pad variant required."));
    type("c");
    EXPECT_EQ(pad(1).variant, 2);
    type("vC");
    EXPECT_EQ(pad(1).variant, 2);
    type("vL");
    EXPECT_EQ(pad(1).variant, 11);
    EXPECT_EQ(type_and_peek("vm", 27), "Valid range is A through L.");
    // The refused "m" leaves the prompt open, so the letter alone is enough here. A through L map
    // to 0 through 11.
    type("a");
    EXPECT_EQ(pad(1).variant, 0);
    type("v");
    tap("Esc");
    EXPECT_EQ(pad(1).variant, 0);
    EXPECT_EQ(pad(1).width_index, 10);
    // The variant shares its byte with the single-layer flag, the width's low bit and the marks.
    // Here all of them must be clear: the pad is on all layers and width index 10 is even.
    EXPECT_EQ(pad(1).flags & ~PAD_VARIANT_MASK, 0);
}

TEST_F(PadEditor, DeleteAtOnceAndZapAfterTheQuestion) {
    free_snap();
    new_pad_at(1000, 1000);
    new_pad_at(2000, 1000);  // F4 inside the editor: it leaves, then New Pad
    ASSERT_EQ(db.pad_count, 2);
    // The pad placed last is the current one, so this removes the pad at 2000 and leaves the one
    // at 1000 for the zap below.
    type("d");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.pad_count, 1);
    EXPECT_EQ(db.pads_used, PadRecord::SIZE);
    cursor_at(1000, 1000);
    tap("F3");
    EXPECT_EQ(shell.active_editor, EDITOR_PAD);
    type("Z");
    EXPECT_TRUE(row_starts_with("Please confirm. Type (Y)es or (N)o."));
    type("n");
    EXPECT_EQ(shell.active_editor, EDITOR_PAD);
    EXPECT_EQ(db.pad_count, 1);
    type("Zy");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.pad_count, 0);
    EXPECT_EQ(db.pads_used, 0);
}

TEST_F(PadEditor, RepeatOnTheSameSpotAndElsewhere) {
    free_snap();
    show_layer(3);
    new_pad_at(1000, 1000);
    type("l3");
    type("r");  // on the pad itself: allowed
    runner.run_for(1000);
    ASSERT_EQ(db.pad_count, 2);
    EXPECT_EQ(db.current_item_number, 2);
    cursor_at(1500, 1200);
    // The copy made before is now the current pad, so this repeats a copy, and the loop below
    // checks that nothing was lost on the way.
    type("r");
    runner.run_for(1000);
    ASSERT_EQ(db.pad_count, 3);
    EXPECT_EQ(db.current_item_number, 3);
    for (uint16_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(pad(n).layer, 3);
        EXPECT_EQ(pad(n).flags, pad(1).flags);
        EXPECT_EQ(pad(n).y_word >> 13, 5);
    }
    EXPECT_EQ(pad(2).x, 1000);
    EXPECT_EQ(pad(3).x, 1500);
    EXPECT_EQ(pad(3).y, 1200);
}

// Coordinates run from 0 to 8160 inclusive, and the cases step just past each side. The limit is
// tighter than the 13-bit field: 8161 would still fit, while 8200 is 0x2008 and would spill into
// the layer or width bits.
TEST_F(PadEditor, RepeatWithTheCursorOutsideTheDesignAreaIsRefused) {
    free_snap();
    new_pad_at(1000, 1000);
    const struct {
        int16_t x, y;
    } outside[] = {{-48, 1000}, {1000, -1}, {8161, 1000}, {1000, 8161}, {8200, 8200}};
    for (auto at : outside) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        ui.last_error_number = 0;
        cursor_at(at.x, at.y);
        type("r");
        expect_error(31);
        EXPECT_EQ(db.pad_count, 1);
        EXPECT_EQ(db.pads_used, PadRecord::SIZE);
        EXPECT_EQ(pad(1).x, 1000);
        EXPECT_EQ(pad(1).y, 1000);
        EXPECT_EQ(db.current_item_number, 1);
    }
    // The edges themselves are inside.
    cursor_at(8160, 0);
    type("r");
    runner.run_for(1000);
    ASSERT_EQ(db.pad_count, 2);
    EXPECT_EQ(pad(2).x, 8160);
    EXPECT_EQ(pad(2).y, 0);
}

TEST_F(PadEditor, NoRoomForANewPadOrACopy) {
    free_snap();
    new_pad_at(1000, 1000);
    tap("Esc");
    // Leave 4 free bytes in the pad area.
    db.pads_used = uint16_t(pads_limit - 4);
    // The count is rounded down to whole records so that it agrees with the used bytes. Pad 1
    // keeps its real contents, which is what lets F3 find it further on.
    db.pad_count = uint16_t(db.pads_used / PadRecord::SIZE);
    ui.last_error_number = 0;
    cursor_at(2000, 2000);
    tap("F4");
    expect_error(8);
    EXPECT_EQ(db.pads_used, pads_limit - 4);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    cursor_at(1000, 1000);
    tap("F3");
    ASSERT_EQ(shell.active_editor, EDITOR_PAD);
    cursor_at(3000, 3000);
    type("r");
    expect_error(8);
    EXPECT_EQ(db.pads_used, pads_limit - 4);
}

TEST_F(PadEditor, MoveKeepsLayerWidthAndFlags) {
    free_snap();
    show_layer(7);
    new_pad_at(1000, 1000);
    type("l7");
    type("vk");
    type("w3\n");
    // No command typed here sets this mark, so setting it before the snapshot makes the flag
    // comparison cover a bit beyond layer, width and variant.
    PadRecord(pad_record(1)).set_mark_o(true);
    const Pad before = pad(1);
    cursor_at(6000, 7000);
    tap("Return");
    const Pad after = pad(1);
    EXPECT_EQ(after.x, 6000);
    EXPECT_EQ(after.y, 7000);
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_EQ(after.x_word >> 13, before.x_word >> 13);
    EXPECT_EQ(after.y_word >> 13, before.y_word >> 13);
    EXPECT_EQ(db.pad_count, 1);
}

TEST_F(PadEditor, EditPadFindsTheNearestAndClearsEveryMark) {
    free_snap();
    ASSERT_TRUE(append_pad(1000, 1000, 0x01 | PAD_MARK_C));
    ASSERT_TRUE(append_pad(1200, 1000, 0x02 | PAD_MARK_C | PAD_MARK_O));
    item_defaults.pad_default_flags = 0x01 | PAD_MARK_C;
    ui.last_error_number = 0;
    cursor_at(5000, 5000);
    tap("F3");
    expect_error(19);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    // Pad 2 is 50 across and 10 up from here, pad 1 is 150 across, so pad 2 has to be chosen.
    cursor_at(1150, 1010);
    tap("F3");
    ASSERT_EQ(shell.active_editor, EDITOR_PAD);
    EXPECT_EQ(db.current_item_number, 2);
    EXPECT_EQ(cursor.cursor_x, 1200);  // the cursor goes to the pad
    EXPECT_EQ(cursor.cursor_y, 1000);
    EXPECT_EQ(pad(1).flags, 0x01);
    // Entry clears PAD_MARK_C on both pads, not just the one found, but PAD_MARK_O stays.
    EXPECT_EQ(pad(2).flags, 0x02 | PAD_MARK_O);
    // At every pass the defaults follow the current pad.
    EXPECT_EQ(item_defaults.pad_default_flags, 0x02 | PAD_MARK_O);
    tap("Esc");
    EXPECT_EQ(db.pad_count, 2);
}

TEST_F(PadEditor, CurrentBringsTheCursorBackToThePad) {
    free_snap();
    new_pad_at(1000, 1000);
    cursor_at(3000, 3000);
    type("c");
    EXPECT_EQ(cursor.cursor_x, 1000);
    EXPECT_EQ(cursor.cursor_y, 1000);
    EXPECT_EQ(shell.active_editor, EDITOR_PAD);
    // Letters of other editors are no pad commands.
    type("s");
    EXPECT_EQ(pad(1).x, 1000);
    EXPECT_EQ(db.pad_count, 1);
}

} // namespace
} // namespace editor_test

namespace editor_test {
namespace {

// The pad and text menus of the mode button feed the editors the same keys.
class EditorMenus : public EditorTest {
protected:
    void configure() override {
        ui.menu_manager_state = MENU_BUTTONS_SHOWN;
        platform.has_mouse = 1;
        settings.user_defaults.pointer_speed = 2;
    }
    // The cursor by (dx, dy) pixels, dy upwards.
    void move(int dx, int dy) {
        // A distance other than zero is sent one unit longer, and zero stays zero. The sign of y
        // is turned because the mouse counts downwards: dy = 42 sends -43, and dy = -42 sends 43.
        const int mx = dx == 0 ? 0 : (dx > 0 ? dx + 1 : dx - 1);
        const int my = dy == 0 ? 0 : (dy > 0 ? -(dy + 1) : -(dy - 1));
        runner.mouse_move(mx, my);
        settle();
    }
    // Works from the cursor's present screen position, so earlier motion must already have been
    // processed; move() settles at its end for that reason.
    void move_to(int x, int y) { move(x - cursor.cursor_screen_x, y - cursor.cursor_screen_y); }
    static constexpr int MODE_BUTTON_X = 320, BUTTON_Y = 330, ROW = 14;
};

TEST_F(EditorMenus, PadVariantMenuSetsTheVariant) {
    tap("F4");
    ASSERT_EQ(shell.active_editor, EDITOR_PAD);
    move_to(MODE_BUTTON_X, BUTTON_Y);  // the pad menu opens on its first row
    move(0, -3 * ROW);                 // row 4, "Variant"
    tap("Return");
    move(0, 2 * ROW);                  // the variant menu, from row 5 to row 3
    tap("Return");
    EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN);
    // Row 3 is the third variant, C, stored as 2. A new pad starts with variant 1, so the value
    // proves that the menu choice arrived.
    EXPECT_EQ(pad_record(1).variant(), 2);
    EXPECT_EQ(shell.active_editor, EDITOR_PAD);
    EXPECT_EQ(db.pad_count, 1);
}

TEST_F(EditorMenus, TextMenuFlipsTheText) {
    tap("F6");
    type("AB");
    // The text has to be finished before the menu is used, since until then the keys are still
    // taken as its characters.
    tap("Return");
    ASSERT_EQ(shell.active_editor, EDITOR_TEXT);
    move_to(MODE_BUTTON_X, BUTTON_Y);
    move(0, -6 * ROW);  // row 7, "Flip"
    tap("Return");
    EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN);
    EXPECT_TRUE(text_record(1).mirrored());
    EXPECT_EQ(shell.active_editor, EDITOR_TEXT);
}

} // namespace
} // namespace editor_test
