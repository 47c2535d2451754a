// The pad editor: entries, the command loop on the current pad, and its
// commands.
#include "editors/pad_editor.h"

#include "database/database.h"
#include "database/search.h"
#include "display/display.h"
#include "editors/item_defaults.h"
#include "editors/item_editing.h"
#include "filing/filing.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

// The layer prompt's answer for "a": all layers.
constexpr uint8_t ALL_LAYERS = 0;

void select_current_pad() {
    render.scan_pad = db.current_pad;
    render.item_draw_callback = ItemDrawer::draw_pad_record;
}

bool has_pad_room() { return pad_area().free_bytes() >= PAD_RECORD_ROOM; }

void start_editing() {
    shell.active_editor = EDITOR_PAD;
    shell.last_item_kind = 2;
    update_status_line();
}

void leave_editor() {
    shell.active_editor = EDITOR_NONE;
    update_status_line();
}

// Bits 13-15 of a position word held in bits 7-5 of a byte, and back.
constexpr uint8_t top_bits_byte(uint16_t word) { return uint8_t((word >> 8) & 0xE0); }
constexpr uint16_t word_with_top_byte(uint16_t coord, uint8_t bits) {
    return uint16_t((coord & DESIGN_COORD_MASK) | (uint16_t(bits & 0xE0) << 8));
}

// The variant prompt: "A" to "L" in either case give 0 to 11.
uint8_t read_variant() {
    show_message(21);
    for (;;) {
        const uint8_t key = wait_key();
        if (key == KEY_ESC) {
            update_status_line();
            return PROMPT_CANCELLED;
        }
        if (key >= 'A' && key <= 'L') return uint8_t(key - 'A');
        if (key >= 'a' && key <= 'l') return uint8_t(key - 'a');
        show_message(22);
    }
}

// The layer prompt: a copper layer 1 to 8, ALL_LAYERS for "a", or
// PROMPT_CANCELLED when the command ends.
uint8_t read_pad_layer() {
    if (shell.schematic_mode) {
        show_message(4);
        return PROMPT_CANCELLED;
    }
    const bool symbol_creation = shell.symbol_creation_mode != 0;
    show_message(1);
    for (;;) {
        const uint8_t key = wait_key();
        if (key == KEY_ESC) {
            update_status_line();
            return PROMPT_CANCELLED;
        }
        if (key == 'a') return ALL_LAYERS;
        const bool taken = symbol_creation ? key == '1' : (key >= '1' && key <= '8');
        if (!taken) {
            if (symbol_creation) {
                show_message(62);
                return PROMPT_CANCELLED;
            }
            show_message(23);
            continue;
        }
        const uint8_t layer = uint8_t(key - '0');
        if (settings.layer_display[layer] == 0) {
            show_message(58);
            continue;
        }
        return layer;
    }
}

void layer_command() {
    const uint8_t layer = read_pad_layer();
    if (layer == PROMPT_CANCELLED) return;
    xor_draw_current_pad();
    current_pad().set_copper_layer(layer);
    xor_draw_current_pad();
    update_status_line();
}

void width_command() {
    const uint8_t n = read_width_1_16();
    if (n == 0) {
        update_status_line();
        return;
    }
    xor_draw_current_pad();
    current_pad().set_width_index(uint8_t(n - 1));
    xor_draw_current_pad();
    update_status_line();
}

void variant_command() {
    const uint8_t variant = read_variant();
    if (variant == PROMPT_CANCELLED) return;
    xor_draw_current_pad();
    current_pad().set_variant(variant);
    xor_draw_current_pad();
    update_status_line();
}

// A copy of the current pad at the cursor, which becomes the current pad.
// The cursor may lie anywhere the view reaches; a copy outside the design
// area is refused, so that no record holds a position its 13 bits cannot
// carry.
void repeat_pad() {
    if (!has_pad_room()) {
        show_message(8);
        return;
    }
    if (!check_cursor_in_design()) {
        show_message(31);
        return;
    }
    if (!snap_cursor()) return;
    draw_current_pad();
    const PadRecord from = current_pad();
    const uint16_t x_word = with_position(from.x_word(), uint16_t(cursor.cursor_x));
    const uint16_t y_word = with_position(from.y_word(), uint16_t(cursor.cursor_y));
    append_pad(x_word, y_word, from.flags());
    show_message(13);
    if (cursor_to_screen()) xor_draw_current_pad();
}

void move_pad() {
    if (!snap_cursor()) {
        update_status_line();
        return;
    }
    xor_draw_current_pad();
    const PadRecord pad = current_pad();
    pad.set_x(uint16_t(cursor.cursor_x));
    pad.set_y(uint16_t(cursor.cursor_y));
    if (cursor_to_screen()) xor_draw_current_pad();
    update_status_line();
}

// The current pad, already out of the picture, leaves the design.
void delete_and_leave() {
    delete_current_pad();
    --db.pad_count;
    leave_editor();
}

} // namespace

void xor_draw_current_pad() {
    select_current_pad();
    xor_draw_item();
}

void draw_current_pad() {
    select_current_pad();
    render.draw_mode = DRAW_MODE_DRAW;
    draw_item();
}

void edit_pad() {
    unmark_all_pads();
    if (!find_nearest_pad()) {
        show_message(19);
        return;
    }
    select_current_pad();
    erase_item();
    xor_draw_current_pad();
    cursor_to_current_pad();
    start_editing();
    pad_editor_loop();
}

void new_pad() {
    unmark_all_pads();
    if (!has_pad_room()) {
        show_message(8);
        return;
    }
    if (!snap_cursor()) return;
    append_pad(word_with_top_byte(uint16_t(cursor.cursor_x), item_defaults.pad_default_x_bits),
               word_with_top_byte(uint16_t(cursor.cursor_y), item_defaults.pad_default_y_bits),
               item_defaults.pad_default_flags);
    if (!cursor_to_screen()) {
        // The redraw has drawn the new pad normally.
        select_current_pad();
        erase_item();
    }
    xor_draw_current_pad();
    start_editing();
    pad_editor_loop();
}

void pad_editor_loop() {
    for (;;) {
        const PadRecord pad = current_pad();
        item_defaults.pad_default_x_bits = top_bits_byte(pad.x_word());
        item_defaults.pad_default_y_bits = top_bits_byte(pad.y_word());
        item_defaults.pad_default_flags = pad.flags();

        switch (read_command()) {
        case 'c':
            cursor_to_current_pad();
            start_editing();
            break;
        case 'w': width_command(); break;
        case 'l': layer_command(); break;
        case 'v': variant_command(); break;
        case 'r': repeat_pad(); break;
        case KEY_RETURN: move_pad(); break;
        case 'd':
            xor_draw_current_pad();
            delete_and_leave();
            return;
        case 'Z':
            show_message(9);
            if (wait_yes_no()) {
                xor_draw_current_pad();
                delete_and_leave();
                return;
            }
            break;
        case KEY_ESC:
            draw_current_pad();
            leave_editor();
            return;
        default: break;
        }
    }
}
