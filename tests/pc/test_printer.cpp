// The printer BIOS: status of each printer state, printing into the sinks,
// and the injected faults.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/machine.h"

namespace {

using namespace pc;

constexpr uint8_t FAILURE_BITS = PRN_TIMEOUT | PRN_IO_ERROR | PRN_OUT_OF_PAPER;

std::string temp_path(const char* name) {
    return std::string(::testing::TempDir()) + "vortel_pc_" + std::to_string(getpid()) + "_" + name;
}

std::string read_file(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    return s;
}

// The program's protocol for one byte: poll the status until not busy (at
// most 8 x 65536 times), then print and check the error bits.
enum class Sent { Ok, TimedOut, Failed };
Sent send_byte(uint8_t b) {
    bool ready = false;
    for (uint32_t i = 0; i < 8u * 65536u && !ready; ++i) ready = printer.status(0) & PRN_NOT_BUSY;
    if (!ready) return Sent::TimedOut;
    return (printer.print(0, b) & FAILURE_BITS) ? Sent::Failed : Sent::Ok;
}

class PrinterTest : public ::testing::Test {
protected:
    VirtualFrontEnd* fe = nullptr;
    void SetUp() override { fe = &reset_machine(MachineConfig{}); }
    void TearDown() override { printer.close_sinks(); }
};

TEST_F(PrinterTest, StatusOfEachState) {
    struct Case {
        PrinterState state;
        uint8_t status;  // AH=02h
        bool not_busy;
        uint8_t print_failure;  // failure bits AH=00h reports
    };
    const Case cases[] = {
        {PrinterState::Ready, 0x90, true, 0},
        {PrinterState::Off, 0x08, false, PRN_TIMEOUT | PRN_IO_ERROR},
        {PrinterState::OutOfPaper, 0x38, false, PRN_TIMEOUT | PRN_IO_ERROR | PRN_OUT_OF_PAPER},
        {PrinterState::Failing, 0x98, true, PRN_IO_ERROR},
    };
    for (const Case& c : cases) {
        printer.reset();
        printer.state = c.state;
        EXPECT_EQ(printer.status(0), c.status) << int(c.state);
        EXPECT_EQ(printer.initialise(0), c.status) << int(c.state);
        EXPECT_EQ(bool(printer.status(0) & PRN_NOT_BUSY), c.not_busy);
        EXPECT_EQ(printer.print(0, 'x') & FAILURE_BITS, c.print_failure) << int(c.state);
        EXPECT_EQ(printer.memory_count, c.print_failure ? 0u : 1u) << int(c.state);
    }
    // Only the first printer exists.
    EXPECT_EQ(printer.status(1), PRN_TIMEOUT);
    EXPECT_EQ(printer.print(2, 'x'), PRN_TIMEOUT);
}

TEST_F(PrinterTest, OffPrinterTimesOutThePoll) {
    printer.state = PrinterState::Off;
    const uint64_t t0 = fe->now;
    EXPECT_EQ(send_byte('A'), Sent::TimedOut);
    // 524288 status reads, each a window: about half a second, not an hour.
    const double seconds = double(fe->now - t0) / 1e9;
    EXPECT_GT(seconds, 0.4);
    EXPECT_LT(seconds, 2.0);
    // The unchecked path: printing anyway waits the BIOS time-out.
    const uint64_t t1 = fe->now;
    EXPECT_TRUE(printer.print(0, 'A') & PRN_TIMEOUT);
    EXPECT_GT(fe->now - t1, 100'000'000u);
    EXPECT_EQ(printer.memory_count, 0u);
}

TEST_F(PrinterTest, FailAfterBytes) {
    printer.fail_after_bytes = 3;
    const Sent expect[] = {Sent::Ok, Sent::Ok, Sent::Ok, Sent::Failed, Sent::Failed};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(send_byte(static_cast<uint8_t>('a' + i)), expect[i]) << i;
    EXPECT_EQ(printer.state, PrinterState::Failing);
    ASSERT_EQ(printer.memory_count, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(printer.memory), 3), "abc");
}

TEST_F(PrinterTest, FileSinkAppends) {
    const std::string path = temp_path("printer.bin");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old", f);
        std::fclose(f);
    }
    ASSERT_TRUE(printer.open_file_sink(path.c_str()));
    const uint8_t bytes[] = {0x1B, '@', 0x00, 0xFF, '\n'};
    for (uint8_t b : bytes) EXPECT_EQ(send_byte(b), Sent::Ok);
    cpu.hlt();  // the program waits: the bytes so far are written
    EXPECT_EQ(read_file(path), std::string("old\x1B@", 5) + std::string("\0\xFF\n", 3));
    EXPECT_EQ(printer.memory_count, 5u);  // memory is kept as well
    printer.close_sinks();
    std::remove(path.c_str());
}

TEST_F(PrinterTest, PipeSinkFeedsTheCommand) {
    const std::string path = temp_path("pipe.bin");
    std::remove(path.c_str());
    const std::string command = "cat > '" + path + "'";
    ASSERT_TRUE(printer.open_pipe_sink(command.c_str()));
    for (char c : std::string("PRINT")) EXPECT_EQ(send_byte(static_cast<uint8_t>(c)), Sent::Ok);
    printer.close_sinks();  // waits for the command
    EXPECT_EQ(read_file(path), "PRINT");
    std::remove(path.c_str());
}

TEST_F(PrinterTest, BrokenSinkMakesThePrinterFail) {
    ASSERT_TRUE(printer.open_pipe_sink("exit 0"));
    usleep(100000);  // the command has ended: its pipe is broken
    // The bytes are taken; writing them at the program's next wait fails.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(send_byte('x'), Sent::Ok);
    cpu.hlt();
    EXPECT_EQ(printer.state, PrinterState::Failing);
    EXPECT_EQ(send_byte('x'), Sent::Failed);
}

// A broken sink also shows when the collection fills up, without a wait.
TEST_F(PrinterTest, BrokenSinkFailsAtTheLatestWhenTheCollectionIsFull) {
    ASSERT_TRUE(printer.open_pipe_sink("exit 0"));
    usleep(100000);
    Sent last = Sent::Ok;
    uint32_t sent = 0;
    while (last == Sent::Ok && sent <= Printer::SINK_BUFFER_SIZE) {
        last = send_byte('x');
        ++sent;
    }
    EXPECT_EQ(last, Sent::Failed);
    EXPECT_EQ(sent, Printer::SINK_BUFFER_SIZE);
    EXPECT_EQ(printer.state, PrinterState::Failing);
}

// Collected bytes go out when the program waits, when the state is changed,
// when the sinks are closed and when the process ends: none is lost.
TEST_F(PrinterTest, CollectedBytesAreWrittenAtEveryEnd) {
    const std::string path = temp_path("collected.bin");
    struct Case {
        const char* what;
        void (*end)();
    };
    const Case cases[] = {
        {"a polling wait", [] {
             for (uint32_t i = 0; i < IDLE_POLL_WINDOWS; ++i) cpu.poll_window();
         }},
        {"a halt", [] { cpu.hlt(); }},
        {"closing the sinks", [] { printer.close_sinks(); }},
        {"a change of state", [] {
             printer.flush_sinks();
             printer.state = PrinterState::Off;
         }},
        {"a fault after some bytes", [] {
             printer.fail_after_bytes = 0;
             printer.print(0, 'z');
         }},
    };
    for (const Case& c : cases) {
        reset_machine(MachineConfig{});
        std::remove(path.c_str());
        ASSERT_TRUE(printer.open_file_sink(path.c_str()));
        for (char ch : std::string("PAGE")) ASSERT_EQ(send_byte(static_cast<uint8_t>(ch)), Sent::Ok);
        c.end();
        EXPECT_EQ(read_file(path), "PAGE") << c.what;
        printer.close_sinks();
    }
    std::remove(path.c_str());
}

TEST_F(PrinterTest, CollectedBytesAreWrittenWhenTheProgramEnds) {
    const std::string path = temp_path("ended.bin");
    std::remove(path.c_str());
    EXPECT_EXIT(
        {
            reset_machine(MachineConfig{});
            if (!printer.open_file_sink(path.c_str())) std::exit(9);
            for (int i = 0; i < 1000; ++i) printer.print(0, static_cast<uint8_t>('0' + i % 10));
            dos.terminate(3);
        },
        ::testing::ExitedWithCode(3), "");
    const std::string got = read_file(path);
    ASSERT_EQ(got.size(), 1000u);
    EXPECT_EQ(got.substr(0, 12), "012345678901");
    std::remove(path.c_str());
}

// Closing the pipe sink waits for the command and tells how it ended.
TEST_F(PrinterTest, ClosingThePipeSinkTellsHowTheCommandEnded) {
    struct Case {
        const char* command;
        bool succeeded;
        int exit_status;  // -1: ended by a signal
        int signal;
    };
    const Case cases[] = {
        {"cat > /dev/null", true, 0, 0},
        {"false", false, 1, 0},
        {"cat > /dev/null; exit 3", false, 3, 0},
        {"no-such-command-of-vortel 2>/dev/null", false, 127, 0},
        {"exec 2>/dev/null; kill -9 $$", false, -1, 9},
    };
    for (const Case& c : cases) {
        reset_machine(MachineConfig{});
        ASSERT_TRUE(printer.open_pipe_sink(c.command)) << c.command;
        for (char ch : std::string("PAGE")) send_byte(static_cast<uint8_t>(ch));
        EXPECT_EQ(printer.close_sinks(), c.succeeded) << c.command;
        const int st = printer.command_status_;
        if (c.exit_status >= 0) {
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == c.exit_status) << c.command << ": " << st;
        } else {
            EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == c.signal) << c.command << ": " << st;
        }
        // Closed: a second close has no command to wait for.
        EXPECT_TRUE(printer.close_sinks()) << c.command;
    }
}

// The command gets the printer's input as its standard input, and the
// end of it when the sink closes; it does not inherit an ignored SIGPIPE.
TEST_F(PrinterTest, TheCommandSeesItsInputEndAndTakesSigpipe) {
    const std::string path = temp_path("sigpipe.txt");
    std::remove(path.c_str());
    // The command's writer into a pipe whose reader is gone: killed by
    // SIGPIPE, as in any shell pipeline, rather than told EPIPE.
    const std::string command = "cat > /dev/null; (yes 2>/dev/null; echo $? > '" + path + "') | true";
    ASSERT_TRUE(printer.open_pipe_sink(command.c_str()));
    for (char ch : std::string("PAGE")) send_byte(static_cast<uint8_t>(ch));
    EXPECT_TRUE(printer.close_sinks());
    EXPECT_EQ(read_file(path), std::to_string(128 + SIGPIPE) + "\n");
    std::remove(path.c_str());
}

TEST_F(PrinterTest, UnwritableFileIsRefused) {
    EXPECT_FALSE(printer.open_file_sink("/nonexistent-dir/printer.bin"));
}

} // namespace
