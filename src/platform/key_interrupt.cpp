// The keyboard interrupt: each keystroke becomes at most one key code at
// the tail of the key ring, or a change of the held-key state.  The BIOS
// keyboard handler found at start-up still runs for every byte (it keeps
// the shift state and produces the character that is used here).
#include "platform/platform.h"
#include "pc/cpu.h"
#include "pc/keyboard.h"

namespace {

constexpr uint16_t KEYBOARD_DATA_PORT = 0x60;
constexpr uint8_t RELEASE_BIT = 0x80;

// Set-1 make codes used here.
constexpr uint8_t SCAN_ESC = 0x01;
constexpr uint8_t SCAN_BACKSPACE = 0x0E;
constexpr uint8_t SCAN_LEFT_SHIFT = 0x2A;
constexpr uint8_t SCAN_C = 0x2E;
constexpr uint8_t SCAN_RIGHT_SHIFT = 0x36;
constexpr uint8_t SCAN_ALT = 0x38;
constexpr uint8_t SCAN_CAPS_LOCK = 0x3A;
constexpr uint8_t SCAN_F1 = 0x3B;
constexpr uint8_t SCAN_F10 = 0x44;
constexpr uint8_t SCAN_NUM_LOCK = 0x45;
constexpr uint8_t SCAN_SCROLL_LOCK = 0x46;
constexpr uint8_t SCAN_KEYPAD_FIRST = 0x47;  // Home, keypad 7
constexpr uint8_t SCAN_KEYPAD_MINUS = 0x4A;
constexpr uint8_t SCAN_KEYPAD_5 = 0x4C;
constexpr uint8_t SCAN_KEYPAD_PLUS = 0x4E;
constexpr uint8_t SCAN_KEYPAD_LAST_NAV = 0x51;  // PgDn, keypad 3
constexpr uint8_t SCAN_DELETE = 0x53;
constexpr uint8_t SCAN_OVERRUN = 0xFF;

// Keypad digit of a make code 0x47..0x52, or -1.
int keypad_digit(uint8_t scan) {
    switch (scan) {
        case 0x47: return 7;
        case 0x48: return 8;
        case 0x49: return 9;
        case 0x4B: return 4;
        case 0x4C: return 5;
        case 0x4D: return 6;
        case 0x4F: return 1;
        case 0x50: return 2;
        case 0x51: return 3;
        case 0x52: return 0;
        default: return -1;
    }
}

// Bit of held_cursor_keys for a navigation make code, or 0.
uint8_t held_bit(uint8_t scan) {
    switch (scan) {
        case 0x47: return HELD_HOME;
        case 0x48: return HELD_UP;
        case 0x49: return HELD_PGUP;
        case 0x4B: return HELD_LEFT;
        case 0x4D: return HELD_RIGHT;
        case 0x4F: return HELD_END;
        case 0x50: return HELD_DOWN;
        case 0x51: return HELD_PGDN;
        default: return 0;
    }
}

// Append at the tail.  A full ring loses the code with the key-error tone
// and resets the repeat filter.
void append_key(uint8_t code) {
    const uint8_t new_tail = next_ring_slot(platform.key_ring_tail);
    if (new_tail == platform.key_ring_head) {
        play_tone(KEY_ERROR_DIVISOR, 1);
        platform.last_key_code = 0;
        return;
    }
    platform.key_ring[platform.key_ring_tail] = code;
    platform.key_ring_tail = new_tail;
}

}  // namespace

void key_interrupt_handler() {
    uint8_t scan = pc::cpu.in(KEYBOARD_DATA_PORT);

    if (scan == SCAN_SCROLL_LOCK) {
        push_key_front(KEY_SCROLL_LOCK);
        scan = KEY_SCROLL_LOCK;
    }
    platform.last_scan_code = scan;

    if (scan == SCAN_ALT) {
        platform.alt_keypad_code = 0;
    } else if (scan == (SCAN_ALT | RELEASE_BIT)) {
        if (is_key_alt_code(platform.alt_keypad_code)) push_key_front_raw(platform.alt_keypad_code);
    } else {
        // The shift flags do not count this key yet.
        const uint8_t flags = pc::bios_keyboard.shift_flags();
        if (flags & pc::SHIFT_CTRL) {
            if (scan == SCAN_C) push_key_front_raw(KEY_QUIT);
        } else if (flags & pc::SHIFT_ALT) {
            const int d = keypad_digit(scan);
            if (d >= 0) platform.alt_keypad_code = uint8_t(platform.alt_keypad_code * 10 + d);
        }
    }

    // The BIOS handler acknowledges the keyboard, keeps the shift state and
    // buffers the key's character.
    pc::cpu.call_as_interrupt(platform.saved_int9);

    uint8_t ch = 0;
    if (pc::bios_keyboard.check()) ch = pc::bios_keyboard.read().ch;

    // The grey + and - flags follow the physical key, also under Ctrl or
    // Alt, so that they never stay set after the key is up.
    if (scan == SCAN_KEYPAD_MINUS) platform.grey_minus_held = 1;
    if (scan == (SCAN_KEYPAD_MINUS | RELEASE_BIT)) platform.grey_minus_held = 0;
    if (scan == SCAN_KEYPAD_PLUS) platform.grey_plus_held = 1;
    if (scan == (SCAN_KEYPAD_PLUS | RELEASE_BIT)) platform.grey_plus_held = 0;

    const uint8_t flags = pc::bios_keyboard.shift_flags();
    if (flags & (pc::SHIFT_CTRL | pc::SHIFT_ALT)) {
        platform.held_cursor_keys = 0;
        platform.last_key_code = 0;
        return;
    }

    if (scan == SCAN_ESC) ch = KEY_ESC;

    // Grey keys act on every make, auto-repeat included.
    if (scan == SCAN_KEYPAD_MINUS) {
        append_key(KEY_GREY_MINUS);
        return;
    }
    if (scan == (SCAN_KEYPAD_MINUS | RELEASE_BIT)) return;
    if (scan == SCAN_KEYPAD_PLUS) {
        append_key(KEY_GREY_PLUS);
        return;
    }
    if (scan == (SCAN_KEYPAD_PLUS | RELEASE_BIT)) return;

    if (scan >= SCAN_F1 && scan <= SCAN_F10) {
        ch = uint8_t(scan - (SCAN_F1 - KEY_F1));
        if (flags & (pc::SHIFT_RIGHT | pc::SHIFT_LEFT)) ch = uint8_t(ch + (KEY_SHIFT_F1 - KEY_F1));
    }

    if (scan == SCAN_LEFT_SHIFT || scan == SCAN_RIGHT_SHIFT || scan == SCAN_CAPS_LOCK ||
        scan == SCAN_NUM_LOCK) {
        platform.last_key_code = 0;
        return;
    }

    const uint8_t key = scan & uint8_t(~RELEASE_BIT);
    if (ch == 0 && key >= SCAN_KEYPAD_FIRST && key <= SCAN_KEYPAD_LAST_NAV &&
        key != SCAN_KEYPAD_MINUS && key != SCAN_KEYPAD_5 && key != SCAN_KEYPAD_PLUS) {
        if (scan & RELEASE_BIT) {
            platform.held_cursor_keys &= uint8_t(~held_bit(key));
        } else {
            platform.held_cursor_keys |= held_bit(key);
        }
        platform.last_key_code = 0;
        return;
    }

    if (scan == SCAN_OVERRUN) {
        play_tone(KEY_ERROR_DIVISOR, 1);
        platform.last_key_code = 0;
        return;
    }
    if (scan & RELEASE_BIT) {
        platform.last_key_code = 0;
        return;
    }

    // Backspace and Delete act on every make, auto-repeat included.
    if (scan == SCAN_BACKSPACE) {
        append_key(KEY_BACKSPACE);
        return;
    }
    if (scan == SCAN_DELETE) {
        append_key(KEY_DELETE);
        return;
    }

    // Every other key: one code per press.
    if (ch == platform.last_key_code) return;
    platform.last_key_code = ch;
    append_key(ch);
}
