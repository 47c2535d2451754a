// CGA back-end: the message row's cell moves and the line editor's text
// cursor, on the 8 x 8 cells of text row 24 in both banks.
#include <cstring>

#include "display/cga/cga.h"
#include "pc/video.h"
#include "ui/ui.h"

namespace {

// The lowest pixel row of a cell, where the text cursor lies.
constexpr int TEXT_CURSOR_CELL_ROW = CGA_CELL_HEIGHT - 1;
constexpr uint8_t TEXT_CURSOR_COLOUR_BYTE = 0xFF;  // four pixels of colour 3

}  // namespace

void scroll_row_left(uint8_t first, uint8_t end) {
    if (end <= first || end >= CGA_TEXT_COLUMNS) return;
    for (int k = 0; k < CGA_CELL_HEIGHT; ++k) {
        uint8_t* row = pc::b800 + cga_cell_offset(MESSAGE_ROW, 0, k);
        std::memmove(row + CGA_CELL_BYTES * first, row + CGA_CELL_BYTES * (first + 1),
                     CGA_CELL_BYTES * (end - first));
    }
}

void scroll_row_right(uint8_t first, uint8_t end) {
    if (end <= first || end >= CGA_TEXT_COLUMNS) return;
    for (int k = 0; k < CGA_CELL_HEIGHT; ++k) {
        uint8_t* row = pc::b800 + cga_cell_offset(MESSAGE_ROW, 0, k);
        std::memmove(row + CGA_CELL_BYTES * (first + 1), row + CGA_CELL_BYTES * first,
                     CGA_CELL_BYTES * (end - first));
    }
}

void toggle_text_cursor() {
    const uint8_t column = ui.line_edit.line_edit_column;
    if (column >= CGA_TEXT_COLUMNS) return;
    uint8_t* p = pc::b800 + cga_cell_offset(MESSAGE_ROW, column, TEXT_CURSOR_CELL_ROW);
    p[0] ^= TEXT_CURSOR_COLOUR_BYTE;
    p[1] ^= TEXT_CURSOR_COLOUR_BYTE;
}
