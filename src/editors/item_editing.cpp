/*
 * Turns single key presses into small numbers for the editors' prompts, waiting until a key fits
 * or Esc gives PROMPT_CANCELLED, which callers must test for before using the answer.
 */
#include "editors/item_editing.h"

#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

uint8_t read_choice_key(uint8_t refusal, uint8_t first, uint8_t last) {
    for (;;) {
        const uint8_t key = wait_key();
        if (key == KEY_ESC) {
            update_status_line();
            return PROMPT_CANCELLED;
        }
        if (key >= first && key <= last) return uint8_t(key - first);
        show_message(refusal);
    }
}

uint8_t read_choice(uint8_t prompt, uint8_t refusal, uint8_t first, uint8_t last) {
    show_message(prompt);
    return read_choice_key(refusal, first, last);
}

uint8_t read_layer_key() {
    const bool symbol_creation = shell.symbol_creation_mode != 0;
    for (;;) {
        const uint8_t key = wait_key();
        if (key == KEY_ESC) {
            update_status_line();
            return PROMPT_CANCELLED;
        }
        // The two keys taken here are not neighbours, so the first-to-last test of read_choice_key
        // could not serve.
        if (symbol_creation) {
            if (key == '0' || key == '9') return uint8_t(key - '0');
            show_message(67);
        } else {
            if (key >= '0' && key <= '9') return uint8_t(key - '0');
            show_message(78);
        }
    }
}
