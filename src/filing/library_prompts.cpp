// The name prompts of the symbol library commands.
#include "database/definitions.h"
#include "filing/library.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t MESSAGE_ENTER_SYMBOL_NAME = 64;

// The line editor at the answer column of the message just shown.
bool edit_answer(const uint8_t* start, uint8_t length, uint8_t max) {
    LineEditState& s = ui.line_edit;
    s.line_edit_column = ui.answer_column;
    s.line_edit_index = 0;
    s.line_edit_length = length;
    s.line_edit_max = max;
    for (uint8_t i = 0; i < length; ++i) s.line_edit_buffer[i] = start[i];
    return edit_line();
}

} // namespace

bool prompt_symbol_name() {
    show_message(MESSAGE_ENTER_SYMBOL_NAME);
    if (!edit_answer(nullptr, 0, SYMBOL_NAME_LENGTH)) {
        update_status_line();
        return false;
    }
    const LineEditState& s = ui.line_edit;
    set_symbol_name_key(reinterpret_cast<const char*>(s.line_edit_buffer), s.line_edit_length);
    if (s.line_edit_length == 0) return false;
    update_status_line();
    return true;
}
