// The CGA program's entry while its display back-end lacks the message
// row's cell moves, the line editor's cursor and the menus in CGA
// geometry: a text screen that says so, a key, and back to DOS.
#include "pc/machine.h"
#include "shell/shell.h"

namespace {

void put_text(uint8_t row, uint8_t column, const char* text, uint8_t attribute) {
    for (; *text; ++text, ++column) {
        pc::video_bios.set_cursor(row, column);
        pc::video_bios.write_char_attr(static_cast<uint8_t>(*text), attribute, 1);
    }
}

} // namespace

void program_main() {
    pc::video_bios.set_mode(3);
    put_text(1, 2, "VORTEL", 0x0F);
    put_text(3, 2, "The CGA display back-end is not complete: the editor cannot start.", 0x07);
    put_text(5, 2, "Press any key to return to DOS.", 0x07);
    pc::video_bios.set_cursor(5, 34);
    pc::bios_keyboard.read();
    pc::dos.terminate(0);
}
