// The commands of the filing loops: Load, Merge, Set Path and the two
// directory listings.
#include <cstring>

#include "display/display.h"
#include "filing/filing.h"
#include "filing/shared_operations.h"
#include "pc/video.h"
#include "platform/platform.h"
#include "shell/shell.h"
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

void filing_merge_command() {
    clear_name_for_prompt();
    load_design_file();
}

void set_path() {
    LineEditState& e = ui.line_edit;
    const uint8_t drive = pc::dos.current_drive();
    char directory[pc::DOS_MAX_DIRECTORY] = {};
    e.line_edit_buffer[0] = uint8_t('A' + drive);
    e.line_edit_buffer[1] = ':';
    e.line_edit_length = 2;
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
    if (!edit_line() || e.line_edit_length < 2) {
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
    path[e.line_edit_length - 1] = '\0';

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

constexpr uint8_t TEXT_COLOUR = 0x0F;
constexpr uint8_t BOX_COLOUR = 0x0B;
constexpr uint8_t SCREEN_COLOUR = 0x1F;
constexpr uint8_t TITLE_ROW = 1;
constexpr uint8_t TITLE_COLUMN = 33;
constexpr uint8_t FIRST_NAME_ROW = 4;
constexpr uint8_t LAST_NAME_ROW = 22;
constexpr uint8_t NAME_COLUMN_STEP = 16;
constexpr uint8_t LAST_NAME_COLUMN = 64;
constexpr uint8_t PROMPT_ROW = 24;

void text_screen() {
    pc::video_bios.set_mode(3);
    pc::video_bios.scroll_up(0, SCREEN_COLOUR, 0, 0, 24, 79);
}

void text_at(uint8_t row, uint8_t column, const char* text, uint8_t colour = TEXT_COLOUR) {
    set_text_cursor(row, column);
    for (; *text; ++text) put_char_cell(uint8_t(*text), colour);
}

void repeat_at(uint8_t row, uint8_t column, uint8_t first, uint8_t middle, size_t count, uint8_t last) {
    set_text_cursor(row, column);
    put_char_cell(first, BOX_COLOUR);
    for (size_t i = 0; i < count; ++i) put_char_cell(middle, BOX_COLOUR);
    put_char_cell(last, BOX_COLOUR);
}

void boxed_title(const char* title) {
    const size_t n = std::strlen(title);
    repeat_at(TITLE_ROW - 1, TITLE_COLUMN - 1, 0xC9, 0xCD, n, 0xBB);
    set_text_cursor(TITLE_ROW, TITLE_COLUMN - 1);
    put_char_cell(0xBA, BOX_COLOUR);
    text_at(TITLE_ROW, TITLE_COLUMN, title);
    put_char_cell(0xBA, BOX_COLOUR);
    repeat_at(TITLE_ROW + 1, TITLE_COLUMN - 1, 0xC8, 0xCD, n, 0xBC);
}

void list_files(const char* mask, const char* title) {
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    pc::dos.set_dta(filing.find_dta);
    text_screen();
    boxed_title(title);
    bool found = pc::dos.find_first(mask, 0).ok;
    bool wait_at_end = true;
    if (!found) text_at(FIRST_NAME_ROW, 0, "No files found.");
    uint8_t row = FIRST_NAME_ROW;
    uint8_t column = 0;
    while (found) {
        if (row > LAST_NAME_ROW) {
            text_at(PROMPT_ROW, 0, "Press any key to continue.");
            if (wait_key() == KEY_ESC) {
                wait_at_end = false;
                break;
            }
            text_screen();
            boxed_title(title);
            row = FIRST_NAME_ROW;
            column = 0;
        }
        char name[14] = {};
        std::memcpy(name, filing.find_dta + pc::DOS_DTA_NAME, 13);
        text_at(row, column, name);
        if (column >= LAST_NAME_COLUMN) {
            column = 0;
            ++row;
        } else {
            column = uint8_t(column + NAME_COLUMN_STEP);
        }
        found = pc::dos.find_next().ok;
    }
    if (wait_at_end) {
        text_at(PROMPT_ROW, 0, "Press any key to continue.");
        wait_key();
    }
    set_graphics_mode();
    redraw_all();
    update_status_line();
}

} // namespace

void list_design_files() { list_files(filing.file_mask_table[MASK_DESIGN], "ARTWORK FILES"); }
void list_library_files() { list_files(filing.file_mask_table[MASK_LIBRARY], "LIBRARY FILES"); }
