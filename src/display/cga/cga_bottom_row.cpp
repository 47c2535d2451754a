// The CGA forms of the message-row scrolls and the line editor's text
// cursor: they move and mark the 8 x 8 cells of text row 24 in both banks
// of the CGA screen directly.
#include "pc/video.h"
#include "ui/ui.h"

namespace {

// Row pair j (0 to 3) of text row 24: its even pixel row in the first
// bank, its odd pixel row in the second.
constexpr uint16_t MESSAGE_ROW_EVEN = 0x1E00;
constexpr uint16_t MESSAGE_ROW_ODD = 0x3E00;
constexpr uint16_t ROW_BYTES = 80;
constexpr int ROW_PAIRS = 4;

// The offsets of the 8 pixel rows of the message row, top first.
uint16_t pixel_row_offset(int k) {
    const uint16_t bank = (k & 1) ? MESSAGE_ROW_ODD : MESSAGE_ROW_EVEN;
    return uint16_t(bank + ROW_BYTES * (k >> 1));
}

// Cell to := cell from, all 8 pixel rows (2 bytes each).
void copy_cell(int to, int from) {
    uint8_t* screen = pc::b800_memory();
    for (int k = 0; k < 2 * ROW_PAIRS; ++k) {
        const uint16_t row = pixel_row_offset(k);
        screen[row + 2 * to] = screen[row + 2 * from];
        screen[row + 2 * to + 1] = screen[row + 2 * from + 1];
    }
}

}  // namespace

void scroll_row_left(uint8_t first, uint8_t end) {
    for (int c = first; c < end; ++c) copy_cell(c, c + 1);
}

void scroll_row_right(uint8_t first, uint8_t end) {
    for (int c = end; c > first; --c) copy_cell(c, c - 1);
}

void toggle_text_cursor() {
    // The lowest pixel row of the cell (row 199): XOR colour 3.
    uint8_t* screen = pc::b800_memory();
    const uint16_t at = uint16_t(pixel_row_offset(2 * ROW_PAIRS - 1) + 2 * ui.line_edit.line_edit_column);
    screen[at] ^= 0xFF;
    screen[at + 1] ^= 0xFF;
}
