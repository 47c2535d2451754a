// The machine's outputs: files written whole or not at all, calls blocked
// on an output that a stop signal ends, a second stop signal that ends the
// process at once, and failed outputs and printer commands reported by the
// real programs without removing anything.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "host/output_file.h"
#include "host/stop_signals.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;
using e2e::read_text;

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The number of the system call the process's main thread is blocked in,
// or -1 when it cannot be told.
long blocked_in(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long nr = -1;
    if (!(in >> nr)) return -1;
    return nr;
}

// Waits until the process is blocked in system call nr (at most 60 s).
// Where the kernel does not tell, it waits 3 s instead.
bool wait_until_blocked_in(pid_t pid, long nr) {
    for (int i = 0; i < 6000; ++i) {
        const long now = blocked_in(pid);
        if (now == nr) {
            usleep(50000);  // and still there
            if (blocked_in(pid) == nr) return true;
        }
        if (now == -1 && i == 0 && !fs::exists("/proc/self/syscall")) {
            sleep(3);
            return true;
        }
        usleep(10000);
    }
    return false;
}

// Waits for a child to end: its status, or -1 when it went on for 60 s
// (it is then killed).
int wait_for_end(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 6000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::string describe(int status) {
    if (status == -1) return "still running after 60 s";
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

bool killed_by(int status, int sig) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == sig; }

// Ends the printer command that wrote its process id to path (it may still
// be starting: up to 10 s for the file).
void end_command_of(const fs::path& path) {
    for (int i = 0; i < 1000; ++i) {
        std::ifstream in(path);
        pid_t pid = 0;
        if (in >> pid && pid > 0) {
            kill(pid, SIGKILL);
            return;
        }
        usleep(10000);
    }
}

// ---------------------------------------------------------------------------
// write_output_file

class OutputFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vortel-outputs-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    bool write(const fs::path& p, const std::string& bytes) {
        return host::write_output_file(p.c_str(), bytes.data(), bytes.size());
    }
    fs::path dir;
};

// A regular file, new or old, is replaced whole; links to it stay links,
// the old file's permissions are kept, and no temporary is left behind.
TEST_F(OutputFile, ARegularFileIsReplacedWhole) {
    struct Case {
        const char* what;
        const char* old_text;  // nullptr: no file there before
        mode_t mode;
        bool through_link;
    };
    const Case cases[] = {
        {"a new file", nullptr, 0, false},
        {"an old file", "old text, longer than the new one", 0640, false},
        {"an old file behind a link", "old", 0600, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir / "real");
        const fs::path file = dir / "real" / "out.txt";
        const fs::path named = c.through_link ? dir / "link.txt" : file;
        if (c.old_text) {
            put(file, c.old_text);
            ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        }
        if (c.through_link) fs::create_symlink(file, named);
        ASSERT_TRUE(write(named, "new")) << c.what;
        EXPECT_EQ(read_text(file), "new") << c.what;
        if (c.old_text) {
            struct stat st;
            ASSERT_EQ(stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
        }
        EXPECT_EQ(fs::is_symlink(named), c.through_link) << c.what;
        EXPECT_EQ(names_in(dir / "real"), std::set<std::string>{"out.txt"}) << c.what;
    }
}

// What is no regular file is written in place, and a failure removes
// nothing: a device that is full, a directory.
TEST_F(OutputFile, WhatIsNoRegularFileIsWrittenInPlace) {
    ASSERT_TRUE(write("/dev/null", "bytes"));

    fs::create_symlink("/dev/full", dir / "full.png");
    EXPECT_FALSE(write(dir / "full.png", "bytes"));
    EXPECT_TRUE(fs::is_symlink(dir / "full.png"));
    EXPECT_EQ(fs::read_symlink(dir / "full.png"), "/dev/full");

    // A node of the full device's kind, where nodes can be made.
    if (mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        EXPECT_FALSE(write(dir / "full", "bytes"));
        EXPECT_TRUE(fs::is_character_file(dir / "full"));
    }

    fs::create_directories(dir / "sub");
    put(dir / "sub" / "kept", "kept");
    EXPECT_FALSE(write(dir / "sub", "bytes"));
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    EXPECT_EQ(read_text(dir / "sub" / "kept"), "kept");

    // A FIFO with a reader gets the bytes and stays a FIFO.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const int reader = open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(write(dir / "fifo", "through"));
    char got[16] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    close(reader);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));

    EXPECT_FALSE(write(dir / "no" / "such" / "dir.txt", "bytes"));
    EXPECT_FALSE(fs::exists(dir / "no"));
}

// A write that fails (the file size limit; a directory that takes no new
// file) leaves the old file as it was and no temporary beside it.
TEST_F(OutputFile, AFailedWriteLeavesTheOldFile) {
    struct Case {
        const char* what;
        bool immutable_directory;
    };
    const Case cases[] = {{"over the file size limit", false}, {"in a directory that takes no new file", true}};
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        put(dir / "out.png", "old picture");
        if (c.immutable_directory &&
            std::system(("chattr +i '" + dir.string() + "' 2>/dev/null").c_str()) != 0) {
            std::printf("(%s: chattr +i is not available here)\n", c.what);
            continue;
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!c.immutable_directory) {
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit = {4, 4};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
            }
            _exit(write(dir / "out.png", std::string(5000, 'x')) ? 1 : 0);
        }
        const int status = wait_for_end(child);
        if (c.immutable_directory) (void)!std::system(("chattr -i '" + dir.string() + "'").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": " << describe(status);
        EXPECT_EQ(read_text(dir / "out.png"), "old picture") << c.what;
        EXPECT_EQ(names_in(dir), std::set<std::string>{"out.png"}) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Stop signals and calls blocked on an output, in child processes

// Runs body in a child with the stop signals caught; the child's status.
// stop_first: a stop signal is noted before body; otherwise one is sent
// once the child is blocked in system call nr.
template <typename Body>
int run_blocked(bool stop_first, long nr, Body body) {
    const pid_t child = fork();
    if (child < 0) return -2;
    if (child == 0) {
        for (int s : {SIGTERM, SIGINT, SIGHUP}) signal(s, SIG_DFL);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        host::catch_stop_signals();
        if (stop_first) raise(SIGTERM);
        const int code = body();
        _exit(host::stop_signal() == SIGTERM ? code : 99);
    }
    if (!stop_first) {
        if (!wait_until_blocked_in(child, nr)) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return -3;
        }
        kill(child, SIGTERM);
    }
    return wait_for_end(child);
}

class BlockedCalls : public OutputFile {};

// In a StopEndsWaits scope a stop signal, sent while the call blocks or
// noted before it starts, makes the call give up: the child ends with the
// body's own code (42: the call failed) instead of hanging.
TEST_F(BlockedCalls, AStopSignalEndsACallBlockedOnAnOutput) {
    const std::string fifo = (dir / "fifo").string();
    const std::string pid_file = (dir / "command.pid").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        long nr;
        int (*body)(const std::string& fifo, const std::string& pid_file);
    };
    const Case cases[] = {
        {"a read of a pipe no one writes to", SYS_read,
         [](const std::string&, const std::string&) {
             host::StopEndsWaits waits;
             int ends[2];
             if (pipe(ends) != 0) return 1;
             char c;
             return read(ends[0], &c, 1) < 0 && errno == EINTR ? 42 : 2;
         }},
        {"an output file that is a FIFO no one reads", SYS_openat,
         [](const std::string& fifo, const std::string&) {
             host::StopEndsWaits waits;
             return host::write_output_file(fifo.c_str(), "x", 1) ? 2 : 42;
         }},
        {"a printer file that is a FIFO no one reads", SYS_openat,
         [](const std::string& fifo, const std::string&) {
             pc::reset_machine(pc::MachineConfig{});
             host::StopEndsWaits waits;
             return pc::printer.open_file_sink(fifo.c_str()) ? 2 : 42;
         }},
        {"printed bytes that a printer command does not take", SYS_write,
         [](const std::string&, const std::string& pid_file) {
             pc::reset_machine(pc::MachineConfig{});
             const std::string command = "echo $$ > '" + pid_file + "'; exec sleep 120";
             if (!pc::printer.open_pipe_sink(command.c_str())) return 1;
             host::StopEndsWaits waits;
             // More than a pipe holds; the printer fails with the rest.
             for (int i = 0; i < 4 * 65536; ++i) pc::printer.print(0, 'x');
             pc::printer.flush_sinks();
             return pc::printer.state == pc::PrinterState::Failing ? 42 : 2;
         }},
        {"the end of a printer command that goes on", SYS_wait4,
         [](const std::string&, const std::string& pid_file) {
             pc::reset_machine(pc::MachineConfig{});
             const std::string command = "echo $$ > '" + pid_file + "'; exec sleep 120";
             if (!pc::printer.open_pipe_sink(command.c_str())) return 1;
             host::StopEndsWaits waits;
             // Not waited for: no failure of the command's.
             return pc::printer.close_sinks() ? 42 : 2;
         }},
    };
    for (const Case& c : cases) {
        for (bool stop_first : {false, true}) {
            fs::remove(pid_file);
            const int status = run_blocked(stop_first, c.nr, [&] { return c.body(fifo, pid_file); });
            EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 42)
                << c.what << (stop_first ? " (stop first)" : "") << ": " << describe(status);
            if (c.nr == SYS_wait4 || c.nr == SYS_write) end_command_of(pid_file);
        }
    }
}

// A second stop signal ends the process at once, as killed by it, even
// where the first could not end the call it is blocked in.
TEST_F(BlockedCalls, ASecondStopSignalEndsTheProcessAtOnce) {
    for (int second : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int s : {SIGTERM, SIGINT, SIGHUP}) signal(s, SIG_DFL);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            host::catch_stop_signals();
            raise(SIGTERM);  // noted
            int ends[2];
            if (pipe(ends) != 0) _exit(1);
            char c;
            // Outside any StopEndsWaits scope: taken up again after the
            // handler, so only the second signal can end it.
            (void)!read(ends[0], &c, 1);
            _exit(2);
        }
        ASSERT_TRUE(wait_until_blocked_in(child, SYS_read));
        kill(child, second);
        const int status = wait_for_end(child);
        EXPECT_TRUE(killed_by(status, second)) << strsignal(second) << ": " << describe(status);
    }
}

// ---------------------------------------------------------------------------
// The real programs

// A run of a program of the build directory, headless, in the fixture's
// directory; its stderr through a pipe (read after the end), so that a
// file size limit does not hold back the messages.
class ProgramOutputs : public e2e::ProgramRun {
  protected:

    // window: a window run on SDL's dummy drivers instead of a headless one.
    pid_t spawn(const char* program, const std::vector<std::string>& args, long file_size_limit = -1,
                bool window = false) {
        const std::string path = std::string(VORTEL_BINARY_DIR) + "/" + program;
        std::vector<std::string> words = {program};
        if (!window) words.push_back("--headless");
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        int ends[2];
        if (pipe(ends) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            for (int s : {SIGTERM, SIGINT, SIGHUP}) signal(s, SIG_DFL);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int out = open("/dev/null", O_WRONLY);
            if (out < 0 || chdir(dir.c_str()) != 0) _exit(126);
            if (window) {
                setenv("SDL_VIDEODRIVER", "dummy", 1);
                setenv("SDL_AUDIODRIVER", "dummy", 1);
            }
            if (file_size_limit >= 0) {
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit = {static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
            }
            dup2(out, 1);
            dup2(ends[1], 2);
            close(ends[0]);
            close(ends[1]);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(ends[1]);
        err_fd_ = ends[0];
        return pid;
    }

    // The stderr of the last run, once it has ended.
    std::string stderr_text() {
        std::string s;
        if (err_fd_ < 0) return s;
        fcntl(err_fd_, F_SETFL, O_NONBLOCK);  // a command it started may hold the pipe open
        char buf[4096];
        ssize_t n;
        while ((n = read(err_fd_, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
        close(err_fd_);
        err_fd_ = -1;
        return s;
    }

    // Runs to the end: its status (-1 when it did not end in 60 s).
    int run_to_end(const char* program, const std::vector<std::string>& args, long file_size_limit = -1) {
        const pid_t pid = spawn(program, args, file_size_limit);
        return pid < 0 ? -2 : wait_for_end(pid);
    }

    int err_fd_ = -1;
};

// A run blocked on an output (a printer FIFO at the start, also in the
// window, where the signal may come to another of its threads; a text dump
// or screenshot FIFO at the end; a printer command that goes on at the
// end) ends on one SIGTERM as killed by it; the outputs of the run's end
// that were not yet written are not written.
TEST_F(ProgramOutputs, AStopSignalEndsARunBlockedOnAnOutput) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* fifo;  // made before the run
        long nr;           // the call the run blocks in
        std::vector<const char*> not_written;
        bool window;
    };
    const Case cases[] = {
        {"printer FIFO", {"--printer", "p.fifo", "--screenshot", "s.png"}, "p.fifo", SYS_openat, {"s.png"}, false},
        {"printer FIFO in the window", {"--printer", "p.fifo", "--screenshot", "s.png"}, "p.fifo", SYS_openat,
         {"s.png"}, true},
        {"text dump FIFO", {"--text-dump", "t.fifo", "--tone-log", "tones.txt"}, "t.fifo", SYS_openat,
         {"tones.txt"}, false},
        {"screenshot FIFO", {"--screenshot", "s.fifo", "--text-dump", "t.txt"}, "s.fifo", SYS_openat, {"t.txt"},
         false},
        {"printer command",
         {"--printer", "|echo $$ > command.pid; exec sleep 120", "--screenshot", "s.png"},
         nullptr,
         SYS_wait4,
         {"s.png"},
         false},
    };
    for (const char* program : {"designer-ega", "designer-cga"}) {
        for (const Case& c : cases) {
            fs::remove_all(dir);
            fs::create_directories(dir);
            if (c.fifo) {
                ASSERT_EQ(mkfifo((dir / c.fifo).c_str(), 0600), 0);
            }
            const pid_t pid = spawn(program, c.args, -1, c.window);
            ASSERT_GT(pid, 0);
            const bool blocked = wait_until_blocked_in(pid, c.nr);
            EXPECT_TRUE(blocked) << program << " " << c.what << ": never blocked there";
            kill(pid, blocked ? SIGTERM : SIGKILL);
            const int status = wait_for_end(pid);
            EXPECT_TRUE(killed_by(status, SIGTERM)) << program << " " << c.what << ": " << describe(status);
            EXPECT_EQ(stderr_text(), "") << program << " " << c.what;
            for (const char* name : c.not_written) {
                EXPECT_FALSE(fs::exists(dir / name)) << program << " " << c.what << ": " << name;
            }
            if (c.fifo) {
                EXPECT_TRUE(fs::is_fifo(dir / c.fifo)) << program << " " << c.what;
            }
            if (c.nr == SYS_wait4) end_command_of(dir / "command.pid");
        }
    }
}

// An output that cannot be written gives one line and status 2, and what
// the path named before the run is still there, unchanged: a link to the
// full device, a node of its kind, regular files over the file size limit
// or in a directory that takes no new file.  The outputs that can be
// written still are.
TEST_F(ProgramOutputs, AFailedOutputRemovesNothing) {
    // Through a link to the full device: the link stays.
    fs::create_symlink("/dev/full", dir / "full.png");
    EXPECT_EQ(run_to_end("designer-ega", {"--screenshot", "full.png", "--text-dump", "t.txt"}), 2 << 8);
    EXPECT_EQ(stderr_text(), "designer-ega: cannot write the screenshot full.png\n");
    EXPECT_EQ(fs::read_symlink(dir / "full.png"), "/dev/full");
    EXPECT_EQ(e2e::lines_of(text("t.txt")).size(), 25u);

    // A node of the full device's kind, where nodes can be made.
    if (mknod((dir / "full.txt").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        EXPECT_EQ(run_to_end("designer-cga", {"--text-dump", "full.txt"}), 2 << 8);
        EXPECT_EQ(stderr_text(), "designer-cga: cannot write the text dump full.txt\n");
        EXPECT_TRUE(fs::is_character_file(dir / "full.txt"));
    } else {
        std::printf("(no device nodes can be made here)\n");
    }

    // Regular files over the file size limit: each kept as it was.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : {"s.png", "t.txt", "tones.txt"}) put(dir / name, std::string("old ") + name);
    EXPECT_EQ(run_to_end("designer-ega", {"--screenshot", "s.png", "--text-dump", "t.txt", "--tone-log", "tones.txt"},
                         0),
              2 << 8);
    EXPECT_EQ(stderr_text(),
              "designer-ega: cannot write the screenshot s.png\n"
              "designer-ega: cannot write the text dump t.txt\n"
              "designer-ega: cannot write the tone log tones.txt\n");
    for (const char* name : {"s.png", "t.txt", "tones.txt"})
        EXPECT_EQ(text(name), std::string("old ") + name) << name;
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"s.png", "t.txt", "tones.txt"}));

    // A directory that takes no new file, where it can be made so.
    fs::create_directories(dir / "locked");
    put(dir / "locked" / "s.png", "old picture");
    if (std::system(("chattr +i '" + (dir / "locked").string() + "' 2>/dev/null").c_str()) == 0) {
        const int status = run_to_end("designer-ega", {"--screenshot", "locked/s.png"});
        (void)!std::system(("chattr -i '" + (dir / "locked").string() + "'").c_str());
        EXPECT_EQ(status, 2 << 8);
        EXPECT_EQ(stderr_text(), "designer-ega: cannot write the screenshot locked/s.png\n");
        EXPECT_EQ(text("locked/s.png"), "old picture");
        EXPECT_EQ(names_in(dir / "locked"), std::set<std::string>{"s.png"});
    } else {
        std::printf("(chattr +i is not available here)\n");
    }

    // Written, the old file replaced whole: a PNG where the text was.
    EXPECT_EQ(run_to_end("designer-ega", {"--screenshot", "s.png"}), 0);
    EXPECT_EQ(stderr_text(), "");
    e2e::Picture p;
    ASSERT_TRUE(screenshot("s.png", &p));
    EXPECT_EQ(p.w, 640);
    EXPECT_EQ(p.h, 350);
}

// A printer command that fails (exits with a status other than 0, is not
// found, is killed) is reported in one line of ours, with status 2; the
// rest of the run's outputs are still written.
TEST_F(ProgramOutputs, AFailedPrinterCommandIsReported) {
    struct Case {
        const char* program;
        const char* printer;
        int status;
        const char* line;  // ours, the last of stderr; nullptr: nothing at all
    };
    const Case cases[] = {
        {"designer-ega", "|false", 2, "designer-ega: the printer command |false exited with status 1"},
        {"designer-cga", "|exit 3", 2, "designer-cga: the printer command |exit 3 exited with status 3"},
        {"designer-ega", "|no-such-command-of-vortel", 2,
         "designer-ega: the printer command |no-such-command-of-vortel exited with status 127"},
        {"designer-ega", "|kill -9 $$", 2, "designer-ega: the printer command |kill -9 $$ was ended by signal 9 (Killed)"},
        {"designer-ega", "|cat > printed.bin", 0, nullptr},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const int status = run_to_end(c.program, {"--printer", c.printer, "--screenshot", "s.png"});
        EXPECT_EQ(status, c.status << 8) << c.printer << ": " << describe(status);
        const std::vector<std::string> lines = e2e::lines_of(stderr_text());
        if (!c.line) {
            EXPECT_TRUE(lines.empty()) << c.printer;
        } else {
            ASSERT_FALSE(lines.empty()) << c.printer;
            EXPECT_EQ(lines.back(), c.line);
            // The shell's own word on a command it cannot find may come
            // before it; ours is one line.
            int ours = 0;
            for (const std::string& l : lines) ours += l.rfind(c.program, 0) == 0;
            EXPECT_EQ(ours, 1) << c.printer;
        }
        EXPECT_TRUE(fs::exists(dir / "s.png")) << c.printer;
    }
}

} // namespace
