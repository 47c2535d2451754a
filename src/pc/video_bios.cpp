// The video BIOS (INT 10h): mode set, cursor, scroll, character output in
// text mode 3, the CGA graphics modes 4 and 5 and the EGA mode 10h; the
// ROM font addresses.
#include <cstring>

#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/video.h"

namespace pc {

namespace {

// Carries out the video BIOS services by changing the emulated adapter state directly, without
// going through ports or the EGA write path. Each service first passes through a CPU window, then
// branches on mode_: text and CGA graphics work on b800, mode 10h on ega.cells. Scrolling and
// character output are built from helpers that fill, copy or draw one character cell, so the
// services do the clipping and the helpers check no bounds. A mode set must come before drawing,
// since it fixes the column count, the INT 43h font and the registers.
constexpr int TEXT_ROWS = 25;
constexpr int TEXT_PAGE_BYTES = 80 * 25 * 2;
constexpr int EGA_CELL_H = 14;
constexpr int EGA_ROW_BYTES = 80;

bool is_cga_graphics(uint8_t mode) { return mode == 4 || mode == 5; }

// The video fields of the BIOS data area: mode, columns, cursor of page 0,
// cursor shape, active page.
void sync_video_bda(const VideoBios& v) {
    // Copies the mirrored state out in one direction, so it has to run after mode_ or the cursor
    // changes. The cursor shape forms a little-endian word with the end line in the low byte and
    // the start line in the high byte.
    bda.bytes[0x49] = v.mode_;
    bda.bytes[0x4A] = v.columns();
    bda.bytes[0x4B] = 0;
    bda.bytes[0x50] = v.cursor_.column;
    bda.bytes[0x51] = v.cursor_.row;
    bda.bytes[0x60] = v.cursor_end_;
    bda.bytes[0x61] = v.cursor_start_;
    bda.bytes[0x62] = 0;
}

// Write state of plain writes, which the BIOS leaves after its own
// drawing in mode 10h.
void reset_ega_write_state() {
    // Used in mode 10h alone: the text and CGA tables below load other values into GC_MODE and the
    // map mask, which this would overwrite. GC_MISC and the index registers keep their values.
    ega.seq[SEQ_MAP_MASK] = 0x0F;
    ega.gc[GC_SET_RESET] = 0;
    ega.gc[GC_ENABLE_SET_RESET] = 0;
    ega.gc[GC_COLOUR_COMPARE] = 0;
    ega.gc[GC_DATA_ROTATE] = 0;
    ega.gc[GC_READ_MAP] = 0;
    ega.gc[GC_MODE] = 0;
    ega.gc[GC_COLOUR_DONT_CARE] = 0x0F;
    ega.gc[GC_BIT_MASK] = 0xFF;
    // Tells holders of a register copy that it is stale; the assignments above bypass the ports
    // that would otherwise count.
    ++ega.register_writes;
}

// Loads the complete register set for mode 10h or 3; any other value gets the table shared by
// modes 4 and 5. The caller has already rejected unsupported modes.
void set_ega_registers(uint8_t mode) {
    static const uint8_t SEQ_10[5] = {0x03, 0x01, 0x0F, 0x00, 0x06};
    static const uint8_t GC_10[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
    static const uint8_t SEQ_3[5] = {0x03, 0x00, 0x03, 0x00, 0x03};
    static const uint8_t GC_3[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
    static const uint8_t SEQ_4[5] = {0x03, 0x09, 0x03, 0x00, 0x02};
    static const uint8_t GC_4[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x0F, 0x00, 0xFF};
    const uint8_t* s = mode == 0x10 ? SEQ_10 : mode == 3 ? SEQ_3 : SEQ_4;
    const uint8_t* g = mode == 0x10 ? GC_10 : mode == 3 ? GC_3 : GC_4;
    std::memcpy(ega.seq, s, sizeof ega.seq);
    std::memcpy(ega.gc, g, sizeof ega.gc);
    ega.seq_index = ega.gc_index = 0;
    ++ega.register_writes;
    std::memset(ega.latch, 0, sizeof ega.latch);
    std::memcpy(ega.attr, EGA_DEFAULT_PALETTE, 16);
    ega.attr[0x10] = mode == 0x10 ? 0x01 : mode == 3 ? 0x08 : 0x01;  // graphics / blink
    ega.attr[0x11] = 0;
    ega.attr[0x12] = 0x0F;
    ega.attr[0x13] = 0;
    // Bit 5 set keeps the palette address source on; with it clear the display would be rendered
    // black.
    ega.attr_address = 0x20;
    ega.attr_flipflop_data = false;
    ++ega.generation;
}

// The glyph of ch behind a font vector, or nullptr (null vector, or a
// table that does not reach the glyph's last row).
const uint8_t* glyph_behind(FarPtr font, uint16_t index, uint16_t height) {
    // The vector belongs to the running program, so it may point anywhere. Callers treat nullptr
    // as a blank glyph.
    if (font.is_null()) return nullptr;
    FarPtr first = font, last = font;
    first.offset = uint16_t(font.offset + index * height);
    last.offset = uint16_t(first.offset + height - 1);
    // Offsets are 16-bit and wrap. With font offset 0xFFF0, index 2 and height 14, the sum 0x1000C
    // becomes 0x000C, which is below the font's start and is refused. The second test catches a
    // glyph that itself straddles the end of the segment.
    if (first.offset < font.offset || last.offset < first.offset) return nullptr;  // past 64 KB
    if (!cpu.resolve_data(last)) return nullptr;
    return cpu.resolve_data(first);
}

// -- text mode --------------------------------------------------------------

void text_scroll_up(int lines, uint8_t attribute, int top, int left, int bottom, int right) {
    // Zero lines, or more than the window holds, becomes the full height, so no row has a source
    // and the whole window is filled.
    const int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = height;
    // Going from top to bottom matters: a source row lies below its target and is read before it
    // is overwritten. For rows 0 to 24 and one line, rows 0 to 23 take rows 1 to 24 and row 24 is
    // filled.
    for (int r = top; r <= bottom; ++r) {
        const int from = r + lines;
        for (int c = left; c <= right; ++c) {
            uint8_t* cell = b800 + 2 * (80 * r + c);
            if (from <= bottom) {
                const uint8_t* src = b800 + 2 * (80 * from + c);
                cell[0] = src[0];
                cell[1] = src[1];
            } else {
                cell[0] = ' ';
                cell[1] = attribute;
            }
        }
    }
}

// -- CGA graphics modes 4 and 5: 8 x 8 cells, 40 x 25 -------------------------

void cga_cell_row_bytes(int row, int column, int k, uint8_t** out) {
    *out = b800 + cga_row_offset(8 * row + k) + 2 * column;
}

// Two bytes span a cell because each of its 8 pixels takes 2 bits; fill therefore holds four
// pixels.
void cga_fill_cell(int row, int column, uint8_t fill) {
    for (int k = 0; k < 8; ++k) {
        uint8_t* p;
        cga_cell_row_bytes(row, column, k, &p);
        p[0] = p[1] = fill;
    }
}

void cga_copy_cell(int to_row, int from_row, int column) {
    for (int k = 0; k < 8; ++k) {
        uint8_t *d, *s;
        cga_cell_row_bytes(to_row, column, k, &d);
        cga_cell_row_bytes(from_row, column, k, &s);
        d[0] = s[0];
        d[1] = s[1];
    }
}

// Characters below 128 come from the ROM font. The upper half comes from the table behind INT 1Fh,
// whose first glyph is character 128. If that table can't be reached the cell is drawn blank, or
// left unchanged under XOR.
void cga_draw_char(int row, int column, uint8_t ch, uint8_t attribute) {
    const uint8_t* glyph = ch < 128 ? ROM_FONT_8X8 + 8 * ch
                                    : glyph_behind(cpu.ivt[0x1F], uint16_t(ch - 128), 8);
    const uint16_t colour = attribute & 3;
    for (int k = 0; k < 8; ++k) {
        const uint8_t bits = glyph ? glyph[k] : 0;
        uint16_t word = 0;
        // Widens each font bit to a 2-bit pixel, leftmost pixel in bits 15-14. Font bits 0x81 in
        // colour 3 give 0xC003, stored high byte first as 0xC0, 0x03.
        for (int x = 0; x < 8; ++x)
            if (bits & (0x80 >> x)) word |= uint16_t(colour << (14 - 2 * x));
        uint8_t* p;
        cga_cell_row_bytes(row, column, k, &p);
        // With XOR, drawing the same character twice restores what was there; without it, the
        // background pixels become colour 0.
        if (attribute & 0x80) {
            p[0] ^= uint8_t(word >> 8);
            p[1] ^= uint8_t(word);
        } else {
            p[0] = uint8_t(word >> 8);
            p[1] = uint8_t(word);
        }
    }
}

// -- EGA mode 10h: 8 x 14 cells, 80 x 25 ---------------------------------------

inline uint32_t ega_cell_offset(int row, int column, int k) {
    // 1120 is one text row: 14 scan lines of 80 bytes. The last byte of the grid, row 24, column
    // 79, k 13, is 26880 + 79 + 1040 = 27999, well inside a plane.
    return uint32_t(1120 * row + column + EGA_ROW_BYTES * k);
}

// Each colour bit fills its own plane: colour 5 puts 0xFF in planes 0 and 2 and 0x00 in planes 1
// and 3. Latches and write registers play no part.
void ega_fill_cell(int row, int column, uint8_t colour) {
    for (int k = 0; k < EGA_CELL_H; ++k) {
        const uint32_t o = ega_cell_offset(row, column, k);
        for (int p = 0; p < 4; ++p) ega.set_plane_byte(p, o, (colour >> p) & 1 ? 0xFF : 0x00);
    }
}

// One cells entry holds the byte of all four planes, so a single assignment moves 8 pixels in full
// colour.
void ega_copy_cell(int to_row, int from_row, int column) {
    for (int k = 0; k < EGA_CELL_H; ++k) {
        const uint32_t d = ega_cell_offset(to_row, column, k), s = ega_cell_offset(from_row, column, k);
        ega.cells[d] = ega.cells[s];
    }
}

// Reads the INT 43h vector at every call, so a font the program installs takes effect at once. The
// table is stepped 14 bytes a character whatever font it points to.
void ega_draw_char(int row, int column, uint8_t ch, uint8_t attribute) {
    const uint8_t* glyph = glyph_behind(cpu.ivt[0x43], ch, EGA_CELL_H);
    const uint8_t fg = attribute & 0x0F;
    for (int k = 0; k < EGA_CELL_H; ++k) {
        const uint8_t bits = glyph ? glyph[k] : 0;
        const uint32_t o = ega_cell_offset(row, column, k);
        for (int p = 0; p < 4; ++p) {
            const uint8_t v = (fg >> p) & 1 ? bits : 0;
            // XOR changes only glyph pixels, in planes whose colour bit is set. The plain store
            // also clears the background, and planes missing from the colour get 0.
            if (attribute & 0x80) ega.plane(p)[o] ^= v;
            else ega.plane(p)[o] = v;
        }
    }
}

// Graphics-mode scroll on a grid of cells, with a copy and a fill of one
// cell given by the mode.
template <typename Copy, typename Fill>
void cell_scroll_up(int lines, int top, int left, int bottom, int right, Copy copy, Fill fill) {
    // Follows the same rules as text_scroll_up: zero or excess lines clear the window, and the
    // top-down order keeps source cells intact until they are copied.
    const int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = height;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            if (r + lines <= bottom) copy(r, r + lines, c);
            else fill(r, c);
        }
}

} // namespace

FarPtr rom_font_8x14_ptr() { return cpu.register_data_in(ROM_FONT_8X14, sizeof ROM_FONT_8X14, ROM_FONT_SEGMENT); }
FarPtr rom_font_8x8_ptr() { return cpu.register_data_in(ROM_FONT_8X8, sizeof ROM_FONT_8X8, ROM_FONT_SEGMENT); }

uint8_t VideoBios::columns() const { return is_cga_graphics(mode_) ? 40 : 80; }

void VideoBios::set_mode(uint8_t mode_byte) {
    cpu.window();
    set_mode_(mode_byte);
}

// Opens no window, which lets power-on use it before interrupts should be delivered.
void VideoBios::set_mode_(uint8_t mode_byte) {
    const uint8_t mode = mode_byte & 0x7F;
    const bool clear = !(mode_byte & 0x80);
    const bool ega_adapter = adapter == Adapter::Ega;
    // Must stay ahead of every assignment, so that a refused mode leaves memory, cursor and
    // registers untouched. Mode 10h is refused on the CGA.
    if (mode != 3 && !is_cga_graphics(mode) && !(mode == 0x10 && ega_adapter)) return;
    mode_ = mode;
    cursor_ = CursorPos{};
    if (mode == 3) {
        cursor_start_ = ega_adapter ? 11 : 6;
        cursor_end_ = ega_adapter ? 12 : 7;
        // Fills with spaces in attribute 07h rather than zeros, so that later character-only
        // output shows grey on black.
        if (clear)
            for (uint32_t i = 0; i < B800_SIZE; i += 2) {
                b800[i] = ' ';
                b800[i + 1] = 0x07;
            }
        cga.mode_control = CGA_MODE_CONTROL_MODE3;
    } else if (is_cga_graphics(mode)) {
        if (clear) std::memset(b800, 0, B800_SIZE);
        cga.mode_control = mode == 4 ? CGA_MODE_CONTROL_MODE4 : CGA_MODE_CONTROL_MODE5;
    } else if (clear) {
        std::memset(ega.cells, 0, sizeof ega.cells);
    }
    cga.colour_select = CGA_COLOUR_SELECT_DEFAULT;
    if (ega_adapter) {
        set_ega_registers(mode);
        // Must follow the mode choice: ega_draw_char depends on this vector, and a mode set
        // discards any font the program had put there.
        cpu.set_vector(0x43, is_cga_graphics(mode) ? rom_font_8x8_ptr() : rom_font_8x14_ptr());
    }
    sync_video_bda(*this);
}

VideoModeInfo VideoBios::get_mode() const {
    cpu.window_();
    return {mode_, columns()};
}

// Stores the position without a range check; the output services deal with positions beyond the
// screen.
void VideoBios::set_cursor(uint8_t row, uint8_t column) {
    cpu.window();
    cursor_ = CursorPos{row, column};
    sync_video_bda(*this);
}

CursorPos VideoBios::get_cursor() const {
    cpu.window_();
    return cursor_;
}

void VideoBios::scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                          uint8_t right) {
    cpu.window();
    const int last_column = columns() - 1;
    // Clips the window to the screen, so FFh for bottom or right means the last row or column. A
    // window left empty returns before anything changes.
    const int b = bottom > TEXT_ROWS - 1 ? TEXT_ROWS - 1 : bottom;
    const int r = right > last_column ? last_column : right;
    if (top > b || left > r) return;
    if (mode_ == 3) {
        text_scroll_up(lines, attribute, top, left, b, r);
    } else if (is_cga_graphics(mode_)) {
        // Repeats the 2-bit colour over four pixels: colour 2 gives 2 * 0x55 = 0xAA.
        const uint8_t fill = uint8_t((attribute & 3) * 0x55);
        cell_scroll_up(lines, top, left, b, r, cga_copy_cell,
                       [fill](int row, int c) { cga_fill_cell(row, c, fill); });
    } else {
        const uint8_t colour = attribute & 0x0F;
        cell_scroll_up(lines, top, left, b, r, ega_copy_cell,
                       [colour](int row, int c) { ega_fill_cell(row, c, colour); });
        reset_ega_write_state();
        // Direct writes to ega.cells don't bump the counter, so it is done here; b800 needs no
        // such step because its contents are hashed.
        ++ega.generation;
    }
}

void VideoBios::write_char_attr(uint8_t ch, uint8_t attribute, uint16_t count) {
    cpu.window();
    const int cols = columns();
    // Works with a linear cell number, so a run continues on the next row: in 80 columns, column
    // 78 with count 4 ends at column 1 of the row below. It stops after row 24 without scrolling,
    // and a cursor below the screen draws nothing.
    int cell = cursor_.row * cols + cursor_.column;
    for (uint16_t i = 0; i < count && cell < TEXT_ROWS * cols; ++i, ++cell) {
        const int row = cell / cols, column = cell % cols;
        if (mode_ == 3) {
            b800[2 * cell] = ch;
            b800[2 * cell + 1] = attribute;
        } else if (is_cga_graphics(mode_)) {
            cga_draw_char(row, column, ch, attribute);
        } else {
            ega_draw_char(row, column, ch, attribute);
        }
    }
    if (mode_ == 0x10) {
        reset_ega_write_state();
        ++ega.generation;
    }
}

void VideoBios::write_char(uint8_t ch, uint16_t count) {
    // Both colours passed on have bit 7 clear, so graphics characters overwrite instead of being
    // XORed.
    if (mode_ != 3) {
        // write_char_attr opens the window.
        write_char_attr(ch, mode_ == 0x10 ? 0x0F : 0x01, count);
        return;
    }
    cpu.window();
    int cell = cursor_.row * 80 + cursor_.column;
    // Writes the even bytes only, leaving each cell's attribute in place, and stops at byte 4000,
    // the end of the page.
    for (uint16_t i = 0; i < count && 2 * cell < TEXT_PAGE_BYTES; ++i, ++cell) b800[2 * cell] = ch;
}

// Affects later mode 10h characters only; pixels already drawn stay, and modes 4 and 5 don't draw
// through this vector.
void VideoBios::load_rom_8x14_font() {
    cpu.window();
    cpu.set_vector(0x43, rom_font_8x14_ptr());
}

} // namespace pc
