// A fresh EGA screen, design, settings and view for the render tests, with
// helpers that append items through the database's own functions.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "block/block.h"
#include "database/database.h"
#include "display/display.h"
#include "display/display_test_util.h"
#include "editors/item_defaults.h"
#include "platform/platform.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace render_test {

using namespace display_test;

inline void fresh_render() {
    fresh_ega_screen();
    reset_platform();
    reset_settings();
    reset_ui_state();
    // The pictures of these tests are the design's own: the menu buttons
    // stay hidden unless a test shows them.
    ui.menu_manager_state = 0;
    reset_design_database();
    shell = ShellState{};
    block = BlockState{};
    item_defaults = ItemDefaults{};
    render = RenderState{};
    reset_text_state();
    view = ViewTransform{};
    cursor = EditingCursor{};
    cursor.cursor_max_x = int16_t(display_params.screen_width - 1);
    cursor.cursor_max_y = int16_t(display.drawing_height - 1);
}

// A view where one design unit is one pixel and pixel (0, 0) is design (0, 0).
inline void unit_view(int16_t ox = 0, int16_t oy = 0, uint16_t zoom = 0) {
    view.view_origin_x = ox;
    view.view_origin_y = oy;
    view.zoom_shift = zoom;
}

struct Pt {
    uint16_t x, y;
    uint8_t layer, width_code;
};

// A track through the points; each point's attribute is that of the
// segment that starts there.
template <size_t N>
inline void add_track(const Pt (&points)[N]) {
    ASSERT_TRUE(append_track(uint8_t(N)));
    for (size_t i = 0; i < N; i++) {
        TrackPoint p = current_track_point(unsigned(i));
        p.set_x_word(points[i].x);
        p.set_y_word(points[i].y);
        p.set_attribute(track_attribute(points[i].layer, points[i].width_code));
    }
    current_track().set_count(uint8_t(N));
}

// A pad on all layers (copper_layer 0) or on one copper layer 1 to 8.
inline void add_pad(uint16_t x, uint16_t y, uint8_t variant, uint8_t width_index, uint8_t copper_layer = 0) {
    ASSERT_TRUE(append_pad(x, y, 0));
    PadRecord p = current_pad();
    p.set_variant(variant);
    p.set_width_index(width_index);
    p.set_copper_layer(copper_layer);
}

// The design's drawing defaults, for tests that choose their own sizes.
inline DrawingDefaults& sizes() { return settings.user_defaults.drawing_defaults; }

} // namespace render_test
