// The CGA program's display back-end: its own state (the upper-font vector
// kept from start-up, the screen under the menu buttons), the glyphs of
// characters 128 to 255 and the geometry of its screen.
//
// The screen: 320 x 200 pixels, 2 bits a pixel, at B800h; even pixel rows
// in the first bank, odd rows 0x2000 bytes further on, 80 bytes a row.
// Pixel rows 0 to 191 are the drawing area, 192 to 199 the message row,
// text row 24 of the BIOS's 40 x 25 grid of 8 x 8 cells.  Text column c is
// the two bytes 2c and 2c + 1 of each of its pixel rows.
#pragma once
#include <cstdint>

#include "pc/types.h"

inline constexpr uint8_t UPPER_FONT_VECTOR = 0x1F;
inline constexpr uint8_t UPPER_GLYPHS_FIRST = 128;
inline constexpr int UPPER_GLYPH_BYTES = 8;
inline constexpr uint16_t UPPER_GLYPHS_SIZE = 128 * UPPER_GLYPH_BYTES;  // 1024

inline constexpr uint16_t CGA_BANK_OFFSET = 0x2000;
inline constexpr uint16_t CGA_BYTES_PER_ROW = 80;
inline constexpr int CGA_CELL_HEIGHT = 8;
inline constexpr int CGA_CELL_BYTES = 2;       // 8 pixels of one cell row
inline constexpr int CGA_TEXT_COLUMNS = 40;
inline constexpr int CGA_SCREEN_BYTES = 0x4000;  // both banks

// Glyph c (128 to 255) at UPPER_GLYPH_BYTES x (c - 128): one byte a pixel
// row, top row first, bit 7 the leftmost pixel.  The pad variants A to L
// are one cell each at 0xB0 + 2v, with 0xB1 + 2v blank.
extern const uint8_t UPPER_GLYPHS[UPPER_GLYPHS_SIZE];

// Three buttons of 2 bytes x 8 pixel rows.
inline constexpr int MENU_BUTTON_SAVE_SIZE = 48;

struct CgaDisplayState {
    // Interrupt vector 1Fh as start-up found it.
    pc::FarPtr saved_upper_font_vector;
    // For each button, left to right, for each of its four row pairs, top
    // first: the two bytes of the even pixel row, then the two of the odd.
    uint8_t menu_button_save[MENU_BUTTON_SAVE_SIZE] = {};
};

extern CgaDisplayState cga_display;

// Offset in B800h memory of the first byte of text cell (row, column) in
// the cell's pixel row k (0 at the top).
constexpr uint16_t cga_cell_offset(int row, int column, int k) {
    const int y = CGA_CELL_HEIGHT * row + k;
    return static_cast<uint16_t>((y & 1) * CGA_BANK_OFFSET + CGA_BYTES_PER_ROW * (y >> 1) +
                                 CGA_CELL_BYTES * column);
}
