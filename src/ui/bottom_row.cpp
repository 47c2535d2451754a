// Text on the bottom row and the text screens: one character routine at
// the BIOS text cursor, and the string, number and separator printers on
// top of it.
#include "display/display.h"
#include "pc/video.h"
#include "shell/shell.h"
#include "ui/ui.h"

UiState ui;

void reset_ui_state() { ui = UiState{}; }

void set_text_cursor(uint8_t row, uint8_t column) { pc::video_bios.set_cursor(row, column); }

void put_char_cell_bios(uint8_t character, uint8_t colour) {
    // Text screens get a blue background; the CGA modes draw the glyph in
    // the colour's two low bits.
    pc::video_bios.write_char_attr(character, colour | 0x10, 1);
}

void advance_text_cursor(uint8_t row, uint8_t column, uint8_t columns) {
    uint8_t next = uint8_t(column + 1);
    if (next >= columns) next = 0;
    pc::video_bios.set_cursor(row, next);
}

void put_string(const char* text, uint8_t colour) {
    for (; *text != '$'; ++text) put_char_cell(static_cast<uint8_t>(*text), colour);
}

void put_decimal_byte(uint8_t value, uint8_t colour) {
    if (value >= 100) put_char_cell(uint8_t('0' + value / 100), colour);
    if (value >= 10) put_char_cell(uint8_t('0' + value / 10 % 10), colour);
    put_char_cell(uint8_t('0' + value % 10), colour);
}

void put_status_separator() {
    const uint8_t editor = shell.active_editor;
    const uint8_t colour = editor == 0 ? 1 : 2;
    uint8_t mark = 4;
    if (editor >= 1 && editor <= 5) mark = static_cast<uint8_t>(editor_mode_letters[editor - 1]);
    put_char_cell(' ', colour);
    put_char_cell(mark, colour);
    put_char_cell(' ', colour);
}
