// Weak forms of the view, cursor and drawing operations that the command
// loop, the searches and the track editor call, for a build whose render
// subsystem does not define them yet.  Each does the least its own rule
// allows (nothing drawn); the render subsystem's definitions replace them.
#include "database/records.h"
#include "render/render.h"
#include "settings/settings.h"

#define WEAK __attribute__((weak))

WEAK EditingCursor cursor;
WEAK RenderState render;

WEAK void redraw_all() {}
WEAK void draw_item() {}
WEAK void erase_item() {}
WEAK void xor_draw_item() {}
WEAK void draw_pad_record() {}
WEAK void draw_cursor() {}
WEAK void move_cursor_step() {}
WEAK void centre_view_on_cursor() {}
WEAK void pan_to_cursor() {}
WEAK void toggle_cursor_size() {}
WEAK void toggle_grid_overlay() {}
WEAK void toggle_scale_overlay() {}
WEAK bool cursor_to_screen() { return true; }
WEAK bool cursor_to_current_point() { return true; }
WEAK void cursor_to_current_point_and_redraw() {}

WEAK bool check_cursor_in_design() {
    return cursor.cursor_x >= 0 && cursor.cursor_x <= int16_t(design_max_x) && cursor.cursor_y >= 0 &&
           cursor.cursor_y <= int16_t(design_max_y);
}

WEAK void cycle_snap_mode() {
    uint8_t& m = settings.user_defaults.snap_mode;
    m = uint8_t(m % SNAP_NEAR + 1);
}

WEAK SnappedPoint snap_to_grid() {
    const uint16_t pitch = uint16_t(48 >> (settings.user_defaults.snap_mode - 1));
    auto nearest = [pitch](int16_t v) {
        const uint16_t u = uint16_t(v);
        uint16_t q = uint16_t(u / pitch);
        if (2u * (u % pitch) >= pitch) ++q;
        return int16_t(uint16_t(q * pitch));
    };
    return {nearest(cursor.cursor_x), nearest(cursor.cursor_y)};
}
