// The machine's command line.
#include <gtest/gtest.h>

#include "host/options.h"

#include <cctype>

namespace {

bool parse(std::vector<const char*> args, host::MachineOptions* o, std::string* error) {
    args.insert(args.begin(), "designer-ega");
    return host::parse_options(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(MachineOptions, EveryOptionIsTaken) {
    host::MachineOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--script", "s.txt", "--screenshot=a.png", "--text-dump", "a.txt",
                       "--tone-log", "t.txt", "--printer", "|lp -o raw", "--drive", "C=.", "--drive=D=/",
                       "--scale", "3", "--aspect", "square", "--fullscreen", "--no-mouse", "--time",
                       "23:58:30"},
                      &o, &error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.text_dump, "a.txt");
    EXPECT_EQ(o.tone_log, "t.txt");
    EXPECT_EQ(o.printer, "|lp -o raw");
    ASSERT_EQ(o.drives.size(), 2u);
    EXPECT_EQ(o.drives[0].drive, 2);
    EXPECT_EQ(o.drives[0].directory, ".");
    EXPECT_EQ(o.drives[1].drive, 3);
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.square_pixels);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.mouse);
    EXPECT_TRUE(o.time_given);
    EXPECT_EQ(o.hour * 3600 + o.minute * 60 + o.second, 23 * 3600 + 58 * 60 + 30);

    ASSERT_TRUE(parse({}, &o, &error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.scale, 2);
    EXPECT_FALSE(o.square_pixels);
    EXPECT_TRUE(o.mouse);
    EXPECT_FALSE(o.time_given);
}

TEST(MachineOptions, TimesOfDayAreTakenAsWritten) {
    struct Case {
        const char* time;
        int h, m, s;
    };
    const Case cases[] = {{"00:00", 0, 0, 0},     {"0:0", 0, 0, 0},       {"23:59:59", 23, 59, 59},
                          {"7:05", 7, 5, 0},      {"09:05:03", 9, 5, 3},  {"007:00:059", 7, 0, 59}};
    for (const Case& c : cases) {
        host::MachineOptions o;
        std::string error;
        ASSERT_TRUE(parse({"--time", c.time}, &o, &error)) << c.time << ": " << error;
        EXPECT_TRUE(o.time_given);
        EXPECT_EQ(o.hour, c.h) << c.time;
        EXPECT_EQ(o.minute, c.m) << c.time;
        EXPECT_EQ(o.second, c.s) << c.time;
    }
}

TEST(MachineOptions, NamesInMessagesShowTheirUnprintableBytesEscaped) {
    EXPECT_EQ(host::printable_name("PLAIN name-1.PCB"), "PLAIN name-1.PCB");
    EXPECT_EQ(host::printable_name(std::string("a\nb\r\t\x1b\x7f\0z", 9)), "a\\x0Ab\\x0D\\x09\\x1B\\x7F\\x00z");
    EXPECT_EQ(host::printable_name("caf\xC3\xA9"), "caf\\xC3\\xA9");
}

TEST(MachineOptions, BadCommandLinesAreRefused) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--script", "s.txt"}, "--script needs --headless"},
        {{"--headless", "--script"}, "--script needs a value"},
        {{"--scale", "0"}, "--scale takes 1 to 8"},
        {{"--scale", "2x"}, "--scale takes 1 to 8"},
        {{"--aspect", "16:9"}, "--aspect takes 4:3 or square"},
        {{"--time", "25:00"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "10:30x"}, "--time takes HH:MM or HH:MM:SS"},
        // Numbers that would wrap at 2^32 or 2^64, empty parts, more than three.
        {{"--time", "4294967319:00"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "00:4294967296"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "00:00:4294967297"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "18446744073709551639:00"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time=12:30:"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "12:"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", ":30"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "12::30"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "12"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "1:2:3:4"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "12:60"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "12:30:60"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "24:00"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "+1:00"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", " 1:00"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time="}, "--time takes HH:MM or HH:MM:SS"},
        // Names as given, on one line.
        {{"--bo\ngus"}, "unknown option --bo\\x0Agus"},
        {{"--drive", "D=/no/such\tdir\n"}, "--drive: no directory /no/such\\x09dir\\x0A"},
        {{"--drive", "C:/tmp"}, "--drive takes X=DIR"},
        {{"--drive", "C=/no/such/dir"}, "--drive: no directory /no/such/dir"},
        {{"--printer", "|"}, "--printer needs a file or '|command'"},
        {{"--printer="}, "--printer needs a file or '|command'"},
        {{"--headless", "--script="}, "--script needs a file"},
        {{"--headless", "--script", ""}, "--script needs a file"},
        {{"--screenshot", ""}, "--screenshot needs a file"},
        {{"--text-dump="}, "--text-dump needs a file"},
        {{"--tone-log="}, "--tone-log needs a file"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--fullscreen=1"}, "--fullscreen takes no value"},
        {{"--no-mouse="}, "--no-mouse takes no value"},
        {{"--help=me"}, "--help takes no value"},
        {{"--scale=99999999999999999999"}, "--scale takes 1 to 8"},
    };
    for (const Case& c : cases) {
        host::MachineOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, &o, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The real programs' messages: every one starts with the program's name; a
// bad command line says what is wrong in one line and where the help is.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e_harness.h"
#include "host/stop_signals.h"
#include "pc/machine.h"

namespace {

using ProgramMessages = e2e::ProgramRun;

TEST_F(ProgramMessages, EveryMessageStartsWithTheProgramsName) {
    struct Case {
        const char* program;
        std::string options;
        std::string script;  // written to s.txt
        int status;
        std::string errors;
    };
    const std::string try_ega = "Try 'designer-ega --help'.\n";
    const Case cases[] = {
        {"designer-ega", "--bogus", "", 2, "designer-ega: unknown option --bogus\n" + try_ega},
        {"designer-cga", "--bogus", "", 2, "designer-cga: unknown option --bogus\nTry 'designer-cga --help'.\n"},
        {"designer-ega", "stray", "", 2, "designer-ega: unknown option stray\n" + try_ega},
        {"designer-ega", "--scale 9", "", 2, "designer-ega: --scale takes 1 to 8\n" + try_ega},
        {"designer-ega", "--headless --script", "", 2, "designer-ega: --script needs a value\n" + try_ega},
        {"designer-ega", "--script s.txt", "", 2, "designer-ega: --script needs --headless\n" + try_ega},
        // An empty value names no file: refused, not taken as no option.
        {"designer-ega", "--headless --script=", "", 2, "designer-ega: --script needs a file\n" + try_ega},
        {"designer-ega", "--headless --script ''", "", 2, "designer-ega: --script needs a file\n" + try_ega},
        {"designer-ega", "--headless --printer=", "", 2,
         "designer-ega: --printer needs a file or '|command'\n" + try_ega},
        {"designer-ega", "--headless --screenshot=", "", 2, "designer-ega: --screenshot needs a file\n" + try_ega},
        {"designer-ega", "--headless --text-dump ''", "", 2, "designer-ega: --text-dump needs a file\n" + try_ega},
        {"designer-ega", "--headless --tone-log=", "", 2, "designer-ega: --tone-log needs a file\n" + try_ega},
        // Outputs and set-up that fail.
        {"designer-ega", "--headless --screenshot /nonexistent/x.png", "", 2,
         "designer-ega: cannot write the screenshot /nonexistent/x.png\n"},
        {"designer-cga", "--headless --text-dump /nonexistent/x.txt", "", 2,
         "designer-cga: cannot write the text dump /nonexistent/x.txt\n"},
        {"designer-ega", "--headless --printer /nonexistent/p.prn", "", 2,
         "designer-ega: cannot open the printer output /nonexistent/p.prn\n"},
        // Scripts: a number that does not fit says so.
        {"designer-ega", "--headless --script s.txt", "wait 99999999999999999999ms\n", 2,
         "designer-ega: s.txt: line 1: the number 99999999999999999999 does not fit; "
         "a duration is at most 24 hours (86400 s)\n"},
        {"designer-ega", "--headless --script s.txt", "wait 1s\nmouse move 0 7777777777\n", 2,
         "designer-ega: s.txt: line 2: the number 7777777777 does not fit; "
         "a motion is at most 1000000000 mickeys either way\n"},
        {"designer-ega", "--headless --script s.txt", "wait 1s\nstop\n", 0, ""},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / "s.txt") << c.script;
        const int status = run_command("'" VORTEL_BINARY_DIR "/" + std::string(c.program) + "' " + c.options);
        EXPECT_EQ(status, c.status) << c.program << " " << c.options;
        EXPECT_EQ(errors(), c.errors) << c.program << " " << c.options;
    }
    // --help prints the usage on stdout, and nothing on stderr.
    EXPECT_EQ(run_command("'" VORTEL_BINARY_DIR "/designer-cga' --help > help.txt"), 0);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(text("help.txt"), host::usage_text("designer-cga"));
}

// A name the user gave is shown once, on one line, with the bytes that are
// not printable ASCII as \xHH.
TEST_F(ProgramMessages, EveryNameTheUserGaveIsShownOnceOnOneLine) {
    struct Case {
        const char* program;
        std::string options;
        std::string errors;
    };
    std::ofstream(dir / "bad\nscript\t.txt") << "wait 1s\nfly away\n";
    const std::string try_ega = "Try 'designer-ega --help'.\n";
    const Case cases[] = {
        {"designer-ega", "--headless --script 'no\nsuch'", "designer-ega: cannot read the script no\\x0Asuch\n"},
        {"designer-cga", "--headless --script 'bad\nscript\t.txt'",
         "designer-cga: bad\\x0Ascript\\x09.txt: line 2: unknown command 'fly'\n"},
        {"designer-ega", "--headless --screenshot '/nonexistent/a\nb.png'",
         "designer-ega: cannot write the screenshot /nonexistent/a\\x0Ab.png\n"},
        {"designer-ega", "--headless --text-dump '/nonexistent/a\nb.txt'",
         "designer-ega: cannot write the text dump /nonexistent/a\\x0Ab.txt\n"},
        {"designer-ega", "--headless --tone-log '/nonexistent/\ttones'",
         "designer-ega: cannot write the tone log /nonexistent/\\x09tones\n"},
        {"designer-ega", "--headless --printer '/nonexistent/p\n.prn'",
         "designer-ega: cannot open the printer output /nonexistent/p\\x0A.prn\n"},
        {"designer-ega", "--headless --drive 'D=/no\nsuch'", "designer-ega: --drive: no directory /no\\x0Asuch\n" + try_ega},
        {"designer-ega", "--headless '--bo\ngus'", "designer-ega: unknown option --bo\\x0Agus\n" + try_ega},
    };
    for (const Case& c : cases) {
        const int status = run_command("'" VORTEL_BINARY_DIR "/" + std::string(c.program) + "' " + c.options);
        EXPECT_EQ(status, 2) << c.options;
        EXPECT_EQ(errors(), c.errors) << c.options;
    }
}

// ---------------------------------------------------------------------------
// Drive C: at a real path of 4096 bytes or more cannot be mapped (a DOS
// file's host path has no more room): refused as any other drive, in one
// line with status 2, whether it is the current directory or a --drive.
// 4095 bytes still map.

// Directories made and removed relative to their parent (their full paths
// are longer than a system call takes).
int open_directory_at(int parent, const std::string& name) {
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void remove_tree_at(int parent, const std::string& name) {
    const int fd = open_directory_at(parent, name);
    if (fd >= 0) {
        DIR* d = ::fdopendir(fd);
        std::vector<std::pair<std::string, bool>> entries;
        if (d) {
            while (const dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (n == "." || n == "..") continue;
                struct stat st;
                const bool is_dir = ::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
                entries.emplace_back(n, is_dir);
            }
            for (const auto& [n, is_dir] : entries) {
                if (is_dir) remove_tree_at(fd, n);
                else ::unlinkat(fd, n.c_str(), 0);
            }
            ::closedir(d);
        } else {
            ::close(fd);
        }
    }
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// A chain of directories made in `base`, the last one's real path exactly
// `length` bytes long.
struct DeepDirectory {
    std::filesystem::path base;
    std::vector<std::string> names;  // the chain's components, in order

    DeepDirectory(const std::filesystem::path& in, const std::string& name, size_t length) : base(in / name) {
        std::filesystem::create_directories(base);
        size_t at = std::filesystem::canonical(base).string().size();
        while (at < length) {
            const size_t left = length - at;  // for "/" and a name
            size_t n = std::min<size_t>(200, left - 1);
            if (left - (n + 1) == 1) n -= 50;  // never a last "/" alone
            names.push_back(std::string(n, char('a' + names.size() % 26)));
            at += n + 1;
        }
        int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (const std::string& n : names) {
            ::mkdirat(fd, n.c_str(), 0755);
            const int next = open_directory_at(fd, n);
            ::close(fd);
            fd = next;
        }
        if (fd >= 0) ::close(fd);
    }
    ~DeepDirectory() {
        if (!names.empty()) {
            const int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            remove_tree_at(fd, names[0]);
            ::close(fd);
        }
    }
    // The path from component `from` on, relative to the one before it.
    std::string relative(size_t from) const {
        std::string p;
        for (size_t i = from; i < names.size(); ++i) p += (p.empty() ? "" : "/") + names[i];
        return p;
    }
    // The real path's length under the first `count` components (for a check).
    size_t length_at(size_t count) const {
        size_t n = std::filesystem::canonical(base).string().size();
        for (size_t i = 0; i < count; ++i) n += 1 + names[i].size();
        return n;
    }
};

// Runs a program headless in the first `depth` components of the chain,
// its stderr to dir/stderr.txt; the exit status, or -1.
int run_in(const DeepDirectory& d, size_t depth, const std::filesystem::path& dir, const char* program,
           std::vector<std::string> options) {
    const std::string binary = std::string(VORTEL_BINARY_DIR "/") + program;
    const std::string script = (dir / "script.txt").string();
    const std::string errors = (dir / "stderr.txt").string();
    std::ofstream(script) << "wait 2s\n";
    std::vector<std::string> args = {program, "--headless", "--script", script};
    args.insert(args.end(), options.begin(), options.end());
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(err, 2) < 0) _exit(126);
        int fd = ::open(d.base.c_str(), O_RDONLY | O_DIRECTORY);
        for (size_t i = 0; i < depth && fd >= 0; ++i) fd = open_directory_at(fd, d.names[i]);
        if (fd < 0 || ::fchdir(fd) != 0) _exit(126);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ProgramMessages, DriveCAtARealPathTooLongIsRefusedInOneLine) {
    const DeepDirectory at_4095(dir, "a", 4095), at_4096(dir, "b", 4096), at_6000(dir, "c", 6000);
    ASSERT_EQ(at_4095.length_at(at_4095.names.size()), 4095u);
    ASSERT_EQ(at_4096.length_at(at_4096.names.size()), 4096u);
    ASSERT_EQ(at_6000.length_at(at_6000.names.size()), 6000u);
    struct Case {
        const DeepDirectory* chain;
        size_t depth;  // the current directory: the first `depth` components
        const char* program;
        const char* option;  // "C=" or "D=" with the rest of the chain, or none
        int status;
        std::string errors;
    };
    const size_t all_4096 = at_4096.names.size(), all_6000 = at_6000.names.size();
    const std::string rest_4096 = at_4096.relative(all_4096 / 2);
    const std::string rest_6000 = at_6000.relative(all_6000 / 2);
    ASSERT_LT(rest_6000.size(), size_t(PATH_MAX));
    const Case cases[] = {
        {&at_4096, all_4096, "designer-ega", nullptr, 2, "designer-ega: cannot map drive C: to the current directory\n"},
        {&at_6000, all_6000, "designer-cga", nullptr, 2, "designer-cga: cannot map drive C: to the current directory\n"},
        // A short DIR whose real path is too long.
        {&at_4096, all_4096 / 2, "designer-ega", "C=", 2, "designer-ega: cannot map drive C: to " + rest_4096 + "\n"},
        {&at_6000, all_6000 / 2, "designer-cga", "C=", 2, "designer-cga: cannot map drive C: to " + rest_6000 + "\n"},
        {&at_4096, all_4096 / 2, "designer-ega", "D=", 2, "designer-ega: cannot map drive D: to " + rest_4096 + "\n"},
        // The longest real path that maps.
        {&at_4095, at_4095.names.size(), "designer-ega", nullptr, 0, ""},
        {&at_4095, at_4095.names.size() / 2, "designer-cga", "C=", 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options;
        if (c.option)
            options = {"--drive", c.option + c.chain->relative(c.depth)};
        const int status = run_in(*c.chain, c.depth, dir, c.program, options);
        EXPECT_EQ(status, c.status) << c.program << " at " << c.chain->length_at(c.depth) << " " << (c.option ? c.option : "");
        EXPECT_EQ(text("stderr.txt"), c.errors) << c.program << " at " << c.chain->length_at(c.depth);
    }
}

// ---------------------------------------------------------------------------
// A stop signal through machine_main, in a child process of the test: the
// run ends at once, the process dies of the signal, the bytes the program
// already wrote (a DOS file written behind, the printer's) reach their
// files, and the outputs of a run's end are not written.

int signal_to_raise = 0;

void signalled_program() {
    for (const char* c = "PRINTED"; *c; ++c) pc::printer.print(0, static_cast<uint8_t>(*c));
    const pc::DosResult file = pc::dos.create("KEPT.TXT", 0);
    if (file.ok) pc::dos.write(file.ax, "kept", 4);
    raise(signal_to_raise);  // as from outside: only noted
    for (;;) pc::cpu.busy_loop(1000);
}

std::string file_in(const std::filesystem::path& dir, const std::string& name) {
    // DOS names are matched without case on the host.
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (n == name) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        }
    }
    return "(none)";
}

TEST_F(ProgramMessages, AStopSignalEndsTheRunAndKeepsWhatWasWritten) {
    struct Case {
        bool headless;
        int sig;
    };
    const Case cases[] = {{true, SIGTERM}, {true, SIGINT}, {true, SIGHUP}, {false, SIGTERM}, {false, SIGHUP}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int s : {SIGTERM, SIGINT, SIGHUP}) signal(s, SIG_DFL);
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            signal_to_raise = c.sig;
            std::vector<const char*> args = {"designer-ega", "--printer", "p.prn", "--screenshot", "s.png",
                                             "--text-dump", "t.txt", "--tone-log", "tones.txt"};
            if (c.headless) args.push_back("--headless");
            const int status =
                host::machine_main(static_cast<int>(args.size()), args.data(), pc::Adapter::Ega, "designer-ega",
                                   signalled_program);
            _exit(status == 128 + c.sig ? 125 : status);  // not killed by it: a status that says so
        }
        int status = -1;
        for (int i = 0; i < 3000 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(10000);
        if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the run went on after the signal " << c.sig;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig)
            << c.headless << " " << c.sig << ": status " << status;
        EXPECT_EQ(file_in(dir, "P.PRN"), "PRINTED") << c.headless << " " << c.sig;
        EXPECT_EQ(file_in(dir, "KEPT.TXT"), "kept") << c.headless << " " << c.sig;
        for (const char* name : {"S.PNG", "T.TXT", "TONES.TXT"})
            EXPECT_EQ(file_in(dir, name), "(none)") << name << " " << c.headless << " " << c.sig;
    }
}

} // namespace
