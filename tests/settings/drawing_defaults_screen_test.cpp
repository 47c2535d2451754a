// The DRAWING DEFAULTS screen: the sizes in thou, the layout, the limits of
// each column, the marker's moves, the repeat pace of held grey plus and
// minus, and leaving by key or mouse.
#include <cstring>
#include <string>

#include "database/database.h"
#include "pc/video.h"
#include "settings/defaults_screens.h"
#include "ui/text_screens.h"
#include "ui/ui_fixture.h"

namespace {

// Exercises the editing of stored pad and track sizes, reading results back from text memory and
// the shared settings. One fixture draws the screen once and then calls the editing functions
// directly, with the marker placed by hand. The other queues timed key and mouse events first and
// then runs the whole screen, which returns when one of the events leaves it. Both reset the
// design database beforehand, since the expected numbers build on the start values.
std::string spaces(size_t n) { return std::string(n, ' '); }
// Each cell is two bytes, the character and then its attribute, with rows and columns counted from
// 0. Row 5, column 28 has its character at byte 856 and its attribute at 857.
uint8_t char_at(int row, int column) { return pc::b800[2 * (row * 80 + column)]; }
uint8_t attribute_at(int row, int column) { return pc::b800[2 * (row * 80 + column) + 1]; }
std::string text_at(int row, int column, size_t length) {
    std::string s;
    for (size_t i = 0; i < length; ++i) s.push_back(char(char_at(row, column + int(i))));
    return s;
}

// A reference to the live settings, so tests use it both to plant values and to see what the
// screen changed.
DrawingDefaults& dd() { return settings.user_defaults.drawing_defaults; }

// Columns of the marker's left block. The three digits follow it and the right block is 4 columns
// on: for OUTSIDE, digits at 40 to 42 and a block at 43.
constexpr uint8_t TRACK = 27, OUTSIDE = 39, INSIDE = 51;

}  // namespace

TEST(HalfSizeThou, TheShownSizes) {
    const struct {
        uint8_t v;
        uint16_t thou;
    } cases[] = {{0, 2}, {1, 6}, {2, 10}, {3, 15}, {4, 19}, {5, 23}, {7, 31}, {12, 52},
                 {24, 102}, {48, 202}, {72, 302}, {96, 402}, {126, 527}, {127, 531}};
    for (const auto& c : cases) EXPECT_EQ(half_size_thou(c.v), c.thou) << int(c.v);
}

TEST(HalfSizeThou, IsTheNearestWholeThouOfEveryValue) {
    // (2v + 1) x 25/12, an exact half rounded up, in whole numbers.
    for (unsigned v = 0; v <= 127; ++v) {
        const unsigned x = 2 * v + 1;
        // Adding 12, half the divisor, makes the truncating division round to the nearest: v 7
        // gives x 15 and 762 / 24 = 31, as in the table above.
        EXPECT_EQ(half_size_thou(uint8_t(v)), (50 * x + 12) / 24) << v;
    }
}

class DrawingDefaultsScreenTest : public UiTest {
protected:
    // The drawing comes last because the screen shows the values as they stand when it is drawn.
    void SetUp() override {
        UiTest::SetUp();
        reset_design_database();
        clear_text_screen();
        show_drawing_defaults_screen();
    }
    // Only sets the position. Nothing is drawn, so a test that looks at the blocks must call
    // draw_defaults_marker() itself.
    void mark(uint8_t row, uint8_t column) {
        settings.defaults_marker_row = row;
        settings.defaults_marker_column = column;
    }
    static std::string row_text(int r) { return host::screen_text_rows()[r]; }
    // Counts since the start of the test, so later expectations include the earlier refusals.
    int refusals() const { return tones(DEFAULTS_REFUSE_DIVISOR, 1); }
};

TEST_F(DrawingDefaultsScreenTest, LayoutWithTheStartValues) {
    // The literal is split after \xBA because a hex escape takes in every hex digit that follows,
    // and the D of DRAWING is one.
    EXPECT_EQ(row_text(1), spaces(28) + "\xBA" "DRAWING DEFAULTS SCREEN\xBA");
    EXPECT_EQ(row_text(3), spaces(22) + "Track widths   Pad widths  (THOU)");
    EXPECT_EQ(row_text(4), spaces(25) + "(THOU)      Outside     Inside");
    EXPECT_EQ(row_text(5), spaces(24) + " 1.   2      1.  10      1.   6");
    EXPECT_EQ(row_text(8), spaces(24) + " 4.  31      4.  23      4.  10");
    // Row 12 holds the last of the 8 track widths; the pads run on to row 20, which is why the
    // rows below start further right.
    EXPECT_EQ(row_text(12), spaces(24) + " 8. 402      8.  44      8.  19");
    EXPECT_EQ(row_text(13), spaces(36) + " 9.  52      9.  27");
    EXPECT_EQ(row_text(19), spaces(36) + "15. 302     15. 123");
    EXPECT_EQ(row_text(20), spaces(25) + "Auto via : 16.  35     16.  19");
    EXPECT_EQ(row_text(24), "Use arrows to move, +/- to modify or press RETURN to resume.");
    // Both attributes have a blue ground; the label is light cyan and the numbers are bright
    // white.
    EXPECT_EQ(attribute_at(20, 25), 0x1B);
    EXPECT_EQ(attribute_at(20, 36), 0x1F);
    EXPECT_EQ(attribute_at(5, 28), 0x1F);
}

TEST_F(DrawingDefaultsScreenTest, MarkerEnclosesTheValue) {
    mark(7, OUTSIDE);
    draw_defaults_marker();
    for (int column : {39, 43}) {
        EXPECT_EQ(char_at(7, column), 0xDB);
        EXPECT_EQ(attribute_at(7, column), 0x1C);
    }
    EXPECT_EQ(text_at(7, 40, 3), " 19");
    // Erasing must restore the attribute as well as the blank, or a later character in that cell
    // would show in the marker's red.
    erase_defaults_marker();
    for (int column : {39, 43}) {
        EXPECT_EQ(char_at(7, column), ' ');
        EXPECT_EQ(attribute_at(7, column), 0x1F);
    }
}

// The index is the row less 5, so row 20, the auto via, is entry 15. The value is a pointer into
// the settings themselves, not to a copy.
TEST_F(DrawingDefaultsScreenTest, TheCellUnderTheMarker) {
    const struct {
        uint8_t row, column;
        uint8_t index;
        uint8_t* value;
    } cases[] = {
        {5, TRACK, 0, &dd().track_widths[0]},     {12, TRACK, 7, &dd().track_widths[7]},
        {5, OUTSIDE, 0, &dd().pad_sizes[0]},      {20, OUTSIDE, 15, &dd().pad_sizes[15]},
        {9, INSIDE, 4, &dd().pad_hole_sizes[4]},  {20, INSIDE, 15, &dd().pad_hole_sizes[15]},
    };
    for (const auto& c : cases) {
        mark(c.row, c.column);
        const DefaultsCell cell = get_defaults_cell();
        EXPECT_EQ(cell.index, c.index);
        EXPECT_EQ(cell.column, c.column);
        EXPECT_EQ(cell.value, c.value);
    }
}

// A hole must stay strictly smaller than its pad. A step that would make them equal is refused:
// the value stays and a tone sounds.
TEST_F(DrawingDefaultsScreenTest, HoleStopsOneBelowItsOutsideSizeWithATone) {
    mark(5, INSIDE);  // outside 2, hole 1
    increase_defaults_value();
    EXPECT_EQ(dd().pad_hole_sizes[0], 1);
    EXPECT_EQ(refusals(), 1);
    mark(6, INSIDE);  // outside 3, hole 1
    increase_defaults_value();
    EXPECT_EQ(dd().pad_hole_sizes[1], 2);
    EXPECT_EQ(text_at(6, 52, 3), " 10");
    increase_defaults_value();
    EXPECT_EQ(dd().pad_hole_sizes[1], 2);
    EXPECT_EQ(refusals(), 2);
}

TEST_F(DrawingDefaultsScreenTest, OutsideStopsOneAboveItsHoleWithATone) {
    mark(5, OUTSIDE);  // outside 2, hole 1
    decrease_defaults_value();
    EXPECT_EQ(dd().pad_sizes[0], 2);
    EXPECT_EQ(refusals(), 1);
    mark(20, OUTSIDE);  // via: outside 8, hole 4
    // Three steps take 8 down to 5, one above the hole of 4; the other seven are refused.
    for (int i = 0; i < 10; ++i) decrease_defaults_value();
    EXPECT_EQ(dd().pad_sizes[15], 5);
    EXPECT_EQ(text_at(20, 40, 3), " 23");
    EXPECT_EQ(refusals(), 1 + 7);
}

TEST_F(DrawingDefaultsScreenTest, LimitsZeroAnd127AreSilent) {
    mark(5, TRACK);  // 0
    decrease_defaults_value();
    EXPECT_EQ(dd().track_widths[0], 0);
    mark(12, TRACK);  // 96
    // 31 steps reach 127 and the remaining 9 do nothing, without a tone.
    for (int i = 0; i < 40; ++i) increase_defaults_value();
    EXPECT_EQ(dd().track_widths[7], 127);
    EXPECT_EQ(text_at(12, 28, 3), "531");
    mark(19, OUTSIDE);  // 72
    // The pad has to grow first: with it still at 72 the hole below would stop at 71.
    for (int i = 0; i < 60; ++i) increase_defaults_value();
    EXPECT_EQ(dd().pad_sizes[14], 127);
    // A hole under an outside size of 127 reaches 126 only.
    mark(19, INSIDE);
    for (int i = 0; i < 100; ++i) increase_defaults_value();
    EXPECT_EQ(dd().pad_hole_sizes[14], 126);
    // From 29 to 126 takes 97 steps, which leaves 3 refusals.
    EXPECT_EQ(refusals(), 100 - (126 - 29));
    mark(19, INSIDE);
    // 126 steps reach 0 and the last 4 are silent, so the refusal count stays at 3.
    for (int i = 0; i < 130; ++i) decrease_defaults_value();
    EXPECT_EQ(dd().pad_hole_sizes[14], 0);
    EXPECT_EQ(text_at(19, 52, 3), "  2");
    EXPECT_EQ(refusals(), 100 - (126 - 29));
    EXPECT_EQ(beeps(), 0);
}

// The limits are checked only when a value is stepped, and a bad pair is not corrected. Each value
// may move only in the direction that closes the gap, even while the pair is still out of order.
TEST_F(DrawingDefaultsScreenTest, HoleAboveItsOutsideSizeFromAFileOnlyGoesDown) {
    // Values read from a file are taken as they are.
    dd().pad_sizes[3] = 5;
    dd().pad_hole_sizes[3] = 9;
    mark(8, INSIDE);
    increase_defaults_value();
    EXPECT_EQ(dd().pad_hole_sizes[3], 9);
    decrease_defaults_value();
    EXPECT_EQ(dd().pad_hole_sizes[3], 8);
    mark(8, OUTSIDE);
    decrease_defaults_value();
    EXPECT_EQ(dd().pad_sizes[3], 5);
    increase_defaults_value();
    EXPECT_EQ(dd().pad_sizes[3], 6);
}

// The diagonal keys act as two moves, vertical first, and the second is tried even if the first is
// blocked: PgDn at the last track width stays in row 12 but still goes right. Opposite directions
// held together cancel out.
TEST_F(DrawingDefaultsScreenTest, MarkerMoves) {
    const struct {
        uint8_t row, column, held, to_row, to_column;
    } cases[] = {
        {5, TRACK, HELD_UP, 5, TRACK},            {6, TRACK, HELD_UP, 5, TRACK},
        {12, TRACK, HELD_DOWN, 12, TRACK},        {11, TRACK, HELD_DOWN, 12, TRACK},
        {20, OUTSIDE, HELD_DOWN, 20, OUTSIDE},    {19, INSIDE, HELD_DOWN, 20, INSIDE},
        {12, OUTSIDE, HELD_LEFT, 12, TRACK},      {13, OUTSIDE, HELD_LEFT, 13, OUTSIDE},
        {20, OUTSIDE, HELD_LEFT, 20, OUTSIDE},    {17, INSIDE, HELD_LEFT, 17, OUTSIDE},
        {8, TRACK, HELD_LEFT, 8, TRACK},          {8, TRACK, HELD_RIGHT, 8, OUTSIDE},
        {8, OUTSIDE, HELD_RIGHT, 8, INSIDE},      {8, INSIDE, HELD_RIGHT, 8, INSIDE},
        {8, INSIDE, HELD_HOME, 7, OUTSIDE},       {8, OUTSIDE, HELD_PGUP, 7, INSIDE},
        {8, INSIDE, HELD_END, 9, OUTSIDE},        {8, TRACK, HELD_PGDN, 9, OUTSIDE},
        // Down first, then left: from row 12 the outside column's row 13
        // has no track width to go to.
        {12, OUTSIDE, HELD_END, 13, OUTSIDE},     {13, OUTSIDE, HELD_HOME, 12, TRACK},
        {12, TRACK, HELD_PGDN, 12, OUTSIDE},      {5, INSIDE, HELD_HOME, 5, OUTSIDE},
        {8, OUTSIDE, uint8_t(HELD_UP | HELD_DOWN), 8, OUTSIDE},
        {8, OUTSIDE, uint8_t(HELD_LEFT | HELD_RIGHT), 8, OUTSIDE},
    };
    for (const auto& c : cases) {
        mark(c.row, c.column);
        move_defaults_marker(c.held);
        EXPECT_EQ(settings.defaults_marker_row, c.to_row)
            << int(c.row) << "," << int(c.column) << " held " << int(c.held);
        EXPECT_EQ(settings.defaults_marker_column, c.to_column)
            << int(c.row) << "," << int(c.column) << " held " << int(c.held);
    }
}

// The screen run with keys from the keyboard.
class DrawingDefaultsScreenRun : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        reset_design_database();
    }
    void hold_key(const char* name, uint64_t ns) {
        press(name, ns);
    }
};

TEST_F(DrawingDefaultsScreenRun, GreyPlusStepsAtTheRepeatPace) {
    settings.defaults_marker_row = 12;  // track width 8: 96
    const uint64_t hold = uint64_t(40 * TICK_NS);
    // Events are queued before the screen runs, because the call returns only after a leaving key.
    // From 96 there is room for 31 steps, so the limit of 127 does not cut the count short.
    press("KpPlus", hold);
    press("Esc");
    run_drawing_defaults_screen();
    // One step every 4 ticks while held (the last pace may end after the
    // release).
    const int steps = dd().track_widths[7] - 96;
    // 40 ticks at 4 a step make 10, with one either way allowed for where the hold starts and
    // ends.
    EXPECT_GE(steps, 9);
    EXPECT_LE(steps, 11);
    EXPECT_EQ(pc::video_bios.get_mode().mode, EGA_GRAPHICS_MODE);
}

TEST_F(DrawingDefaultsScreenRun, ShiftDoublesThePace) {
    settings.defaults_marker_row = 12;
    settings.defaults_marker_column = 27;
    const uint64_t hold = uint64_t(40 * TICK_NS);
    scan(host::SCAN_LSHIFT);
    // Puts the key press after the shift press, so that shift is already down when the first step
    // is taken.
    at += 5 * MS;
    press("KpMinus", hold);
    // A release is the key's scan code with bit 7 set.
    scan(uint8_t(host::SCAN_LSHIFT | 0x80));
    at += gap;
    press("Esc");
    run_drawing_defaults_screen();
    const int steps = 96 - dd().track_widths[7];
    // Twice the pace is a step every 2 ticks: 20 in the 40 ticks, give or take one.
    EXPECT_GE(steps, 19);
    EXPECT_LE(steps, 21);
}

TEST_F(DrawingDefaultsScreenRun, HeldInsideValueStopsWithOneTonePerPaceStep) {
    settings.defaults_marker_row = 20;  // via: outside 8, hole 4
    settings.defaults_marker_column = 51;
    press("KpPlus", uint64_t(40 * TICK_NS));
    press("Return");
    run_drawing_defaults_screen();
    EXPECT_EQ(dd().pad_hole_sizes[15], 7);
    // About ten paces: three steps, then a tone at each of the rest.
    const int n = tones(DEFAULTS_REFUSE_DIVISOR, 1);
    // A refused step must still wait out its pace; without that the tones would far outnumber
    // these.
    EXPECT_GE(n, 6);
    EXPECT_LE(n, 8);
}

TEST_F(DrawingDefaultsScreenRun, ACursorKeyMovesTheMarkerOneCellAPress) {
    settings.defaults_marker_row = 5;
    settings.defaults_marker_column = 27;
    // Unlike grey plus and minus, a held cursor key does not repeat: 1.5 seconds still move the
    // marker one row.
    press("Down", 1500 * MS);  // held for a while
    press("Right");
    press("Right");
    press("Esc");
    run_drawing_defaults_screen();
    EXPECT_EQ(settings.defaults_marker_row, 6);
    EXPECT_EQ(settings.defaults_marker_column, 51);
}

TEST_F(DrawingDefaultsScreenRun, MarkerPositionSurvivesLeavingAndOtherKeysAreDropped) {
    settings.defaults_marker_row = 9;
    settings.defaults_marker_column = 39;
    // None of these keys may leave the screen, change a value or beep.
    type("xq1");
    press("Esc");
    run_drawing_defaults_screen();
    EXPECT_EQ(std::memcmp(&dd(), &DRAWING_DEFAULTS_START, sizeof(DrawingDefaults)), 0);
    EXPECT_EQ(settings.defaults_marker_row, 9);
    EXPECT_EQ(settings.defaults_marker_column, 39);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(DrawingDefaultsScreenRun, MouseButtonsLeaveAndKeepTheChanges) {
    platform.has_mouse = 1;
    for (int button : {1, 0}) {
        settings.defaults_marker_row = 5;
        settings.defaults_marker_column = 39;
        // Read anew in each round, since the first round's increase is kept.
        const uint8_t before = dd().pad_sizes[0];
        // Six ticks are longer than one pace of 4, so at least one step is taken before the button
        // goes down.
        press("KpPlus", uint64_t(6 * TICK_NS));
        fe->at(at, pc::VirtualFrontEnd::Event::MouseButton, button, 1);
        fe->at(at + 20 * MS, pc::VirtualFrontEnd::Event::MouseButton, button, 0);
        run_drawing_defaults_screen();
        EXPECT_GT(dd().pad_sizes[0], before) << button;
        EXPECT_EQ(pc::video_bios.get_mode().mode, EGA_GRAPHICS_MODE);
        // The run has moved the clock on, so the next round's events are placed after the present
        // time.
        at = fe->now + 50 * MS;
    }
}
