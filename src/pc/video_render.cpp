// What the display shows: the adapter state turned into pixels, and a
// cheap fingerprint of everything that goes into it.
#include <cstring>

#include "pc/video.h"

namespace pc {

uint32_t ega_colour_rgb(uint8_t v) {
    // rgbRGB: bits 2-0 the two-thirds intensities, bits 5-3 the one-third.
    const uint32_t r = ((v >> 2) & 1) * 0xAA + ((v >> 5) & 1) * 0x55;
    const uint32_t g = ((v >> 1) & 1) * 0xAA + ((v >> 4) & 1) * 0x55;
    const uint32_t b = (v & 1) * 0xAA + ((v >> 3) & 1) * 0x55;
    return (r << 16) | (g << 8) | b;
}

uint32_t cga_colour_rgb(uint8_t rgbi) {
    // The CGA monitor: the 16 colours of the EGA's default palette.
    return ega_colour_rgb(EGA_DEFAULT_PALETTE[rgbi & 15]);
}

uint8_t ega_pixel(int x, int y) {
    const uint32_t o = uint32_t(y * 80 + (x >> 3));
    const int bit = 7 - (x & 7);
    const uint32_t b = (ega.cells[o] >> bit) & 0x01010101u;
    return uint8_t(b | b >> 7 | b >> 14 | b >> 21);
}

uint8_t cga_pixel(int x, int y) {
    return (b800[cga_row_offset(y) + (x >> 2)] >> (6 - 2 * (x & 3))) & 3;
}

namespace {

// A byte's bits, the highest first, as the lowest bits of eight bytes.
constexpr uint64_t spread_bits(unsigned b) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t((b >> (7 - i)) & 1) << (8 * i);
    return v;
}
struct SpreadTable {
    uint64_t v[256];
    constexpr SpreadTable() : v() {
        for (unsigned b = 0; b < 256; ++b) v[b] = spread_bits(b);
    }
    constexpr uint64_t operator[](uint32_t b) const { return v[b]; }
};
constexpr SpreadTable SPREAD_BITS;

void blank(Frame& f, int w, int h) {
    f.width = w;
    f.height = h;
    std::memset(f.index, 0, size_t(w) * size_t(h));
    for (int i = 0; i < w * h; ++i) f.rgb[i] = 0;
}

void render_ega_graphics(Frame& f) {
    f.width = 640;
    f.height = 350;
    const uint8_t enable = ega.attr[0x12] & 0x0F;
    uint32_t rgb[16];
    for (int i = 0; i < 16; ++i) rgb[i] = ega_colour_rgb(ega.attr[i] & 0x3F);
    // Eight pixels at a time: each plane's byte spread to one bit in each
    // of eight bytes (the leftmost pixel first), the four planes' bits
    // side by side.
    const uint64_t keep = uint64_t(enable) * 0x0101010101010101ull;
    for (int o = 0; o < 80 * 350; ++o) {
        const uint32_t c = ega.cells[o];
        const uint64_t v = (SPREAD_BITS[c & 0xFF] | SPREAD_BITS[(c >> 8) & 0xFF] << 1 |
                            SPREAD_BITS[(c >> 16) & 0xFF] << 2 | SPREAD_BITS[c >> 24] << 3) &
                           keep;
        std::memcpy(f.index + 8 * o, &v, 8);
        uint32_t* out = f.rgb + 8 * o;
        for (int i = 0; i < 8; ++i) out[i] = rgb[(v >> (8 * i)) & 0x0F];
    }
}

void render_cga_graphics(Frame& f) {
    const uint8_t mc = cga.mode_control, cs = cga.colour_select;
    if (mc & CGA_MC_HIRES) {
        // 640 x 200, one bit a pixel: the colour-select colour on black.
        f.width = 640;
        f.height = 200;
        const uint32_t fg = cga_colour_rgb(cs & 15);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint8_t v = (b800[cga_row_offset(y) + (x >> 3)] >> (7 - (x & 7))) & 1;
                f.index[y * 640 + x] = v;
                f.rgb[y * 640 + x] = v ? fg : 0;
            }
        return;
    }
    f.width = 320;
    f.height = 200;
    uint8_t colours[4];
    colours[0] = cs & 15;
    if (mc & CGA_MC_BW) { colours[1] = 3; colours[2] = 4; colours[3] = 7; }
    else if (cs & CGA_CS_PALETTE_1) { colours[1] = 3; colours[2] = 5; colours[3] = 7; }
    else { colours[1] = 2; colours[2] = 4; colours[3] = 6; }
    if (cs & CGA_CS_BRIGHT)
        for (int i = 1; i < 4; ++i) colours[i] |= 8;
    uint32_t rgb[4];
    for (int i = 0; i < 4; ++i) rgb[i] = cga_colour_rgb(colours[i]);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t v = cga_pixel(x, y);
            f.index[y * 320 + x] = v;
            f.rgb[y * 320 + x] = rgb[v];
        }
}

// Text: cols x 25 cells of 8 x cell_h from font; rgb_of gives the colour
// of an attribute colour 0-15.
template <typename RgbOf>
void render_text(Frame& f, int cols, int cell_h, const uint8_t* font, bool blink_enabled, bool blink_on,
                 RgbOf rgb_of) {
    f.width = cols * 8;
    f.height = 25 * cell_h;
    const CursorPos cur = video_bios.cursor_;
    const bool cursor_shown = blink_on && !(video_bios.cursor_start_ & 0x20) && cur.row < 25 && cur.column < cols;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < cols; ++col) {
            const uint8_t* cell = b800 + 2 * (row * cols + col);
            const uint8_t ch = cell[0], attr = cell[1];
            const uint8_t fg = attr & 15;
            const uint8_t bg = blink_enabled ? (attr >> 4) & 7 : attr >> 4;
            const bool hide_fg = blink_enabled && (attr & 0x80) && !blink_on;
            const bool cursor_here = cursor_shown && cur.row == row && cur.column == col;
            const uint8_t* glyph = font + ch * cell_h;
            for (int k = 0; k < cell_h; ++k) {
                uint8_t bits = hide_fg ? 0 : glyph[k];
                if (cursor_here && k >= video_bios.cursor_start_ && k <= video_bios.cursor_end_) bits = 0xFF;
                uint8_t* ip = f.index + (row * cell_h + k) * f.width + col * 8;
                uint32_t* rp = f.rgb + (row * cell_h + k) * f.width + col * 8;
                for (int x = 0; x < 8; ++x) {
                    const uint8_t c = bits & (0x80 >> x) ? fg : bg;
                    ip[x] = c;
                    rp[x] = rgb_of(c);
                }
            }
        }
}

} // namespace

void render_frame(Frame& f, bool blink_on) {
    const uint8_t mode = video_bios.mode_;
    if (adapter == Adapter::Ega && (mode == 0x10 || mode == 3)) {
        const int w = 640, h = 350;
        if (!ega.palette_address_source()) {
            blank(f, w, h);
            return;
        }
        if (mode == 0x10) {
            render_ega_graphics(f);
        } else {
            uint32_t rgb[16];
            for (int i = 0; i < 16; ++i) rgb[i] = ega_colour_rgb(ega.attr[i] & 0x3F);
            render_text(f, 80, 14, ROM_FONT_8X14, ega.attr[0x10] & 0x08, blink_on,
                        [&rgb](uint8_t c) { return rgb[c]; });
        }
        return;
    }
    // The CGA (and the EGA in the CGA modes): as the mode-control register
    // says.
    const uint8_t mc = cga.mode_control;
    const bool graphics = mc & CGA_MC_GRAPHICS;
    const int cols = mc & CGA_MC_80_COLUMNS ? 80 : 40;
    if (!(mc & CGA_MC_VIDEO_ON)) {
        if (graphics) blank(f, mc & CGA_MC_HIRES ? 640 : 320, 200);
        else blank(f, cols * 8, 200);
        return;
    }
    if (graphics) render_cga_graphics(f);
    else render_text(f, cols, 8, ROM_FONT_8X8, mc & CGA_MC_BLINK, blink_on, cga_colour_rgb);
}

uint64_t video_fingerprint() {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 0x100000001b3ull;
    };
    mix(uint64_t(adapter));
    mix(video_bios.mode_);
    mix(uint64_t(video_bios.cursor_.row) << 24 | uint64_t(video_bios.cursor_.column) << 16 |
        uint64_t(video_bios.cursor_start_) << 8 | video_bios.cursor_end_);
    mix(uint64_t(cga.mode_control) << 8 | cga.colour_select);
    mix(ega.generation);
    mix(ega.attr_address & 0x20);
    for (int i = 0; i < 0x14; ++i) mix(ega.attr[i]);
    if (adapter == Adapter::Ega && video_bios.mode_ == 0x10) return h;
    // B800h: the CGA graphics memory, or text page 0.
    const bool graphics = adapter == Adapter::Cga ? (cga.mode_control & CGA_MC_GRAPHICS) != 0
                                                  : video_bios.mode_ != 3;
    const size_t n = graphics ? 0x4000 : 80 * 25 * 2;
    for (size_t i = 0; i < n; i += 8) {
        uint64_t w;
        std::memcpy(&w, b800 + i, 8);
        mix(w);
    }
    return h;
}

} // namespace pc
