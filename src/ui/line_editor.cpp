// The one-line editor on the message row: a text of up to 250 characters
// edited after a prompt, scrolled when it is wider than the row, with an
// XOR underline as its cursor.
#include <cstring>
#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t TEXT_COLOUR = 3;
constexpr uint8_t ROW_END = 39;  // one past the editor's last column
constexpr uint8_t EDITOR_FILING = 6;

constexpr uint8_t HELD_STEP_LEFT = HELD_LEFT | HELD_HOME | HELD_END;
constexpr uint8_t HELD_STEP_RIGHT = HELD_RIGHT | HELD_PGUP | HELD_PGDN;

// Characters a file name or path may take.
bool filing_character(uint8_t c) {
    if (c >= '0' && c <= '9') return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c >= 0x80 && c <= 0xA7) return true;
    return std::strchr("!#$%&()-.:@\\^_{}~", c) != nullptr && c != 0;
}

bool accepted_character(uint8_t c, bool file_name) {
    if (!((c >= 0x20 && c <= 0xAF) || c >= 0xE0)) return false;
    if (file_name) return filing_character(c);
    return true;
}

void put_at(uint8_t column, uint8_t character) {
    set_text_cursor(MESSAGE_ROW, column);
    put_char_cell(character, TEXT_COLOUR);
}

struct Editor {
    LineEditState& s;
    uint8_t max;  // line_edit_max, never beyond the buffer

    void step_right() {
        if (s.line_edit_index >= s.line_edit_length) return;
        s.line_edit_index++;
        if (s.line_edit_column != LINE_EDIT_LAST_COLUMN) {
            s.line_edit_column++;
            return;
        }
        scroll_row_left(0, ROW_END);
        if (s.line_edit_index < s.line_edit_length)
            put_at(LINE_EDIT_LAST_COLUMN, s.line_edit_buffer[s.line_edit_index]);
    }

    void step_left() {
        if (s.line_edit_index == 0) return;
        s.line_edit_index--;
        if (s.line_edit_column != 0) {
            s.line_edit_column--;
            return;
        }
        scroll_row_right(0, LINE_EDIT_LAST_COLUMN);
        put_at(0, s.line_edit_buffer[s.line_edit_index]);
    }

    // After a character has left the text at the cursor: close the gap on
    // the row and bring in the next character at the last column.
    void close_gap() {
        scroll_row_left(s.line_edit_column, ROW_END);
        const unsigned next = s.line_edit_index + (LINE_EDIT_LAST_COLUMN - s.line_edit_column);
        if (next < s.line_edit_length) put_at(LINE_EDIT_LAST_COLUMN, s.line_edit_buffer[next]);
    }

    void backspace() {
        if (s.line_edit_index == 0 || s.line_edit_column == 0) {
            beep();
            return;
        }
        uint8_t* b = s.line_edit_buffer;
        std::memmove(b + s.line_edit_index - 1, b + s.line_edit_index,
                     size_t(s.line_edit_length - s.line_edit_index));
        s.line_edit_index--;
        s.line_edit_length--;
        s.line_edit_column--;
        close_gap();
    }

    void remove() {
        if (s.line_edit_index >= s.line_edit_length) {
            beep();
            return;
        }
        uint8_t* b = s.line_edit_buffer;
        std::memmove(b + s.line_edit_index, b + s.line_edit_index + 1,
                     size_t(s.line_edit_length - s.line_edit_index - 1));
        s.line_edit_length--;
        close_gap();
    }

    void insert(uint8_t c) {
        if (s.line_edit_length >= max) {
            beep();
            return;
        }
        uint8_t* b = s.line_edit_buffer;
        std::memmove(b + s.line_edit_index + 1, b + s.line_edit_index,
                     size_t(s.line_edit_length - s.line_edit_index));
        b[s.line_edit_index] = c;
        s.line_edit_length++;
        s.line_edit_index++;
        if (s.line_edit_column < LINE_EDIT_LAST_COLUMN) {
            scroll_row_right(s.line_edit_column, LINE_EDIT_LAST_COLUMN);
            put_at(s.line_edit_column, c);
            s.line_edit_column++;
            return;
        }
        put_at(LINE_EDIT_LAST_COLUMN, c);
        scroll_row_left(0, ROW_END);
        if (s.line_edit_index < s.line_edit_length)
            put_at(LINE_EDIT_LAST_COLUMN, b[s.line_edit_index]);
    }

    void show_cursor() {
        set_text_cursor(MESSAGE_ROW, s.line_edit_column);
        toggle_text_cursor();
    }

    // The pace of a held navigation key: 4 tick changes, 2 with Shift.
    static void pause_step() {
        const bool shifted =
            pc::bios_keyboard.shift_flags() & (pc::SHIFT_LEFT | pc::SHIFT_RIGHT);
        delay_tick_pairs(shifted ? 1 : 2);
    }
};

// The editor itself; file_name limits the characters to those of a file
// name or path.
bool edit(bool file_name) {
    LineEditState& s = ui.line_edit;
    Editor ed{s, s.line_edit_max < LINE_EDIT_BUFFER_SIZE ? s.line_edit_max
                                                         : uint8_t(LINE_EDIT_BUFFER_SIZE)};
    if (s.line_edit_length > ed.max) s.line_edit_length = ed.max;

    if (platform.has_mouse) {
        pc::mouse.button_presses(0);
        pc::mouse.button_presses(1);
    }

    set_text_cursor(MESSAGE_ROW, s.line_edit_column);
    for (unsigned i = 0; i < s.line_edit_length && s.line_edit_column + i < ROW_END; i++)
        put_char_cell(s.line_edit_buffer[i], TEXT_COLOUR);
    s.line_edit_index = 0;

    ed.show_cursor();
    for (;;) {
        if (peek_key()) {
            toggle_text_cursor();
            const uint8_t key = get_key();
            if (key == KEY_ESC) return false;
            if (key == KEY_RETURN) return true;
            if (key == KEY_BACKSPACE) ed.backspace();
            else if (key == KEY_DELETE) ed.remove();
            else if (accepted_character(key, file_name)) ed.insert(key);
            ed.show_cursor();
            continue;
        }
        if (platform.has_mouse) poll_mouse_left_right();
        const uint8_t held = platform.held_cursor_keys;
        if (held & (HELD_STEP_LEFT | HELD_STEP_RIGHT)) {
            toggle_text_cursor();
            if (held & HELD_STEP_LEFT) ed.step_left();
            else ed.step_right();
            ed.show_cursor();
            Editor::pause_step();
            continue;
        }
        pc::cpu.poll_window();
    }
}

}  // namespace

bool edit_line() { return edit(shell.active_editor == EDITOR_FILING); }

bool edit_file_name() { return edit(true); }
