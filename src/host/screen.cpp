// Screen readback: PNG files and the text on the screen.
#include "host/screen.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "host/output_file.h"
#include "pc/machine.h"

namespace host {
namespace {

pc::Frame shared_frame;

const char* const CP437_UTF8[256] = {
    " ", "\xe2\x98\xba", "\xe2\x98\xbb", "\xe2\x99\xa5", "\xe2\x99\xa6", "\xe2\x99\xa3", "\xe2\x99\xa0", "\xe2\x80\xa2",
    "\xe2\x97\x98", "\xe2\x97\x8b", "\xe2\x97\x99", "\xe2\x99\x82", "\xe2\x99\x80", "\xe2\x99\xaa", "\xe2\x99\xab", "\xe2\x98\xbc",
    "\xe2\x96\xba", "\xe2\x97\x84", "\xe2\x86\x95", "\xe2\x80\xbc", "\xc2\xb6", "\xc2\xa7", "\xe2\x96\xac", "\xe2\x86\xa8",
    "\xe2\x86\x91", "\xe2\x86\x93", "\xe2\x86\x92", "\xe2\x86\x90", "\xe2\x88\x9f", "\xe2\x86\x94", "\xe2\x96\xb2", "\xe2\x96\xbc",
    " ", "!", "\x22", "#", "$", "%", "&", "'",
    "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\x5c", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "{", "|", "}", "~", "\xe2\x8c\x82",
    "\xc3\x87", "\xc3\xbc", "\xc3\xa9", "\xc3\xa2", "\xc3\xa4", "\xc3\xa0", "\xc3\xa5", "\xc3\xa7",
    "\xc3\xaa", "\xc3\xab", "\xc3\xa8", "\xc3\xaf", "\xc3\xae", "\xc3\xac", "\xc3\x84", "\xc3\x85",
    "\xc3\x89", "\xc3\xa6", "\xc3\x86", "\xc3\xb4", "\xc3\xb6", "\xc3\xb2", "\xc3\xbb", "\xc3\xb9",
    "\xc3\xbf", "\xc3\x96", "\xc3\x9c", "\xc2\xa2", "\xc2\xa3", "\xc2\xa5", "\xe2\x82\xa7", "\xc6\x92",
    "\xc3\xa1", "\xc3\xad", "\xc3\xb3", "\xc3\xba", "\xc3\xb1", "\xc3\x91", "\xc2\xaa", "\xc2\xba",
    "\xc2\xbf", "\xe2\x8c\x90", "\xc2\xac", "\xc2\xbd", "\xc2\xbc", "\xc2\xa1", "\xc2\xab", "\xc2\xbb",
    "\xe2\x96\x91", "\xe2\x96\x92", "\xe2\x96\x93", "\xe2\x94\x82", "\xe2\x94\xa4", "\xe2\x95\xa1", "\xe2\x95\xa2", "\xe2\x95\x96",
    "\xe2\x95\x95", "\xe2\x95\xa3", "\xe2\x95\x91", "\xe2\x95\x97", "\xe2\x95\x9d", "\xe2\x95\x9c", "\xe2\x95\x9b", "\xe2\x94\x90",
    "\xe2\x94\x94", "\xe2\x94\xb4", "\xe2\x94\xac", "\xe2\x94\x9c", "\xe2\x94\x80", "\xe2\x94\xbc", "\xe2\x95\x9e", "\xe2\x95\x9f",
    "\xe2\x95\x9a", "\xe2\x95\x94", "\xe2\x95\xa9", "\xe2\x95\xa6", "\xe2\x95\xa0", "\xe2\x95\x90", "\xe2\x95\xac", "\xe2\x95\xa7",
    "\xe2\x95\xa8", "\xe2\x95\xa4", "\xe2\x95\xa5", "\xe2\x95\x99", "\xe2\x95\x98", "\xe2\x95\x92", "\xe2\x95\x93", "\xe2\x95\xab",
    "\xe2\x95\xaa", "\xe2\x94\x98", "\xe2\x94\x8c", "\xe2\x96\x88", "\xe2\x96\x84", "\xe2\x96\x8c", "\xe2\x96\x90", "\xe2\x96\x80",
    "\xce\xb1", "\xc3\x9f", "\xce\x93", "\xcf\x80", "\xce\xa3", "\xcf\x83", "\xc2\xb5", "\xcf\x84",
    "\xce\xa6", "\xce\x98", "\xce\xa9", "\xce\xb4", "\xe2\x88\x9e", "\xcf\x86", "\xce\xb5", "\xe2\x88\xa9",
    "\xe2\x89\xa1", "\xc2\xb1", "\xe2\x89\xa5", "\xe2\x89\xa4", "\xe2\x8c\xa0", "\xe2\x8c\xa1", "\xc3\xb7", "\xe2\x89\x88",
    "\xc2\xb0", "\xe2\x88\x99", "\xc2\xb7", "\xe2\x88\x9a", "\xe2\x81\xbf", "\xc2\xb2", "\xe2\x96\xa0", "\xc2\xa0",};

bool is_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

// Codes in the order in which a glyph match is preferred when several
// glyphs have the same picture: printable ASCII, then the upper half,
// then the control-code symbols.
struct GlyphOrder {
    uint8_t codes[255];
    GlyphOrder() {
        int n = 0;
        for (int c = 0x20; c <= 0x7E; ++c) codes[n++] = static_cast<uint8_t>(c);
        for (int c = 0x80; c <= 0xFF; ++c) codes[n++] = static_cast<uint8_t>(c);
        for (int c = 0x01; c <= 0x1F; ++c) codes[n++] = static_cast<uint8_t>(c);
        codes[n++] = 0x7F;
    }
};
const GlyphOrder glyph_order;

// The glyph rows of a code behind a font vector, or nullptr when the
// vector points at no table or the table ends before the glyph does.
const uint8_t* glyph_behind(pc::FarPtr table, int index, int height) {
    if (table.is_null()) return nullptr;
    const uint32_t first = uint32_t(table.offset) + uint32_t(index * height);
    const uint32_t last = first + uint32_t(height) - 1;
    if (last > 0xFFFF) return nullptr;
    pc::FarPtr p = table;
    p.offset = static_cast<uint16_t>(last);
    if (!pc::cpu.resolve_data(p)) return nullptr;
    p.offset = static_cast<uint16_t>(first);
    return pc::cpu.resolve_data(p);
}

// The font of a graphics mode's character cells.
struct CellFont {
    int height = 8;
    pc::FarPtr low;    // codes 0-127, or all 256 when full
    pc::FarPtr upper;  // codes 128-255 when not full
    bool full = false;
    const uint8_t* glyph(uint8_t code) const {
        if (code < 128 || full) return glyph_behind(low, code, height);
        return glyph_behind(upper, code - 128, height);
    }
};

char match_cell(const pc::Frame& f, const CellFont& font, int x0, int y0) {
    uint8_t a = frame_index(f, x0, y0), b = a;
    bool two = false;
    uint8_t rows_a[16] = {}, rows_b[16] = {};
    for (int r = 0; r < font.height; ++r) {
        uint8_t ra = 0, rb = 0;
        for (int c = 0; c < 8; ++c) {
            uint8_t v = frame_index(f, x0 + c, y0 + r);
            if (v != a) {
                if (!two) {
                    b = v;
                    two = true;
                } else if (v != b) {
                    return '?';
                }
            }
            uint8_t bit = static_cast<uint8_t>(0x80 >> c);
            if (v == a) ra |= bit; else rb |= bit;
        }
        rows_a[r] = ra;
        rows_b[r] = rb;
    }
    if (!two) return ' ';
    for (uint8_t code : glyph_order.codes) {
        const uint8_t* g = font.glyph(code);
        if (!g) continue;
        if (std::memcmp(g, rows_a, font.height) == 0 || std::memcmp(g, rows_b, font.height) == 0)
            return static_cast<char>(code);
    }
    return '?';
}

std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

} // namespace

const pc::Frame& render_screen() {
    pc::render_frame(shared_frame, true);
    return shared_frame;
}

std::vector<std::string> screen_text_rows() {
    std::vector<std::string> rows;
    uint8_t mode = pc::video_bios.mode_;
    if (is_text_mode(mode)) {
        int columns = mode <= 1 ? 40 : 80;
        for (int r = 0; r < SCREEN_TEXT_ROWS; ++r) {
            std::string row;
            for (int c = 0; c < columns; ++c) {
                uint8_t ch = pc::b800[2 * (r * columns + c)];
                row.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
            }
            rows.push_back(trim_right(row));
        }
        return rows;
    }
    const pc::Frame& f = render_screen();
    CellFont font;
    if (mode == 0x10) {
        font.height = 14;
        font.full = true;
        font.low = pc::cpu.ivt[0x43];
        if (!pc::cpu.resolve_data(font.low)) font.low = pc::rom_font_8x14_ptr();
    } else {
        font.height = 8;
        font.low = pc::rom_font_8x8_ptr();
        font.upper = pc::cpu.ivt[0x1F];
    }
    int columns = f.width / 8;
    for (int r = 0; r < SCREEN_TEXT_ROWS; ++r) {
        std::string row;
        int y0 = r * font.height;
        for (int c = 0; c < columns; ++c) {
            row.push_back(y0 + font.height <= f.height ? match_cell(f, font, c * 8, y0) : '?');
        }
        rows.push_back(trim_right(row));
    }
    return rows;
}

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    for (char ch : text) out += CP437_UTF8[static_cast<uint8_t>(ch)];
    return out;
}

std::string screen_text_dump() {
    std::string out;
    for (const std::string& row : screen_text_rows()) {
        out += cp437_to_utf8(row);
        out += '\n';
    }
    return out;
}

bool write_text_dump(const char* path) {
    const std::string text = screen_text_dump();
    return write_output_file(path, text.data(), text.size());
}

bool write_png(const char* path, const pc::Frame& f) {
    if (f.width <= 0 || f.height <= 0) return false;
    std::vector<uint8_t> pixels(static_cast<size_t>(f.width) * f.height * 3);
    size_t i = 0;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            uint32_t rgb = frame_rgb(f, x, y);
            pixels[i++] = static_cast<uint8_t>(rgb >> 16);
            pixels[i++] = static_cast<uint8_t>(rgb >> 8);
            pixels[i++] = static_cast<uint8_t>(rgb);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(f.width);
    image.height = static_cast<png_uint_32>(f.height);
    image.format = PNG_FORMAT_RGB;
    // Encoded in memory (the first call gives the size), then written as
    // an output file.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> png;
    bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), f.width * 3, nullptr) != 0;
    if (ok) {
        png.resize(size);
        ok = png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), f.width * 3, nullptr) != 0;
    }
    png_image_free(&image);
    return ok && write_output_file(path, png.data(), size);
}

bool write_screenshot(const char* path) { return write_png(path, render_screen()); }

bool read_png(const char* path, int* width, int* height, std::vector<uint32_t>* rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    rgb->assign(static_cast<size_t>(*width) * *height, 0);
    for (size_t i = 0; i < rgb->size(); ++i) {
        (*rgb)[i] = (uint32_t(pixels[3 * i]) << 16) | (uint32_t(pixels[3 * i + 1]) << 8) | pixels[3 * i + 2];
    }
    png_image_free(&image);
    return true;
}

} // namespace host
