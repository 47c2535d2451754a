// The overlays: grid dots, scale marks, the design border and the block box.
#include <algorithm>

#include "block/block.h"
#include "database/records.h"
#include "display/display.h"
#include "render/render.h"
#include "settings/settings.h"

namespace {

// Draws the reference marks that lie over the design: a dot grid or edge marks, the design's
// outline and the selected block's box. Grid and block box are drawn in XOR and leave replace mode
// behind, so drawing either again unchanged removes it; the border uses whatever write mode is
// set.
constexpr int SCALE_MARK_LENGTH = 9;

// The pixel of the first multiple of pitch at or after the origin.
int16_t grid_phase(int16_t origin, int pitch, uint16_t zoom) {
    // With origin 100 and pitch 48 the remainder is -4, corrected to 44, since 144 is the next
    // multiple. At zoom 2 that rounds to pixel 11. Zoom 0 returns early because zoom - 1 would be
    // a negative shift.
    int f = (-int(origin)) % pitch;
    if (f < 0) f += pitch;
    if (zoom == 0) return int16_t(f);
    return int16_t((f + (1 << (zoom - 1))) >> zoom);
}

} // namespace

void draw_grid_overlay() {
    const uint8_t flags = settings.user_defaults.display_flags;
    const bool dots = (flags & DISPLAY_FLAG_GRID) != 0;
    const bool marks = (flags & DISPLAY_FLAG_SCALE) != 0;
    const uint16_t zoom = view.zoom_shift;
    // The low byte of ZOOM_FRACTIONAL is 255, so that scale draws no grid either.
    if ((!dots && !marks) || (zoom & 0xFF) >= 6) return;
    set_xor_mode();
    const int pitch = zoom <= 3 ? GRID_STEP : GRID_PITCH_COARSE;
    // For zooms 0 to 5 this division is exact, down to 6 pixels at zoom 3 and 15 at zoom 5, so
    // repeated steps do not drift.
    const int16_t p = int16_t(pitch >> zoom);
    render.grid_pitch_px = p;
    render.grid_phase_x = grid_phase(view.view_origin_x, pitch, zoom);
    render.grid_phase_y = grid_phase(view.view_origin_y, pitch, zoom);
    const int sw = display_params.screen_width;
    const int dh = display.drawing_height;
    // Marks start beyond pixel 8 to keep the corners free, where a row mark and a column mark
    // would otherwise cross and cancel under XOR.
    if (!dots) {
        while (render.grid_phase_x <= 8) render.grid_phase_x = int16_t(render.grid_phase_x + p);
        while (render.grid_phase_y <= 8) render.grid_phase_y = int16_t(render.grid_phase_y + p);
    }
    set_draw_colour(3);
    // Dots win when both flags are set.
    if (dots) {
        for (int y = render.grid_phase_y; y < dh; y += p) {
            display.span_y = int16_t(y);
            for (int x = render.grid_phase_x; x < sw; x += p) {
                display.span_x1 = int16_t(x);
                display.span_x2 = int16_t(x);
                fill_span();
            }
        }
    } else {
        for (int y = render.grid_phase_y; y < dh - SCALE_MARK_LENGTH; y += p) {
            fill_rect(0, SCALE_MARK_LENGTH - 1, int16_t(y), int16_t(y));
            fill_rect(int16_t(sw - SCALE_MARK_LENGTH), int16_t(sw - 1), int16_t(y), int16_t(y));
        }
        for (int x = render.grid_phase_x; x < sw - SCALE_MARK_LENGTH; x += p) {
            fill_rect(int16_t(x), int16_t(x), 0, SCALE_MARK_LENGTH - 1);
            fill_rect(int16_t(x), int16_t(x), int16_t(dh - SCALE_MARK_LENGTH), int16_t(dh));
        }
    }
    set_replace_mode();
}

void draw_design_border() {
    set_draw_colour(3);
    display.seg_x1 = 0;
    display.seg_y1 = 0;
    display.seg_x2 = int16_t(design_max_x);
    display.seg_y2 = int16_t(design_max_y);
    transform_segment_masked();
    draw_rect_outline();
}

void draw_block_box() {
    set_xor_mode();
    set_draw_colour(3);
    display.seg_x1 = int16_t(position_of(uint16_t(block.block_x1)));
    display.seg_y1 = int16_t(position_of(uint16_t(block.block_y1)));
    display.seg_x2 = int16_t(position_of(uint16_t(block.block_x2)));
    display.seg_y2 = int16_t(position_of(uint16_t(block.block_y2)));
    // Sorted after position_of, which can change the values, and before the transform, which keeps
    // their order.
    if (display.seg_x1 > display.seg_x2) std::swap(display.seg_x1, display.seg_x2);
    if (display.seg_y1 > display.seg_y2) std::swap(display.seg_y1, display.seg_y2);
    transform_segment();
    draw_rect_outline();
    set_replace_mode();
}
