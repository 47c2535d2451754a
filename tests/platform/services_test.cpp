// Interrupt hooks, the critical-error handler, the mouse, tones and timed
// waits.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform_fixture.h"
#include "support/temp_directory.h"

// A display back-end's vector hooks that count their calls: this test
// program's own definitions, which the link takes before the EGA program's
// empty ones in its back-end library.
int g_font_vector_installs = 0, g_font_vector_restores = 0;
bool g_font_hook_with_interrupts = true;
void install_upper_font_vector() {
    ++g_font_vector_installs;
    g_font_hook_with_interrupts = pc::cpu.interrupts_enabled;
}
void restore_upper_font_vector() {
    ++g_font_vector_restores;
    g_font_hook_with_interrupts = pc::cpu.interrupts_enabled;
}

namespace {

constexpr uint64_t MS = 1000000ull;
constexpr uint64_t TICK_NS = pc::TICK_NS_NUM / pc::PIT_HZ;

// ---------------------------------------------------------------------------
// Vectors

TEST(InterruptVectors, InstallKeepsTheOldVectorsAndRestoreGivesThemBack) {
    pc::reset_machine(pc::MachineConfig{});
    reset_platform();
    const pc::FarPtr old9 = pc::cpu.get_vector(0x09), old1b = pc::cpu.get_vector(0x1B),
                     old23 = pc::cpu.get_vector(0x23), old24 = pc::cpu.get_vector(0x24);
    pc::bda.bytes[0x10] = 0x1F;
    pc::bda.bytes[0x11] = 0x42;

    g_font_vector_installs = g_font_vector_restores = 0;
    install_interrupt_vectors();
    EXPECT_TRUE(pc::cpu.interrupts_enabled);
    EXPECT_EQ(g_font_vector_installs, 1);
    EXPECT_EQ(g_font_vector_restores, 0);
    EXPECT_FALSE(g_font_hook_with_interrupts);
    EXPECT_EQ(platform.saved_int9, old9);
    EXPECT_EQ(platform.saved_int1b, old1b);
    EXPECT_EQ(platform.saved_int24, old24);
    EXPECT_EQ(pc::cpu.resolve_handler(pc::cpu.get_vector(0x09)), &key_interrupt_handler);
    EXPECT_EQ(pc::cpu.resolve_handler(pc::cpu.get_vector(0x1B)), &ignore_interrupt);
    EXPECT_EQ(pc::cpu.resolve_handler(pc::cpu.get_vector(0x23)), &ignore_interrupt);
    EXPECT_EQ(pc::cpu.resolve_handler(pc::cpu.get_vector(0x24)), &critical_error_handler);
    EXPECT_NE(pc::cpu.get_vector(0x23), old23);
    for (int i = 0x78; i <= 0x7B; ++i) EXPECT_EQ(pc::bda.bytes[i], 8) << i;
    EXPECT_EQ(pc::bda.bytes[0x10], 0x2F);  // bit 4 cleared, bit 5 set, others kept
    EXPECT_EQ(pc::bda.bytes[0x11], 0x42);

    g_font_hook_with_interrupts = true;
    restore_interrupt_vectors();
    EXPECT_TRUE(pc::cpu.interrupts_enabled);
    EXPECT_EQ(g_font_vector_restores, 1);
    EXPECT_FALSE(g_font_hook_with_interrupts);
    EXPECT_EQ(pc::cpu.get_vector(0x09), old9);
    EXPECT_EQ(pc::cpu.get_vector(0x1B), old1b);
    EXPECT_EQ(pc::cpu.get_vector(0x24), old24);
    // Interrupt 23h, the time-outs and the equipment word stay as set.
    EXPECT_EQ(pc::cpu.resolve_handler(pc::cpu.get_vector(0x23)), &ignore_interrupt);
    EXPECT_EQ(pc::bda.bytes[0x78], 8);
    EXPECT_EQ(pc::bda.bytes[0x10], 0x2F);
}

TEST_F(PlatformTest, AfterRestoreKeysGoToTheBiosAlone) {
    restore_interrupt_vectors();
    type({0x1E, 0x9E});
    EXPECT_FALSE(peek_key());
    pc::KeyWord w;
    ASSERT_TRUE(pc::bios_keyboard.check(&w));
    EXPECT_EQ(w.ch, 'a');
}

int g_old_break_calls = 0;
void old_break_handler() { ++g_old_break_calls; }

TEST_F(PlatformTest, CtrlBreakDoesNotReachTheOldBreakHandler) {
    // A break handler in place before the program's.
    restore_interrupt_vectors();
    pc::cpu.set_vector(0x1B, pc::cpu.register_handler(old_break_handler));
    install_interrupt_vectors();
    g_old_break_calls = 0;

    // The BIOS calls interrupt 1Bh on Ctrl+Break (Ctrl+Scroll Lock, and
    // E0 46 of the enhanced keyboard); ours returns at once.
    type({0x1D, 0x46, 0xC6, 0xE0, 0x46, 0xE0, 0xC6, 0x9D});
    pc::cpu.int_n(0x23);
    EXPECT_EQ(g_old_break_calls, 0);
    EXPECT_EQ(drain(), (std::vector<uint8_t>{KEY_SCROLL_LOCK, KEY_SCROLL_LOCK}));

    // Given back, the old handler is reached again.
    restore_interrupt_vectors();
    type({0x1D, 0x46, 0xC6, 0x9D});
    EXPECT_EQ(g_old_break_calls, 1);
}

// ---------------------------------------------------------------------------
// Critical error

class CriticalErrorTest : public PlatformTest {
protected:
    void SetUp() override {
        dir = make_temp_directory("platform");
        ASSERT_FALSE(dir.empty());
        start(drive_c_on(dir));
    }
    void TearDown() override { remove_temp_directory(dir); }
    std::string dir;
};

TEST_F(CriticalErrorTest, AWriteProtectedDiskFailsTheCallAtOnceWithTheCallersRequest) {
    pc::dos.fault[2] = pc::DiskFault::WriteProtected;
    const uint64_t t0 = fe->now;
    const pc::DosResult r = pc::dos.create("C:\\BOARD.PCB", 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.ax, 0x3C00);  // the caller's request where the error code would be
    EXPECT_LT(fe->now - t0, TICK_NS);  // no prompt, no retries
    struct stat st;
    EXPECT_NE(stat((dir + "/BOARD.PCB").c_str(), &st), 0);
    EXPECT_FALSE(fe->terminated);

    // Under the handler found at start-up the same failure ends differently.
    restore_interrupt_vectors();
    const pc::DosResult before = pc::dos.create("C:\\BOARD.PCB", 0);
    EXPECT_FALSE(before.ok);
    EXPECT_EQ(before.ax, pc::DOS_FAIL_ON_INT24);
    install_interrupt_vectors();

    // The disk comes back: the program goes on as before.
    pc::dos.fault[2] = pc::DiskFault::None;
    const pc::DosResult ok = pc::dos.create("C:\\BOARD.PCB", 0);
    ASSERT_TRUE(ok.ok);
    EXPECT_TRUE(pc::dos.close(ok.ax).ok);
}

// ---------------------------------------------------------------------------
// Mouse

struct VectorCase {
    const char* name;
    char tally[13];  // vectors 34h..3Fh by letter, '0' for an empty vector
    char mouse;      // vector 33h
    bool is_default;
};

pc::FarPtr vector_for(char c) {
    return c == '0' ? pc::FarPtr{} : pc::FarPtr{uint16_t(0x100 * (c - 'A' + 1)), 0xF000};
}

TEST_F(PlatformTest, MouseVectorIsDefaultWhenItIsTheMostFrequentOfThe34hTo3FhVectors) {
    const VectorCase cases[] = {
        {"all alike, mouse alike", "AAAAAAAAAAAA", 'A', true},
        {"all alike, mouse elsewhere", "AAAAAAAAAAAA", 'M', false},
        {"majority later in the table", "ABCBDBBEBFBG", 'B', true},
        {"not the majority", "ABCBDBBEBFBG", 'A', false},
        {"tie: the earliest wins", "BABABABABABA", 'B', true},
        {"tie: the later loses", "BABABABABABA", 'A', false},
        {"all distinct: the first", "ABCDEFGHIJKL", 'A', true},
        {"all distinct: another", "ABCDEFGHIJKL", 'C', false},
        {"empty mouse vector", "AAAAAAAAAAAA", '0', true},
        {"empty vectors are counted too", "0000000AAAAA", 'A', false},
        {"an empty vector wins a tie as the earliest", "000000AAAAAA", 'A', false},
    };
    for (const VectorCase& c : cases) {
        for (int i = 0; i < 12; ++i) pc::cpu.set_vector(uint8_t(0x34 + i), vector_for(c.tally[i]));
        pc::cpu.set_vector(0x33, vector_for(c.mouse));
        EXPECT_EQ(is_mouse_vector_default(), c.is_default) << c.name;
    }
}

TEST(MouseVector, FollowsTheMachinesDriver) {
    pc::MachineConfig config;
    config.mouse_installed = true;
    pc::reset_machine(config);
    EXPECT_FALSE(is_mouse_vector_default());
    config.mouse_installed = false;
    pc::reset_machine(config);
    EXPECT_TRUE(is_mouse_vector_default());
}

class MouseButtonsTest : public PlatformTest {
protected:
    static void click(int button, int times = 1) {
        for (int i = 0; i < times; ++i) {
            pc::mouse.host_button(button, true);
            pc::mouse.host_button(button, false);
        }
    }
};

TEST_F(MouseButtonsTest, LeftIsReadBeforeRightAndManyPressesGiveOneKey) {
    platform.has_mouse = 1;
    click(1);
    click(0, 3);
    poll_mouse_buttons();
    EXPECT_EQ(drain(), (std::vector<uint8_t>{KEY_RETURN, KEY_ESC}));
    poll_mouse_buttons();  // the counts were cleared by the poll
    EXPECT_FALSE(peek_key());
}

TEST_F(MouseButtonsTest, ThreeButtonsReadTheMiddleOneAsPLast) {
    platform.pointer_buttons = 3;
    type({0x2D, 0xAD});  // x waits already
    click(2);
    click(1);
    click(0);
    poll_mouse_buttons();
    EXPECT_EQ(drain(), (std::vector<uint8_t>{KEY_RETURN, KEY_ESC, 'p', 'x'}));
}

TEST_F(MouseButtonsTest, TwoButtonsNeverReadTheMiddleOne) {
    ASSERT_EQ(platform.pointer_buttons, 2);
    click(2);
    poll_mouse_buttons();
    EXPECT_FALSE(peek_key());
    EXPECT_EQ(pc::mouse.button_presses(2), 1);  // still unread
}

TEST_F(MouseButtonsTest, LeftRightPollLeavesTheMiddleButton) {
    platform.pointer_buttons = 3;
    click(2);
    click(1);
    poll_mouse_left_right();
    EXPECT_EQ(drain(), std::vector<uint8_t>{KEY_ESC});
    EXPECT_EQ(pc::mouse.button_presses(2), 1);
}

TEST_F(MouseButtonsTest, MiddleButtonPassesTheCapsLockRule) {
    caps_lock_on();
    platform.pointer_buttons = 3;
    click(2);
    poll_mouse_buttons();
    const uint8_t stored = get_key();
    EXPECT_EQ(stored, 'P');
    EXPECT_EQ(caps_lock_adjust(stored), 'p');
}

// ---------------------------------------------------------------------------
// Tones

constexpr uint64_t UNIT_NS = uint64_t(TONE_UNIT_LOOPS) * pc::BUSY_LOOP_ITERATION_NS;
constexpr uint64_t PORT_SLACK_NS = 50000;  // the port accesses around the loop

// The tone just played, the log cleared before it.  The speaker is switched on before the new divisor
// is loaded, so a tone may be preceded by a blip of the previous pitch.
const pc::ToneLogEntry& last_tone() {
    EXPECT_GE(pc::speaker.log_count, 1);
    for (int i = 0; i + 1 < pc::speaker.log_count; ++i) EXPECT_LT(pc::speaker.log[i].duration_ns, PORT_SLACK_NS);
    return pc::speaker.log[pc::speaker.log_count > 0 ? pc::speaker.log_count - 1 : 0];
}

TEST_F(PlatformTest, ToneLengthCountsBusyLoopUnitsAndZeroMeans256) {
    struct Case {
        uint16_t divisor;
        uint8_t length;
        uint64_t units;
    } cases[] = {{0x400, 1, 1}, {0x700, 5, 5}, {0xC00, 255, 255}, {0x900, 0, 256}};
    for (const Case& c : cases) {
        pc::speaker.clear_log();
        const uint64_t t0 = fe->now;
        play_tone(c.divisor, c.length);
        const pc::ToneLogEntry& tone = last_tone();
        EXPECT_EQ(tone.divisor, c.divisor);
        EXPECT_GE(tone.duration_ns, c.units * UNIT_NS);
        EXPECT_LE(tone.duration_ns, c.units * UNIT_NS + PORT_SLACK_NS);
        EXPECT_GE(fe->now - t0, c.units * UNIT_NS);
        EXPECT_FALSE(pc::speaker.sounding());
    }
}

TEST_F(PlatformTest, BeepAndToneKeepTheOtherSpeakerPortBitsAndTheInterruptState) {
    pc::cpu.out(0x61, 0x0C);
    beep();
    EXPECT_EQ(last_tone().divisor, BEEP_DIVISOR);
    EXPECT_NEAR(last_tone().frequency_hz(), 1165.2, 0.1);
    EXPECT_GE(last_tone().duration_ns, UNIT_NS);
    EXPECT_EQ(pc::cpu.in(0x61), 0x0C);

    pc::speaker.clear_log();
    pc::cpu.cli();
    play_tone(KEY_ERROR_DIVISOR, 1);
    EXPECT_FALSE(pc::cpu.interrupts_enabled);
    pc::cpu.sti();
    EXPECT_EQ(last_tone().divisor, KEY_ERROR_DIVISOR);
}

// ---------------------------------------------------------------------------
// Timed waits

class WaitTest : public PlatformTest {
protected:
    void start_at(uint32_t ticks) {
        pc::MachineConfig config;
        config.start_ticks = ticks;
        start(config);
    }
};

TEST_F(WaitTest, TickWaitsCountChangesOfTheTickCount) {
    start_at(1000);
    const uint64_t t0 = fe->now;
    delay_tick_pairs(0);
    EXPECT_EQ(pc::bios_clock.count, 1000u);
    EXPECT_LT(fe->now - t0, TICK_NS / 10);

    wait_next_tick();
    EXPECT_EQ(pc::bios_clock.count, 1001u);
    delay_tick_pairs(3);
    EXPECT_EQ(pc::bios_clock.count, 1007u);
    delay_tick_pairs(255);
    EXPECT_EQ(pc::bios_clock.count, 1517u);
}

TEST_F(WaitTest, WaitTicksOrKeyWaitsSixteenTicksAUnit) {
    start_at(0x1234);
    wait_ticks_or_key(5);
    EXPECT_EQ(pc::bios_clock.count, 0x1234u + 80);
    wait_ticks_or_key(0);
    EXPECT_EQ(pc::bios_clock.count, 0x1234u + 80);
}

TEST_F(WaitTest, WaitTicksOrKeyEndsAtTheTargetAcrossA16BitWrap) {
    start_at(0x1FFF0);
    wait_ticks_or_key(2);
    EXPECT_EQ(pc::bios_clock.count, 0x1FFF0u + 32);
}

TEST_F(WaitTest, AKeyAlreadyWaitingIsDiscardedAndAKeyTypedDuringTheWaitEndsIt) {
    start_at(5000);
    type({0x2D, 0xAD});  // x, typed ahead
    push_key_front(KEY_F2);
    fe->at(fe->now + 1000 * MS, pc::VirtualFrontEnd::Event::KeyByte, 0x1F);  // s
    fe->at(fe->now + 1100 * MS, pc::VirtualFrontEnd::Event::KeyByte, 0x9F);
    const uint32_t c0 = pc::bios_clock.count;
    wait_ticks_or_key(5);
    const uint32_t waited = pc::bios_clock.count - c0;
    EXPECT_GE(waited, 17u);
    EXPECT_LE(waited, 20u);
    EXPECT_EQ(drain(), std::vector<uint8_t>{'s'});
}

TEST_F(WaitTest, AMouseButtonEndsTheWaitWhenAMouseIsPresent) {
    start_at(5000);
    platform.has_mouse = 1;
    pc::mouse.host_button(0, true);
    pc::mouse.host_button(0, false);
    const uint32_t c0 = pc::bios_clock.count;
    wait_ticks_or_key(5);
    EXPECT_LE(pc::bios_clock.count - c0, 1u);
    EXPECT_EQ(drain(), std::vector<uint8_t>{KEY_RETURN});
}

TEST_F(WaitTest, WithoutAMouseTheWaitLeavesTheButtonsAlone) {
    start_at(5000);
    ASSERT_EQ(platform.has_mouse, 0);
    pc::mouse.host_button(0, true);
    pc::mouse.host_button(0, false);
    wait_ticks_or_key(1);
    EXPECT_EQ(pc::bios_clock.count, 5016u);
    EXPECT_FALSE(peek_key());
    EXPECT_EQ(pc::mouse.button_presses(0), 1);  // never asked for
}

TEST_F(WaitTest, AWaitAcrossMidnightEndsAtTheFirstReadingAfterIt) {
    struct Case {
        uint32_t ticks_to_midnight;
        uint8_t n;
    } cases[] = {
        {10, 5},
        // The count's low 16 bits go from 0xFFD8 round to 0: only the
        // midnight flag can end this wait early.
        {0xB0 + 40, 255},
    };
    for (const Case& c : cases) {
        start_at(pc::TICKS_PER_DAY - c.ticks_to_midnight);
        wait_ticks_or_key(c.n);
        EXPECT_EQ(pc::bios_clock.count, 0u) << c.ticks_to_midnight;
        EXPECT_FALSE(pc::bios_clock.read().midnight);  // the wait took the flag
    }
}

// A timer handler that now and then counts two ticks in one interrupt, as
// when the machine catches up after a stall.
pc::FarPtr g_bios_timer;
uint32_t g_skip_at = 0;
void skipping_timer_handler() {
    pc::cpu.call_as_interrupt(g_bios_timer);
    if (pc::bios_clock.count == g_skip_at) pc::cpu.call_as_interrupt(g_bios_timer);
}

TEST_F(WaitTest, WaitTicksOrKeyEndsEvenWhenTheTargetTickIsNeverSeen) {
    start_at(0x12AF);  // target 0x12FF
    g_bios_timer = pc::cpu.get_vector(0x08);
    g_skip_at = 0x12FF;
    pc::cpu.set_vector(0x08, pc::cpu.register_handler(skipping_timer_handler));
    wait_ticks_or_key(5);
    EXPECT_EQ(pc::bios_clock.count, 0x1300u);
}

}  // namespace
