// The view transform's rounding, size scaling and the view commands.
#include <gtest/gtest.h>

#include "render/render_fixture.h"

using namespace render_test;

namespace {

// Checks how design units become screen pixels and how the view commands change the shared view,
// cursor and settings state. Each test starts from fresh_render(), writes the globals it needs,
// calls one or more functions and reads the results back from return values or the same globals.
// The expected numbers pin down rounding, 16-bit wrapping and limits, so a change to any of these
// shows up as a pixel or an origin that is off.
struct RoundCase {
    uint16_t zoom;
    int16_t d;
    int16_t pixel;
};

// The shift zooms send halves towards plus infinity: at zoom 1, 3 is 1.5 and gives 2, but -3 is
// -1.5 and gives -1. The fractional rows fit a factor of 5/8 with halves away from zero instead: 4
// is 2.5 and gives 3, -4 gives -3.
TEST(ViewTransform, NearestPixelHalvesUpwards) {
    fresh_render();
    const RoundCase cases[] = {
        {0, 5, 5},     {0, -5, -5},   {1, 3, 2},     {1, -3, -1},  {1, -1, 0},   {1, 5, 3},
        {1, -5, -2},   {1, 1, 1},     {2, 1, 0},     {2, 2, 1},    {2, -2, 0},   {2, -3, -1},
        {3, 4, 1},     {3, 3, 0},     {3, -4, 0},    {3, -5, -1},  {6, 32, 1},   {6, 31, 0},
        {6, -32, 0},   {6, -33, -1},  {7, 64, 1},    {7, -65, -1}, {6, 32767, 512},
        {6, -32768, -512},             {ZOOM_FRACTIONAL, -4, -3},  {ZOOM_FRACTIONAL, 4, 3},
        {ZOOM_FRACTIONAL, 1, 1},       {ZOOM_FRACTIONAL, 2, 1},    {ZOOM_FRACTIONAL, 3, 2},
    };
    for (const RoundCase& c : cases) {
        view.zoom_shift = c.zoom;
        // For d 32767 the call below passes 33767, which wraps to -31769; subtracting 1000 wraps
        // back to 32767, so the pixel is unchanged.
        EXPECT_EQ(transform_coordinate(c.d, 0), c.pixel) << "zoom " << c.zoom << " d " << c.d;
        // The difference counts, in 16 bits.
        EXPECT_EQ(transform_coordinate(int16_t(c.d + 1000), 1000), c.pixel);
    }
}

TEST(ViewTransform, DifferencesWrapInSixteenBits) {
    fresh_render();
    view.zoom_shift = 6;
    // 8160 against the EGA start origin -16320 is 24480 units, 382.5 pixels.
    EXPECT_EQ(transform_coordinate(8160, -16320), 383);
    view.zoom_shift = 0;
    // The true difference of 40000 is above 32767, so the pixel is -25536. Widening the
    // subtraction would break this.
    EXPECT_EQ(transform_coordinate(30000, -10000), int16_t(40000 - 65536));
}

TEST(ViewTransform, SegmentsInPlaceAndMasked) {
    fresh_render();
    unit_view(100, 200, 1);
    display.seg_x1 = 104;
    display.seg_y1 = 205;
    display.seg_x2 = 99;
    display.seg_y2 = 195;
    // The pixels are returned and also written over the segment fields, so the design coordinates
    // are gone afterwards and must be loaded again before another transform.
    SegmentPixels p = transform_segment();
    EXPECT_EQ(p.x1, 2);
    EXPECT_EQ(p.y1, 3);
    EXPECT_EQ(p.x2, 0);
    EXPECT_EQ(p.y2, -2);
    EXPECT_EQ(display.seg_x1, 2);
    EXPECT_EQ(display.seg_y2, -2);
    // Bits 13 to 15 carry other fields and are masked off.
    display.seg_x1 = int16_t(0xE000 | 104);
    display.seg_y1 = int16_t(0x8000 | 205);
    display.seg_x2 = int16_t(0x2000 | 99);
    display.seg_y2 = 195;
    // Unmasked, 0xE000 | 104 would be read as -8088 and x1 would come out as -4094 instead of 2.
    p = transform_segment_masked();
    EXPECT_EQ(p.x1, 2);
    EXPECT_EQ(p.y1, 3);
    EXPECT_EQ(p.x2, 0);
    EXPECT_EQ(p.y2, -2);
}

// Shift zooms drop the remainder, so a small size can become 0 (7 at zoom 3). The fractional zoom
// rounds instead: 4 x 5/8 is 2.5 and gives 3.
TEST(ViewTransform, SizesTruncate) {
    fresh_render();
    struct Case {
        uint16_t zoom;
        uint8_t s, px;
    } cases[] = {{0, 7, 7}, {2, 7, 1}, {3, 7, 0}, {5, 33, 1}, {6, 33, 0}, {7, 255, 1},
                 {ZOOM_FRACTIONAL, 4, 3}, {ZOOM_FRACTIONAL, 255, 159}, {ZOOM_FRACTIONAL, 1, 1}};
    for (const Case& c : cases) {
        view.zoom_shift = c.zoom;
        EXPECT_EQ(scale_size(c.s), c.px) << c.zoom << " " << int(c.s);
    }
    // The extremes catch a product kept too narrow: 5 x 32767 does not fit in 16 bits.
    struct F {
        int16_t v, r;
    } fractions[] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {-4, -3}, {-1, -1}, {0, 0}, {32767, 20479}, {-32768, -20480}};
    for (const F& f : fractions) EXPECT_EQ(scale_fractional(f.v), f.r) << f.v;
}

TEST(ViewCommands, CentringPutsTheCursorOnTheCentrePixel) {
    fresh_render();
    cursor.cursor_x = 4096;
    cursor.cursor_y = 4096;
    for (uint16_t z = 0; z <= 6; z++) {
        view.zoom_shift = z;
        centre_view_on_cursor();
        EXPECT_EQ(cursor.cursor_screen_x, 320);
        EXPECT_EQ(cursor.cursor_screen_y, 168);
        // The offset is a whole number of pixels at each zoom, so the way back through the
        // transform is exact. At zoom 6 the origin is 4096 - 20480 = -16384.
        EXPECT_EQ(view.view_origin_x, int16_t(4096 - (320 << z)));
        EXPECT_EQ(view.view_origin_y, int16_t(4096 - (168 << z)));
        EXPECT_EQ(transform_coordinate(cursor.cursor_x, view.view_origin_x), 320);
        EXPECT_EQ(transform_coordinate(cursor.cursor_y, view.view_origin_y), 168);
    }
}

TEST(ViewCommands, ZoomKeysAtTheirLimitsStillRecentre) {
    fresh_render();
    cursor.cursor_x = 1000;
    cursor.cursor_y = 2000;
    view.zoom_shift = 0;
    zoom_in();
    EXPECT_EQ(view.zoom_shift, 0);
    EXPECT_EQ(view.view_origin_x, 1000 - 320);
    view.zoom_shift = 6;
    // A zero origin makes the recentring visible although the zoom cannot go beyond 6.
    view.view_origin_x = 0;
    zoom_out();
    EXPECT_EQ(view.zoom_shift, 6);
    EXPECT_EQ(view.view_origin_x, int16_t(1000 - 320 * 64));
    zoom_in();
    EXPECT_EQ(view.zoom_shift, 5);
    // Key n selects shift n - 1, so key 3 gives 2 and a scale of 4 units a pixel.
    set_zoom_key(3);
    EXPECT_EQ(view.zoom_shift, 2);
    EXPECT_EQ(view.view_origin_y, 2000 - 168 * 4);
    set_zoom_key(8);  // beyond the EGA program's zooms
    EXPECT_EQ(view.zoom_shift, 2);
}

TEST(ViewCommands, NothingWhileTheCursorIsOutsideTheDesign) {
    fresh_render();
    view = {-50, -60, 3};
    cursor.cursor_x = -1;
    cursor.cursor_y = 100;
    set_zoom_key(1);
    zoom_in();
    zoom_out();
    pan_key();
    pan_to_cursor();
    EXPECT_EQ(view.zoom_shift, 3);
    EXPECT_EQ(view.view_origin_x, -50);
    EXPECT_EQ(view.view_origin_y, -60);
    // 8160 is the last coordinate inside, on both axes; one more on either is enough to fail.
    cursor.cursor_x = 8160;
    cursor.cursor_y = 8161;
    EXPECT_FALSE(check_cursor_in_design());
    cursor.cursor_y = 8160;
    EXPECT_TRUE(check_cursor_in_design());
}

// From free snapping, editors 0 and 1 go on to SNAP_NEAR, while 3 and 5 skip it and return to the
// grid.
TEST(ViewCommands, SnapModeCycle) {
    fresh_render();
    struct Case {
        uint8_t editor, from, to;
    } cases[] = {{0, SNAP_GRID, SNAP_HALF}, {0, SNAP_QTR, SNAP_FREE}, {0, SNAP_FREE, SNAP_NEAR},
                 {0, SNAP_NEAR, SNAP_GRID}, {3, SNAP_FREE, SNAP_GRID}, {5, SNAP_FREE, SNAP_GRID},
                 {1, SNAP_FREE, SNAP_NEAR}, {3, SNAP_QTR, SNAP_FREE}};
    for (const Case& c : cases) {
        shell.active_editor = c.editor;
        settings.user_defaults.snap_mode = c.from;
        cycle_snap_mode();
        EXPECT_EQ(settings.user_defaults.snap_mode, c.to) << int(c.editor) << " " << int(c.from);
    }
}

TEST(ViewCommands, CursorSizeToggle) {
    fresh_render();
    settings.user_defaults.cursor_size_default = 8;
    settings.user_defaults.cursor_size = 8;
    toggle_cursor_size();
    EXPECT_EQ(settings.user_defaults.cursor_size, CURSOR_FULL_CROSS);
    toggle_cursor_size();
    EXPECT_EQ(settings.user_defaults.cursor_size, 8);
    shell.active_editor = 5;
    // The toggle must leave this shape alone here, neither swapping it for the full cross nor
    // restoring the default 8.
    settings.user_defaults.cursor_size = CURSOR_BLOCK_BOX;
    toggle_cursor_size();
    EXPECT_EQ(settings.user_defaults.cursor_size, CURSOR_BLOCK_BOX);
}

} // namespace
