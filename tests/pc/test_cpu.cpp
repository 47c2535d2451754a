// Interrupt delivery, the vector table and registered addresses, the cost
// model and the port bus of the emulated processor.
#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

using namespace pc;

// What the test handlers saw, in order.
struct Trace {
    char log[64];
    int n = 0;
    int depth = 0, max_depth = 0;
    int timer = 0, key = 0;
    bool if_inside = true;
    void add(char c) {
        if (n < 63) log[n++] = c;
        log[n] = 0;
    }
};
Trace trace;

void counting_timer() {
    ++trace.timer;
    trace.add('T');
}

void counting_key() {
    ++trace.key;
    trace.add('K');
    cpu.in(0x60);
}

// A keyboard handler that re-enables interrupts and opens windows while it
// runs, as the program's handler does after pushing a key.
void reentrant_key() {
    ++trace.depth;
    if (trace.depth > trace.max_depth) trace.max_depth = trace.depth;
    trace.add(static_cast<char>('a' + cpu.in(0x60) - 0x10));
    cpu.sti();
    for (int i = 0; i < 5; ++i) cpu.window();
    --trace.depth;
}

void note_if() { trace.if_inside = cpu.interrupts_enabled; }
void enable_inside() { cpu.sti(); }
void dummy_a() {}
void dummy_b() {}

class CpuTest : public ::testing::Test {
protected:
    VirtualFrontEnd* fe = nullptr;
    void SetUp() override {
        fe = &reset_machine(MachineConfig{});
        trace = Trace{};
    }
};

TEST_F(CpuTest, TicksWaitWhileDisabledAndArriveOnePerWindow) {
    cpu.set_vector(8, cpu.register_handler(&counting_timer));
    cpu.cli();
    fe->spend(tick_due_ns(5));  // five ticks fall due while disabled
    cpu.window();
    cpu.window();
    EXPECT_EQ(trace.timer, 0);
    cpu.sti();  // the STI is a window: exactly one tick
    EXPECT_EQ(trace.timer, 1);
    // The late ones follow one at a time, spaced so that polls see each.
    for (int expected = 2; expected <= 5; ++expected) {
        cpu.window();
        EXPECT_EQ(trace.timer, expected - 1);
        fe->spend(TICK_CATCH_UP_NS);
        cpu.window();
        cpu.window();
        EXPECT_EQ(trace.timer, expected);
    }
    fe->spend(TICK_CATCH_UP_NS);
    cpu.window();
    EXPECT_EQ(trace.timer, 5);  // no tick is due any more
}

TEST_F(CpuTest, TimerBeforeKeyboardOneDeliveryPerWindow) {
    cpu.set_vector(8, cpu.register_handler(&counting_timer));
    cpu.set_vector(9, cpu.register_handler(&counting_key));
    cpu.cli();
    keyboard.send(0x1E);
    keyboard.send(0x9E);
    fe->spend(tick_due_ns(1));
    cpu.sti();
    EXPECT_STREQ(trace.log, "T");
    cpu.window();
    EXPECT_STREQ(trace.log, "TK");
    cpu.window();
    EXPECT_STREQ(trace.log, "TKK");
}

TEST_F(CpuTest, KeyboardInterruptNeverNestsAndKeepsByteOrder) {
    cpu.set_vector(9, cpu.register_handler(&reentrant_key));
    for (uint8_t b = 0x10; b < 0x16; ++b) keyboard.send(b);
    for (int i = 0; i < 20; ++i) cpu.window();
    EXPECT_EQ(trace.max_depth, 1);
    EXPECT_STREQ(trace.log, "abcdef");
}

TEST_F(CpuTest, CallAsInterruptClearsAndRestoresTheFlag) {
    const FarPtr p = cpu.register_handler(&note_if);
    const FarPtr q = cpu.register_handler(&enable_inside);
    for (bool caller_if : {true, false}) {
        cpu.interrupts_enabled = caller_if;
        trace.if_inside = true;
        cpu.call_as_interrupt(p);
        EXPECT_FALSE(trace.if_inside);
        EXPECT_EQ(cpu.interrupts_enabled, caller_if);
        cpu.call_as_interrupt(q);  // STI inside: IRET puts the caller's flag back
        EXPECT_EQ(cpu.interrupts_enabled, caller_if);
    }
    cpu.call_as_interrupt(FarPtr{});                  // null: returns at once
    cpu.call_as_interrupt(FarPtr{0x1234, 0x5678});    // unknown: returns at once
}

TEST_F(CpuTest, RegisteredAddressesAreStableAcrossResets) {
    const FarPtr a = cpu.register_handler(&dummy_a);
    const FarPtr b = cpu.register_handler(&dummy_b);
    EXPECT_NE(a, b);
    EXPECT_EQ(cpu.register_handler(&dummy_a), a);
    EXPECT_EQ(cpu.resolve_handler(b), &dummy_b);

    static const uint8_t table[100] = {1, 2, 3};
    const FarPtr t = cpu.register_data(table, sizeof table);
    reset_machine(MachineConfig{});
    EXPECT_EQ(cpu.register_handler(&dummy_a), a);
    EXPECT_EQ(cpu.resolve_handler(a), &dummy_a);
    EXPECT_EQ(cpu.register_data(table, sizeof table), t);
    EXPECT_EQ(cpu.resolve_data(t), table);
    EXPECT_EQ(cpu.resolve_data(FarPtr{static_cast<uint16_t>(t.offset + 99), t.segment}), table + 99);
    EXPECT_EQ(cpu.resolve_data(FarPtr{static_cast<uint16_t>(t.offset + 100), t.segment}), nullptr);
    EXPECT_EQ(cpu.resolve_handler(FarPtr{0x1234, 0x5678}), nullptr);
}

TEST_F(CpuTest, PowerOnVectors) {
    // 34h..3Fh: one pointer most common, as the mouse test expects.
    int most = 0;
    FarPtr common;
    for (int i = 0x34; i <= 0x3F; ++i) {
        int c = 0;
        for (int j = 0x34; j <= 0x3F; ++j) c += cpu.ivt[i] == cpu.ivt[j];
        if (c > most) most = c, common = cpu.ivt[i];
    }
    EXPECT_GE(most, 8);
    EXPECT_NE(cpu.ivt[0x33], common);  // a driver is installed by default
    EXPECT_FALSE(cpu.ivt[0x23].is_null());
    EXPECT_FALSE(cpu.ivt[0x1B].is_null());
    EXPECT_EQ(cpu.resolve_handler(cpu.ivt[8]), &BiosClock::timer_handler);
    EXPECT_EQ(cpu.resolve_handler(cpu.ivt[9]), &BiosKeyboard::interrupt_handler);

    MachineConfig no_mouse;
    no_mouse.mouse_installed = false;
    reset_machine(no_mouse);
    EXPECT_EQ(cpu.ivt[0x33], common);
}

TEST_F(CpuTest, HaltSleepsUntilTheNextTick) {
    cpu.hlt();
    EXPECT_EQ(bios_clock.count, 1u);
    EXPECT_GE(fe->now, tick_due_ns(1));
    EXPECT_LT(fe->now, tick_due_ns(1) + 10 * WINDOW_QUANTUM_NS);
    EXPECT_TRUE(cpu.interrupts_enabled);
}

TEST_F(CpuTest, HaltWakesForAKeyBeforeTheTick) {
    cpu.set_vector(9, cpu.register_handler(&counting_key));
    fe->at(10'000'000, VirtualFrontEnd::Event::KeyByte, 0x1E);
    cpu.hlt();
    EXPECT_EQ(trace.key, 1);
    EXPECT_EQ(bios_clock.count, 0u);
    EXPECT_LT(fe->now, 10'000'000 + 10 * WINDOW_QUANTUM_NS);
}

TEST_F(CpuTest, PollingLoopIsDetectedAndTimeJumps) {
    // Waiting for the next tick by reading the clock: without idle
    // detection this would take one window quantum per read, ~55000 reads.
    const uint32_t start = bios_clock.read().count;
    int reads = 0;
    while (bios_clock.read().count == start) ++reads;
    EXPECT_GE(fe->now, tick_due_ns(1));
    EXPECT_LT(reads, 20 * int(IDLE_POLL_WINDOWS));
    // The jump lands on the tick, not past it.
    EXPECT_LT(fe->now, tick_due_ns(1) + 2 * IDLE_POLL_WINDOWS * WINDOW_QUANTUM_NS);
}

bool key_seen = false;
void note_key() {
    key_seen = true;
    cpu.in(0x60);
}

TEST_F(CpuTest, StiCliWaitLoopIdlesUntilTheKey) {
    // repeat { STI; CLI; test } until a key: a polling loop of STIs.
    cpu.set_vector(9, cpu.register_handler(&note_key));
    key_seen = false;
    const uint64_t when = 2'000'000'000;
    fe->at(when, VirtualFrontEnd::Event::KeyByte, 0x1E);
    long iterations = 0;
    do {
        cpu.sti();
        cpu.cli();
        ++iterations;
    } while (!key_seen);
    EXPECT_GE(fe->now, when);
    EXPECT_LT(fe->now, when + 2 * IDLE_POLL_WINDOWS * WINDOW_QUANTUM_NS);
    EXPECT_LT(iterations, long(when / WINDOW_QUANTUM_NS / 20));  // it did not spin
    EXPECT_EQ(bios_clock.count, 36u);  // and the ticks went on meanwhile
}

FarPtr saved_int8;
int title_ticks = 0;
void chaining_timer() {
    cpu.call_as_interrupt(saved_int8);  // the BIOS counts first
    ++title_ticks;
}

TEST_F(CpuTest, HookedTimerChainsAndHaltLoopCountsEveryTick) {
    cpu.cli();
    saved_int8 = cpu.get_vector(8);
    cpu.set_vector(8, cpu.register_handler(&chaining_timer));
    cpu.sti();
    title_ticks = 0;
    int halts = 0;
    while (title_ticks < 32) {
        cpu.hlt();
        ++halts;
    }
    EXPECT_EQ(halts, 32);
    EXPECT_EQ(bios_clock.count, 32u);
    EXPECT_LT(fe->now, tick_due_ns(32) + 10 * WINDOW_QUANTUM_NS);
}

TEST_F(CpuTest, RetraceWaitIdlesToTheEdge) {
    // Wait for the start of the next vertical retrace, then for its end,
    // as the program's retrace waits do.
    while (cpu.in(0x3DA) & 8) {}
    long polls = 0;
    while (!(cpu.in(0x3DA) & 8)) ++polls;
    const uint64_t start = fe->now;
    EXPECT_LT(polls, 50 * long(IDLE_POLL_WINDOWS));  // ~16 ms would be 16000 polls
    while (cpu.in(0x3DA) & 8) ++polls;
    EXPECT_GT(fe->now, start);
    EXPECT_LE(fe->now - start, 3'000'000u);  // a retrace pulse, not a frame
    EXPECT_GT(fe->now, 16'000'000u);         // a whole frame went by
}

TEST_F(CpuTest, OtherWindowsBreakAnIdleRun) {
    // Polls mixed with other work (a port write each time) are no wait.
    for (int i = 0; i < 1000; ++i) {
        bios_clock.read();
        cpu.out(0x80, 0);
    }
    EXPECT_EQ(fe->now, 2000 * WINDOW_QUANTUM_NS);
    // The same polls alone are.
    for (uint32_t i = 0; i < IDLE_POLL_WINDOWS; ++i) bios_clock.read();
    EXPECT_GT(fe->now, 2000 * WINDOW_QUANTUM_NS + IDLE_POLL_WINDOWS * WINDOW_QUANTUM_NS);
}

void select_colour_3() {
    cpu.out(0x3CE, GC_DATA_ROTATE);
    cpu.out(0x3CF, 0x10);
    cpu.out(0x3CE, GC_ENABLE_SET_RESET);
    cpu.out(0x3CF, 0x00);
    cpu.out(0x3C4, SEQ_MAP_MASK);
    cpu.out(0x3C5, 0x03);
}

TEST_F(CpuTest, WaitThatReselectsItsDrawingColourIdles) {
    // An idle pass of an editor's command loop: select the drawing colour
    // (function, enable set/reset, map mask: the values they hold), read the
    // mouse motion, look for a key.  Nothing changes, so it is a wait.
    video_bios.set_mode(0x10);
    const uint64_t when = 2'000'000'000;
    fe->at(when, VirtualFrontEnd::Event::KeyByte, 0x1E);
    long passes = 0;
    while (!bios_keyboard.check()) {
        select_colour_3();
        int16_t dx, dy;
        mouse.motion(&dx, &dy);
        ++passes;
    }
    EXPECT_GE(fe->now, when);
    EXPECT_LT(fe->now, when + 2 * IDLE_POLL_WINDOWS * WINDOW_QUANTUM_NS);
    EXPECT_LT(passes, 20000L);  // spinning would take some 250000 passes
    EXPECT_EQ(ega.gc[GC_DATA_ROTATE], 0x10);
    EXPECT_EQ(ega.seq[SEQ_MAP_MASK], 0x03);
}

TEST_F(CpuTest, WorkIsNoWait) {
    // Polls mixed with drawing, or with register writes that change the
    // write state, and a long run of colour selections without polls (a
    // redraw passing over items outside the view) cost their quanta and
    // skip no time.
    video_bios.set_mode(0x10);
    struct Case {
        const char* what;
        bool poll;
        int windows;  // per pass, the poll included
        void (*work)(int i);
    };
    const Case cases[] = {
        {"video memory", true, 1, [](int i) {
             ega.read(uint16_t(i));
             ega.write(uint16_t(i), 0xFF);
         }},
        {"new bit masks", true, 3, [](int i) {
             cpu.out(0x3CE, GC_BIT_MASK);
             cpu.out(0x3CF, uint8_t(0x80 >> (i & 7)));
         }},
        {"the same colour again, no polls", false, 6, [](int) { select_colour_3(); }},
    };
    for (const Case& c : cases) {
        const uint64_t t0 = fe->now;
        for (int i = 0; i < 1000; ++i) {
            if (c.poll) bios_keyboard.check();
            c.work(i);
        }
        EXPECT_EQ(fe->now - t0, 1000u * c.windows * WINDOW_QUANTUM_NS) << c.what;
    }
}

TEST_F(CpuTest, BusyLoopCostAndTicksDuringIt) {
    const uint64_t t0 = fe->now;
    cpu.busy_loop(6500);  // one tone unit
    EXPECT_EQ(fe->now - t0, 6500 * BUSY_LOOP_ITERATION_NS);

    // 45000 iterations = 180 ms: three ticks arrive during the loop.
    cpu.busy_loop(45000);
    EXPECT_EQ(bios_clock.count, 3u);

    // With interrupts disabled they wait and then arrive one per window.
    cpu.cli();
    cpu.busy_loop(45000);
    EXPECT_EQ(bios_clock.count, 3u);
    cpu.sti();
    EXPECT_EQ(bios_clock.count, 4u);
    cpu.busy_loop(2 * TICK_CATCH_UP_NS / BUSY_LOOP_ITERATION_NS + 1);
    EXPECT_EQ(bios_clock.count, 6u);
    cpu.busy_loop(10 * TICK_CATCH_UP_NS / BUSY_LOOP_ITERATION_NS);
    EXPECT_EQ(bios_clock.count, 7u);  // all four caught up, none more
}

TEST_F(CpuTest, WindowsCostTheirQuantum) {
    const uint64_t t0 = fe->now;
    cpu.window();
    cpu.in(0x61);
    cpu.out(0x80, 0);
    EXPECT_EQ(fe->now - t0, 3 * WINDOW_QUANTUM_NS);
}

TEST_F(CpuTest, PortBus) {
    EXPECT_EQ(cpu.in(0x80), 0xFF);  // nothing there
    cpu.out(0x80, 0x12);            // ignored
    cpu.out(0x20, 0x20);            // end of interrupt: accepted

    const uint32_t g = ega.generation;
    cpu.out(0x3D8, 0x0E);
    cpu.out(0x3D9, 0x10);
    EXPECT_EQ(cga.mode_control, 0x0E);
    EXPECT_EQ(cga.colour_select, 0x10);
    EXPECT_GT(ega.generation, g);

    for (uint16_t port : {uint16_t(0x3BA), uint16_t(0x3DA)}) {
        ega.attr_flipflop_data = true;
        cpu.in(port);
        EXPECT_FALSE(ega.attr_flipflop_data) << std::hex << port;
    }

    keyboard.data_port = 0x2E;
    EXPECT_EQ(cpu.in(0x60), 0x2E);
}

TEST_F(CpuTest, SoftwareInterruptCallsTheVector) {
    cpu.set_vector(0x1B, cpu.register_handler(&counting_timer));
    cpu.int_n(0x1B);
    EXPECT_EQ(trace.timer, 1);
}

uint8_t bytes_seen[8];
int bytes_count = 0;
void record_byte() {
    const uint8_t b = cpu.in(0x60);
    if (bytes_count < 8) bytes_seen[bytes_count++] = b;
}

TEST_F(CpuTest, QueuedEventsArriveInTimeOrder) {
    cpu.set_vector(9, cpu.register_handler(&record_byte));
    bytes_count = 0;
    fe->at(30'000'000, VirtualFrontEnd::Event::KeyByte, 0x30);
    fe->at(10'000'000, VirtualFrontEnd::Event::KeyByte, 0x10);
    fe->at(20'000'000, VirtualFrontEnd::Event::KeyByte, 0x20);
    fe->at(20'000'000, VirtualFrontEnd::Event::KeyByte, 0x21);  // same time: in order given
    for (int i = 0; i < 4; ++i) cpu.hlt();
    ASSERT_EQ(bytes_count, 4);
    EXPECT_EQ(bytes_seen[0], 0x10);
    EXPECT_EQ(bytes_seen[1], 0x20);
    EXPECT_EQ(bytes_seen[2], 0x21);
    EXPECT_EQ(bytes_seen[3], 0x30);
    EXPECT_GE(fe->now, 30'000'000u);
    EXPECT_LT(fe->now, tick_due_ns(1));  // no tick was needed to wake up
}

// The windows' fast path delivers at the same windows as the full path: a
// window is the first at or after the moment something falls due, also for
// input queued after the window before computed its quiet time, and for a
// key that the controller holds already.
TEST_F(CpuTest, WindowsDeliverAtTheSameMomentsOnTheFastPath) {
    cpu.set_vector(8, cpu.register_handler(&counting_timer));
    cpu.set_vector(9, cpu.register_handler(&counting_key));
    cpu.window();  // computes the quiet time up to the first tick
    fe->at(5500, VirtualFrontEnd::Event::KeyByte, 0x1E);
    while (trace.key == 0) cpu.window();
    // Delivered at the first window at or after 5.5 us (6 us); the
    // handler's read of port 60h is a window of its own.
    EXPECT_EQ(fe->now, 7000u);
    // The first tick, at the first window at or after its due time.
    const uint64_t due = tick_due_ns(1);
    while (trace.timer == 0) cpu.window();
    EXPECT_EQ(fe->now, (due / WINDOW_QUANTUM_NS + 1) * WINDOW_QUANTUM_NS);
    EXPECT_EQ(trace.key, 1);
    // A key the controller holds is delivered at the next window.
    keyboard.send(0x9E);
    const uint64_t before = fe->now;
    cpu.window();
    EXPECT_EQ(trace.key, 2);
    EXPECT_EQ(fe->now, before + 2 * WINDOW_QUANTUM_NS);
    // The fast path costs its quantum exactly.
    const uint64_t t = fe->now;
    for (int i = 0; i < 1000; ++i) cpu.window();
    EXPECT_EQ(fe->now, t + 1000 * WINDOW_QUANTUM_NS);
    EXPECT_STREQ(trace.log, "KTK");
}

using CpuDeathTest = CpuTest;

TEST_F(CpuDeathTest, TerminateEndsTheRunWithItsCode) {
    EXPECT_EXIT(front_end().terminate(3), ::testing::ExitedWithCode(3), "");
}

TEST_F(CpuDeathTest, HungWaitEndsAtTheBudget) {
    fe->budget_ns = 2'000'000'000;
    EXPECT_DEATH(bios_keyboard.read(), "budget exceeded");
}

} // namespace
