// The keyboard controller (port 60h, IRQ 1), the BIOS keyboard interrupt
// handler that sits behind vector 9 until the program takes it over and to
// which the program chains, and the BIOS keyboard services (INT 16h).
#pragma once
#include <cstdint>

namespace pc {

// Shift flags (BIOS data area 0x417, INT 16h AH=02h).
inline constexpr uint8_t SHIFT_RIGHT = 0x01;
inline constexpr uint8_t SHIFT_LEFT = 0x02;
inline constexpr uint8_t SHIFT_CTRL = 0x04;
inline constexpr uint8_t SHIFT_ALT = 0x08;
inline constexpr uint8_t SHIFT_SCROLL_LOCK = 0x10;
inline constexpr uint8_t SHIFT_NUM_LOCK = 0x20;
inline constexpr uint8_t SHIFT_CAPS_LOCK = 0x40;
inline constexpr uint8_t SHIFT_INSERT = 0x80;

inline constexpr uint8_t SCAN_EXTENDED_PREFIX = 0xE0;
inline constexpr uint8_t SCAN_OVERRUN = 0xFF;

// The keyboard controller: a queue of set-1 scan-code bytes from the
// keyboard; each byte is put on port 60h and raises IRQ 1; the next byte
// waits until the handler of the previous one has ended.
struct KeyboardController {
    static constexpr int QUEUE_SIZE = 256;
    // Front-end side: the keyboard sends a byte (make, break, E0 prefix,
    // typematic repeat make).  When the queue is full the byte is dropped
    // and an overrun byte 0xFF is sent in its place once room is made.
    void send(uint8_t byte);
    // Convenience for the front ends: a key's make or break by set-1 code;
    // extended keys get their E0 prefix.
    void send_key(uint8_t scan, bool extended, bool make);
    bool has_pending() const { return count_ != 0; }

    // Port 60h: the byte of the interrupt being delivered (or the last one).
    uint8_t data_port = 0;

    // -- internal --
    void deliver_next();  // called by the cpu when IRQ 1 can be delivered
    uint8_t queue_[QUEUE_SIZE] = {};
    int head_ = 0, count_ = 0;
    bool overrun_ = false;
};

extern KeyboardController keyboard;

// A BIOS keyboard buffer word: scan code in the high byte, character low.
struct KeyWord {
    uint8_t scan = 0;
    uint8_t ch = 0;
};

struct BiosKeyboard {
    static constexpr int BUFFER_WORDS = 16;  // holds 15 keys, as the BIOS

    // INT 16h AH=01h: whether a key waits; *w gets it, it stays.
    bool check(KeyWord* w = nullptr);
    // INT 16h AH=00h: take the oldest key, waiting (halting) for one.
    KeyWord read();
    // INT 16h AH=02h: shift flags.
    uint8_t shift_flags();

    // The BIOS INT 9 handler: reads port 60h, keeps the shift and toggle
    // flags, translates makes (US layout) into buffer words, calls INT 1Bh
    // on Ctrl+Break.
    static void interrupt_handler();

    // -- state --
    uint8_t flags = SHIFT_NUM_LOCK * 0;  // shift flags, Num Lock off at boot
    uint8_t held_ = 0;                   // 0x418-like held toggles
    bool e0_ = false;                    // last byte was the E0 prefix
    uint8_t alt_value_ = 0;              // Alt+keypad accumulator
    bool alt_digits_ = false;
    bool right_ctrl_ = false;            // E0 1D held
    bool right_alt_ = false;             // E0 38 held
    uint8_t skip_ = 0;                   // bytes of an E1 (Pause) sequence to drop
    // Translate one scan byte (the body of interrupt_handler).
    void process(uint8_t byte);
    KeyWord buffer_[BUFFER_WORDS] = {};
    int head_ = 0, tail_ = 0;
    // Append a key; false when the buffer is full (the key is dropped; the
    // BIOS's own full-buffer beep is not sounded, so the tone log holds only
    // the program's tones).
    bool push(KeyWord w);
};

extern BiosKeyboard bios_keyboard;

// Mirror the shift flags and the keyboard buffer into the BIOS data area
// (0x17, 0x18, 0x1A..0x3D).
void sync_keyboard_bda();

} // namespace pc
