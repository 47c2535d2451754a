// Platform services: the key ring and the key codes, the keyboard interrupt
// that fills it, the interrupt hooks (keyboard, break, critical error), the
// mouse presence test and the mouse buttons as keys, speaker tones and
// waits counted in clock ticks.
//
// Everything here sits directly on the emulated PC (pc/).  The key ring is
// shared between the keyboard interrupt and the main flow: the main flow
// reads or changes its ends only with interrupts disabled, which the
// functions below do themselves.
#pragma once
#include <cstdint>
#include "pc/types.h"

// ---------------------------------------------------------------------------
// Key codes (one byte each).  A character code and a named code may share a
// value (Tab gives 9, the code of F8); readers act on the value alone.

inline constexpr uint8_t KEY_NONE = 0x00;  // a key make without a character
inline constexpr uint8_t KEY_ESC = 0x01;   // Esc, right mouse button, leave code
inline constexpr uint8_t KEY_F1 = 0x02;
inline constexpr uint8_t KEY_F2 = 0x03;
inline constexpr uint8_t KEY_F3 = 0x04;
inline constexpr uint8_t KEY_F4 = 0x05;
inline constexpr uint8_t KEY_F5 = 0x06;
inline constexpr uint8_t KEY_F6 = 0x07;
inline constexpr uint8_t KEY_F7 = 0x08;
inline constexpr uint8_t KEY_F8 = 0x09;
inline constexpr uint8_t KEY_F9 = 0x0A;
inline constexpr uint8_t KEY_F10 = 0x0B;
inline constexpr uint8_t KEY_SCROLL_LOCK = 0x0C;
inline constexpr uint8_t KEY_RETURN = 0x0D;      // Return, left mouse button
inline constexpr uint8_t KEY_GREY_PLUS = 0x0E;
inline constexpr uint8_t KEY_GREY_MINUS = 0x0F;
inline constexpr uint8_t KEY_BACKSPACE = 0x10;
inline constexpr uint8_t KEY_DELETE = 0x11;
inline constexpr uint8_t KEY_SHIFT_F1 = 0x12;
inline constexpr uint8_t KEY_SHIFT_F2 = 0x13;
inline constexpr uint8_t KEY_SHIFT_F3 = 0x14;
inline constexpr uint8_t KEY_SHIFT_F4 = 0x15;
inline constexpr uint8_t KEY_SHIFT_F5 = 0x16;
inline constexpr uint8_t KEY_SHIFT_F6 = 0x17;
inline constexpr uint8_t KEY_SHIFT_F7 = 0x18;
inline constexpr uint8_t KEY_SHIFT_F8 = 0x19;
inline constexpr uint8_t KEY_SHIFT_F9 = 0x1A;
inline constexpr uint8_t KEY_SHIFT_F10 = 0x1B;
inline constexpr uint8_t KEY_QUIT = 0x1B;        // Shift+F10, Ctrl+C
inline constexpr uint8_t KEY_MIDDLE_BUTTON = 0x70;  // "p", middle mouse button
// Alt with a decimal value on the keypad gives that value when it lies in
// 0x20..0xAF or 0xE0..0xFF.
inline constexpr bool is_key_alt_code(uint8_t v) { return (v >= 0x20 && v <= 0xAF) || v >= 0xE0; }

// Bits of held_cursor_keys.
inline constexpr uint8_t HELD_HOME = 0x01;
inline constexpr uint8_t HELD_UP = 0x02;
inline constexpr uint8_t HELD_PGUP = 0x04;
inline constexpr uint8_t HELD_LEFT = 0x08;
inline constexpr uint8_t HELD_RIGHT = 0x10;
inline constexpr uint8_t HELD_END = 0x20;
inline constexpr uint8_t HELD_DOWN = 0x40;
inline constexpr uint8_t HELD_PGDN = 0x80;

// The key ring: 30 slots, at most 29 codes (one slot always stays free).
inline constexpr uint8_t KEY_RING_SLOTS = 30;
inline constexpr uint8_t key_ring_start = 0;             // first slot
inline constexpr uint8_t key_ring_end = KEY_RING_SLOTS;  // one past the last

// Tones.
inline constexpr uint16_t KEY_ERROR_DIVISOR = 0x600;  // ring full, overrun
inline constexpr uint16_t BEEP_DIVISOR = 0x400;
inline constexpr uint32_t TONE_UNIT_LOOPS = 6500;     // busy-loop iterations a unit

// ---------------------------------------------------------------------------
// Program-wide state of the platform services.

// The key ring: codes are read at the head; the tail is the first free
// slot; head = tail when it is empty.
struct KeyRing {
    uint8_t key_ring[KEY_RING_SLOTS] = {};
    uint8_t key_ring_head = key_ring_start;
    uint8_t key_ring_tail = key_ring_start;
};

struct PlatformState : KeyRing {
    // Keyboard interrupt.
    uint8_t held_cursor_keys = 0;  // HELD_* bits of the navigation keys now down
    uint8_t grey_plus_held = 0;    // 1 while the keypad + key is down
    uint8_t grey_minus_held = 0;   // 1 while the keypad - key is down
    uint8_t last_scan_code = 0;    // byte of this interrupt (0x0C for Scroll Lock)
    uint8_t last_key_code = 0;     // repeat filter
    uint8_t alt_keypad_code = 0;   // value typed on the keypad while Alt is down

    // Vectors found at start-up.
    pc::FarPtr saved_int9;
    pc::FarPtr saved_int1b;
    pc::FarPtr saved_int24;

    // Mouse.
    uint8_t has_mouse = 0;        // 1 when a driver answered its reset
    uint8_t pointer_buttons = 2;  // 2 or 3; 3 enables the middle button
};

extern PlatformState platform;

// Back to the state at program load (tests).
void reset_platform();

// ---------------------------------------------------------------------------
// Key ring.

// Whether a code waits; when one does and code is given, *code gets the code
// at the head, which stays in the ring.
bool peek_key(uint8_t* code = nullptr);
// Waits until a code waits, takes it out and returns it as stored (no case
// inversion).
uint8_t get_key();
// With Caps Lock on, inverts the case of a letter; then push_key_front_raw.
void push_key_front(uint8_t code);
// Puts the code before the head, so that it is read next.  With 29 codes in
// the ring the code is lost and the key-error tone sounds.  Ends with
// interrupts enabled, also when called from the keyboard interrupt.
void push_key_front_raw(uint8_t code);
// Pushes count codes in front as push_key_front does, codes[0] first, so
// that the last one is read first; all of them or, when the ring has no
// room for the whole sequence, none (with the key-error tone).  Returns
// whether they were pushed.
bool push_keys_front(const uint8_t* codes, uint8_t count);
// The ring position after pos, wrapping from key_ring_end to key_ring_start.
uint8_t next_ring_slot(uint8_t pos);
// The Caps Lock rule of the command readers: with Caps Lock on (shift flags
// bit 6 at this moment), a letter's case is inverted; other codes stay.
uint8_t caps_lock_adjust(uint8_t code);
// The inversion itself: a letter ("A" to "Z", "a" to "z") changes case,
// any other code stays.
uint8_t invert_letter_case(uint8_t code);
// Number of codes waiting (diagnostics and tests).
int key_ring_count();

// ---------------------------------------------------------------------------
// Interrupt handlers and hooks.

// Interrupt 9: translates the keystroke into a key code or held-key state
// and chains to the keyboard handler found at start-up.
void key_interrupt_handler();
// Interrupt 24h: ends the failing DOS service at once; the call returns
// failure to its caller with the caller's own values.
void critical_error_handler();
// Interrupts 1Bh and 23h: returns at once, so a break never stops the
// program.
void ignore_interrupt();

// Takes over interrupts 9, 1Bh, 23h and 24h (keeping 9, 1Bh and 24h), calls
// install_upper_font_vector, sets the BIOS printer time-outs to 8 and the
// equipment word's initial video mode to 80 x 25 colour.
void install_interrupt_vectors();
// Gives back 9, 1Bh and 24h, and calls restore_upper_font_vector.
void restore_interrupt_vectors();

// Vectors that a display back-end keeps of its own (the CGA program's
// upper-font vector 1Fh).  Called with interrupts disabled from the two
// functions above.  Each program defines both: the CGA back-end in
// display/cga/, the EGA program (which keeps no such vector) in
// platform/ega_font_vector.cpp.
void install_upper_font_vector();
void restore_upper_font_vector();

// ---------------------------------------------------------------------------
// Mouse.

// Whether the mouse vector (33h) is a default vector, that is no driver is
// installed: it equals the most frequent of the vectors 34h..3Fh, or it is
// empty.
bool is_mouse_vector_default();
// Button presses since the last poll become keys in front of the ring: the
// middle button "p" (only with pointer_buttons 3), the right Esc, the left
// Return; the left one is read first.
void poll_mouse_buttons();
// The same for the left and right buttons only.
void poll_mouse_left_right();

// ---------------------------------------------------------------------------
// Tones and timed waits.

// play_tone(BEEP_DIVISOR, 1).
void beep();
// Sounds 1193182 / divisor Hz for length x TONE_UNIT_LOOPS busy-loop
// iterations (length 0 counts as 256).  Keeps the caller's interrupt state.
void play_tone(uint16_t divisor, uint8_t length);
// Waits until the BIOS tick count changes.
void wait_next_tick();
// Waits for 2n changes of the tick count (n = 0: returns at once).
void delay_tick_pairs(uint8_t n);
// Discards every waiting key, then waits up to 16n ticks, until a key
// arrives (it stays in the ring) or until midnight passes.  Polls the mouse
// buttons while it waits when has_mouse is 1.
void wait_ticks_or_key(uint8_t n);
