// The message row: showing numbered messages with the wait of their kind,
// key waits, the Yes/No question and the width prompt.
#include "display/display.h"
#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "platform/platform.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t MESSAGE_COLOUR = 7;
constexpr uint8_t ANSWER_COLOUR = 3;
constexpr uint16_t YES_NO_TONE_DIVISOR = 0x700;
constexpr uint8_t YES_NO_TONE_LENGTH = 5;
constexpr uint8_t WIDTH_PROMPT = 20;

uint8_t compute_answer_column(const MessageRecord& r) {
    int k = 0;
    for (int i = MESSAGE_TEXT_SIZE - 1; i >= 1; i--) {
        if (r.text[i] != ' ') {
            k = i;
            break;
        }
    }
    return static_cast<uint8_t>(k + 2 < 38 ? k + 2 : 38);
}

void echo_at(uint8_t column, uint8_t character) {
    set_text_cursor(MESSAGE_ROW, column);
    put_char_cell(character, ANSWER_COLOUR);
}

}  // namespace

void show_message(uint8_t n) {
    if (n < 1 || n > MESSAGE_COUNT) return;
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    set_text_cursor(MESSAGE_ROW, 0);
    set_replace_mode();
    const MessageRecord& r = message_table[n - 1];
    ui.answer_column = compute_answer_column(r);
    if (r.kind != MESSAGE_KIND_PROMPT && r.kind != MESSAGE_KIND_WARNING)
        ui.last_error_number = n;
    for (int i = 0; i < MESSAGE_TEXT_SIZE; i++)
        put_char_cell(static_cast<uint8_t>(r.text[i]), MESSAGE_COLOUR);
    if (r.kind == MESSAGE_KIND_PROMPT) return;
    if (r.kind == MESSAGE_KIND_WARNING) {
        delay_tick_pairs(5);
        return;
    }
    beep();
    delay_tick_pairs(4);
    beep();
    wait_ticks_or_key(5);
}

uint8_t wait_key() {
    while (!peek_key()) {
        if (platform.has_mouse) {
            poll_mouse_buttons();
            pc::cpu.poll_window();
        } else {
            pc::cpu.hlt();
        }
    }
    const bool caps = pc::bios_keyboard.shift_flags() & pc::SHIFT_CAPS_LOCK;
    const uint8_t code = get_key();
    return caps ? invert_letter_case(code) : code;
}

uint8_t flush_and_wait_key() {
    while (peek_key()) get_key();
    return wait_key();
}

bool confirm_yes_no() {
    show_message(9);
    return wait_yes_no();
}

bool wait_yes_no() {
    for (;;) {
        const uint8_t key = flush_and_wait_key();
        if (key == 'Y' || key == 'y') {
            update_status_line();
            return true;
        }
        if (key == 'N' || key == 'n') {
            update_status_line();
            return false;
        }
        play_tone(YES_NO_TONE_DIVISOR, YES_NO_TONE_LENGTH);
    }
}

uint8_t read_width_1_16() {
    for (;;) {
        show_message(WIDTH_PROMPT);
        const uint8_t column = ui.answer_column;
        uint8_t first = 0;   // first digit, 0 while none
        uint8_t second = 0;  // second digit + 1, 0 while none
        bool restart = false;
        while (!restart) {
            const uint8_t key = wait_key();
            if (first == 0) {
                if (key >= '1' && key <= '9') {
                    echo_at(column, key);
                    first = key;
                } else if (key == KEY_RETURN || key == KEY_ESC) {
                    update_status_line();
                    return 0;
                } else {
                    beep();
                }
            } else if (second == 0) {
                if (key == KEY_BACKSPACE) {
                    restart = true;
                } else if (key == KEY_ESC) {
                    update_status_line();
                    return 0;
                } else if (key == KEY_RETURN) {
                    update_status_line();
                    return uint8_t(first - '0');
                } else if (first == '1' && key >= '0' && key <= '6') {
                    echo_at(uint8_t(column + 1), key);
                    second = uint8_t(key - '0' + 1);
                } else {
                    beep();
                }
            } else {
                if (key == KEY_BACKSPACE) {
                    echo_at(uint8_t(column + 1), ' ');
                    second = 0;
                } else if (key == KEY_ESC) {
                    update_status_line();
                    return 0;
                } else if (key == KEY_RETURN) {
                    update_status_line();
                    return uint8_t(10 + second - 1);
                } else {
                    beep();
                }
            }
        }
    }
}
