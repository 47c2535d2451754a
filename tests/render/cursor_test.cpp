// The editing cursor: shapes, the rubber band geometry, snapping, motion
// from held keys and the mouse with its timing, and putting the cursor on
// positions and items.
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/mouse.h"
#include "render/render_fixture.h"

using namespace render_test;

namespace {

// Drives the cursor code through shared global state and checks the pixels, coordinates and delays
// that result. SetUp gives each test a fresh design with a five-pixel cross. The shape tests set
// cursor fields, then call xor_cursor, whose second call with the same state erases what the first
// drew. The cross is placed by the screen coordinates, while the block box and the rubber band
// work from design coordinates. The motion tests set held keys or mouse movement before
// move_cursor_step and read both the position and the delay kept for later steps.
class Cursor : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_render();
        unit_view();
        settings.user_defaults.cursor_size = 5;
        settings.user_defaults.cursor_size_default = 5;
    }
    // Returns the pixels of the whole drawing area, so anything already on screen is included.
    // Replace mode is restored afterwards so that later drawing doesn't toggle pixels.
    static Pixels xor_cursor() {
        set_xor_mode();
        set_draw_colour(3);
        draw_cursor();
        set_replace_mode();
        return drawn_pixels();
    }
    // A current track through the points, its current point index chosen.
    template <size_t N>
    static void current_track_of(const Pt (&points)[N], uint8_t index) {
        add_track(points);
        // The track just added has the highest number, so track_count selects it. The track isn't
        // redrawn here, which leaves the band alone in the pixel set that xor_cursor returns.
        select_item(ItemKind::track, db.track_count);
        db.current_point_index = index;
        // The tests need both the track editor and the band setting; with either missing, the band
        // geometry would not be what they measure.
        shell.active_editor = 1;
        settings.user_defaults.rubber_band = 1;
    }
    static Pixels line(int x1, int y1, int x2, int y2) {
        Pixels out;
        const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        // One pixel for each step of the longer axis, ends included. Division truncates, so the
        // result is exact for horizontal, vertical and 45 degree lines; on other slopes a
        // different rounding may pick neighbouring pixels. The max with 1 lets equal end points
        // give one pixel instead of dividing by zero.
        for (int i = 0; i <= n; i++)
            out.insert({x1 + (x2 - x1) * i / std::max(n, 1), y1 + (y2 - y1) * i / std::max(n, 1)});
        return out;
    }
};

TEST_F(Cursor, SmallAndFullCross) {
    cursor.cursor_screen_x = 100;
    cursor.cursor_screen_y = 3;
    Pixels expected = rect_pixels(95, 105, 3, 3);
    // With the centre on row 3 an arm of five would reach row -2, so the vertical arm is clipped
    // to rows 0 to 8.
    for (auto p : rect_pixels(100, 100, 0, 8)) expected.insert(p);
    expected.erase({100, 3});  // toggled twice where the arms cross
    EXPECT_EQ(xor_cursor(), expected);
    xor_cursor();
    EXPECT_TRUE(drawn_pixels().empty());
    settings.user_defaults.cursor_size = CURSOR_FULL_CROSS;
    expected = rect_pixels(0, 639, 3, 3);
    for (auto p : rect_pixels(100, 100, 0, 335)) expected.insert(p);
    expected.erase({100, 3});
    EXPECT_EQ(xor_cursor(), expected);
}

TEST_F(Cursor, BlockRubberBox) {
    settings.user_defaults.cursor_size = CURSOR_BLOCK_BOX;
    block.block_x1 = 300;
    block.block_y1 = 50;
    cursor.cursor_x = 100;
    cursor.cursor_y = 150;
    const Pixels drawn = xor_cursor();
    // Either of two neighbouring pixels is accepted at this corner, because a pixel shared by two
    // edges can be toggled twice and end up clear.
    EXPECT_TRUE(drawn.count({100, 50}) || drawn.count({101, 50}));
    EXPECT_EQ(ega_pixel(200, 50), 3);
    EXPECT_EQ(ega_pixel(200, 150), 3);
    EXPECT_EQ(ega_pixel(100, 100), 3);
    EXPECT_EQ(ega_pixel(300, 100), 3);
    EXPECT_EQ(ega_pixel(200, 100), 0);
}

TEST_F(Cursor, RubberBand45FixBothBendSides) {
    // A = (100, 100), S = (200, 140): D = (-100, -40), E = (-40, -40).
    const Pt t[] = {{100, 100, 1, 2}};
    current_track_of(t, 1);
    settings.user_defaults.angle_mode = ANGLE_45FIX;
    settings.user_defaults.snap_mode = SNAP_FREE;
    cursor.cursor_x = 200;
    cursor.cursor_y = 140;
    // Without the bend flag the straight part leaves the cursor first: D less E is (-60, 0), so B
    // = (200 - 60, 140) = (140, 140), and the diagonal covers the remaining 40 by 40.
    Pixels expected = line(200, 140, 140, 140);  // S-B straight, B = (140, 140)
    for (auto p : line(140, 140, 100, 100)) expected.insert(p);
    expected.erase({140, 140});  // the bend is drawn twice
    EXPECT_EQ(xor_cursor(), expected);
    // The old band has to be erased before the flag changes, since drawing with the new setting
    // would toggle other pixels and leave the old ones behind.
    xor_cursor();
    settings.user_defaults.display_flags = DISPLAY_FLAG_BEND;  // B = S + E = (160, 100)
    expected = line(200, 140, 160, 100);
    for (auto p : line(160, 100, 100, 100)) expected.insert(p);
    expected.erase({160, 100});
    EXPECT_EQ(xor_cursor(), expected);
}

TEST_F(Cursor, RubberBand90FixAndMulti) {
    const Pt t[] = {{100, 100, 1, 2}};
    current_track_of(t, 1);
    settings.user_defaults.snap_mode = SNAP_FREE;
    cursor.cursor_x = 200;
    cursor.cursor_y = 140;
    settings.user_defaults.angle_mode = ANGLE_90FIX;  // B = (100, 140)
    Pixels expected = line(200, 140, 100, 140);
    for (auto p : line(100, 140, 100, 100)) expected.insert(p);
    expected.erase({100, 140});
    EXPECT_EQ(xor_cursor(), expected);
    xor_cursor();
    settings.user_defaults.display_flags = DISPLAY_FLAG_BEND;  // B = (200, 100)
    expected = line(200, 140, 200, 100);
    for (auto p : line(200, 100, 100, 100)) expected.insert(p);
    expected.erase({200, 100});
    EXPECT_EQ(xor_cursor(), expected);
    xor_cursor();
    settings.user_defaults.angle_mode = ANGLE_MULTI;
    // The direct line is checked by its two ends and by the absence of the former bend at (200,
    // 100).
    const Pixels multi = xor_cursor();
    EXPECT_TRUE(multi.count({200, 140}) && multi.count({100, 100}));
    EXPECT_EQ(ega_pixel(200, 100), 0);
}

TEST_F(Cursor, RubberBandInTheMiddleOfATrackAndSnapped) {
    const Pt t[] = {{100, 100, 1, 2}, {300, 100, 1, 2}};
    current_track_of(t, 1);
    settings.user_defaults.angle_mode = ANGLE_MULTI;
    settings.user_defaults.snap_mode = SNAP_GRID;
    cursor.cursor_x = 190;  // snaps to (192, 192)
    cursor.cursor_y = 200;
    // Index 1 lies between two points, so the band joins the snapped cursor to both neighbours.
    // The lines have 93 and 109 pixels and share the joint, which toggles off, leaving 200.
    Pixels expected = line(192, 192, 100, 100);
    for (auto p : line(192, 192, 300, 100)) expected.insert(p);
    expected.erase({192, 192});
    const Pixels drawn = xor_cursor();
    // Sizes are compared instead of whole sets because the second line runs 108 across and 92
    // down, a slope where the helper's rounding need not match.
    EXPECT_EQ(drawn.size(), expected.size());
    EXPECT_TRUE(drawn.count({100, 100}) && drawn.count({300, 100}));
    EXPECT_FALSE(drawn.count({192, 192}));
    // Before the first point only the line to point 1.
    xor_cursor();
    db.current_point_index = 0;
    const Pixels first = xor_cursor();
    EXPECT_TRUE(first.count({100, 100}));
    EXPECT_FALSE(first.count({300, 100}));
    // Inside a menu the plain cross shows.
    xor_cursor();
    ui.menu_manager_state = MENU_PULL_DOWN_ACTIVE;
    cursor.cursor_screen_x = 50;
    cursor.cursor_screen_y = 50;
    // Two arms of 11 pixels make 22, less the centre, which both of them toggle: 20.
    EXPECT_EQ(xor_cursor().size(), 20u);
}

TEST_F(Cursor, SnapToTheGrid) {
    struct Case {
        uint8_t mode;
        int16_t v, snapped;
    } cases[] = {
        {SNAP_GRID, 24, 48},   {SNAP_GRID, 23, 0},     {SNAP_GRID, 4096, 4080}, {SNAP_GRID, 8160, 8160},
        {SNAP_HALF, 12, 24},   {SNAP_HALF, 11, 0},     {SNAP_QTR, 18, 24},      {SNAP_QTR, 17, 12},
        // Negative coordinates round to the nearest multiple, halves upwards.
        {SNAP_GRID, -10, 0},   {SNAP_GRID, -30, -48},  {SNAP_GRID, -24, 0},     {SNAP_GRID, -25, -48},
        {SNAP_QTR, -6, 0},     {SNAP_QTR, -7, -12},    {SNAP_FREE, -7, -7},     {SNAP_NEAR, 17, 17},
    };
    for (const Case& c : cases) {
        settings.user_defaults.snap_mode = c.mode;
        cursor.cursor_x = c.v;
        // 480 is a multiple of the 48, 24 and 12 unit steps, so the snapped y must be the snapped
        // x plus 480, even when x is negative.
        cursor.cursor_y = int16_t(c.v + 480);
        const SnappedPoint s = snap_to_grid();
        EXPECT_EQ(s.x, c.snapped) << int(c.mode) << " " << c.v;
        if (c.mode <= SNAP_QTR) {
            EXPECT_EQ(s.y, c.snapped + 480) << int(c.mode) << " " << c.v;
        }
        // Snapping returns a new point and must leave the cursor's own position alone.
        EXPECT_EQ(cursor.cursor_x, c.v);
    }
}

TEST_F(Cursor, ToScreenInsideAndOutside) {
    unit_view(-100, -100, 2);
    cursor.cursor_x = 101;  // (101 + 100) / 4 = 50.25
    cursor.cursor_y = 102;  // 50.5 goes up
    EXPECT_EQ(place_cursor_on_screen(), CursorPlacement::inside);
    EXPECT_EQ(cursor.cursor_screen_x, 50);
    EXPECT_EQ(cursor.cursor_screen_y, 51);
    // The last column of the window is inside, one unit further is not.
    cursor.cursor_x = int16_t(-100 + 639 * 4);
    EXPECT_TRUE(cursor_to_screen());
    // This unit is 639.25 pixels from the origin and would still round to column 639, so the
    // inside test can't rely on the rounded pixel. The view is centred again, with the origin at
    // 2457 - 1280 = 1177.
    cursor.cursor_x = int16_t(-100 + 639 * 4 + 1);
    EXPECT_FALSE(cursor_to_screen());
    EXPECT_EQ(cursor.cursor_screen_x, 320);
    EXPECT_EQ(view.view_origin_x, int16_t(cursor.cursor_x - 320 * 4));
}

TEST_F(Cursor, OutsideTheDesignTheViewStillFollows) {
    unit_view(0, 0, 3);
    cursor.cursor_x = -3000;
    cursor.cursor_y = 9000;
    // The centre of the 640 by 336 area is (320, 168). At 8 units a pixel the origin becomes
    // (-5560, 7656), with no clamping to the design.
    EXPECT_EQ(place_cursor_on_screen(), CursorPlacement::re_centred);
    EXPECT_EQ(cursor.cursor_screen_x, 320);
    EXPECT_EQ(cursor.cursor_screen_y, 168);
    EXPECT_EQ(transform_coordinate(cursor.cursor_x, view.view_origin_x), cursor.cursor_screen_x);
    EXPECT_EQ(transform_coordinate(cursor.cursor_y, view.view_origin_y), cursor.cursor_screen_y);
    // In step from here on.
    EXPECT_EQ(place_cursor_on_screen(), CursorPlacement::inside);
}

TEST_F(Cursor, ToCurrentPointAndPad) {
    const Pt t[] = {{100, 100, 1, 2}, {300, 200, 1, 2}};
    add_track(t);
    select_item(ItemKind::track, 1);
    // Point indices count from 1, so 2 means (300, 200) and 0 means no point.
    db.current_point_index = 2;
    EXPECT_TRUE(cursor_to_current_point());
    EXPECT_EQ(cursor.cursor_x, 300);
    EXPECT_EQ(cursor.cursor_screen_y, 200);
    // Index 0: the cursor stays; the redrawing form still redraws.
    db.current_point_index = 0;
    // A patch belonging to no item: it disappears only if the redraw really clears the area.
    set_draw_colour(2);
    fill_rect(600, 610, 300, 310);
    cursor_to_current_point_and_redraw();
    EXPECT_EQ(cursor.cursor_x, 300);
    EXPECT_EQ(ega_pixel(605, 305), 0);
    EXPECT_EQ(ega_pixel(200, 150), 1);
    // The high bits set in both coordinate words must not reach the cursor, which gets plain 500
    // and 250.
    add_pad(uint16_t(0xE000 | 500), uint16_t(0x2000 | 250), 2, 3, 0);
    EXPECT_TRUE(cursor_to_current_pad());
    EXPECT_EQ(cursor.cursor_x, 500);
    EXPECT_EQ(cursor.cursor_y, 250);
}

TEST_F(Cursor, HeldKeysMoveOnePixelAStepWithTheRepeatDelay) {
    unit_view(0, 0, 2);
    cursor.cursor_x = 400;
    cursor.cursor_y = 400;
    cursor.cursor_screen_x = 100;
    cursor.cursor_screen_y = 100;
    auto step_ns = [] {
        const uint64_t t0 = pc::now_ns();
        move_cursor_step();
        return pc::now_ns() - t0;
    };
    const uint64_t iteration = pc::BUSY_LOOP_ITERATION_NS;
    // Released: the idle delay becomes the next step's wait.
    platform.held_cursor_keys = HELD_RIGHT;
    // A step in motion comes first, so that the next one, with no key held, is a real stop that
    // arms the long repeat delay.
    step_ns();
    platform.held_cursor_keys = 0;
    step_ns();
    EXPECT_EQ(cursor.cursor_step_delay, CURSOR_KEY_REPEAT_DELAY);
    platform.held_cursor_keys = HELD_RIGHT;
    const uint64_t first = step_ns();
    EXPECT_GE(first, 45000 * iteration);
    // The allowance of 2000000 ns covers the drawing done within the step.
    EXPECT_LT(first, 45000 * iteration + 2000000);
    const uint64_t next = step_ns();
    EXPECT_GE(next, 900 * iteration);
    EXPECT_LT(next, 900 * iteration + 2000000);
    EXPECT_EQ(cursor.cursor_screen_x, 103);
    // Three steps to the right at 4 units a pixel: 400 + 12.
    EXPECT_EQ(cursor.cursor_x, 412);
    // Home: left and up at once; Left with Right: no motion.
    platform.held_cursor_keys = HELD_HOME;
    step_ns();
    EXPECT_EQ(cursor.cursor_screen_x, 102);
    EXPECT_EQ(cursor.cursor_screen_y, 101);
    EXPECT_EQ(cursor.cursor_y, 404);
    platform.held_cursor_keys = HELD_LEFT | HELD_RIGHT;
    step_ns();
    EXPECT_EQ(cursor.cursor_screen_x, 102);
    // The cursor is drawn at its new place (XOR, colour 3).
    EXPECT_EQ(ega_pixel(102, 101), 0);
    EXPECT_EQ(ega_pixel(104, 101), 3);
}

TEST_F(Cursor, BoundsStopTheMotion) {
    cursor.cursor_screen_x = 639;
    cursor.cursor_screen_y = 335;
    platform.held_cursor_keys = HELD_PGUP;
    move_cursor_step();
    // The right bound is min(cursor_max_x, screen_width): 639 here.
    EXPECT_EQ(cursor.cursor_screen_x, 639);
    EXPECT_EQ(cursor.cursor_screen_y, 335);
    // A blocked step doesn't recompute the design position: it stays 0 although the screen column
    // is 639.
    EXPECT_EQ(cursor.cursor_x, 0);
    view.zoom_shift = 7;
    cursor.cursor_screen_x = 255;
    cursor.cursor_screen_y = 10;
    platform.held_cursor_keys = HELD_RIGHT;
    move_cursor_step();
    // At zoom 7 the design bound is the smaller one and stops the cursor at column 255, well short
    // of the screen edge.
    EXPECT_EQ(cursor.cursor_screen_x, 255);
}

TEST_F(Cursor, MouseMickeysBecomePixels) {
    pc::mouse.installed = true;
    platform.has_mouse = 1;
    settings.user_defaults.pointer_speed = 6;  // t = 3
    cursor.cursor_screen_x = 100;
    cursor.cursor_screen_y = 100;
    pc::mouse.host_move(10, 0);
    move_cursor_step();
    // Ten mickeys give three pixels but 12 are charged, so -2 is carried over. The next two
    // mickeys cancel that debt and move nothing.
    EXPECT_EQ(cursor.cursor_screen_x, 103);
    EXPECT_EQ(cursor.pending_mickeys_x, -2);
    EXPECT_EQ(cursor.cursor_idle_delay, 1);
    pc::mouse.host_move(2, 0);
    move_cursor_step();
    EXPECT_EQ(cursor.cursor_screen_x, 103);
    EXPECT_EQ(cursor.pending_mickeys_x, 0);
    // Mouse y grows downwards; the cursor's upwards.
    pc::mouse.host_move(0, 7);
    move_cursor_step();
    EXPECT_EQ(cursor.cursor_screen_y, 98);
    // Seven mickeys are charged as 9 for two pixels; the remainder of -2 is stored with its sign
    // turned, as y is reversed.
    EXPECT_EQ(cursor.pending_mickeys_y, -(7 - 9));
}

} // namespace

namespace {

TEST_F(Cursor, FastStepsForTheFullCrossAndTheRubberBand) {
    auto step_iterations = [] {
        const uint64_t t0 = pc::now_ns();
        move_cursor_step();
        // Elapsed time as busy-loop iterations, with the drawing counted in, hence the loose limit
        // of 500 below.
        return (pc::now_ns() - t0) / pc::BUSY_LOOP_ITERATION_NS;
    };
    cursor.cursor_screen_x = 100;
    cursor.cursor_screen_y = 100;
    settings.user_defaults.cursor_size = CURSOR_FULL_CROSS;
    platform.held_cursor_keys = HELD_UP;
    step_iterations();
    EXPECT_EQ(cursor.cursor_step_delay, CURSOR_FAST_STEP_DELAY);
    EXPECT_LT(step_iterations(), 500u);  // 3 iterations and the drawing
    // In the track editor with the band enabled even the first step after
    // a stop waits only 3.
    settings.user_defaults.cursor_size = 5;
    const Pt t[] = {{100, 100, 1, 2}};
    current_track_of(t, 1);
    platform.held_cursor_keys = 0;
    step_iterations();
    EXPECT_EQ(cursor.cursor_step_delay, CURSOR_KEY_REPEAT_DELAY);
    platform.held_cursor_keys = HELD_UP;
    EXPECT_LT(step_iterations(), 500u);  // 3 iterations and the drawing
    // The band shortens the wait itself, not the stored delay, which is why the 900 iterations
    // return as soon as the band is switched off.
    EXPECT_EQ(cursor.cursor_step_delay, CURSOR_KEY_STEP_DELAY);
    EXPECT_LT(step_iterations(), 500u);  // 3 iterations and the drawing
    // Without the band the step after that waits the key step delay.
    settings.user_defaults.rubber_band = 0;
    EXPECT_GE(step_iterations(), 900u);
}

} // namespace
