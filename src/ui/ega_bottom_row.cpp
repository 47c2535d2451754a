// The EGA forms of the character output, the message-row scrolls and the
// line editor's text cursor: they move and mark display memory directly.
#include "display/display.h"
#include "display/ega_registers.h"
#include "pc/cpu.h"
#include "pc/video.h"
#include "ui/ui.h"

namespace {

constexpr int MESSAGE_ROW_TOP = 336;  // first pixel row of text row 24
constexpr int CELL_HEIGHT = 14;

// Copy one byte to another through the latches, all four planes at once.
void latch_copy(uint16_t to, uint16_t from) {
    pc::ega.read(from);
    pc::ega.write(to, 0);
}

}  // namespace

void put_char_cell(uint8_t character, uint8_t colour) {
    const pc::VideoModeInfo mode = pc::video_bios.get_mode();
    const pc::CursorPos at = pc::video_bios.get_cursor();
    if (mode.mode == EGA_GRAPHICS_MODE) {
        draw_char_cell_ega(character, colour, at.row, at.column);
    } else {
        put_char_cell_bios(character, colour);
    }
    advance_text_cursor(at.row, at.column, mode.columns);
}

void scroll_row_left(uint8_t first, uint8_t end) {
    ega_map_mask_write(0x0F);
    ega_gc_write(pc::GC_MODE, 1);
    for (int y = MESSAGE_ROW_TOP; y < MESSAGE_ROW_TOP + CELL_HEIGHT; y++) {
        const uint16_t row = uint16_t(y * EGA_BYTES_PER_ROW);
        for (int c = first; c < end; c++) latch_copy(uint16_t(row + c), uint16_t(row + c + 1));
    }
    ega_gc_write(pc::GC_MODE, 0);
}

void scroll_row_right(uint8_t first, uint8_t end) {
    ega_map_mask_write(0x0F);
    ega_gc_write(pc::GC_MODE, 1);
    for (int y = MESSAGE_ROW_TOP; y < MESSAGE_ROW_TOP + CELL_HEIGHT; y++) {
        const uint16_t row = uint16_t(y * EGA_BYTES_PER_ROW);
        for (int c = end; c > first; c--) latch_copy(uint16_t(row + c), uint16_t(row + c - 1));
    }
    ega_gc_write(pc::GC_MODE, 0);
}

void toggle_text_cursor() {
    set_xor_mode();
    set_draw_colour(15);
    const int16_t x = int16_t(8 * ui.line_edit.line_edit_column);
    write_span_pixels(348, x, 8);
    write_span_pixels(349, x, 8);
    set_replace_mode();
}
