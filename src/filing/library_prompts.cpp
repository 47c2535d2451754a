// The name prompts of the symbol library commands and the dialogue that
// fetches a definition from a library.
#include <cstring>

#include "database/definitions.h"
#include "filing/filing.h"
#include "filing/library.h"
#include "platform/platform.h"
#include "settings/value_repeat.h"
#include "ui/ui.h"

namespace {

// Asks for the symbol and library names through the shared line editor and keeps them in db and
// filing for the commands that follow. Both prompts return false for an abandoned edit and for an
// empty answer. fetch_definition joins the library prompt to the load and repeats them until one
// succeeds or the user gives up.
constexpr uint8_t MESSAGE_SYMBOL_NOT_FOUND = 16;
constexpr uint8_t MESSAGE_ENTER_LIBRARY_NAME = 52;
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
    // With length 0 the copy loop does not run, so the null start is never read.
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

bool prompt_library_name() {
    show_message(MESSAGE_ENTER_LIBRARY_NAME);
    // The clamp keeps the old name offered for editing within the editor's maximum.
    const uint8_t shown = filing.library_file_name_length <= MAX_LIBRARY_NAME_LENGTH
                              ? filing.library_file_name_length
                              : MAX_LIBRARY_NAME_LENGTH;
    if (!edit_answer(reinterpret_cast<const uint8_t*>(filing.library_file_name), shown,
                     MAX_LIBRARY_NAME_LENGTH)) {
        update_status_line();
        return false;
    }
    const LineEditState& s = ui.line_edit;
    // An empty answer sets the length to 0 but leaves the old characters, so the next prompt
    // starts blank.
    filing.library_file_name_length = s.line_edit_length;
    if (s.line_edit_length == 0) return false;
    std::memcpy(filing.library_file_name, s.line_edit_buffer, s.line_edit_length);
    filing.library_file_name[s.line_edit_length] = '\0';
    update_status_line();
    return apply_library_extension();
}

bool load_definition_from_library() { return load_definition_from_library_file(filing.library_file_name); }

bool fetch_definition() {
    for (;;) {
        if (!prompt_library_name()) return false;
        if (load_definition_from_library()) return true;
        pause_value_repeat();
        pause_value_repeat();
        // This replaces whatever message the load showed, and after a key the library name is
        // asked again.
        show_message(MESSAGE_SYMBOL_NOT_FOUND);
        wait_key();
    }
}
