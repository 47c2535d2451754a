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
// Due time of the next timer tick not yet raised.
uint64_t next_tick_due_ns();

} // namespace pc
