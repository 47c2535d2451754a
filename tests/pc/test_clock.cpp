// The timer tick source, the BIOS tick count with its midnight flag, and
// DOS time derived from it.
#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

using namespace pc;

VirtualFrontEnd& boot(uint32_t start_ticks) {
    MachineConfig c;
    c.start_ticks = start_ticks;
    return reset_machine(c);
}

TEST(ClockTicks, DueTimesAreExact) {
    EXPECT_EQ(tick_due_ns(0), 0u);
    EXPECT_EQ(tick_due_ns(1), 54925401u);               // 65536e9 / 1193182, rounded down
    EXPECT_EQ(tick_due_ns(PIT_HZ), 65536000000000u);    // exactly 65536 s
    EXPECT_EQ(tick_due_ns(10ull * PIT_HZ), 655360000000000u);  // no overflow far out
    EXPECT_EQ(tick_due_ns(TICKS_PER_DAY), 86399853031641u);
    // Rounding never accumulates: spacing stays within 1 ns of the period.
    for (uint64_t k : {1ull, 1000ull, 1573039ull, 40000000ull}) {
        const uint64_t d = tick_due_ns(k + 1) - tick_due_ns(k);
        EXPECT_TRUE(d == 54925401u || d == 54925402u) << k;
    }
}

// Poll the clock as a wait loop does and record every value seen.
struct Seen {
    uint32_t values[4096];
    bool midnight[4096];
    int n = 0;
};

void poll_until(Seen& s, uint64_t until_ns, const VirtualFrontEnd& fe) {
    while (fe.now < until_ns) {
        const TickReading r = bios_clock.read();
        if (s.n == 0 || r.count != s.values[s.n - 1] || r.midnight) {
            s.values[s.n] = r.count;
            s.midnight[s.n] = r.midnight;
            ++s.n;
        }
    }
}

TEST(ClockTicks, EveryValueIsSeenInOrder) {
    struct Case {
        const char* name;
        uint32_t start;
        bool disabled_stretch;  // interrupts off for ~10 ticks mid-way
    };
    const Case cases[] = {
        {"plain", 0x1F0, false},
        {"low byte wraps", 0xFFF0, false},
        {"after a disabled stretch", 0x2FE, true},
    };
    for (const Case& c : cases) {
        VirtualFrontEnd& fe = boot(c.start);
        Seen s;
        poll_until(s, tick_due_ns(20), fe);
        if (c.disabled_stretch) {
            cpu.cli();
            fe.spend(tick_due_ns(10));  // ten ticks fall due unseen
            cpu.sti();
        }
        poll_until(s, fe.now + tick_due_ns(30), fe);
        ASSERT_GT(s.n, 40) << c.name;
        EXPECT_EQ(s.values[0], c.start) << c.name;
        for (int i = 1; i < s.n; ++i)
            ASSERT_EQ(s.values[i], s.values[i - 1] + 1) << c.name << " at " << i;
        // The count is the number of ticks raised: none lost, none merged.
        EXPECT_EQ(uint64_t(s.values[s.n - 1] - c.start), tick_timer.ticks_raised) << c.name;
    }
}

TEST(ClockTicks, MidnightWrapsAndFlagClearsOnRead) {
    VirtualFrontEnd& fe = boot(TICKS_PER_DAY - 3);
    Seen s;
    poll_until(s, tick_due_ns(5), fe);
    ASSERT_GE(s.n, 5);
    const uint32_t expect[] = {TICKS_PER_DAY - 3, TICKS_PER_DAY - 2, TICKS_PER_DAY - 1, 0, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.values[i], expect[i]) << i;
        EXPECT_EQ(s.midnight[i], i == 3) << i;  // reported once, by the first read after
    }
    EXPECT_FALSE(bios_clock.read().midnight);
}

TEST(ClockTicks, FlagStaysUntilReadAndSetClearsIt) {
    VirtualFrontEnd& fe = boot(TICKS_PER_DAY - 1);
    fe.spend(tick_due_ns(3));
    cpu.busy_loop(1000);  // the three late ticks are counted; nobody reads
    EXPECT_EQ(bios_clock.count, 2u);
    EXPECT_TRUE(bios_clock.midnight_flag);
    bios_clock.set(100);
    const TickReading r = bios_clock.read();
    EXPECT_EQ(r.count, 100u);
    EXPECT_FALSE(r.midnight);
    bios_clock.set(TICKS_PER_DAY + 5);  // out-of-range counts are taken modulo a day
    EXPECT_EQ(bios_clock.read().count, 5u);
}

TEST(ClockTicks, BdaMirrorsTheCount) {
    boot(0x123456 % TICKS_PER_DAY);
    bios_clock.read();
    const uint32_t c = bda.bytes[0x6C] | bda.bytes[0x6D] << 8 | bda.bytes[0x6E] << 16 |
                       uint32_t(bda.bytes[0x6F]) << 24;
    EXPECT_EQ(c, 0x123456u % TICKS_PER_DAY);
}

TEST(DosTimeOfDay, TicksToTime) {
    struct Case {
        uint32_t ticks;
        uint8_t h, m, s, hs;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {1, 0, 0, 0, 5},
        {18, 0, 0, 0, 98},
        {19, 0, 0, 1, 4},
        {65543, 0, 59, 59, 97},
        {65544, 1, 0, 0, 3},                // first tick of 01:00
        {TICKS_PER_DAY - 1, 23, 59, 59, 79},
        {TICKS_PER_DAY, 0, 0, 0, 0},        // taken modulo a day
    };
    for (const Case& c : cases) {
        const DosTime t = ticks_to_time(c.ticks);
        EXPECT_EQ(t.hour, c.h) << c.ticks;
        EXPECT_EQ(t.minute, c.m) << c.ticks;
        EXPECT_EQ(t.second, c.s) << c.ticks;
        EXPECT_EQ(t.hundredths, c.hs) << c.ticks;
    }
}

TEST(DosTimeOfDay, TimeToTicksRoundTrips) {
    const uint8_t times[][3] = {{0, 0, 0}, {0, 0, 1}, {0, 3, 0}, {12, 34, 56}, {23, 58, 0}, {23, 59, 59}};
    for (const auto& hms : times) {
        const uint32_t k = time_to_ticks(hms[0], hms[1], hms[2]);
        const DosTime t = ticks_to_time(k);
        EXPECT_EQ(t.hour, hms[0]);
        EXPECT_EQ(t.minute, hms[1]);
        EXPECT_EQ(t.second, hms[2]);
        // The first tick of that second: the tick before is still earlier.
        if (k > 0) {
            const DosTime before = ticks_to_time(k - 1);
            EXPECT_NE(before.second + 60 * (before.minute + 60 * before.hour),
                      hms[2] + 60 * (hms[1] + 60 * hms[0]));
        }
    }
}

TEST(DosTimeOfDay, ClockRunsAcrossMidnightInMinutes) {
    // 23:58 to 00:03 as the backup timer sees it: minutes only go forward.
    VirtualFrontEnd& fe = boot(time_to_ticks(23, 58, 0));
    int last = 23 * 60 + 58;
    int wraps = 0;
    const uint64_t end = tick_due_ns(5 * 60 * 19);  // a little over five minutes
    while (fe.now < end) {
        cpu.hlt();
        const Dos::Time t = dos.get_time();
        const int m = t.hour * 60 + t.minute;
        if (m < last) ++wraps, last -= 24 * 60;
        EXPECT_LE(m - last, 1);
        last = m;
    }
    EXPECT_EQ(wraps, 1);
    EXPECT_EQ(dos.get_time().hour, 0);
    EXPECT_EQ(dos.get_time().minute, 3);
    EXPECT_TRUE(bios_clock.read().midnight) << "DOS time leaves the flag to the BIOS clock's reader";
}

} // namespace
