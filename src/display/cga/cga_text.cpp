// CGA back-end: the upper font behind interrupt vector 1Fh, and character
// output.  Text in the CGA graphics modes goes through the video BIOS in
// 8 x 8 cells: characters 0 to 127 from its ROM font, 128 to 255 from
// UPPER_GLYPHS, which the BIOS finds through vector 1Fh.
#include "display/cga/cga.h"
#include "pc/cpu.h"
#include "pc/video.h"
#include "platform/platform.h"
#include "ui/ui.h"

CgaDisplayState cga_display;

void install_upper_font_vector() {
    cga_display.saved_upper_font_vector = pc::cpu.get_vector(UPPER_FONT_VECTOR);
    pc::cpu.set_vector(UPPER_FONT_VECTOR, pc::cpu.register_data(UPPER_GLYPHS, UPPER_GLYPHS_SIZE));
}

void restore_upper_font_vector() {
    pc::cpu.set_vector(UPPER_FONT_VECTOR, cga_display.saved_upper_font_vector);
}

// The CGA program never enters BIOS mode 0x10: every character, on the
// graphics screen and on the text screens, is the BIOS's.
void put_char_cell(uint8_t character, uint8_t colour) {
    const pc::VideoModeInfo mode = pc::video_bios.get_mode();
    const pc::CursorPos at = pc::video_bios.get_cursor();
    put_char_cell_bios(character, colour);
    advance_text_cursor(at.row, at.column, mode.columns);
}
