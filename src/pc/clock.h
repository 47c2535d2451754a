// Time in the emulated PC: the virtual clock that every device reads, the
// programmable interval timer (channel 0 ticks, channel 2 speaker) and the
// BIOS time-of-day tick count with its midnight flag.
#pragma once
#include <cstdint>

namespace pc {

inline constexpr uint32_t PIT_HZ = 1193182;
inline constexpr uint32_t TICKS_PER_DAY = 0x1800B0;
// One timer tick: 65536 / 1193182 s.
inline constexpr uint64_t TICK_NS_NUM = 65536ull * 1000000000ull; // / PIT_HZ

// The BIOS time-of-day service (INT 1Ah AH=00h).
struct TickReading {
    uint32_t count = 0;     // ticks since midnight, 0 .. TICKS_PER_DAY-1
    bool midnight = false;  // midnight passed since the last reading
};

struct BiosClock {
    // INT 1Ah AH=00h: the count and the midnight flag; clears the flag.
    TickReading read();
    // INT 1Ah AH=01h: set the count (clears the flag).
    void set(uint32_t count);

    // The BIOS timer handler (default vector 8): count one tick.
    static void timer_handler();

    uint32_t count = 0;
    bool midnight_flag = false;
};

extern BiosClock bios_clock;

// DOS time of day (INT 21h AH=2Ch), derived from the tick count.
struct DosTime {
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
DosTime ticks_to_time(uint32_t ticks);
uint32_t time_to_ticks(uint8_t hour, uint8_t minute, uint8_t second);

// Virtual time since power-on in nanoseconds, as the front end keeps it.
uint64_t now_ns();
// When the next timer tick not yet raised will be raised (its due time,
// later while late ticks catch up).
uint64_t next_tick_due_ns();
// Due time of tick k after power-on (tick 1 is the first):
// k x 65536 x 1e9 / 1193182 ns, rounded down, exact for any k.
uint64_t tick_due_ns(uint64_t k);

// Least spacing of ticks that are raised late (after interrupts were
// disabled for longer than a tick, or a long stretch without windows): a
// late tick is raised at most one per window and no sooner than this after
// the one before, so that a loop that polls the clock between other
// service calls still reads every value of the count.
inline constexpr uint64_t TICK_CATCH_UP_NS = 1000000;

// PIT channel 0: the source of IRQ 0.  The cpu asks it at every interrupt
// window whether a tick is due; ticks that fell due while interrupts were
// disabled are raised later one at a time, never merged or skipped.
struct TickTimer {
    uint64_t ticks_raised = 0;   // ticks raised since power-on
    uint64_t last_raised_ns = 0; // when the last one was raised or delivered
    // When the next tick may be raised: its due time, or for a late tick
    // TICK_CATCH_UP_NS after the one before.
    uint64_t next_raise_ns() const;
    // Whether the next tick may be raised at time t; when so, counts it
    // raised.
    bool take_due_tick(uint64_t t);
    // Due time of tick due_k_ (0: none computed yet).
    mutable uint64_t due_k_ = 0;
    mutable uint64_t due_ns_ = 0;
};

extern TickTimer tick_timer;

// Mirror the tick count and the midnight flag into the BIOS data area
// (0x6C..0x70).
void sync_clock_bda();

} // namespace pc
