// Helpers of the display tests: a fresh machine and display, pixel reads
// from the EGA planes and from 2-bit surfaces.
#pragma once
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "display/display.h"
#include "pc/machine.h"
#include "support/ega_planes.h"

namespace display_test {

inline int16_t s16(int v) { return static_cast<int16_t>(v); }

// Power-on machine with the given adapter, display state reset, circle
// tables built and the screen surface aimed at.
inline void fresh_display(pc::Adapter adapter = pc::Adapter::Ega) {
    pc::MachineConfig config;
    config.adapter = adapter;
    config.mouse_installed = false;
    pc::reset_machine(config);
    reset_display_state();
    restore_screen_surface();
    build_circle_tables();
}

// EGA mode 0x10 with the plain write state.
inline void fresh_ega_screen() {
    fresh_display(pc::Adapter::Ega);
    set_graphics_mode();
    reset_write_state();
}

// Pixel value of (x, y) of the EGA drawing area (y upwards), 0 to 15.
inline int ega_pixel(int x, int y) {
    int offset = 80 * (335 - y) + x / 8;
    int bit = 7 - (x & 7);
    int v = 0;
    for (int p = 0; p < 4; ++p) v |= ((pc::ega.plane(p)[offset] >> bit) & 1) << p;
    return v;
}

// Pixel value at screen row (from the top) and column, 0 to 15.
inline int ega_pixel_at_row(int row, int x) { return ega_pixel(x, 335 - row); }

inline void set_ega_pixel(int x, int y, int value) {
    int offset = 80 * (335 - y) + x / 8;
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p) {
        if (value & (1 << p)) pc::ega.plane(p)[offset] |= bit;
        else pc::ega.plane(p)[offset] &= static_cast<uint8_t>(~bit);
    }
}

// A copy of the four planes' visible bytes.
inline std::vector<uint8_t> ega_snapshot() {
    return ega_plane_bytes(28000);
}

// Every pixel of the EGA drawing area, rows 0 (bottom) to 335, x 0 to 639.
inline std::vector<uint8_t> ega_drawing_pixels() {
    std::vector<uint8_t> v(640 * 336);
    for (int y = 0; y < 336; ++y)
        for (int x = 0; x < 640; ++x) v[y * 640 + x] = static_cast<uint8_t>(ega_pixel(x, y));
    return v;
}

// Offset of pixel (x, y) in a 2-bit raster segment (y upwards, raster
// row 191 - y) with the given bank offset.
inline int raster_byte_offset(int x, int y, int bank_offset) {
    int row = 191 - y;
    return 80 * (row >> 1) + (row & 1 ? bank_offset : 0) + (x >> 2);
}

// Pixel value of (x, y) on the current 2-bit surface, 0 to 3; -1 when the
// surface does not own the byte.
inline int surface_pixel(int x, int y) {
    const DrawingSurface& s = display.surface;
    uint16_t offset = static_cast<uint16_t>(raster_byte_offset(x, y, s.bank_offset));
    uint16_t index = static_cast<uint16_t>(offset - s.base);
    if (index >= s.size) return -1;
    int shift = 6 - 2 * (x & 3);
    return (s.memory[index] >> shift) & 3;
}

// Every pixel of the current 2-bit surface, top row first.
inline std::vector<uint8_t> surface_pixels() {
    int rows = display.surface.rows;
    std::vector<uint8_t> v(320 * rows);
    for (int row = 0; row < rows; ++row)
        for (int x = 0; x < 320; ++x) v[row * 320 + x] = static_cast<uint8_t>(surface_pixel(x, rows - 1 - row));
    return v;
}

inline void span(int x1, int x2, int y) {
    display.span_x1 = s16(x1);
    display.span_x2 = s16(x2);
    display.span_y = s16(y);
    fill_span();
}

inline void segment(int x1, int y1, int x2, int y2, int w) {
    display.seg_x1 = s16(x1);
    display.seg_y1 = s16(y1);
    display.seg_x2 = s16(x2);
    display.seg_y2 = s16(y2);
    display.pen_half_width = s16(w);
    draw_thick_segment();
}

inline void disc(int x, int y, int r) {
    display.seg_x1 = s16(x);
    display.seg_y1 = s16(y);
    display.pen_half_width = s16(r);
    fill_disc();
}

using Pixels = std::set<std::pair<int, int>>;

// The drawn pixels of the EGA drawing area (every non-zero pixel).
inline Pixels drawn_pixels() {
    Pixels out;
    for (int y = 0; y < 336; ++y)
        for (int x = 0; x < 640; ++x)
            if (ega_pixel(x, y)) out.insert({x, y});
    return out;
}

// Every pixel of the rectangle x1..x2, y1..y2.
inline Pixels rect_pixels(int x1, int x2, int y1, int y2) {
    Pixels out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out.insert({x, y});
    return out;
}

} // namespace display_test
