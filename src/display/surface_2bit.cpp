// 2-bit drawing surfaces: spans, vertical lines and clearing on a raster of
// 320 pixels a row in two banks (the CGA screen layout), on the CGA screen
// or in memory.
#include <algorithm>

#include "display/display.h"
#include "pc/video.h"

namespace {

constexpr uint16_t SCREEN_BANK_OFFSET = 0x2000;

// Segment offset of byte `byte_in_row` of raster row R (R may lie above
// the raster for tall surfaces; offsets wrap at 64 KB).
uint16_t raster_offset(int row, int byte_in_row) {
    int offset = 80 * (row >> 1) + byte_in_row;
    if (row & 1) offset += display.surface.bank_offset;
    return static_cast<uint16_t>(offset);
}

// The surface byte at a segment offset, or null when the surface does not
// own it.
uint8_t* surface_byte(uint16_t offset) {
    const DrawingSurface& s = display.surface;
    uint16_t index = static_cast<uint16_t>(offset - s.base);
    return index < s.size ? s.memory + index : nullptr;
}

// One byte combined with a mask: OR, XOR or AND.
enum class Combine { Or, Xor, And };

inline uint8_t combine(uint8_t byte, uint8_t mask, Combine how) {
    switch (how) {
    case Combine::Or: return byte | mask;
    case Combine::Xor: return byte ^ mask;
    case Combine::And: return byte & mask;
    }
    return byte;
}

inline void combine_byte(uint16_t offset, uint8_t mask, Combine how) {
    if (uint8_t* p = surface_byte(offset)) *p = combine(*p, mask, how);
}

} // namespace

DrawingSurface make_drawing_surface(uint8_t* memory, uint32_t size, uint16_t bank_offset,
                                    uint16_t rows) {
    DrawingSurface s;
    s.memory = memory;
    s.size = size;
    int first_row = RASTER_ROWS - rows;
    s.base = static_cast<uint16_t>(80 * (first_row >> 1));
    s.bank_offset = bank_offset;
    s.row_step = static_cast<uint16_t>(bank_offset - RASTER_BYTES_PER_ROW);
    s.rows = rows;
    return s;
}

DrawingSurface screen_surface() {
    DrawingSurface s;
    s.memory = pc::b800;
    s.size = pc::B800_SIZE;
    s.base = 0;
    s.bank_offset = SCREEN_BANK_OFFSET;
    s.row_step = static_cast<uint16_t>(SCREEN_BANK_OFFSET - RASTER_BYTES_PER_ROW);
    s.rows = static_cast<uint16_t>(display_params.screen_drawing_height);
    return s;
}

void set_drawing_surface(const DrawingSurface& surface) {
    display.surface = surface;
    display.drawing_height = static_cast<int16_t>(surface.rows);
}

void restore_screen_surface() {
    display.band_mode = 0;
    set_drawing_surface(screen_surface());
}

void fill_span_2bit() {
    int y = display.span_y;
    if (y < 0 || y >= display.drawing_height) return;
    int row = RASTER_ROWS - 1 - y;
    int x1 = display.span_x1, x2 = display.span_x2;
    if (x1 > RASTER_WIDTH - 1 || x2 < 0) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, RASTER_WIDTH - 1);
    int n = x2 - x1 + 1;
    if (n <= 0) return;

    uint16_t offset = raster_offset(row, x1 >> 2);
    int k = x1 & 3;
    const uint8_t* masks = display.pixel_masks;
    // Drawing ORs the colour in (XOR in the CGA program's XOR mode),
    // erasing ANDs the erase masks in.
    const bool drawing = display.colour_or_mode != 0;
    const Combine how = !drawing ? Combine::And : display.xor_2bit ? Combine::Xor : Combine::Or;
    const int mask_base = drawing ? 0 : 4;
    const uint8_t fill = display.colour_fill_byte;

    // First partial byte, pixel by pixel.
    if (k > 0) {
        uint8_t* p = surface_byte(offset);
        // The pixels' masks are disjoint, so the byte takes them at once.
        uint8_t m = how == Combine::And ? 0xFF : 0x00;
        for (; k < 4 && n > 0; ++k, --n)
            m = how == Combine::And ? uint8_t(m & masks[mask_base + k]) : uint8_t(m | masks[mask_base + k]);
        if (p) *p = combine(*p, m, how);
        ++offset;
        if (n == 0) return;
    }
    // Whole bytes: straight through the surface's memory when they all lie
    // in it (the common case), else byte by byte as below.
    if (n >= 4) {
        const int whole = n >> 2;
        const DrawingSurface& s = display.surface;
        const uint16_t first = static_cast<uint16_t>(offset - s.base);
        if (int(offset) + whole <= 0x10000 && uint32_t(first) + uint32_t(whole) <= s.size) {
            uint8_t* p = s.memory + first;
            switch (how) {
            case Combine::Or: for (int i = 0; i < whole; ++i) p[i] |= fill; break;
            case Combine::Xor: for (int i = 0; i < whole; ++i) p[i] ^= fill; break;
            case Combine::And: for (int i = 0; i < whole; ++i) p[i] &= fill; break;
            }
            offset = static_cast<uint16_t>(offset + whole);
            n -= 4 * whole;
            if (n == 0) return;
        }
    }
    // Whole words, then one whole byte.
    while (n >= 8) {
        combine_byte(offset, fill, how);
        combine_byte(static_cast<uint16_t>(offset + 1), fill, how);
        offset = static_cast<uint16_t>(offset + 2);
        n -= 8;
    }
    if (n == 0) return;
    if (n >= 4) {
        combine_byte(offset, fill, how);
        ++offset;
        n -= 4;
        if (n == 0) return;
    }
    // Last partial byte.
    uint8_t* p = surface_byte(offset);
    if (!p) return;
    uint8_t b = *p;
    uint8_t m = how == Combine::And ? 0xFF : 0x00;
    for (int i = 0; i < n; ++i)
        m = how == Combine::And ? uint8_t(m & masks[mask_base + i]) : uint8_t(m | masks[mask_base + i]);
    *p = combine(b, m, how);
}

void draw_vertical_line_2bit(int16_t x, int16_t y1_in, int16_t y2_in) {
    int y1 = y1_in, y2 = y2_in;
    if (y2 < 0 || y1 >= display.drawing_height || x < 0 || x > RASTER_WIDTH - 1) return;
    y2 = std::min(y2, display.drawing_height - 1);
    y1 = std::max(y1, 0);

    int row = RASTER_ROWS - 1 - y1;
    uint16_t offset = raster_offset(row, x >> 2);
    Combine how;
    uint8_t mask;
    if (display.colour_or_mode != 0) {
        how = display.xor_2bit ? Combine::Xor : Combine::Or;
        mask = display.pixel_masks[x & 3];
    } else {
        how = Combine::And;
        mask = display.pixel_masks[4 + (x & 3)];
    }
    const uint16_t step = display.surface.row_step;
    const uint16_t bank = display.surface.bank_offset;
    bool odd = row & 1;
    for (int count = y2 - y1 + 1; count > 0; --count) {
        combine_byte(offset, mask, how);
        // One row up: from an even row into the odd bank, from an odd row
        // back into the even bank.
        offset = static_cast<uint16_t>(odd ? offset - bank : offset + step);
        odd = !odd;
    }
}

void clear_drawing_area_2bit() {
    const uint16_t bank = display.surface.bank_offset;
    for (uint16_t i = 0; i < RASTER_BANK_BYTES; ++i) {
        if (uint8_t* p = surface_byte(i)) *p = 0;
        if (uint8_t* p = surface_byte(static_cast<uint16_t>(bank + i))) *p = 0;
    }
}
