// The key ring: one queue of key codes, filled at the tail by the keyboard
// interrupt and read at the head by the main flow; synthesised keys are
// pushed in front of the head.
#include "platform/platform.h"
#include "pc/cpu.h"
#include "pc/keyboard.h"

PlatformState platform;

void reset_platform() { platform = PlatformState{}; }

uint8_t next_ring_slot(uint8_t pos) {
    ++pos;
    return pos == key_ring_end ? key_ring_start : pos;
}

static uint8_t previous_ring_slot(uint8_t pos) {
    return pos == key_ring_start ? uint8_t(key_ring_end - 1) : uint8_t(pos - 1);
}

uint8_t invert_letter_case(uint8_t code) {
    const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    return letter ? uint8_t(code ^ 0x20) : code;
}

uint8_t caps_lock_adjust(uint8_t code) {
    return (pc::bios_keyboard.shift_flags() & pc::SHIFT_CAPS_LOCK) ? invert_letter_case(code) : code;
}

bool peek_key(uint8_t* code) {
    pc::cpu.cli();
    const bool waiting = platform.key_ring_head != platform.key_ring_tail;
    const uint8_t head_code = platform.key_ring[platform.key_ring_head];
    pc::cpu.sti();
    // Asking again and again for a key is a polling loop: let the machine
    // idle until the next event instead of spinning.
    if (!waiting) pc::cpu.poll_window();
    if (waiting && code) *code = head_code;
    return waiting;
}

uint8_t get_key() {
    for (;;) {
        pc::cpu.sti();
        pc::cpu.cli();
        if (platform.key_ring_head != platform.key_ring_tail) break;
        // Nothing yet: sleep until the next interrupt instead of spinning.
        pc::cpu.hlt();
    }
    const uint8_t code = platform.key_ring[platform.key_ring_head];
    platform.key_ring_head = next_ring_slot(platform.key_ring_head);
    pc::cpu.sti();
    return code;
}

void push_key_front(uint8_t code) { push_key_front_raw(caps_lock_adjust(code)); }

void push_key_front_raw(uint8_t code) {
    pc::cpu.cli();
    const uint8_t new_head = previous_ring_slot(platform.key_ring_head);
    if (new_head == platform.key_ring_tail) {
        play_tone(KEY_ERROR_DIVISOR, 1);
        pc::cpu.sti();
        return;
    }
    platform.key_ring[new_head] = code;
    platform.key_ring_head = new_head;
    pc::cpu.sti();
}

bool push_keys_front(const uint8_t* codes, uint8_t count) {
    uint8_t adjusted[KEY_RING_SLOTS];
    if (count >= KEY_RING_SLOTS) {
        play_tone(KEY_ERROR_DIVISOR, 1);
        return false;
    }
    for (uint8_t i = 0; i < count; ++i) adjusted[i] = caps_lock_adjust(codes[i]);
    // Room check and pushes under one cli, so that no key arriving between
    // them can take the place of a later code of the sequence.
    pc::cpu.cli();
    int waiting = int(platform.key_ring_tail) - int(platform.key_ring_head);
    if (waiting < 0) waiting += KEY_RING_SLOTS;
    if (waiting + count > KEY_RING_SLOTS - 1) {
        play_tone(KEY_ERROR_DIVISOR, 1);
        pc::cpu.sti();
        return false;
    }
    for (uint8_t i = 0; i < count; ++i) {
        platform.key_ring_head = previous_ring_slot(platform.key_ring_head);
        platform.key_ring[platform.key_ring_head] = adjusted[i];
    }
    pc::cpu.sti();
    return true;
}

int key_ring_count() {
    const bool enabled = pc::cpu.interrupts_enabled;
    pc::cpu.cli();
    int n = int(platform.key_ring_tail) - int(platform.key_ring_head);
    if (enabled) pc::cpu.sti();
    return n < 0 ? n + KEY_RING_SLOTS : n;
}
