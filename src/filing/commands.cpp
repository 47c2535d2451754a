// The commands of the filing loops: Load, Merge, Set Path and the two
// directory listings.
#include <cstring>

#include "display/display.h"
#include "filing/filing.h"
#include "filing/shared_operations.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/text_screens.h"
#include "ui/ui.h"

void filing_load_command() {
    if (shell.design_modified) {
        if (!confirm_discard_design(57)) return;
    } else {
        clear_design();
    }
    clear_name_for_prompt();
    load_design_file();
}

// Runs the same prompt and load steps as the load command, but neither asks about unsaved changes
// nor calls clear_design, so the load starts with the present design still in memory.
void filing_merge_command() {
    clear_name_for_prompt();
    load_design_file();
}

// Returns false only for Esc, which tells the caller to end its loop; an unknown key does nothing
// and returns true. Case matters: 'M' and 'P' are capitals, the other letters lower case.
bool run_filing_command(uint8_t key) {
    switch (key) {
    case KEY_ESC: return false;
    case 'l': filing_load_command(); break;
    case 's': save_design_file(); break;
    case 'M': filing_merge_command(); break;
    case 'd': list_design_files(); break;
    case 'P': set_path(); break;
    default: break;
    }
    return true;
}

bool run_library_command(uint8_t key) {
    switch (key) {
    case KEY_ESC: return false;
    case 'a':
        if (!shell.symbol_creation_mode) show_message(56);
        else add_symbol_to_library();
        break;
    case 'd': list_library_files(); break;
    case 's': scan_library(); break;
    case 'e':
        if (!shell.symbol_creation_mode) show_message(50);
        else erase_library_entry();
        break;
    // Besides Esc, this is the one command that also returns false, whatever the update's outcome.
    case 'U': update_symbol_definition(); return false;
    default: break;
    }
    return true;
}

void set_path() {
    LineEditState& e = ui.line_edit;
    // Kept so that the drive can be selected again if the typed one turns out not to exist.
    const uint8_t drive = pc::dos.current_drive();
    char directory[pc::DOS_MAX_DIRECTORY] = {};
    e.line_edit_buffer[0] = uint8_t('A' + drive);
    e.line_edit_buffer[1] = ':';
    e.line_edit_length = 2;
    // Drive 0 means the current drive to DOS, which gives the directory without a leading
    // backslash, so the prompt starts as "C:WORK". If the call fails or the path is too long, only
    // "C:" is offered.
    if (pc::dos.current_directory(0, directory).ok) {
        const size_t n = std::strlen(directory);
        if (2 + n < MAX_PATH_LENGTH) {
            std::memcpy(e.line_edit_buffer + 2, directory, n);
            e.line_edit_length = uint8_t(2 + n);
        }
    }
    show_message(79);
    e.line_edit_column = ui.answer_column;
    e.line_edit_max = MAX_PATH_LENGTH;
    // At least two characters are needed: the checks below read the letter and colon, and the
    // length less 2 must not go negative.
    if (!edit_file_name() || e.line_edit_length < 2) {
        update_status_line();
        return;
    }
    if (e.line_edit_buffer[1] != ':') {
        show_message(80);
        return;
    }
    uint8_t letter = e.line_edit_buffer[0];
    if (letter >= 'a' && letter <= 'z') letter = uint8_t(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') {
        show_message(80);
        return;
    }
    // The directory from the root of the drive: "D:WORK" is \WORK of D.
    char path[MAX_PATH_LENGTH + 2];
    path[0] = '\\';
    std::memcpy(path + 1, e.line_edit_buffer + 2, size_t(e.line_edit_length - 2));
    // For "D:WORK" the length is 6: four characters go to path[1] to path[4] and the NUL to
    // path[5]. A bare "D:" gives just the root.
    path[e.line_edit_length - 1] = '\0';

    // The drive must be selected first, because path carries no drive letter and so applies to the
    // current drive. Reading the drive back shows whether the selection took effect.
    pc::dos.select_drive(uint8_t(letter - 'A'));
    if (pc::dos.current_drive() != uint8_t(letter - 'A')) {
        // The drive does not exist: the previous drive stays selected.
        pc::dos.select_drive(drive);
        show_message(80);
        return;
    }
    if (!pc::dos.change_directory(path).ok) {
        show_message(80);
        return;
    }
    update_status_line();
}

namespace {

constexpr TextPosition TITLE_AT = {1, 33};
constexpr uint8_t FIRST_NAME_ROW = 4;
constexpr uint8_t LAST_NAME_ROW = 22;
constexpr uint8_t NAME_COLUMN_STEP = 16;
constexpr uint8_t LAST_NAME_COLUMN = 64;
constexpr TextPosition PROMPT_AT = {24, 0};

// Both strings end in '$' or NUL by use: title is printed up to its '$', while mask goes to the
// DOS file search.
void list_files(const char* mask, const char* title) {
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    // Must come before find_first: DOS writes each match into this area and find_next continues
    // from the search state kept there.
    pc::dos.set_dta(filing.find_dta);
    clear_text_screen();
    print_boxed_title(TITLE_AT, title);
    bool found = pc::dos.find_first(mask, 0).ok;
    bool wait_at_end = true;
    if (!found) print_string_at({FIRST_NAME_ROW, 0}, "No files found.$");
    TextPosition at = {FIRST_NAME_ROW, 0};
    while (found) {
        // Tested before a name is printed, so the page prompt appears only when another name is
        // waiting. Rows 4 to 22 with five names each hold 95; a 96th brings the prompt.
        if (at.row > LAST_NAME_ROW) {
            print_string_at(PROMPT_AT, "Press any key to continue.$");
            if (wait_key() == KEY_ESC) {
                // Esc has already answered a prompt, so the closing one is skipped.
                wait_at_end = false;
                break;
            }
            clear_text_screen();
            print_boxed_title(TITLE_AT, title);
            at = {FIRST_NAME_ROW, 0};
        }
        // The name as DOS gives it, NUL-terminated in the transfer area.
        char name[14] = {};
        std::memcpy(name, filing.find_dta + pc::DOS_DTA_NAME, 13);
        name[std::strlen(name)] = '$';
        print_string_at(at, name);
        if (at.column >= LAST_NAME_COLUMN) {
            at = {uint8_t(at.row + 1), 0};
        } else {
            at.column = uint8_t(at.column + NAME_COLUMN_STEP);
        }
        found = pc::dos.find_next().ok;
    }
    if (wait_at_end) {
        print_string_at(PROMPT_AT, "Press any key to continue.$");
        wait_key();
    }
    set_graphics_mode();
    redraw_all();
    update_status_line();
}

} // namespace

void list_design_files() { list_files(filing.file_mask_table[MASK_DESIGN], "ARTWORK FILES$"); }
void list_library_files() { list_files(filing.file_mask_table[MASK_LIBRARY], "LIBRARY FILES$"); }
