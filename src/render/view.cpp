// The view transform and the view commands.
#include "database/records.h"
#include "display/display.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "render/stand_ins.h"
#include "ui/ui.h"

// Maps design coordinates to screen pixels and carries out the view commands. Panning and zooming
// are refused while the cursor is outside the design; otherwise the zoom is settled first, then
// centre_view_on_cursor derives the origin from it and redraws. The segment transforms read that
// same origin.
ViewTransform view;

// Multiplies by raster_scale / 65536 and rounds halves away from zero: with raster_scale 32768, 3
// gives 2 and -3 gives -2. Taking the sign off first makes both directions round alike.
int16_t scale_fractional(int16_t v) {
    uint32_t magnitude = v < 0 ? uint32_t(-int32_t(v)) : uint32_t(v);
    uint32_t r = (magnitude * raster_scale + 32768u) >> 16;
    return int16_t(v < 0 ? -int32_t(r) : int32_t(r));
}

// Overwrites the end points in display, so a second call would treat pixels as design units.
SegmentPixels transform_segment() {
    DisplayState& d = display;
    d.seg_x1 = transform_coordinate(d.seg_x1, view.view_origin_x);
    d.seg_y1 = transform_coordinate(d.seg_y1, view.view_origin_y);
    d.seg_x2 = transform_coordinate(d.seg_x2, view.view_origin_x);
    d.seg_y2 = transform_coordinate(d.seg_y2, view.view_origin_y);
    return {d.seg_x1, d.seg_y1, d.seg_x2, d.seg_y2};
}

SegmentPixels transform_segment_masked() {
    DisplayState& d = display;
    d.seg_x1 = int16_t(position_of(uint16_t(d.seg_x1)));
    d.seg_y1 = int16_t(position_of(uint16_t(d.seg_y1)));
    d.seg_x2 = int16_t(position_of(uint16_t(d.seg_x2)));
    d.seg_y2 = int16_t(position_of(uint16_t(d.seg_y2)));
    return transform_segment();
}

// ---------------------------------------------------------------------------
// View commands

bool check_cursor_in_design() {
    return cursor.cursor_x >= 0 && cursor.cursor_x <= int16_t(design_max_x) && cursor.cursor_y >= 0 &&
           cursor.cursor_y <= int16_t(design_max_y);
}

void centre_view_on_cursor() {
    const int16_t cx = int16_t(display_params.screen_width / 2);
    const int16_t cy = int16_t(display.drawing_height / 2);
    cursor.cursor_screen_x = cx;
    cursor.cursor_screen_y = cy;
    // A zoom_shift above 15 counts as no shift. At width 640, shift 2 and cursor_x 2000 the origin
    // becomes 2000 - (320 << 2) = 720; for a cursor near 0 it goes negative.
    const unsigned z = view.zoom_shift > 15 ? 0 : view.zoom_shift;
    view.view_origin_x = int16_t(uint16_t(cursor.cursor_x) - uint16_t(cx << z));
    view.view_origin_y = int16_t(uint16_t(cursor.cursor_y) - uint16_t(cy << z));
    redraw_all();
}

void pan_to_cursor() {
    if (!check_cursor_in_design()) return;
    centre_view_on_cursor();
}

void toggle_cursor_size() {
    if (shell.active_editor == 5) return;
    uint8_t& size = settings.user_defaults.cursor_size;
    // Leaving the full cross restores the user's default size, so nothing changes if that default
    // is the full cross itself.
    size = size == CURSOR_FULL_CROSS ? settings.user_defaults.cursor_size_default : CURSOR_FULL_CROSS;
}

void change_overlay_flags(uint8_t toggle, uint8_t keep) {
    const bool buttons = (ui.menu_manager_state & MENU_BUTTONS_SHOWN) != 0;
    if (buttons) hide_menu_buttons();
    draw_grid_overlay();
    uint8_t& flags = settings.user_defaults.display_flags;
    // Must stay between the two draws, which see the old and the new flags. Grid toggled while
    // scale is on: (0x04 ^ 0x02) & 0xFB = 0x02, so one overlay replaces the other.
    flags = uint8_t((flags ^ toggle) & keep);
    draw_grid_overlay();
    if (buttons) show_menu_buttons();
}

void toggle_grid_overlay() { change_overlay_flags(0x02, 0xFB); }
void toggle_scale_overlay() { change_overlay_flags(0x04, 0xFD); }

void cycle_snap_mode() {
    uint8_t& mode = settings.user_defaults.snap_mode;
    mode = uint8_t(mode + 1);
    if (mode >= 6) mode = SNAP_GRID;
    // Editors 3 and 5 never get SNAP_NEAR from this key; the cycle restarts at SNAP_GRID.
    if (mode == SNAP_NEAR && (shell.active_editor == 3 || shell.active_editor == 5)) mode = SNAP_GRID;
    update_status_line();
}

void set_zoom_key(uint8_t digit) {
    if (!check_cursor_in_design()) return;
    // Digit 1 means shift 0, hence the upper limit of zoom_max + 1.
    if (digit < 1 || digit > display_params.zoom_max + 1) return;
    view.zoom_shift = uint16_t(digit - 1);
    centre_view_on_cursor();
    update_status_line();
}

void zoom_in() {
    if (!check_cursor_in_design()) return;
    if (view.zoom_shift != 0) view.zoom_shift--;
    centre_view_on_cursor();
    update_status_line();
}

void zoom_out() {
    if (!check_cursor_in_design()) return;
    if (view.zoom_shift < display_params.zoom_max) view.zoom_shift++;
    centre_view_on_cursor();
    update_status_line();
}

void pan_key() {
    if (!check_cursor_in_design()) return;
    pan_to_cursor();
    update_status_line();
}
