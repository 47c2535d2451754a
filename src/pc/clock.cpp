// The BIOS time-of-day count, the timer tick source and DOS time.
#include "pc/clock.h"

#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {

BiosClock bios_clock;
TickTimer tick_timer;

uint64_t tick_due_ns(uint64_t k) {
    unsigned __int128 t = static_cast<unsigned __int128>(k) * TICK_NS_NUM;
    return static_cast<uint64_t>(t / PIT_HZ);
}

uint64_t TickTimer::next_raise_ns() const {
    if (due_k_ != ticks_raised + 1) {
        due_k_ = ticks_raised + 1;
        due_ns_ = tick_due_ns(due_k_);
    }
    const uint64_t due = due_ns_;
    if (ticks_raised == 0) return due;
    const uint64_t spaced = last_raised_ns + TICK_CATCH_UP_NS;
    return due > spaced ? due : spaced;
}

bool TickTimer::take_due_tick(uint64_t t) {
    if (t < next_raise_ns()) return false;
    ++ticks_raised;
    last_raised_ns = t;
    return true;
}

uint64_t now_ns() { return front_end().now_ns(); }

uint64_t next_tick_due_ns() { return tick_timer.next_raise_ns(); }

void sync_clock_bda() {
    uint32_t c = bios_clock.count;
    bda.bytes[0x6C] = static_cast<uint8_t>(c);
    bda.bytes[0x6D] = static_cast<uint8_t>(c >> 8);
    bda.bytes[0x6E] = static_cast<uint8_t>(c >> 16);
    bda.bytes[0x6F] = static_cast<uint8_t>(c >> 24);
    bda.bytes[0x70] = bios_clock.midnight_flag ? 1 : 0;
}

TickReading BiosClock::read() {
    cpu.poll_window();
    TickReading r;
    r.count = count;
    r.midnight = midnight_flag;
    midnight_flag = false;
    sync_clock_bda();
    return r;
}

void BiosClock::set(uint32_t c) {
    cpu.window();
    count = c % TICKS_PER_DAY;
    midnight_flag = false;
    sync_clock_bda();
}

void BiosClock::timer_handler() {
    BiosClock& c = bios_clock;
    if (++c.count >= TICKS_PER_DAY) {
        c.count = 0;
        c.midnight_flag = true;
    }
    sync_clock_bda();
}

DosTime ticks_to_time(uint32_t ticks) {
    ticks %= TICKS_PER_DAY;
    uint64_t hundredths = static_cast<uint64_t>(ticks) * 65536u * 100u / PIT_HZ;
    DosTime t;
    t.hour = static_cast<uint8_t>(hundredths / 360000u);
    hundredths %= 360000u;
    t.minute = static_cast<uint8_t>(hundredths / 6000u);
    hundredths %= 6000u;
    t.second = static_cast<uint8_t>(hundredths / 100u);
    t.hundredths = static_cast<uint8_t>(hundredths % 100u);
    return t;
}

uint32_t time_to_ticks(uint8_t hour, uint8_t minute, uint8_t second) {
    // The first tick at or after the given second, so that the time read
    // back from it is that second again.
    uint64_t s = uint64_t(hour) * 3600u + uint64_t(minute) * 60u + second;
    uint64_t ticks = (s * PIT_HZ + 65535u) / 65536u;
    return static_cast<uint32_t>(ticks % TICKS_PER_DAY);
}

} // namespace pc
