// The text editor: entries, the command loop on the current text, and its
// commands.
#include "editors/text_editor.h"

#include <cstring>

#include "database/database.h"
#include "database/search.h"
#include "display/display.h"
#include "editors/item_defaults.h"
#include "editors/item_editing.h"
#include "platform/platform.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "ui/menu.h"
#include "ui/ui.h"

namespace {

// Bit 15 of a text's y word: layer bit 0.
constexpr uint16_t TEXT_Y_LAYER_BIT = 0x8000;

void select_current_text() {
    render.scan_text = db.current_text;
    render.scan_text_chars = db.text_char_area;
    render.item_draw_callback = ItemDrawer::draw_text_record;
}

// The text selector reads its characters from the text character area.
void aim_at_text_chars() { render.scan_text_chars = db.text_char_area; }

// The snap to the nearest point does not serve texts: it becomes the grid.
void near_snap_to_grid() {
    if (settings.user_defaults.snap_mode == SNAP_NEAR) {
        settings.user_defaults.snap_mode = SNAP_GRID;
        update_status_line();
    }
}

void leave_editor() {
    shell.active_editor = EDITOR_NONE;
    update_status_line();
}

// Cursor to the origin, the editor's state on the current text.
void current_command() {
    const TextRecord t = current_text();
    cursor.cursor_x = int16_t(t.x());
    cursor.cursor_y = int16_t(t.y());
    cursor_to_screen();
    shell.active_editor = EDITOR_TEXT;
    shell.last_item_kind = 3;
    update_status_line();
    near_snap_to_grid();
    db.current_text_chars = t.chars();
    db.current_capacity = t.capacity();
    db.current_count = t.length();
}

// The attribute bits under mask replaced by value (already in place).
void change_attribute(uint8_t mask, uint8_t value) {
    xor_draw_current_text();
    const TextRecord t = current_text();
    t.set_attribute(uint8_t((t.attribute() & ~mask) | (value & mask)));
    xor_draw_current_text();
    update_status_line();
}

void size_command() {
    const uint8_t n = read_choice(42, 39, '1', '4');
    if (n != PROMPT_CANCELLED) change_attribute(TEXT_SIZE_MASK, uint8_t(n << 6));
}

void width_command() {
    const uint8_t n = read_choice(3, 2, '1', '8');
    if (n != PROMPT_CANCELLED) change_attribute(TEXT_PEN_MASK, n);
}

void angle_command() {
    const uint8_t n = read_choice(40, 38, '0', '3');
    if (n != PROMPT_CANCELLED) change_attribute(TEXT_ANGLE_MASK, uint8_t(n << 3));
}

void flip_command() { change_attribute(TEXT_MIRRORED, uint8_t(~current_text().attribute())); }

// The layer prompt by design mode: 0 to 9, PROMPT_CANCELLED after Esc.
uint8_t read_text_layer() {
    show_message(1);
    return read_layer_key();
}

void layer_command() {
    if (shell.schematic_mode && shell.symbol_creation_mode) {
        show_message(4);
        return;
    }
    const uint8_t layer = read_text_layer();
    if (layer == PROMPT_CANCELLED) return;
    if (settings.layer_display[layer] == 0) {
        show_message(58);
        return;
    }
    xor_draw_current_text();
    current_text().set_layer(layer);
    xor_draw_current_text();
    update_status_line();
}

// Return: the text's origin to the snapped cursor, its layer bits kept.
void move_text() {
    snap_cursor();  // a refused nearest-point snap leaves the cursor as it is
    xor_draw_current_text();
    const TextRecord t = current_text();
    t.set_x(uint16_t(cursor.cursor_x));
    t.set_y(uint16_t(cursor.cursor_y));
    if (cursor_to_screen()) xor_draw_current_text();
    update_status_line();
}

// A copy of the current text at the cursor, which becomes the current text.
void repeat_text() {
    const TextRecord from = current_text();
    const uint8_t length = from.length();
    if (length == 0) return;
    if (!check_cursor_in_design()) {
        show_message(31);
        return;
    }
    snap_cursor();  // a refused nearest-point snap does not stop the copy
    if (text_record_area().free_bytes() < TEXT_RECORD_ROOM) {
        show_message(8);
        cursor_to_screen();
        return;
    }
    if (text_char_area().free_bytes() < length) {
        show_message(7);
        cursor_to_screen();
        return;
    }
    select_current_text();
    draw_current_text();
    const uint16_t x_word = with_position(from.x_word(), uint16_t(cursor.cursor_x));
    const uint16_t y_word = with_position(from.y_word(), uint16_t(cursor.cursor_y));
    const uint16_t chars_from = from.chars();
    append_text(x_word, y_word, from.attribute(), length);
    // The copy's block lies past the original's: the characters stay put.
    const TextRecord copy = current_text();
    std::memmove(text_chars(copy), db.text_char_area + chars_from, length);
    copy.set_length(length);
    db.current_count = length;
    show_message(13);
    if (cursor_to_screen()) xor_draw_current_text();
}

// The current text, already out of the picture, leaves the design.
void delete_and_leave() {
    delete_current_text();
    --db.text_count;
    leave_editor();
}

} // namespace

void xor_draw_current_text() {
    select_current_text();
    xor_draw_item();
}

void draw_current_text() {
    render.item_draw_callback = ItemDrawer::draw_text_record;
    render.draw_mode = DRAW_MODE_DRAW;
    draw_item();
}

void type_text_characters() {
    show_message(41);
    toggle_drawing_cursor();
    LineEditState& line = ui.line_edit;
    const TextRecord before = current_text();
    // A text from a file may be longer than the line editor holds: it is
    // edited as far as the buffer reaches.
    uint8_t length = before.length();
    if (length > LINE_EDIT_BUFFER_SIZE) length = LINE_EDIT_BUFFER_SIZE;
    line.line_edit_column = TEXT_EDIT_COLUMN;
    line.line_edit_length = length;
    std::memcpy(line.line_edit_buffer, text_chars(before), length);
    line.line_edit_max = MAX_TEXT_LENGTH;
    const bool accepted = edit_line();
    toggle_drawing_cursor();
    if (!accepted) {
        update_status_line();
        return;
    }

    uint8_t new_length = line.line_edit_length;
    if (new_length > LINE_EDIT_BUFFER_SIZE) new_length = LINE_EDIT_BUFFER_SIZE;
    const uint8_t capacity = before.capacity();
    if (new_length == 0 || new_length <= capacity) {
        xor_draw_current_text();
    } else {
        // A longer text: the last grows its block in place, any other moves
        // to the end of the lists with a new block.
        const bool last = db.current_item_number == db.text_count;
        const unsigned needed = last ? unsigned(new_length - capacity) : new_length;
        if (text_char_area().free_bytes() < needed) {
            show_message(7);
            return;
        }
        xor_draw_current_text();
        db.current_capacity = capacity;
        grow_current_block(ItemKind::text, new_length);
    }
    const TextRecord t = current_text();
    std::memcpy(text_chars(t), line.line_edit_buffer, new_length);
    t.set_length(new_length);
    db.current_text_chars = t.chars();
    db.current_capacity = t.capacity();
    db.current_count = new_length;
    xor_draw_current_text();
    update_status_line();
}

void edit_text() {
    aim_at_text_chars();
    if (!find_nearest_text()) {
        show_message(37);
        return;
    }
    const TextRecord t = current_text();
    cursor.cursor_x = int16_t(t.x());
    cursor.cursor_y = int16_t(t.y());
    cursor_to_screen();
    select_current_text();
    erase_item();
    xor_draw_current_text();
    current_command();
    text_editor_loop();
}

void new_text() {
    aim_at_text_chars();
    if (text_record_area().free_bytes() < TEXT_RECORD_ROOM) {
        show_message(8);
        return;
    }
    if (text_char_area().free_bytes() < 1) {
        show_message(7);
        return;
    }
    append_text(0, 0, item_defaults.text_default_attr, 1);
    shell.active_editor = EDITOR_TEXT;
    shell.last_item_kind = 3;
    near_snap_to_grid();
    snap_cursor();
    cursor_to_screen();
    const TextRecord t = current_text();
    t.set_x_word(uint16_t((uint16_t(cursor.cursor_x) & DESIGN_COORD_MASK) |
                          (uint16_t(item_defaults.text_default_x_bits & 0xE0) << 8)));
    t.set_y_word(uint16_t((uint16_t(cursor.cursor_y) & DESIGN_COORD_MASK) |
                          (uint16_t(item_defaults.text_default_y_bit & 0x80) << 8)));
    update_status_line();
    type_text_characters();
    text_editor_loop();
}

void text_editor_loop() {
    for (;;) {
        const TextRecord t = current_text();
        item_defaults.text_default_x_bits = uint8_t((t.x_word() >> 8) & 0xE0);
        item_defaults.text_default_y_bit = uint8_t((t.y_word() & TEXT_Y_LAYER_BIT) >> 8);
        item_defaults.text_default_attr = t.attribute();

        const uint8_t key = read_command();
        const bool empty = current_text().length() == 0;
        switch (key) {
        case 't': type_text_characters(); break;
        case 'c': current_command(); break;
        case 'l': layer_command(); break;
        case 's': size_command(); break;
        case 'w': width_command(); break;
        case 'a': angle_command(); break;
        case 'f': flip_command(); break;
        case 'r': repeat_text(); break;
        case KEY_RETURN: move_text(); break;
        case 'Z':
            if (empty || confirm_yes_no()) {
                xor_draw_current_text();
                delete_and_leave();
                return;
            }
            break;
        case KEY_ESC:
            if (empty) {
                xor_draw_current_text();
                delete_and_leave();
            } else {
                select_current_text();
                draw_current_text();
                leave_editor();
            }
            return;
        default: break;
        }
    }
}
