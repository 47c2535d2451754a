// The editing cursor: its shapes, its motion from held keys and the mouse,
// grid snapping, and putting it on a position or an item.
#include <algorithm>

#include "block/block.h"
#include "database/database.h"
#include "display/display.h"
#include "pc/cpu.h"
#include "pc/mouse.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

// Keeps one cursor in two coordinate systems, design units and screen pixels, and draws it as a
// cross, a block box or a rubber band to the neighbouring track points. A motion step turns held
// keys or mouse counts into whole pixels, limits them, and moves both positions together between
// two XOR drawings: the first removes the old shape, the second shows the new one. Placement goes
// the other way, from a design position to a pixel, and centres the view when that pixel would not
// be visible.
EditingCursor cursor;

namespace {

int16_t clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

// ZOOM_FRACTIONAL is 0xFFFF, far too large for a shift count, so it and anything else above 15
// count as a shift of 0.
unsigned zoom_bits() { return view.zoom_shift > 15 ? 0 : view.zoom_shift; }

// The rubber band is enabled in the track editor and no menu or point pick
// runs.
bool rubber_band_enabled() {
    return (settings.user_defaults.rubber_band & 1) != 0 && shell.active_editor == 1 &&
           (ui.menu_manager_state & MENU_PULL_DOWN_ACTIVE) == 0;
}

// A one-pixel line between two design points.
void band_line(int x1, int y1, int x2, int y2) {
    // The design coordinates go in first because transform_segment replaces them with pixels in
    // place.
    display.seg_x1 = int16_t(x1);
    display.seg_y1 = int16_t(y1);
    display.seg_x2 = int16_t(x2);
    display.seg_y2 = int16_t(y2);
    transform_segment();
    display.pen_half_width = 0;
    draw_thick_segment();
}

int sign_of(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Draws from the snapped cursor back to the point before the current index and on to the point at
// it. The index counts from 1, so index 0 has no previous point, and an index equal to
// current_count has no next one.
void draw_rubber_band() {
    const uint8_t snap = settings.user_defaults.snap_mode;
    SnappedPoint s{cursor.cursor_x, cursor.cursor_y};
    if (snap >= SNAP_GRID && snap <= SNAP_QTR) s = snap_to_grid();
    const uint8_t index = db.current_point_index;
    if (index >= 1) {
        const TrackPoint a = current_track_point(index - 1u);
        const int ax = a.x(), ay = a.y();
        const uint8_t angle = settings.user_defaults.angle_mode;
        const bool bend_side = (settings.user_defaults.display_flags & DISPLAY_FLAG_BEND) != 0;
        if (angle == ANGLE_MULTI) {
            band_line(s.x, s.y, ax, ay);
        } else {
            int bx, by;
            // The bend splits the way into a diagonal and a straight part. With dx = 100 and dy =
            // 30, m is 30: the bend lies 30 units diagonally from the cursor, or with the flag
            // clear 30 units diagonally from the track point, and the other 70 run straight.
            if (angle == ANGLE_45FIX) {
                const int dx = ax - s.x, dy = ay - s.y;
                const int m = std::min(std::abs(dx), std::abs(dy));
                const int ex = sign_of(dx) * m, ey = sign_of(dy) * m;
                bx = bend_side ? s.x + ex : ax - ex;
                by = bend_side ? s.y + ey : ay - ey;
            } else {
                // Here the two parts run along the axes, and the flag chooses which of the two
                // possible corners is used.
                bx = bend_side ? s.x : ax;
                by = bend_side ? ay : s.y;
            }
            band_line(s.x, s.y, bx, by);
            band_line(bx, by, ax, ay);
        }
    }
    if (index < db.current_count) {
        const TrackPoint next = current_track_point(index);
        band_line(s.x, s.y, next.x(), next.y());
    }
}

} // namespace

// The box and the rubber band are built from the design position, the cross from the screen
// position. Under XOR a second call with nothing changed removes the shape, so neither position
// may change while only one of the two calls has been made.
void draw_cursor() {
    const uint8_t size = settings.user_defaults.cursor_size;
    if (size == CURSOR_BLOCK_BOX) {
        display.seg_x1 = std::min(block.block_x1, cursor.cursor_x);
        display.seg_x2 = std::max(block.block_x1, cursor.cursor_x);
        display.seg_y1 = std::min(block.block_y1, cursor.cursor_y);
        display.seg_y2 = std::max(block.block_y1, cursor.cursor_y);
        transform_segment();
        draw_rect_outline();
        return;
    }
    if (rubber_band_enabled() && db.current_count > 0) {
        draw_rubber_band();
        return;
    }
    // Apart from the two special values, the size is itself the arm length in pixels.
    const int length = size == CURSOR_FULL_CROSS ? CURSOR_FULL_CROSS_LENGTH : size;
    const int x = cursor.cursor_screen_x, y = cursor.cursor_screen_y;
    display.span_x1 = clamp16(x - length);
    display.span_x2 = clamp16(x + length);
    display.span_y = int16_t(y);
    fill_span();
    draw_vertical_line(int16_t(x), clamp16(std::max(0, y - length)), clamp16(y + length));
}

// Held keys take precedence, and the mouse is read only when no key is held. The cursor must
// already be on screen, since the first draw_cursor is there to erase it.
void move_cursor_step() {
    set_draw_colour(3);
    int dx = 0, dy = 0;
    const uint8_t held = platform.held_cursor_keys;
    if (held != 0) {
        // The corner keys appear in two tests each, so Home gives dx = -1 and dy = +1; opposite
        // keys cancel out.
        if (held & (HELD_HOME | HELD_LEFT | HELD_END)) dx -= 1;
        if (held & (HELD_PGUP | HELD_RIGHT | HELD_PGDN)) dx += 1;
        if (held & (HELD_END | HELD_DOWN | HELD_PGDN)) dy -= 1;
        if (held & (HELD_HOME | HELD_UP | HELD_PGUP)) dy += 1;
        cursor.cursor_idle_delay = CURSOR_KEY_REPEAT_DELAY;
    } else if (platform.has_mouse) {
        int16_t mx = 0, my = 0;
        pc::mouse.motion(&mx, &my);
        if (mx == 0 && my == 0) {
            poll_mouse_buttons();
        } else {
            cursor.cursor_idle_delay = 1;
            cursor.cursor_step_delay = 1;
            cursor.pending_mickeys_x = int16_t(cursor.pending_mickeys_x + mx);
            // Mouse counts grow downwards while screen rows count from the bottom, hence the
            // subtraction.
            cursor.pending_mickeys_y = int16_t(cursor.pending_mickeys_y - my);
            const int t = std::max(1, settings.user_defaults.pointer_speed >> 1);
            // Turns pending counts into n steps and charges n + 1 times t, so what remains is zero
            // or a small debt against the direction of travel. With t = 4 and 10 pending, n is 2
            // and -2 remains. Up to t counts give no step and stay pending.
            auto axis = [t](int16_t& pending) {
                const int a = pending;
                const int magnitude = std::abs(a);
                const int n = magnitude >= 1 ? (magnitude - 1) / t : 0;
                if (n == 0) return 0;
                const int s = a < 0 ? -1 : 1;
                pending = int16_t(s * (magnitude - (n + 1) * t));
                return s * n;
            };
            dx = axis(cursor.pending_mickeys_x);
            dy = axis(cursor.pending_mickeys_y);
        }
    }
    if (dx == 0 && dy == 0) {
        // The next first step thus waits for the idle delay, which after a key is the long repeat
        // delay; later steps use the short one set at the end.
        cursor.cursor_step_delay = cursor.cursor_idle_delay;
        update_status_line();
        return;
    }
    const int upper = view.zoom_shift == 7 ? std::min<int>(cursor.cursor_max_x, 255)
                                           : std::min<int>(cursor.cursor_max_x, display_params.screen_width);
    int nx = cursor.cursor_screen_x + dx;
    nx = std::min(std::max(nx, int(cursor.cursor_min_x)), upper);
    int ny = std::clamp(cursor.cursor_screen_y + dy, int(cursor.cursor_min_y), int(cursor.cursor_max_y));
    // The steps are taken again from the limited position, so that the design position moves by
    // exactly the pixels the screen position does. At zoom 2 one pixel adds 4 units.
    dx = nx - cursor.cursor_screen_x;
    dy = ny - cursor.cursor_screen_y;
    if (dx == 0 && dy == 0) {
        update_status_line();
        return;
    }
    set_xor_mode();
    const bool band = rubber_band_enabled();
    if (band) cursor.cursor_step_delay = CURSOR_FAST_STEP_DELAY;
    if (!(band && db.current_count == 0)) wait_retrace_start();
    draw_cursor();
    cursor.cursor_screen_x = int16_t(nx);
    cursor.cursor_screen_y = int16_t(ny);
    const unsigned z = zoom_bits();
    cursor.cursor_x = int16_t(uint16_t(cursor.cursor_x) + uint16_t(dx * (1 << z)));
    cursor.cursor_y = int16_t(uint16_t(cursor.cursor_y) + uint16_t(dy * (1 << z)));
    const uint8_t size = settings.user_defaults.cursor_size;
    const bool big = size == CURSOR_BLOCK_BOX || size == CURSOR_FULL_CROSS;
    if (big && !(band && db.current_count > 0)) wait_retrace_start();
    draw_cursor();
    pc::cpu.busy_loop(cursor.cursor_step_delay);
    cursor.cursor_step_delay = big ? CURSOR_FAST_STEP_DELAY : CURSOR_KEY_STEP_DELAY;
    set_replace_mode();
}

// Returns the snapped point and leaves the cursor itself alone. Modes 1 to 3 give pitches of 48,
// 24 and 12.
SnappedPoint snap_to_grid() {
    const uint8_t mode = settings.user_defaults.snap_mode;
    if (mode < SNAP_GRID || mode > SNAP_QTR) return {cursor.cursor_x, cursor.cursor_y};
    const int pitch = GRID_STEP >> (mode - 1);
    // The nearest multiple of the pitch, an exact half going upwards, for
    // negative coordinates too.
    auto snap = [pitch](int16_t v) {
        const int shifted = int(v) + pitch / 2;
        int q = shifted / pitch;
        // Division truncates towards zero, so a negative remainder needs one step down: -30 at
        // pitch 24 gives -18, quotient 0, corrected to -1, hence -24.
        if (shifted % pitch < 0) q--;
        return int16_t(uint16_t(q * pitch));
    };
    return {snap(cursor.cursor_x), snap(cursor.cursor_y)};
}

CursorPlacement place_cursor_on_screen() {
    const int z = int(zoom_bits());
    const int x = cursor.cursor_x, y = cursor.cursor_y;
    const int ox = view.view_origin_x, oy = view.view_origin_y;
    // The limit is the last pixel's own coordinate, because anything beyond it could round to a
    // pixel outside the window.
    const bool inside = ox <= x && x <= ox + ((display_params.screen_width - 1) << z) && oy <= y &&
                        y <= oy + ((display.drawing_height - 1) << z);
    if (inside) {
        cursor.cursor_screen_x = transform_coordinate(cursor.cursor_x, view.view_origin_x);
        cursor.cursor_screen_y = transform_coordinate(cursor.cursor_y, view.view_origin_y);
        return CursorPlacement::inside;
    }
    // Also a cursor outside the design area gets the view centred on it, so
    // that the design position and the screen position stay in step.
    centre_view_on_cursor();
    return CursorPlacement::re_centred;
}

bool cursor_to_screen() { return place_cursor_on_screen() == CursorPlacement::inside; }

// An index without a point leaves the cursor where it is and returns true, as nothing has been
// redrawn.
bool cursor_to_current_point() {
    const uint8_t index = db.current_point_index;
    if (index < 1 || index > db.current_count) return true;
    const TrackPoint p = current_track_point(index - 1u);
    cursor.cursor_x = int16_t(p.x());
    cursor.cursor_y = int16_t(p.y());
    return cursor_to_screen();
}

void cursor_to_current_point_and_redraw() {
    // On false the view was centred and redrawn already, so a second full redraw is avoided.
    if (cursor_to_current_point()) redraw_all();
}

bool cursor_to_current_pad() {
    const PadRecord pad = current_pad();
    cursor.cursor_x = int16_t(pad.x());
    cursor.cursor_y = int16_t(pad.y());
    return cursor_to_screen();
}
