// The symbol editor: entries, the command loop on the current symbol, and
// its commands.
#include "editors/symbol_editor.h"

#include <cstring>

#include "database/database.h"
#include "database/definitions.h"
#include "database/search.h"
#include "display/display.h"
#include "editors/item_defaults.h"
#include "editors/item_editing.h"
#include "editors/symbol_explode.h"
#include "filing/library.h"
#include "platform/platform.h"
#include "render/render.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "ui/menu.h"
#include "ui/ui.h"

namespace {


void select_current_symbol() {
    render.scan_symbol = db.current_symbol;
    render.item_draw_callback = ItemDrawer::draw_symbol;
}

// The current-item fields of the current symbol's text block.
void take_current_text_block() { select_item(ItemKind::symbol, db.current_item_number); }

void leave_editor() {
    shell.active_editor = EDITOR_NONE;
    update_status_line();
}

void start_editing() {
    shell.active_editor = EDITOR_SYMBOL;
    shell.last_item_kind = uint8_t(ItemKind::symbol);
    update_status_line();
}

// The x word of a new symbol: the cursor's x under the given layer bits
// (held in bits 7-5).
uint16_t symbol_x_word(uint8_t layer_bits) {
    return with_top_bits(uint16_t(cursor.cursor_x), uint8_t(layer_bits >> 5));
}

// The cursor to the current symbol's origin; false when the view moved.
bool cursor_to_symbol() {
    const SymbolRecord s = current_symbol();
    cursor.cursor_x = int16_t(s.x());
    cursor.cursor_y = int16_t(s.y());
    return cursor_to_screen();
}

void current_command() {
    cursor_to_symbol();
    start_editing();
}

void angle_command() {
    const uint8_t turns = read_choice(40, 38, '0', '3');
    if (turns == PROMPT_CANCELLED) return;
    xor_draw_current_symbol();
    const SymbolRecord s = current_symbol();
    s.set_orientation(uint8_t((s.orientation() & ORIENT_MIRRORED) | turns));
    xor_draw_current_symbol();
    update_status_line();
}

void flip_command() {
    xor_draw_current_symbol();
    const SymbolRecord s = current_symbol();
    s.set_orientation(uint8_t(s.orientation() ^ ORIENT_MIRRORED));
    xor_draw_current_symbol();
    update_status_line();
}

void layer_command() {
    if (shell.schematic_mode) {
        show_message(4);
        return;
    }
    const uint8_t bits = read_choice(1, 2, '1', '8');
    if (bits == PROMPT_CANCELLED) return;
    // The layer display is not consulted: a hidden layer may be chosen.
    xor_draw_current_symbol();
    current_symbol().set_layer_bits(bits);
    xor_draw_current_symbol();
    update_status_line();
}

// Return: the origin to the snapped cursor, the layer bits kept.
void move_command() {
    xor_draw_current_symbol();
    snap_cursor();  // a refused nearest-point snap leaves the cursor as it is
    const SymbolRecord s = current_symbol();
    s.set_x(uint16_t(cursor.cursor_x));
    s.set_y(uint16_t(cursor.cursor_y));
    if (cursor_to_screen()) xor_draw_current_symbol();
    update_status_line();
}

// Stores a new symbol text of `length` characters from the line editor's
// buffer: in place when it fits the block, else in a wider block (grown in
// place for the last symbol, at the end of the lists for any other).
void store_symbol_text(uint8_t length) {
    take_current_text_block();
    if (length > db.current_capacity && !grow_current_block(ItemKind::symbol, length)) {
        show_message(7);
        return;
    }
    const SymbolRecord s = current_symbol();
    std::memcpy(symbol_text_chars(s), ui.line_edit.line_edit_buffer, length);
    s.set_length(length);
    take_current_text_block();
}

void text_command() {
    show_message(46);
    LineEditState& line = ui.line_edit;
    take_current_text_block();
    // A text from a file may be longer than the line editor holds: it is
    // edited as far as the buffer reaches.
    const SymbolRecord s = current_symbol();
    uint8_t length = s.length();
    if (length > MAX_SYMBOL_TEXT_LENGTH) length = MAX_SYMBOL_TEXT_LENGTH;
    line.line_edit_column = ui.answer_column;
    line.line_edit_index = 0;
    line.line_edit_length = length;
    line.line_edit_max = MAX_SYMBOL_TEXT_LENGTH;
    std::memcpy(line.line_edit_buffer, symbol_text_chars(s), length);
    if (edit_line()) {
        uint8_t new_length = line.line_edit_length;
        if (new_length > MAX_SYMBOL_TEXT_LENGTH) new_length = MAX_SYMBOL_TEXT_LENGTH;
        store_symbol_text(new_length);
    }
    update_status_line();
}

// A copy of the current symbol at the cursor, which becomes the current
// symbol.
void repeat_command() {
    if (!check_cursor_in_design()) {
        show_message(31);
        return;
    }
    snap_cursor();  // a refused nearest-point snap does not stop the copy
    const SymbolRecord from = current_symbol();
    const uint8_t length = from.length();
    const uint8_t block = length == 0 ? 1 : length;
    if (!symbol_record_area().has_room(SymbolRecord::SIZE)) {
        show_message(8);
        cursor_to_screen();
        return;
    }
    if (!symbol_text_area().has_room(block)) {
        show_message(7);
        cursor_to_screen();
        return;
    }
    select_current_symbol();
    render.draw_mode = DRAW_MODE_DRAW;
    draw_symbol_item();
    const uint16_t x_word = with_top_bits(uint16_t(cursor.cursor_x), from.layer_bits());
    const uint16_t text_from = from.text();
    append_symbol(x_word, uint16_t(cursor.cursor_y), from.definition(), from.orientation(), block);
    // The copy's block lies past the original's: the characters stay put.
    const SymbolRecord copy = current_symbol();
    std::memmove(symbol_text_chars(copy), db.symbol_text_area + text_from, length);
    copy.set_length(length);
    take_current_text_block();
    show_message(13);
    if (cursor_to_screen()) xor_draw_current_symbol();
}

} // namespace

void xor_draw_current_symbol() {
    select_current_symbol();
    xor_draw_item();
}

void draw_symbol_item() {
    render.item_draw_callback = ItemDrawer::draw_symbol;
    draw_item();
}

void edit_symbol() {
    if (!find_nearest_symbol()) {
        show_message(45);
        return;
    }
    take_current_text_block();
    select_current_symbol();
    erase_item();
    xor_draw_current_symbol();
    cursor_to_symbol();
    start_editing();
    symbol_editor_loop();
}

void new_symbol() {
    purge_orphan_definitions();
    if (!symbol_text_area().has_room(1)) {
        show_message(7);
        return;
    }
    if (!symbol_record_area().has_room(SymbolRecord::SIZE)) {
        show_message(8);
        return;
    }
    snap_cursor();  // a refused nearest-point snap leaves the cursor as it is
    cursor_to_screen();
    toggle_drawing_cursor();
    const bool named = prompt_symbol_name();
    toggle_drawing_cursor();
    if (!named) {
        update_status_line();
        return;
    }
    uint16_t row = 0;
    if (!find_or_add_definition_name(row)) {
        show_message(47);
        return;
    }
    if (row > db.definition_count) {
        ++db.definition_count;
        if (!fetch_definition()) {
            --db.definition_count;
            show_message(69);
            return;
        }
    }
    // Symbol creation turns a library symbol into plain items, which
    // become the block.
    if (shell.symbol_creation_mode) {
        convert_symbol_to_items(row);
        return;
    }

    append_symbol(symbol_x_word(item_defaults.last_symbol_layer_bits), uint16_t(cursor.cursor_y), row, 0, 1);
    // The symbol did not exist when the view may have moved above, so it
    // is drawn here in any case.
    xor_draw_current_symbol();
    start_editing();
    symbol_editor_loop();
}

void symbol_editor_loop() {
    for (;;) {
        item_defaults.last_symbol_layer_bits = uint8_t((current_symbol().x_word() >> 8) & 0xE0);
        const uint8_t key = read_command();
        switch (key) {
        case 'c': current_command(); break;
        case 'a': angle_command(); break;
        case 'f': flip_command(); break;
        case 'l': layer_command(); break;
        case KEY_RETURN: move_command(); break;
        case 't': text_command(); break;
        case 'r': repeat_command(); break;
        case 'Z':
            if (!confirm_yes_no()) {
                update_status_line();
                break;
            }
            xor_draw_current_symbol();
            take_current_text_block();
            delete_current_symbol();
            --db.symbol_count;
            purge_orphan_definitions();
            leave_editor();
            return;
        case KEY_ESC:
            select_current_symbol();
            render.draw_mode = DRAW_MODE_DRAW;
            draw_symbol_item();
            leave_editor();
            return;
        default: break;
        }
    }
}
