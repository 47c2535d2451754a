// Speaker tones timed by busy loops, and waits counted in BIOS clock ticks.
#include "platform/platform.h"
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/mouse.h"

namespace {

constexpr uint16_t SPEAKER_PORT = 0x61;
constexpr uint16_t TIMER_CHANNEL2_PORT = 0x42;
constexpr uint16_t TIMER_CONTROL_PORT = 0x43;
constexpr uint8_t SPEAKER_GATE_AND_DATA = 0x03;
constexpr uint8_t TIMER2_SQUARE_WAVE = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint32_t TICKS_PER_UNIT = 16;    // wait_ticks_or_key: ticks per n

}  // namespace

void beep() { play_tone(BEEP_DIVISOR, 1); }

void play_tone(uint16_t divisor, uint8_t length) {
    pc::cpu.out(SPEAKER_PORT, uint8_t(pc::cpu.in(SPEAKER_PORT) | SPEAKER_GATE_AND_DATA));
    pc::cpu.out(TIMER_CONTROL_PORT, TIMER2_SQUARE_WAVE);
    pc::cpu.out(TIMER_CHANNEL2_PORT, uint8_t(divisor & 0xFF));
    pc::cpu.out(TIMER_CHANNEL2_PORT, uint8_t(divisor >> 8));
    const uint32_t units = length == 0 ? 256u : length;
    pc::cpu.busy_loop(units * TONE_UNIT_LOOPS);
    pc::cpu.out(SPEAKER_PORT, uint8_t(pc::cpu.in(SPEAKER_PORT) & ~SPEAKER_GATE_AND_DATA));
}

void wait_next_tick() {
    const uint32_t start = pc::bios_clock.read().count;
    while (pc::bios_clock.read().count == start) {
    }
}

void delay_tick_pairs(uint8_t n) {
    for (uint32_t i = 0; i < 2u * n; ++i) wait_next_tick();
}

void wait_ticks_or_key(uint8_t n) {
    while (peek_key()) get_key();

    const uint16_t start = uint16_t(pc::bios_clock.read().count);
    const uint16_t ticks = uint16_t(TICKS_PER_UNIT * n);
    for (;;) {
        if (peek_key()) return;
        if (platform.has_mouse == 1) poll_mouse_buttons();
        const pc::TickReading r = pc::bios_clock.read();
        if (r.midnight) return;
        // Ticks elapsed since the start, in the count's low 16 bits: ends at
        // the target even when a reading misses a tick value.
        if (uint16_t(uint16_t(r.count) - start) >= ticks) return;
    }
}
