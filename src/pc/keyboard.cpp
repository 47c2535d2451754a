// The keyboard controller, the BIOS keyboard interrupt handler with its US
// layout translation, and the BIOS keyboard services.
#include "pc/keyboard.h"

#include "pc/machine.h"

namespace pc {

KeyboardController keyboard;
BiosKeyboard bios_keyboard;

// ---------------------------------------------------------------- controller

void KeyboardController::send(uint8_t byte) {
    if (overrun_ && count_ < QUEUE_SIZE) {
        queue_[(head_ + count_++) % QUEUE_SIZE] = SCAN_OVERRUN;
        overrun_ = false;
    }
    if (count_ == QUEUE_SIZE) {
        overrun_ = true;
        return;
    }
    queue_[(head_ + count_++) % QUEUE_SIZE] = byte;
}

void KeyboardController::send_key(uint8_t scan, bool extended, bool make) {
    if (extended) send(SCAN_EXTENDED_PREFIX);
    send(make ? static_cast<uint8_t>(scan & 0x7F) : static_cast<uint8_t>(scan | 0x80));
}

void KeyboardController::deliver_next() {
    if (count_ == 0) return;
    data_port = queue_[head_];
    head_ = (head_ + 1) % QUEUE_SIZE;
    --count_;
    if (overrun_) {
        queue_[(head_ + count_++) % QUEUE_SIZE] = SCAN_OVERRUN;
        overrun_ = false;
    }
}

// ---------------------------------------------------------------- tables

namespace {

constexpr uint16_t NONE = 0xFFFF;
constexpr uint16_t W(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

// Held-key bits of the second flag byte (BIOS data area 0x418).
constexpr uint8_t HELD_LEFT_CTRL = 0x01;
constexpr uint8_t HELD_LEFT_ALT = 0x02;
constexpr uint8_t HELD_SCROLL = 0x10;
constexpr uint8_t HELD_NUM = 0x20;
constexpr uint8_t HELD_CAPS = 0x40;
constexpr uint8_t HELD_INSERT = 0x80;

struct Keys {
    uint16_t normal, shift, ctrl, alt;
};

// Set-1 scan codes 00h..58h that are not shift or toggle keys, and not the
// keypad (handled apart): the words of the standard US PC/AT tables.
// Letters are filled in by letter_word().
constexpr Keys K(uint16_t n, uint16_t s, uint16_t c, uint16_t a) { return Keys{n, s, c, a}; }

constexpr Keys MAIN[0x3A] = {
    K(NONE, NONE, NONE, NONE),                                  // 00
    K(W(0x01, 0x1B), W(0x01, 0x1B), W(0x01, 0x1B), NONE),       // 01 Esc
    K(W(0x02, '1'), W(0x02, '!'), NONE, W(0x78, 0)),            // 02
    K(W(0x03, '2'), W(0x03, '@'), W(0x03, 0), W(0x79, 0)),      // 03
    K(W(0x04, '3'), W(0x04, '#'), NONE, W(0x7A, 0)),            // 04
    K(W(0x05, '4'), W(0x05, '$'), NONE, W(0x7B, 0)),            // 05
    K(W(0x06, '5'), W(0x06, '%'), NONE, W(0x7C, 0)),            // 06
    K(W(0x07, '6'), W(0x07, '^'), W(0x07, 0x1E), W(0x7D, 0)),   // 07
    K(W(0x08, '7'), W(0x08, '&'), NONE, W(0x7E, 0)),            // 08
    K(W(0x09, '8'), W(0x09, '*'), NONE, W(0x7F, 0)),            // 09
    K(W(0x0A, '9'), W(0x0A, '('), NONE, W(0x80, 0)),            // 0A
    K(W(0x0B, '0'), W(0x0B, ')'), NONE, W(0x81, 0)),            // 0B
    K(W(0x0C, '-'), W(0x0C, '_'), W(0x0C, 0x1F), W(0x82, 0)),   // 0C
    K(W(0x0D, '='), W(0x0D, '+'), NONE, W(0x83, 0)),            // 0D
    K(W(0x0E, 0x08), W(0x0E, 0x08), W(0x0E, 0x7F), NONE),       // 0E Backspace
    K(W(0x0F, 0x09), W(0x0F, 0), NONE, NONE),                   // 0F Tab
    K(0, 0, 0, 0), K(0, 0, 0, 0), K(0, 0, 0, 0), K(0, 0, 0, 0), // 10-13 q w e r
    K(0, 0, 0, 0), K(0, 0, 0, 0), K(0, 0, 0, 0), K(0, 0, 0, 0), // 14-17 t y u i
    K(0, 0, 0, 0), K(0, 0, 0, 0),                               // 18-19 o p
    K(W(0x1A, '['), W(0x1A, '{'), W(0x1A, 0x1B), NONE),         // 1A
    K(W(0x1B, ']'), W(0x1B, '}'), W(0x1B, 0x1D), NONE),         // 1B
    K(W(0x1C, 0x0D), W(0x1C, 0x0D), W(0x1C, 0x0A), NONE),       // 1C Return
    K(NONE, NONE, NONE, NONE),                                  // 1D Ctrl
    K(0, 0, 0, 0), K(0, 0, 0, 0), K(0, 0, 0, 0), K(0, 0, 0, 0), // 1E-21 a s d f
    K(0, 0, 0, 0), K(0, 0, 0, 0), K(0, 0, 0, 0), K(0, 0, 0, 0), // 22-25 g h j k
    K(0, 0, 0, 0),                                              // 26 l
    K(W(0x27, ';'), W(0x27, ':'), NONE, NONE),                  // 27
    K(W(0x28, '\''), W(0x28, '"'), NONE, NONE),                 // 28
    K(W(0x29, '`'), W(0x29, '~'), NONE, NONE),                  // 29
    K(NONE, NONE, NONE, NONE),                                  // 2A Left Shift
    K(W(0x2B, '\\'), W(0x2B, '|'), W(0x2B, 0x1C), NONE),        // 2B
    K(0, 0, 0, 0), K(0, 0, 0, 0), K(0, 0, 0, 0), K(0, 0, 0, 0), // 2C-2F z x c v
    K(0, 0, 0, 0), K(0, 0, 0, 0), K(0, 0, 0, 0),                // 30-32 b n m
    K(W(0x33, ','), W(0x33, '<'), NONE, NONE),                  // 33
    K(W(0x34, '.'), W(0x34, '>'), NONE, NONE),                  // 34
    K(W(0x35, '/'), W(0x35, '?'), NONE, NONE),                  // 35
    K(NONE, NONE, NONE, NONE),                                  // 36 Right Shift
    K(W(0x37, '*'), NONE, W(0x72, 0), NONE),                    // 37 keypad * (Shift: PrtSc)
    K(NONE, NONE, NONE, NONE),                                  // 38 Alt
    K(W(0x39, ' '), W(0x39, ' '), W(0x39, ' '), W(0x39, ' ')),  // 39 Space
};

// Lower-case letter of a letter key, or 0.
constexpr char LETTERS[0x33] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    // 00
    'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', 0,   0,   0,   0,   'a', 's',  // 10
    'd', 'f', 'g', 'h', 'j', 'k', 'l', 0,   0,   0,   0,   0,   'z', 'x', 'c', 'v',  // 20
    'b', 'n', 'm'};                                                                  // 30

// Keypad 47h..53h: cursor-key word (Num Lock xor Shift off), digit, Ctrl
// word.  Keypad - and + give their characters in every shift state.
struct Pad {
    uint16_t nav;
    uint8_t digit;  // 0: none
    uint16_t ctrl;
};
constexpr Pad PAD[13] = {
    {W(0x47, 0), '7', W(0x77, 0)}, {W(0x48, 0), '8', NONE},       {W(0x49, 0), '9', W(0x84, 0)},
    {W(0x4A, '-'), 0, NONE},       {W(0x4B, 0), '4', W(0x73, 0)}, {NONE, '5', NONE},
    {W(0x4D, 0), '6', W(0x74, 0)}, {W(0x4E, '+'), 0, NONE},       {W(0x4F, 0), '1', W(0x75, 0)},
    {W(0x50, 0), '2', NONE},       {W(0x51, 0), '3', W(0x76, 0)}, {W(0x52, 0), '0', NONE},
    {W(0x53, 0), '.', NONE}};

bool push_word(BiosKeyboard& k, uint16_t w) {
    if (w == NONE) return false;
    return k.push(KeyWord{static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)});
}

// The cursor-key word of a keypad or grey key; Insert toggles its flag once
// a press (typematic repeats of Insert give nothing).
void push_navigation(BiosKeyboard& k, uint8_t scan, const Pad& p) {
    if (scan == 0x52) {
        if (k.held_ & HELD_INSERT) return;
        k.held_ |= HELD_INSERT;
        k.flags ^= SHIFT_INSERT;
    }
    push_word(k, p.nav);
}

} // namespace

// ---------------------------------------------------------------- BIOS

void sync_keyboard_bda() {
    const BiosKeyboard& k = bios_keyboard;
    bda.bytes[0x17] = k.flags;
    bda.bytes[0x18] = k.held_;
    const uint16_t head = static_cast<uint16_t>(0x1E + 2 * k.head_);
    const uint16_t tail = static_cast<uint16_t>(0x1E + 2 * k.tail_);
    bda.bytes[0x1A] = static_cast<uint8_t>(head);
    bda.bytes[0x1B] = static_cast<uint8_t>(head >> 8);
    bda.bytes[0x1C] = static_cast<uint8_t>(tail);
    bda.bytes[0x1D] = static_cast<uint8_t>(tail >> 8);
    for (int i = 0; i < BiosKeyboard::BUFFER_WORDS; ++i) {
        bda.bytes[0x1E + 2 * i] = k.buffer_[i].ch;
        bda.bytes[0x1F + 2 * i] = k.buffer_[i].scan;
    }
}

bool BiosKeyboard::push(KeyWord w) {
    const int next = (tail_ + 1) % BUFFER_WORDS;
    if (next == head_) return false;
    buffer_[tail_] = w;
    tail_ = next;
    return true;
}

void BiosKeyboard::interrupt_handler() {
    const uint8_t byte = cpu.in(0x60);
    bios_keyboard.process(byte);
    sync_keyboard_bda();
}

void BiosKeyboard::process(uint8_t byte) {
    if (skip_) {
        --skip_;
        return;
    }
    if (byte == 0xE1) {  // Pause: E1 1D 45 E1 9D C5, dropped whole
        skip_ = 2;
        e0_ = false;
        return;
    }
    if (byte == SCAN_EXTENDED_PREFIX) {
        e0_ = true;
        return;
    }
    if (byte == SCAN_OVERRUN || byte == 0x00) {
        e0_ = false;
        return;
    }
    const bool extended = e0_;
    e0_ = false;
    const bool make = !(byte & 0x80);
    const uint8_t scan = byte & 0x7F;

    const bool ctrl = flags & SHIFT_CTRL;
    const bool alt = flags & SHIFT_ALT;
    const bool shift = flags & (SHIFT_LEFT | SHIFT_RIGHT);

    auto update_ctrl_alt = [this] {
        flags = static_cast<uint8_t>(flags & ~(SHIFT_CTRL | SHIFT_ALT));
        if ((held_ & HELD_LEFT_CTRL) || right_ctrl_) flags |= SHIFT_CTRL;
        if ((held_ & HELD_LEFT_ALT) || right_alt_) flags |= SHIFT_ALT;
    };
    auto ctrl_break = [this] {
        head_ = tail_ = 0;
        push(KeyWord{0, 0});
        bda.bytes[0x71] |= 0x80;
        sync_keyboard_bda();
        cpu.int_n(0x1B);
    };

    // Shift and toggle keys, makes and breaks.
    switch (scan) {
    case 0x1D:
        if (extended) right_ctrl_ = make;
        else held_ = make ? (held_ | HELD_LEFT_CTRL) : (held_ & ~HELD_LEFT_CTRL);
        update_ctrl_alt();
        return;
    case 0x38: {
        const bool was_alt = alt;
        if (extended) right_alt_ = make;
        else held_ = make ? (held_ | HELD_LEFT_ALT) : (held_ & ~HELD_LEFT_ALT);
        update_ctrl_alt();
        const bool is_alt = flags & SHIFT_ALT;
        if (!was_alt && is_alt) {
            alt_value_ = 0;
            alt_digits_ = false;
        } else if (was_alt && !is_alt) {
            if (alt_digits_ && alt_value_ != 0) push(KeyWord{0, alt_value_});
            alt_value_ = 0;
            alt_digits_ = false;
        }
        return;
    }
    case 0x2A:
    case 0x36:
        // E0 2A / E0 36 are the fake shifts around grey keys: no change.
        if (extended) return;
        {
            const uint8_t bit = scan == 0x2A ? SHIFT_LEFT : SHIFT_RIGHT;
            flags = make ? (flags | bit) : (flags & ~bit);
        }
        return;
    case 0x3A:
        if (extended) return;
        if (!make) held_ &= ~HELD_CAPS;
        else if (!(held_ & HELD_CAPS)) {
            held_ |= HELD_CAPS;
            flags ^= SHIFT_CAPS_LOCK;
        }
        return;
    case 0x45:
        if (extended) return;
        if (!make) held_ &= ~HELD_NUM;
        else if (!(held_ & HELD_NUM) && !ctrl) {  // Ctrl+Num Lock: Pause, dropped
            held_ |= HELD_NUM;
            flags ^= SHIFT_NUM_LOCK;
        }
        return;
    case 0x46:
        if (extended) {  // E0 46: Ctrl+Break on the enhanced keyboard
            if (make) ctrl_break();
            return;
        }
        if (!make) {
            held_ &= ~HELD_SCROLL;
            return;
        }
        if (ctrl) {
            ctrl_break();
            return;
        }
        if (!(held_ & HELD_SCROLL)) {
            held_ |= HELD_SCROLL;
            flags ^= SHIFT_SCROLL_LOCK;
        }
        return;
    default:
        break;
    }

    if (!make) {
        if (scan == 0x52) held_ &= ~HELD_INSERT;
        return;
    }

    // Grey keys.
    if (extended) {
        if (scan == 0x1C) {  // keypad Enter
            push_word(*this, alt ? NONE : ctrl ? W(0x1C, 0x0A) : W(0x1C, 0x0D));
        } else if (scan == 0x35) {  // keypad /
            push_word(*this, (alt || ctrl) ? NONE : W(0x35, '/'));
        } else if (scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4C && scan != 0x4E) {
            const Pad& p = PAD[scan - 0x47];
            if (scan == 0x53 && ctrl && alt) return;  // Ctrl+Alt+Del: no reboot
            if (alt) return;
            if (ctrl) {
                push_word(*this, p.ctrl);
                return;
            }
            push_navigation(*this, scan, p);
        }
        // Others (Print Screen, Windows keys, ...) give no key.
        return;
    }

    // Keypad.
    if (scan >= 0x47 && scan <= 0x53) {
        const Pad& p = PAD[scan - 0x47];
        if (alt) {
            if (scan == 0x53 && ctrl) return;  // Ctrl+Alt+Del: no reboot
            if (p.digit >= '0' && p.digit <= '9') {
                alt_value_ = static_cast<uint8_t>(alt_value_ * 10 + (p.digit - '0'));
                alt_digits_ = true;
            }
            return;
        }
        if (ctrl) {
            push_word(*this, p.ctrl);
            return;
        }
        const bool digits = ((flags & SHIFT_NUM_LOCK) != 0) != shift;
        if (p.digit && digits) {
            push_word(*this, W(scan, p.digit));
            return;
        }
        push_navigation(*this, scan, p);
        return;
    }

    // Function keys.
    if (scan >= 0x3B && scan <= 0x44) {
        const uint8_t i = scan - 0x3B;
        uint8_t code = static_cast<uint8_t>(scan);
        if (alt) code = static_cast<uint8_t>(0x68 + i);
        else if (ctrl) code = static_cast<uint8_t>(0x5E + i);
        else if (shift) code = static_cast<uint8_t>(0x54 + i);
        push_word(*this, W(code, 0));
        return;
    }

    if (scan >= 0x3A) return;  // F11, F12, SysReq and the like: no key here

    if (scan < sizeof LETTERS && LETTERS[scan]) {
        const char lower = LETTERS[scan];
        const uint8_t upper = static_cast<uint8_t>(lower - 'a' + 'A');
        if (alt) push_word(*this, W(scan, 0));
        else if (ctrl) push_word(*this, W(scan, static_cast<uint8_t>(upper - 0x40)));
        else if (shift != ((flags & SHIFT_CAPS_LOCK) != 0)) push_word(*this, W(scan, upper));
        else push_word(*this, W(scan, static_cast<uint8_t>(lower)));
        if (alt) {
            alt_value_ = 0;
            alt_digits_ = false;
        }
        return;
    }

    const Keys& k = MAIN[scan];
    if (alt) {
        push_word(*this, k.alt);
        alt_value_ = 0;
        alt_digits_ = false;
    } else if (ctrl) {
        push_word(*this, k.ctrl);
    } else if (shift) {
        push_word(*this, k.shift);
    } else {
        push_word(*this, k.normal);
    }
}

bool BiosKeyboard::check(KeyWord* w) {
    cpu.poll_window();
    if (head_ == tail_) return false;
    if (w) *w = buffer_[head_];
    return true;
}

KeyWord BiosKeyboard::read() {
    cpu.window();
    const bool saved = cpu.interrupts_enabled;
    while (head_ == tail_) cpu.hlt();
    const KeyWord w = buffer_[head_];
    head_ = (head_ + 1) % BUFFER_WORDS;
    sync_keyboard_bda();
    cpu.interrupts_enabled = saved;
    return w;
}

uint8_t BiosKeyboard::shift_flags() {
    cpu.poll_window();
    return flags;
}

} // namespace pc
