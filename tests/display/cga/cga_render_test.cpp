// The CGA program's view: the centre of its 320 x 192 drawing area, its
// eight zooms, and a redraw on its 2-bit screen.
#include <gtest/gtest.h>

#include "block/block.h"
#include "database/database.h"
#include "display/display.h"
#include "display/display_test_util.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

using namespace display_test;

namespace {

class CgaRender : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_display(pc::Adapter::Cga);
        set_graphics_mode();
        reset_platform();
        reset_settings();
        reset_ui_state();
        reset_design_database();
        reset_text_state();
        shell = ShellState{};
        block = BlockState{};
        render = RenderState{};
        view = ViewTransform{};
        cursor = EditingCursor{};
    }
};

TEST_F(CgaRender, CentreAndZooms) {
    cursor.cursor_x = 4096;
    cursor.cursor_y = 4096;
    view.zoom_shift = 7;
    zoom_out();  // already at the CGA program's largest zoom
    EXPECT_EQ(view.zoom_shift, 7);
    EXPECT_EQ(cursor.cursor_screen_x, 160);
    EXPECT_EQ(cursor.cursor_screen_y, 96);
    EXPECT_EQ(view.view_origin_x, int16_t(4096 - 160 * 128));
    EXPECT_EQ(view.view_origin_y, int16_t(4096 - 96 * 128));
    set_zoom_key(8);
    EXPECT_EQ(view.zoom_shift, 7);
    set_zoom_key(1);
    EXPECT_EQ(view.zoom_shift, 0);
    EXPECT_EQ(view.view_origin_x, 4096 - 160);
}

TEST_F(CgaRender, PadAndTrackOnTheTwoBitScreen) {
    view = {0, 0, 0};
    ASSERT_TRUE(append_pad(100, 100, 3));  // D, all layers, width index 0 (half-size 2, hole 1)
    ASSERT_TRUE(append_track(2));
    TrackPoint a = current_track_point(0), b = current_track_point(1);
    a.set_x_word(10);
    a.set_y_word(20);
    a.set_attribute(track_attribute(1, 0));
    b.set_x_word(60);
    b.set_y_word(20);
    current_track().set_count(2);
    redraw_all();
    EXPECT_EQ(surface_pixel(98, 98), 3);
    EXPECT_EQ(surface_pixel(102, 102), 3);
    EXPECT_EQ(surface_pixel(100, 100), 0);  // the hole
    EXPECT_EQ(surface_pixel(103, 100), 0);
    EXPECT_EQ(surface_pixel(35, 20), 1);
    EXPECT_EQ(surface_pixel(35, 21), 0);
}

} // namespace
