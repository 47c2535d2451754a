// The overlays: grid dots and scale marks with their pitches and phases,
// the toggles, the design border and the block box.
#include <gtest/gtest.h>

#include "render/render_fixture.h"

using namespace render_test;

namespace {

class Overlays : public ::testing::Test {
protected:
    void SetUp() override { fresh_render(); }
    static void grid_on() { settings.user_defaults.display_flags = DISPLAY_FLAG_GRID; }
    static void marks_on() { settings.user_defaults.display_flags = DISPLAY_FLAG_SCALE; }
};

TEST_F(Overlays, GridPitchesAndPhases) {
    grid_on();
    struct Case {
        int16_t origin;
        uint16_t zoom;
        int16_t pitch, phase;
    } cases[] = {
        {0, 0, 48, 0},     {1, 0, 48, 47},   {-1, 0, 48, 1},   {0, 1, 24, 0},   {0, 2, 12, 0},
        {0, 3, 6, 0},      {-800, 4, 30, 20}, {-600, 5, 15, 4}, {480, 4, 30, 0}, {-6, 1, 24, 3},
    };
    for (const Case& c : cases) {
        unit_view(c.origin, c.origin, c.zoom);
        clear_drawing_area();
        draw_grid_overlay();
        EXPECT_EQ(render.grid_pitch_px, c.pitch) << c.origin << " zoom " << c.zoom;
        EXPECT_EQ(render.grid_phase_x, c.phase) << c.origin << " zoom " << c.zoom;
        EXPECT_EQ(render.grid_phase_y, c.phase);
        // Dots exactly at the phase plus multiples of the pitch.
        Pixels expected;
        for (int y = c.phase; y < 336; y += c.pitch)
            for (int x = c.phase; x < 640; x += c.pitch) expected.insert({x, y});
        EXPECT_EQ(drawn_pixels(), expected);
    }
}

TEST_F(Overlays, NoGridFromZoomSix) {
    grid_on();
    for (uint16_t zoom : {uint16_t(6), uint16_t(7), ZOOM_FRACTIONAL}) {
        unit_view(0, 0, zoom);
        draw_grid_overlay();
        EXPECT_TRUE(drawn_pixels().empty()) << zoom;
    }
    unit_view(0, 0, 5);
    draw_grid_overlay();
    EXPECT_FALSE(drawn_pixels().empty());
}

TEST_F(Overlays, ScaleMarksBeginMoreThanEightPixelsIn) {
    marks_on();
    // Phase 96 units at zoom 5 is pixel 3; the pitch is 15: the first mark at 18.
    unit_view(-96, -96, 5);
    draw_grid_overlay();
    EXPECT_EQ(render.grid_phase_x, 18);
    EXPECT_EQ(render.grid_phase_y, 18);
    Pixels expected;
    for (int y = 18; y < 336 - 9; y += 15)
        for (int x = 0; x < 9; x++) {
            expected.insert({x, y});
            expected.insert({639 - x, y});
        }
    for (int x = 18; x < 640 - 9; x += 15)
        for (int y = 0; y < 9; y++) {
            expected.insert({x, y});
            expected.insert({x, 335 - y});
        }
    // Marks that meet at the corners toggle twice.
    Pixels toggled;
    for (auto p : expected) {
        const bool row_mark = (p.first < 9 || p.first > 630) && (p.second - 18) % 15 == 0 && p.second < 327;
        const bool column_mark = (p.second < 9 || p.second > 326) && (p.first - 18) % 15 == 0 && p.first < 631;
        if (!(row_mark && column_mark)) toggled.insert(p);
    }
    EXPECT_EQ(drawn_pixels(), toggled);
}

TEST_F(Overlays, TogglesWithoutFullRedraw) {
    unit_view(0, 0, 2);
    set_draw_colour(1);
    fill_rect(100, 200, 100, 200);
    const std::vector<uint8_t> before = ega_drawing_pixels();
    toggle_grid_overlay();
    EXPECT_EQ(settings.user_defaults.display_flags & 0x06, DISPLAY_FLAG_GRID);
    EXPECT_EQ(ega_pixel(12, 12), 3);
    EXPECT_EQ(ega_pixel(108, 108), 1 ^ 3);  // XOR over the rectangle
    toggle_grid_overlay();
    EXPECT_EQ(ega_drawing_pixels(), before);
    // From dots to marks: the dots go, the marks come.
    toggle_grid_overlay();
    toggle_scale_overlay();
    EXPECT_EQ(settings.user_defaults.display_flags & 0x06, DISPLAY_FLAG_SCALE);
    EXPECT_EQ(ega_pixel(300, 300), 0);
    EXPECT_EQ(ega_pixel(0, 12), 3);
    toggle_scale_overlay();
    EXPECT_EQ(ega_drawing_pixels(), before);
}

TEST_F(Overlays, BorderAndBlockBox) {
    unit_view(-100, -50, 5);
    settings.user_defaults.display_flags = DISPLAY_FLAG_BORDER;
    block.block_x1 = 3200;
    block.block_y1 = 1600;
    block.block_x2 = 1600;
    block.block_y2 = 3200;
    block.block_box_shown = 1;
    redraw_all();
    // The border: design 0..8160 is pixels 3..258 across and 2..257 up.
    EXPECT_EQ(ega_pixel(3, 100), 3);
    EXPECT_EQ(ega_pixel(258, 100), 3);
    EXPECT_EQ(ega_pixel(100, 2), 3);
    EXPECT_EQ(ega_pixel(100, 257), 3);
    // The box once, its corners ordered.
    EXPECT_EQ(ega_pixel(53, 80), 3);
    EXPECT_EQ(ega_pixel(103, 80), 3);
    EXPECT_EQ(ega_pixel(80, 52), 3);
    EXPECT_EQ(ega_pixel(80, 102), 3);
    EXPECT_EQ(ega_pixel(80, 80), 0);
    // Drawn again, the XOR box goes.
    draw_block_box();
    EXPECT_EQ(ega_pixel(53, 80), 0);
    EXPECT_EQ(ega_pixel(3, 100), 3);
}

TEST_F(Overlays, EmptyDesignShowsOnlyTheOverlays) {
    unit_view(0, 0, 3);
    set_draw_colour(2);
    fill_rect(0, 639, 0, 335);
    grid_on();
    redraw_all();
    for (auto [x, y] : drawn_pixels()) {
        ASSERT_EQ(x % 6, 0);
        ASSERT_EQ(y % 6, 0);
    }
    EXPECT_EQ(ega_pixel(6, 6), 3);
}

} // namespace
