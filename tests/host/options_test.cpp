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

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
