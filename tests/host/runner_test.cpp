// The headless runner: input pacing and translation through the PC, run
// steps on virtual time, exit, scripts and determinism.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/headless.h"
#include "host/screen.h"
#include "host/stop_signals.h"
#include "pc/machine.h"

namespace {

constexpr uint64_t MS = host::NS_PER_MS;

// ---------------------------------------------------------------------------
// A program that records every keyboard byte in its own INT 9 handler
// (chaining to the BIOS) and every key the BIOS buffers.

struct SeenByte {
    uint8_t byte;
    uint64_t at_ns;
};
std::vector<SeenByte> seen;
std::vector<pc::KeyWord> keys;
pc::FarPtr previous_int9;

void recording_int9() {
    seen.push_back({pc::cpu.in(0x60), pc::now_ns()});
    pc::cpu.call_as_interrupt(previous_int9);
}

void recording_program() {
    previous_int9 = pc::cpu.get_vector(9);
    pc::cpu.cli();
    pc::cpu.set_vector(9, pc::cpu.register_handler(recording_int9));
    pc::cpu.sti();
    for (;;) {
        pc::KeyWord k = pc::bios_keyboard.read();
        keys.push_back(k);
        if (k.ch == 'q') pc::dos.terminate(5);
    }
}

void busy_program() {
    for (;;) pc::cpu.busy_loop(1000);
}

void halting_program() {
    for (;;) pc::cpu.hlt();
}

std::vector<uint8_t> seen_bytes() {
    std::vector<uint8_t> v;
    for (const SeenByte& s : seen) v.push_back(s.byte);
    return v;
}

class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        seen.clear();
        keys.clear();
    }
    void start(void (*entry)()) { runner.start(entry, pc::MachineConfig{}); }
    host::Runner runner;
};

TEST_F(RunnerTest, TypedTextReachesTheProgramWithShift) {
    start(recording_program);
    ASSERT_TRUE(runner.type("aB!\n"));
    EXPECT_TRUE(runner.run_until_idle());
    const std::vector<uint8_t> expected = {0x1E, 0x9E, 0x2A, 0x30, 0xB0, 0xAA, 0x2A,
                                           0x02, 0x82, 0xAA, 0x1C, 0x9C};
    EXPECT_EQ(seen_bytes(), expected);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].ch, 'a');
    EXPECT_EQ(keys[1].ch, 'B');
    EXPECT_EQ(keys[2].ch, '!');
    EXPECT_EQ(keys[3].ch, 0x0D);
    EXPECT_EQ(keys[3].scan, 0x1C);
    EXPECT_FALSE(runner.type("\x01"));  // no key types it: nothing is queued
    EXPECT_FALSE(runner.tap("NoSuchKey"));
    EXPECT_TRUE(runner.run_until_idle());
    EXPECT_EQ(seen.size(), expected.size());
}

TEST_F(RunnerTest, TapHoldsTheKeyAndGreyKeysCarryThePrefix) {
    start(recording_program);
    runner.run_for(100);
    const uint64_t t0 = runner.now_ns();
    ASSERT_TRUE(runner.tap("GreyUp"));
    ASSERT_TRUE(runner.tap("Up"));
    runner.run_until_idle();
    const std::vector<uint8_t> expected = {0xE0, 0x48, 0xE0, 0xC8, 0x48, 0xC8};
    ASSERT_EQ(seen_bytes(), expected);
    // Make at once, break TAP_HOLD later, the next key INPUT_GAP after that.
    EXPECT_LT(seen[1].at_ns - t0, 1 * MS);
    EXPECT_NEAR(double(seen[3].at_ns - seen[1].at_ns), double(host::TAP_HOLD_NS), double(MS));
    EXPECT_NEAR(double(seen[4].at_ns - seen[3].at_ns), double(host::INPUT_GAP_NS), double(MS));
}

TEST_F(RunnerTest, HoldSendsTypematicMakes) {
    start(recording_program);
    ASSERT_TRUE(runner.hold("Right", 800));
    runner.run_until_idle();
    // Makes at 0, 500, 591.7, 683.5, 775.2 ms; the break at 800 ms.
    const std::vector<uint8_t> expected = {0x4D, 0x4D, 0x4D, 0x4D, 0x4D, 0xCD};
    ASSERT_EQ(seen_bytes(), expected);
    const uint64_t t0 = seen[0].at_ns;
    EXPECT_NEAR(double(seen[1].at_ns - t0), 500.0 * MS, double(MS));
    EXPECT_NEAR(double(seen[4].at_ns - seen[1].at_ns), 3 * double(host::TYPEMATIC_PERIOD_NS), double(MS));
    EXPECT_NEAR(double(seen[5].at_ns - t0), 800.0 * MS, double(MS));
    // Without Num Lock the keypad's Right buffers a key with char 0 per make.
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[4].scan, 0x4D);
    EXPECT_EQ(keys[4].ch, 0);
}

TEST_F(RunnerTest, RunStepsFollowVirtualTime) {
    start(halting_program);
    runner.run_for(250);
    EXPECT_GE(runner.now_ns(), 250 * MS);
    EXPECT_LT(runner.now_ns(), 251 * MS);
    runner.run_ticks(10);
    EXPECT_NEAR(double(runner.now_ns()), 250.0 * MS + double(host::ticks_ns(10)), double(MS));
    // A waiting program is idle once input has settled.
    runner.tap("Space");
    const uint64_t t = runner.now_ns();
    EXPECT_TRUE(runner.run_until_idle());
    EXPECT_GE(runner.now_ns(), t + host::TAP_HOLD_NS + host::SETTLE_NS);
    EXPECT_LT(runner.now_ns(), t + host::TAP_HOLD_NS + host::SETTLE_NS + 60 * MS);
}

TEST_F(RunnerTest, ABusyProgramIsStoppedAtTheCap) {
    start(busy_program);
    EXPECT_FALSE(runner.run_until_idle(2000));
    EXPECT_GE(runner.now_ns(), 2000 * MS);
    EXPECT_LT(runner.now_ns(), 2001 * MS);
    runner.run_for(100);
    EXPECT_LT(runner.now_ns(), 2101 * MS);
    EXPECT_FALSE(runner.exited());
}

TEST_F(RunnerTest, TerminateEndsTheRunWithItsCode) {
    start(recording_program);
    runner.type("xq");
    EXPECT_FALSE(runner.run_until_idle());
    EXPECT_TRUE(runner.exited());
    EXPECT_EQ(runner.exit_code(), 5);
    const uint64_t t = runner.now_ns();
    runner.run_for(1000);  // nothing runs any more
    EXPECT_EQ(runner.now_ns(), t);
    // A new run on the same stack starts afresh.
    seen.clear();
    keys.clear();
    start(recording_program);
    runner.type("q");
    runner.run_until_idle();
    EXPECT_TRUE(runner.exited());
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(RunnerTest, TimeOfDayAndMouseInput) {
    start(halting_program);
    runner.set_time_of_day(23, 59, 59);
    runner.mouse_move(10, -4);
    runner.mouse_click(0);
    runner.mouse_down(1);
    runner.run_for(2000);
    EXPECT_TRUE(pc::bios_clock.midnight_flag);
    EXPECT_LT(pc::bios_clock.count, 40u);
    int16_t dx = 0, dy = 0;
    pc::mouse.motion(&dx, &dy);
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, -4);
    EXPECT_EQ(pc::mouse.button_presses(0), 1);
    EXPECT_EQ(pc::mouse.button_presses(1), 1);
    EXPECT_TRUE(pc::mouse.down_[1]);
    EXPECT_FALSE(pc::mouse.down_[0]);
}

// ---------------------------------------------------------------------------
// Scripts

TEST_F(RunnerTest, ScriptCommandsDriveInputAndFaults) {
    start(recording_program);
    std::string error;
    const char* script =
        "# comment line\n"
        "wait 100ms\n"
        "tap F2 Esc      # two keys\n"
        "press LShift\n"
        "tap a\n"
        "release LShift\n"
        "type \"x \\\"y\\\"\"\n"
        "hold Del 600 ms\n"
        "byte FF\n"
        "mouse move 3 4\n"
        "mouse click right\n"
        "time 12:30\n"
        "printer paper-out\n"
        "disk-full 100\n"
        "fault a: not-ready\n"
        "fault C write-protect\n"
        "wait 2s\n";
    ASSERT_TRUE(runner.run_script(script, &error)) << error;
    ASSERT_GE(keys.size(), 7u);
    EXPECT_EQ(keys[0].scan, 0x3C);  // F2
    EXPECT_EQ(keys[1].ch, 0x1B);
    EXPECT_EQ(keys[2].ch, 'A');
    EXPECT_EQ(keys[3].ch, 'x');
    EXPECT_EQ(keys[4].ch, ' ');
    EXPECT_EQ(keys[5].ch, '"');
    EXPECT_EQ(keys[6].ch, 'y');
    int dels = 0;
    for (uint8_t b : seen_bytes()) dels += b == 0x53;
    EXPECT_EQ(dels, 3);  // the make and repeats at 500 and 591.7 ms
    EXPECT_EQ(seen_bytes().back(), 0xFF);
    EXPECT_EQ(pc::printer.state, pc::PrinterState::OutOfPaper);
    EXPECT_EQ(pc::dos.disk_free_bytes, 100);
    EXPECT_EQ(pc::dos.fault[0], pc::DiskFault::NotReady);
    EXPECT_EQ(pc::dos.fault[2], pc::DiskFault::WriteProtected);
    EXPECT_EQ(pc::mouse.button_presses(1), 1);
    pc::DosTime t = pc::ticks_to_time(pc::bios_clock.count);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 30);

    ASSERT_TRUE(runner.run_script("printer fail-after 3\nprinter ready\nfault c none\ndisk-full off\n", &error))
        << error;
    EXPECT_EQ(pc::printer.state, pc::PrinterState::Ready);
    EXPECT_EQ(pc::printer.fail_after_bytes, -1);
    EXPECT_EQ(pc::dos.fault[2], pc::DiskFault::None);
    EXPECT_EQ(pc::dos.disk_free_bytes, -1);
}

TEST_F(RunnerTest, ScriptErrorsNameTheLine) {
    start(recording_program);
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1s\nfrobnicate\n", "line 2: unknown command 'frobnicate'"},
        {"tap Esc NoKey\n", "line 1: unknown key 'NoKey'"},
        {"\n\nwait 5 parsecs\n", "line 3: use: wait DURATION (500ms, 2s, 10 ticks) or wait idle"},
        {"type \"open\n", "line 1: unterminated string"},
        {"time 24:00\n", "line 1: use: time HH:MM[:SS]"},
        {"mouse click thumb\n", "line 1: use: mouse down|up|click left|right|middle"},
        {"printer on fire\n", "line 1: use: printer off|ready|paper-out|fail-after N"},
        {"fault CC none\n", "line 1: use: fault DRIVE write-protect|not-ready|general-failure|none"},
        {"byte 100\n", "line 1: use: byte HEX (00-FF)"},
        {"hold Esc\n", "line 1: use: hold KEY DURATION"},
        {"type \"\x01\"\n", "line 1: a character of the text has no key"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(runner.run_script(c.script, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
    // A bad line stops the script there: the key before it was queued, the
    // one after it not.
    keys.clear();
    std::string error;
    EXPECT_FALSE(runner.run_script("tap a\nbogus\ntap b\n", &error));
    runner.run_until_idle();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].ch, 'a');
}

// Values that do not fit and waits past the limit are refused, never
// wrapped or run for ever; bytes that are not printable show as escapes.
TEST_F(RunnerTest, ScriptsThatCannotRunAreRefused) {
    start(recording_program);
    const char* const too_long = "line 1: a duration is at most 24 hours (86400 s)";
    struct Case {
        const char* script;
        std::string error;
    };
    const Case cases[] = {
        {"wait 18446744074 s\n", too_long},       // wrapped to 0.29 s before
        {"wait 1844674407 s\n", too_long},        // ran for ever before
        {"wait 86401s\n", too_long},
        {"wait 86400001 ms\n", too_long},
        {"wait 1573100 ticks\n", too_long},
        {"wait 999999999999999999 ms\n", too_long},
        {"wait 9999999999999999999 ms\n", too_long},
        // Numbers past 64 bits, or past what the command takes, say so.
        {"wait 99999999999999999999ms\n", "line 1: the number 99999999999999999999 does not fit; " + std::string(too_long + 8)},
        {"hold A 184467440737095516160 ticks\n",
         "line 1: the number 184467440737095516160 does not fit; " + std::string(too_long + 8)},
        {"mouse move 1000000001 0\n",
         "line 1: the number 1000000001 does not fit; a motion is at most 1000000000 mickeys either way"},
        {"mouse move 5 -99999999999\n",
         "line 1: the number -99999999999 does not fit; a motion is at most 1000000000 mickeys either way"},
        {"hold A 100000000 s\n", too_long},       // queued repeats until memory ran out
        {"hold A 86401 s\n", too_long},
        {"time 12:30:45:99\n", "line 1: use: time HH:MM[:SS]"},
        {"time 12:30:\n", "line 1: use: time HH:MM[:SS]"},
        {"printer fail-after 9999999999999999999\n", "line 1: the number 9999999999999999999 does not fit"},
        {"disk-full 99999999999999999999\n", "line 1: the number 99999999999999999999 does not fit"},
        {"printer fail-after 12x\n", "line 1: use: printer fail-after N"},
        {"disk-full -1\n", "line 1: use: disk-full N|off"},
        {"\x01wait\n", "line 1: unknown command '\\x01wait'"},
        {"tap \"\x7F\xC3\xA9\"\n", "line 1: unknown key '\\x7F\\xC3\\xA9'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(runner.run_script(c.script, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
    // At the limit a wait is still taken, and the time passes.
    std::string error;
    const uint64_t before = runner.now_ns();
    EXPECT_TRUE(runner.run_script("wait 86400 s\n", &error)) << error;
    EXPECT_GE(runner.now_ns() - before, 86400ull * 1000 * MS);
    EXPECT_LT(runner.now_ns() - before, 86400ull * 1000 * MS + MS);
}

// A long hold makes its repeats as time passes: nothing is queued ahead.
TEST_F(RunnerTest, LongHoldQueuesOnlyItsMakeAndBreak) {
    start(recording_program);
    ASSERT_TRUE(runner.hold("Right", 20ull * 3600 * 1000));
    EXPECT_EQ(runner.front_end().events.size(), 2u);
    runner.run_for(2000);
    // 0, 500 ms, then every 91.7 ms up to 2 s: 18 makes so far.
    EXPECT_EQ(seen_bytes().size(), 18u);
    EXPECT_EQ(runner.front_end().events.size(), 2u);
}

TEST(ScriptFiles, ADirectoryIsRefusedLikeAMissingFile) {
    host::Runner runner;
    std::string error;
    EXPECT_FALSE(runner.run_script_file("/tmp", &error));
    EXPECT_EQ(error, "cannot read the script /tmp");
    EXPECT_FALSE(runner.run_script_file("/no/such/script.txt", &error));
    EXPECT_EQ(error, "cannot read the script /no/such/script.txt");
}

TEST_F(RunnerTest, StopEndsTheScript) {
    start(recording_program);
    std::string error;
    EXPECT_TRUE(runner.run_script("tap a\nwait 200ms\nstop\ntap b\nwait 200ms\n", &error)) << error;
    EXPECT_TRUE(runner.stopped());
    ASSERT_EQ(keys.size(), 1u);
}

// ---------------------------------------------------------------------------
// Stop signals: the handlers only note the signal; the run ends at the
// program's next look at the host, and the script's later lines are not run.

// The handlers installed for the scope.
struct StopSignalsCaught {
    StopSignalsCaught() { host::catch_stop_signals(); }
    ~StopSignalsCaught() { host::release_stop_signals(); }
};

TEST_F(RunnerTest, AStopSignalEndsTheRunAtTheProgramsNextLook) {
    struct Case {
        void (*program)();
        int sig;
    };
    // Busy, halted, waiting for a key.
    const Case cases[] = {{busy_program, SIGTERM}, {halting_program, SIGINT}, {recording_program, SIGHUP}};
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "vortel-signalled-run.png";
    for (const Case& c : cases) {
        std::filesystem::remove(png);
        StopSignalsCaught caught;
        start(c.program);
        runner.run_for(100);
        const uint64_t at = runner.now_ns();
        ASSERT_EQ(raise(c.sig), 0);  // noted, nothing more
        EXPECT_EQ(host::stop_signal(), c.sig);
        runner.run_for(10000);
        EXPECT_TRUE(runner.interrupted()) << c.sig;
        EXPECT_FALSE(runner.exited());
        // Within a tick of virtual time: at the next window or wait.
        EXPECT_LT(runner.now_ns() - at, host::ticks_ns(1) + MS) << c.sig;
        std::string error;
        EXPECT_TRUE(runner.run_script("tap a\nwait 1s\nscreenshot " + png.string() + "\n", &error)) << error;
        EXPECT_TRUE(runner.stopped());
        EXPECT_FALSE(std::filesystem::exists(png));
        EXPECT_FALSE(runner.run_until_idle());
        EXPECT_LT(runner.now_ns() - at, host::ticks_ns(1) + MS);
    }
    EXPECT_EQ(host::stop_signal(), 0);  // released: forgotten
}

// A signal noted before a script line runs stops the script there.
TEST_F(RunnerTest, AStopSignalBetweenLinesStopsTheScript) {
    StopSignalsCaught caught;
    start(recording_program);
    runner.run_for(100);
    ASSERT_EQ(raise(SIGTERM), 0);
    std::string error;
    EXPECT_TRUE(runner.run_script("type \"q\"\nwait 1s\n", &error)) << error;
    EXPECT_TRUE(runner.stopped());
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(runner.exited());
}

// A stop signal the process started with ignored stays ignored (nohup,
// a shell's background job).
TEST(StopSignals, OnesIgnoredAtTheStartStayIgnored) {
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
    {
        StopSignalsCaught caught;
        ASSERT_EQ(raise(SIGHUP), 0);
        EXPECT_EQ(host::stop_signal(), 0);
        ASSERT_EQ(raise(SIGINT), 0);
        EXPECT_EQ(host::stop_signal(), SIGINT);
    }
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGHUP, &before, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);  // put back as it was
    ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// ---------------------------------------------------------------------------
// Determinism: a program whose screen, printer bytes and tones depend on
// its input and on the clock.

void reactive_program() {
    pc::video_bios.set_mode(0x10);
    int n = 0;
    for (;;) {
        pc::KeyWord k = pc::bios_keyboard.read();
        pc::TickReading t = pc::bios_clock.read();
        int16_t mx = 0, my = 0;
        pc::mouse.motion(&mx, &my);
        // A bar in a colour of the key, as long as the tick count says.
        pc::cpu.out(0x3C4, pc::SEQ_MAP_MASK);
        pc::cpu.out(0x3C5, static_cast<uint8_t>(1 + (k.scan + mx) % 15));
        const int column = (n * 3 + k.ch) % 80;
        const int rows = 1 + static_cast<int>(t.count % 300);
        for (int r = 0; r < rows; ++r) {
            const uint16_t off = static_cast<uint16_t>(80 * r + column);
            pc::ega.read(off);
            pc::ega.write(off, 0xFF);
        }
        pc::cpu.out(0x3C5, 0x0F);
        // A tone of the key, one unit long.
        const uint16_t divisor = static_cast<uint16_t>(0x400 + k.scan);
        pc::cpu.out(0x61, pc::cpu.in(0x61) | 3);
        pc::cpu.out(0x43, 0xB6);
        pc::cpu.out(0x42, static_cast<uint8_t>(divisor));
        pc::cpu.out(0x42, static_cast<uint8_t>(divisor >> 8));
        pc::cpu.busy_loop(6500);
        pc::cpu.out(0x61, pc::cpu.in(0x61) & ~3);
        // Key and clock to the printer.
        pc::printer.print(0, k.ch);
        pc::printer.print(0, static_cast<uint8_t>(t.count));
        ++n;
    }
}

struct RunOutput {
    std::string png;
    std::string printer;
    std::vector<pc::ToneLogEntry> tones;
    std::vector<std::string> rows;
};

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

RunOutput run_reactive(const char* script, const std::filesystem::path& png) {
    host::Runner r;
    r.start(reactive_program, pc::MachineConfig{});
    std::string error;
    EXPECT_TRUE(r.run_script(script, &error)) << error;
    r.run_until_idle();
    EXPECT_TRUE(r.screenshot(png.c_str()));
    return RunOutput{read_file(png), r.printer_bytes(), r.tones(), r.text_rows()};
}

TEST(RunnerDeterminism, OneScriptTwiceGivesTheSameRun) {
    const char* script =
        "time 08:15:00\n"
        "wait 300ms\n"
        "type \"Hello, World\"\n"
        "mouse move 7 -3\n"
        "hold GreyRight 1200ms\n"
        "wait 3 ticks\n"
        "tap KpPlus Return F5\n"
        "wait idle\n"
        "type \"again\"\n";
    auto dir = std::filesystem::temp_directory_path() / ("vortel-host-det-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    RunOutput a = run_reactive(script, dir / "a.png");
    RunOutput b = run_reactive(script, dir / "b.png");
    std::filesystem::remove_all(dir);

    ASSERT_FALSE(a.png.empty());
    EXPECT_TRUE(a.png == b.png);
    EXPECT_EQ(a.printer, b.printer);
    // 12 keys, 9 makes of the hold (0, 500, then every 91.7 ms up to
    // 1142 ms), 3 and 5 keys, each printed as two bytes.
    EXPECT_EQ(a.printer.size(), 2u * (12 + 9 + 3 + 5));
    ASSERT_EQ(a.tones.size(), b.tones.size());
    EXPECT_EQ(a.tones.size(), a.printer.size() / 2);
    for (size_t i = 0; i < a.tones.size(); ++i) {
        EXPECT_EQ(a.tones[i].start_ns, b.tones[i].start_ns);
        EXPECT_EQ(a.tones[i].divisor, b.tones[i].divisor);
        EXPECT_EQ(a.tones[i].duration_ns, b.tones[i].duration_ns);
    }
    EXPECT_EQ(a.tones[0].divisor, 0x400 + 0x23);  // 'H'
    EXPECT_NEAR(double(a.tones[0].duration_ns), 6500.0 * pc::BUSY_LOOP_ITERATION_NS, 1e6);
    EXPECT_EQ(a.rows, b.rows);
}

} // namespace
