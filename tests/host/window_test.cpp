// The window front end under SDL's dummy video driver: a short run with
// host key events must draw, deliver the keys and end with the program;
// the host's own keys and a close request are the window's; a waiting
// program sleeps and is redrawn only when its screen changes; the sound
// device is closed at rest and opened by a tone.
#include <gtest/gtest.h>

#include <SDL.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "host/screen.h"
#include "host/window.h"
#include "pc/machine.h"

namespace {

std::vector<pc::KeyWord> window_keys;

void push_key(SDL_Scancode sc, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// Draws in mode 10h, beeps, then "types" on the host keyboard and reads
// the keys back through the BIOS.
void window_program() {
    pc::video_bios.set_mode(0x10);
    pc::video_bios.set_cursor(10, 10);
    pc::video_bios.write_char_attr('W', 0x0F, 1);
    pc::cpu.out(0x61, pc::cpu.in(0x61) | 3);
    pc::cpu.out(0x43, 0xB6);
    pc::cpu.out(0x42, 0x00);
    pc::cpu.out(0x42, 0x04);
    pc::cpu.busy_loop(2500);  // 10 ms
    pc::cpu.out(0x61, pc::cpu.in(0x61) & ~3);
    // Alt+Enter is the host's (fullscreen): the program sees only the Alt.
    push_key(SDL_SCANCODE_LALT, true);
    push_key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    push_key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
    push_key(SDL_SCANCODE_LALT, false);
    push_key(SDL_SCANCODE_Q, true);
    push_key(SDL_SCANCODE_Q, false);
    push_key(SDL_SCANCODE_UP, true);     // grey Up: E0 48
    push_key(SDL_SCANCODE_UP, false);
    push_key(SDL_SCANCODE_KP_8, true);   // keypad 8 / Up: 48
    push_key(SDL_SCANCODE_KP_8, false);
    for (int i = 0; i < 3; ++i) window_keys.push_back(pc::bios_keyboard.read());
    pc::video_bios.set_mode(3);
    pc::cpu.busy_loop(5000);
    pc::dos.terminate(7);
}

TEST(WindowFrontEnd, DummyDriverRunDeliversKeysAndEnds) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    window_keys.clear();
    host::WindowOptions options;
    options.time_limit_ms = 20000;
    pc::MachineConfig config;
    const auto start = std::chrono::steady_clock::now();
    const int code = host::run_window(window_program, config, options);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(code, 7);
    ASSERT_EQ(window_keys.size(), 3u);
    EXPECT_EQ(window_keys[0].scan, 0x10);
    EXPECT_EQ(window_keys[0].ch, 'q');
    EXPECT_EQ(window_keys[1].scan, 0x48);
    EXPECT_EQ(window_keys[2].scan, 0x48);
    EXPECT_EQ(pc::speaker.log_count, 1);
    EXPECT_GE(pc::speaker.log[0].duration_ns, 9000000u);
    // The real clock drove the run: the busy loops took their time.
    EXPECT_GE(took, std::chrono::milliseconds(30));
}

// A red block on black in mode 10h, held for a while on the screen.
void block_program() {
    pc::video_bios.set_mode(0x10);
    pc::cpu.out(0x3CE, pc::GC_SET_RESET);
    pc::cpu.out(0x3CF, 4);
    pc::cpu.out(0x3CE, pc::GC_ENABLE_SET_RESET);
    pc::cpu.out(0x3CF, 0x0F);
    for (int y = 100; y < 200; ++y)
        for (int b = 20; b < 40; ++b) {
            const uint16_t off = static_cast<uint16_t>(80 * y + b);
            pc::ega.read(off);
            pc::ega.write(off, 0xFF);
        }
    pc::cpu.out(0x3CF, 0);
    pc::cpu.busy_loop(25000);  // 100 ms on the screen
    pc::dos.terminate(0);
}

TEST(WindowFrontEnd, ShowsTheScreenAtFourToThree) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host::WindowOptions options;
    options.time_limit_ms = 20000;
    options.keep_picture = true;
    ASSERT_EQ(host::run_window(block_program, pc::MachineConfig{}, options), 0);
    const host::WindowPicture& pic = host::last_window_picture();
    ASSERT_GT(pic.width, 0);
    const pc::Frame& f = host::render_screen();
    ASSERT_EQ(f.width, 640);
    const host::Rect r = host::picture_rect(f.width, f.height, pic.width, pic.height, false);
    EXPECT_EQ(r.w * 3, r.h * 4);
    int compared = 0;
    for (int y = 3; y < f.height - 3; y += 7)
        for (int x = 3; x < f.width - 3; x += 7) {
            // Away from the block's edges, where the smoothing mixes colours.
            const bool near_edge = (std::abs(x - 160) < 3 || std::abs(x - 320) < 3) ||
                                   (std::abs(y - 100) < 3 || std::abs(y - 200) < 3);
            if (near_edge) continue;
            const int wx = r.x + static_cast<int>((x + 0.5) * r.w / f.width);
            const int wy = r.y + static_cast<int>((y + 0.5) * r.h / f.height);
            ASSERT_EQ(pic.pixels[wy * pic.width + wx], host::frame_rgb(f, x, y)) << x << "," << y;
            ++compared;
        }
    EXPECT_GT(compared, 4000);
    EXPECT_EQ(host::frame_rgb(f, 200, 150), pc::ega_colour_rgb(0x04));
}

// Alt+Enter toggles fullscreen from whatever state the window is in; a
// close request ends the program (no message box can be shown here).
bool fullscreen_seen[3];
bool ran_past_close = false;

void pump() { pc::cpu.busy_loop(5000); }  // 20 ms: the host events are handled

void fullscreen_program() {
    pump();
    fullscreen_seen[0] = host::window_fullscreen();
    for (int i = 1; i <= 2; ++i) {
        push_key(SDL_SCANCODE_LALT, true);
        push_key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
        push_key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
        push_key(SDL_SCANCODE_LALT, false);
        pump();
        fullscreen_seen[i] = host::window_fullscreen();
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    pc::bios_keyboard.read();
    ran_past_close = true;
    pc::dos.terminate(3);
}

// Unsets an environment variable for the scope.
struct EnvUnset {
    std::string name, value;
    bool had;
    explicit EnvUnset(const char* n) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        if (had) value = v;
        unsetenv(n);
    }
    ~EnvUnset() {
        if (had) setenv(name.c_str(), value.c_str(), 1);
    }
};

TEST(WindowFrontEnd, AltEnterTogglesFullscreenAndCloseEnds) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // No display for a message box: the close is taken as meant.
    EnvUnset display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    for (bool start_fullscreen : {false, true}) {
        ran_past_close = false;
        host::WindowOptions options;
        options.time_limit_ms = 20000;
        options.fullscreen = start_fullscreen;
        EXPECT_EQ(host::run_window(fullscreen_program, pc::MachineConfig{}, options), 0) << start_fullscreen;
        EXPECT_EQ(fullscreen_seen[0], start_fullscreen);
        EXPECT_EQ(fullscreen_seen[1], !start_fullscreen);
        EXPECT_EQ(fullscreen_seen[2], start_fullscreen);
        EXPECT_FALSE(ran_past_close);
        EXPECT_FALSE(host::window_fullscreen());
    }
}

// A program that draws once and then waits for a key that never comes.
uint64_t pictures_before_wait = 0;
void waiting_program(uint8_t mode) {
    pc::video_bios.set_mode(mode);
    pc::video_bios.set_cursor(3, 3);
    pc::video_bios.write_char_attr('A', 0x0F, 1);
    pump();
    pictures_before_wait = host::window_pictures_shown();
    pc::bios_keyboard.read();
}
void waiting_graphics_program() { waiting_program(0x10); }
void waiting_text_program() { waiting_program(3); }

TEST(WindowFrontEnd, AWaitingProgramSleepsAndIsRedrawnOnlyOnChange) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    struct Case {
        void (*program)();
        uint64_t max_pictures_while_waiting;  // 1.5 s of waiting
    };
    // Mode 10h: nothing changes, nothing is redrawn.  Text mode: the
    // cursor's blink, every 267 ms.
    const Case cases[] = {{waiting_graphics_program, 0}, {waiting_text_program, 7}};
    for (const Case& c : cases) {
        host::WindowOptions options;
        options.time_limit_ms = 1500;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(host::run_window(c.program, pc::MachineConfig{}, options), 0);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_GE(wall, 1.4);
        EXPECT_GE(pictures_before_wait, 1u);
        EXPECT_LE(host::window_pictures_shown() - pictures_before_wait, c.max_pictures_while_waiting);
    }
}

TEST(WindowFrontEnd, PictureShapeAndStartSize) {
    struct Case {
        int fw, fh, ow, oh;
        bool square;
        host::Rect r;
    };
    const Case cases[] = {
        {640, 350, 1280, 960, false, {0, 0, 1280, 960}},
        {640, 350, 1600, 960, false, {160, 0, 1280, 960}},   // bars left and right
        {640, 350, 1280, 1200, false, {0, 120, 1280, 960}},  // bars above and below
        {640, 350, 1280, 700, true, {0, 0, 1280, 700}},
        {320, 200, 1000, 1000, true, {0, 187, 1000, 625}},
        {640, 350, 0, 0, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        host::Rect r = host::picture_rect(c.fw, c.fh, c.ow, c.oh, c.square);
        EXPECT_EQ(r.x, c.r.x) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.y, c.r.y) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.w, c.r.w) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.h, c.r.h) << c.ow << "x" << c.oh;
    }
    host::WindowOptions o;
    int w, h;
    host::initial_window_size(640, 350, o, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    // The CGA program's window is as large as the EGA program's.
    host::initial_window_size(320, 200, o, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    o.square_pixels = true;
    host::initial_window_size(320, 200, o, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 800);
    o.scale = 3;
    host::initial_window_size(640, 350, o, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1050);
    o.scale = 1;
    o.square_pixels = false;
    host::initial_window_size(320, 200, o, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

} // namespace

namespace {

struct ClockRun {
    double busy_loop_ms = 0;
    double port_burst_ms = 0;
    uint64_t burst_virtual_ns = 0;
};
ClockRun clock_run;

double real_ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// A busy loop, then a burst of port accesses and service calls.
void clock_program() {
    pc::video_bios.set_mode(0x10);
    auto t = std::chrono::steady_clock::now();
    pc::cpu.busy_loop(50000);  // 200 ms at 4 us an iteration
    clock_run.busy_loop_ms = real_ms_since(t);
    t = std::chrono::steady_clock::now();
    const uint64_t v = pc::now_ns();
    for (int i = 0; i < 200000; ++i) {
        pc::cpu.out(0x3CE, pc::GC_BIT_MASK);
        pc::cpu.out(0x3CF, static_cast<uint8_t>(i));
        pc::cpu.window();
    }
    clock_run.port_burst_ms = real_ms_since(t);
    clock_run.burst_virtual_ns = pc::now_ns() - v;
    pc::dos.terminate(0);
}

}  // namespace

// In the window virtual time is the host's clock: a busy loop lasts its
// iterations x 4 us, a burst of 600,000 windows (0.6 s of quanta headless)
// lasts only what the host spends on it.
TEST(WindowFrontEnd, TimeIsTheHostsClock) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host::WindowOptions options;
    options.time_limit_ms = 20000;
    pc::MachineConfig config;
    clock_run = ClockRun{};
    ASSERT_EQ(host::run_window(clock_program, config, options), 0);
    // A busy loop lasts at least its length of host time (how much longer
    // depends on the machine's load: bench/window_bench measures the costs).
    EXPECT_GE(clock_run.busy_loop_ms, 199.0);
    // The windows of the burst cost no virtual time of their own: the
    // virtual clock moves with the host's, never ahead of it.
    EXPECT_LE(double(clock_run.burst_virtual_ns), clock_run.port_burst_ms * 1e6 + 1e6);
}

namespace {

struct SoundRun {
    host::WindowSound at_start, at_rest, in_tone, after_tones;
};
SoundRun sound_run;

void wait_ticks(uint32_t ticks) {
    const uint32_t start = pc::bios_clock.read().count;
    while (pc::bios_clock.read().count - start < ticks) pc::bios_keyboard.check();
}

// The channel programmed first, then the gate opened: one change of the
// speaker for each tone's start.
void tone_on(uint16_t divisor) {
    pc::cpu.out(0x43, 0xB6);
    pc::cpu.out(0x42, static_cast<uint8_t>(divisor));
    pc::cpu.out(0x42, static_cast<uint8_t>(divisor >> 8));
    pc::cpu.out(0x61, pc::cpu.in(0x61) | 3);
}
void tone_off() { pc::cpu.out(0x61, pc::cpu.in(0x61) & ~3); }

// At rest, then two tones 2 ms apart, then at rest again.
void sound_program() {
    pc::video_bios.set_mode(0x10);
    sound_run.at_start = host::window_sound();
    wait_ticks(25);  // about 1.4 s
    sound_run.at_rest = host::window_sound();
    tone_on(0x400);
    sound_run.in_tone = host::window_sound();
    pc::cpu.busy_loop(2500);  // 10 ms
    tone_off();
    pc::cpu.busy_loop(500);  // 2 ms
    tone_on(0x600);
    pc::cpu.busy_loop(2500);
    tone_off();
    wait_ticks(25);
    sound_run.after_tones = host::window_sound();
    pc::dos.terminate(0);
}

}  // namespace

// The sound device (SDL's dummy driver) is open while the speaker sounds
// and for a second after, closed at rest; a tone opens it again and is
// played whole, and two tones 2 ms apart as two.
TEST(WindowFrontEnd, TheSoundDeviceIsClosedAtRestAndOpenedByATone) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host::WindowOptions options;
    options.time_limit_ms = 20000;
    sound_run = SoundRun{};
    ASSERT_EQ(host::run_window(sound_program, pc::MachineConfig{}, options), 0);
    const SoundRun& r = sound_run;
    EXPECT_TRUE(r.at_start.open);
    EXPECT_EQ(r.at_start.opens, 1u);
    EXPECT_FALSE(r.at_rest.open);
    EXPECT_EQ(r.at_rest.opens, 1u);
    EXPECT_TRUE(r.in_tone.open);
    EXPECT_EQ(r.in_tone.opens, 2u);
    EXPECT_FALSE(r.after_tones.open);
    EXPECT_EQ(r.after_tones.opens, 2u);
    EXPECT_EQ(r.at_rest.tones, 0u);
    EXPECT_EQ(r.after_tones.tones, 2u);
    // Played as long as the speaker sounded: a buffer longer at most (SDL's
    // dummy driver asks a little faster than the clock runs).
    ASSERT_EQ(pc::speaker.log_count, 2);
    const double rate = r.after_tones.rate;
    ASSERT_GT(rate, 0);
    const double sounded = double(pc::speaker.log[0].duration_ns + pc::speaker.log[1].duration_ns) * rate / 1e9;
    EXPECT_GE(double(r.after_tones.tone_samples), sounded - rate / 1000);
    EXPECT_LE(double(r.after_tones.tone_samples), sounded + 512 + rate / 1000);
}

// ---------------------------------------------------------------------------
// The real programs in a window, as child processes: under SDL's dummy
// driver (what every machine has) and, where Xvfb is installed, on an X
// server of their own, driven the way the window system drives them.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "support/temp_directory.h"
#include "support/xvfb.h"

#if defined(VORTEL_TEST_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// One run of a program of the build directory in a directory of its own,
// its stderr kept in a file there.
class ProgramProcess {
  public:
    // env: "NAME=value" sets, "NAME" unsets.
    bool start(const char* program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
        dir_ = make_temp_directory("window-run");
        if (dir_.empty()) return false;
        const std::string path = std::string(VORTEL_BINARY_DIR) + "/" + program;
        // Everything the child needs is made before the fork.
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) environment.push_back(*e);
        // A sanitized build's leak check reports the suppressions it used
        // at a normal exit: not a message of the program's.
        for (std::string& e : environment)
            if (e.rfind("LSAN_OPTIONS=", 0) == 0) e += ":print_suppressions=0";
        for (const std::string& change : env) {
            const std::string name = change.substr(0, change.find('='));
            std::erase_if(environment, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
            if (change.find('=') != std::string::npos) environment.push_back(change);
        }
        std::vector<char*> envp, argv;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        argv.push_back(const_cast<char*>(program));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string err_path = dir_ + "/stderr.txt";
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            // The stop signals as a session gives them, whatever the test
            // runner was started with; a test that is itself ended takes
            // the program with it.
            for (int s : {SIGTERM, SIGINT, SIGHUP}) signal(s, SIG_DFL);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int out = ::open("/dev/null", O_WRONLY);
            if (err < 0 || out < 0 || chdir(dir_.c_str()) != 0) _exit(126);
            dup2(out, 1);
            dup2(err, 2);
            execve(path.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        return true;
    }
    ~ProgramProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty()) remove_temp_directory(dir_);
    }
    bool running() {
        if (pid_ <= 0) return false;
        if (waitpid(pid_, &status_, WNOHANG) != pid_) return true;
        pid_ = -1;
        return false;
    }
    // Waits for the end (at most 30 s, then it is killed: false).
    bool wait_for_end() {
        for (int i = 0; i < 3000 && running(); ++i) sleep_ms(10);
        if (!running()) return true;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return false;
    }
    void signal_it(int sig) const { kill(pid_, sig); }
    pid_t pid() const { return pid_; }
    // After the end: the status as waitpid gave it.
    int status() const { return status_; }
    std::string errors() const { return file_text(dir_ + "/stderr.txt"); }

  private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string dir_;
};

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

const std::vector<std::string> DUMMY_WINDOW = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

}  // namespace

// SIGTERM, SIGINT and SIGHUP end the window program without asking, as
// killed by that signal (the shell's 143, 130, 129), and it prints nothing.
TEST(WindowProgram, EndsOnAStopSignalAsKilledByIt) {
    for (const char* program : {"designer-ega", "designer-cga"})
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            ProgramProcess p;
            ASSERT_TRUE(p.start(program, {}, DUMMY_WINDOW));
            sleep_ms(700);  // the title is up
            ASSERT_TRUE(p.running()) << program << ": " << p.errors();
            p.signal_it(sig);
            ASSERT_TRUE(p.wait_for_end()) << program << " went on after " << strsignal(sig);
            EXPECT_TRUE(WIFSIGNALED(p.status()) && WTERMSIG(p.status()) == sig)
                << program << " after " << strsignal(sig) << ": " << describe(p.status());
            EXPECT_EQ(p.errors(), "") << program;
        }
}

// A host without a sound device: the run is silent and says nothing about
// it.  SDL's ALSA driver on a host without a sound card is where the sound
// library printed a page of messages; where a card exists the run plays and
// prints nothing either.
TEST(WindowProgram, NoSoundDevicePrintsNothing) {
    for (const char* audio : {"SDL_AUDIODRIVER=alsa", "SDL_AUDIODRIVER"}) {
        ProgramProcess p;
        ASSERT_TRUE(p.start("designer-ega", {}, {"SDL_VIDEODRIVER=dummy", audio}));
        sleep_ms(1500);
        ASSERT_TRUE(p.running()) << audio << ": " << p.errors();
        p.signal_it(SIGTERM);
        ASSERT_TRUE(p.wait_for_end());
        EXPECT_TRUE(WIFSIGNALED(p.status())) << describe(p.status());
        EXPECT_EQ(p.errors(), "") << audio;
    }
}

// Without a display the program says so in one line and ends with status
// 2, unless a video driver was chosen (the tests' dummy one).
TEST(WindowProgram, NoDisplayIsSaidInOneLine) {
    struct Case {
        const char* program;
        std::vector<std::string> env;
        const char* message;
    };
    const std::string runtime = make_temp_directory("no-wayland");  // a runtime directory without a compositor
    ASSERT_FALSE(runtime.empty());
    const Case cases[] = {
        {"designer-ega",
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy"},
         "designer-ega: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
         "--headless runs without a window\n"},
        {"designer-cga",
         {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy"},
         "designer-cga: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
         "--headless runs without a window\n"},
        // A display named that cannot be opened: SDL would go on to its
        // offscreen driver, which shows nothing.  Without XDG_RUNTIME_DIR
        // the Wayland library complains too, unheard.
        {"designer-ega",
         {"DISPLAY=:4711", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER",
          "SDL_AUDIODRIVER=dummy"},
         "designer-ega: no display to open a window on (cannot open the display :4711); "
         "--headless runs without a window\n"},
        {"designer-cga", {"DISPLAY=:4711", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"},
         "designer-cga: no display to open a window on (cannot open the display :4711); "
         "--headless runs without a window\n"},
        // The name as given, on one line.
        {"designer-ega",
         {"DISPLAY=:47\n11", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER",
          "SDL_AUDIODRIVER=dummy"},
         "designer-ega: no display to open a window on (cannot open the display :47\\x0A11); "
         "--headless runs without a window\n"},
    };
    for (const Case& c : cases) {
        ProgramProcess p;
        ASSERT_TRUE(p.start(c.program, {}, c.env));
        ASSERT_TRUE(p.wait_for_end()) << c.message;
        EXPECT_TRUE(WIFEXITED(p.status()) && WEXITSTATUS(p.status()) == 2) << describe(p.status());
        EXPECT_EQ(p.errors(), c.message);
    }
    remove_temp_directory(runtime);
}

#if defined(VORTEL_TEST_X11)
namespace {

// Windows come and go while the test looks at them: a request about one
// that has gone fails, and the test looks again.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// An X server of the test's own (no window manager: the test is one).
class XServer {
  public:
    bool start() {
        XSetErrorHandler(ignore_x_error);
        if (!server_.start(1000 + static_cast<int>(getpid() % 400))) return false;
        for (int i = 0; i < 200; ++i) {
            if ((x_ = XOpenDisplay(server_.name().c_str()))) return true;
            if (!server_.running()) return false;
            sleep_ms(50);
        }
        return false;
    }
    ~XServer() {
        if (x_) XCloseDisplay(x_);
    }
    Display* x() const { return x_; }
    std::string env() const { return "DISPLAY=" + server_.name(); }

    // The mapped top-level windows titled title, oldest first.
    std::vector<Window> windows_titled(const std::string& title) const {
        std::vector<Window> found;
        Window root = DefaultRootWindow(x_), parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x_, root, &root, &parent, &children, &count)) return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(x_, children[i], &a) || a.map_state != IsViewable) continue;
            XTextProperty name;
            if (!XGetTextProperty(x_, children[i], &name, XA_WM_NAME) || !name.value) continue;
            if (title == reinterpret_cast<const char*>(name.value)) found.push_back(children[i]);
            XFree(name.value);
        }
        if (children) XFree(children);
        return found;
    }
    // Waits (at most 30 s) until count windows are titled title, the same
    // ones for a second: the program may make its window a second time
    // (for another renderer) soon after the first.
    std::vector<Window> wait_for_windows(const std::string& title, size_t count) const {
        std::vector<Window> w, last;
        int same = 0;
        for (int i = 0; i < 600; ++i) {
            w = windows_titled(title);
            same = w.size() == count && w == last ? same + 1 : 0;
            if (same == 20) break;
            last = w;
            sleep_ms(50);
        }
        return w;
    }
    std::pair<int, int> size_of(Window w) const {
        XWindowAttributes a{};
        XGetWindowAttributes(x_, w, &a);
        return {a.width, a.height};
    }
    // What the window manager sends for the close button or Alt+F4.
    void ask_to_close(Window w) const {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x_, w, False, NoEventMask, &e);
        XFlush(x_);
    }
    // A key pressed and released in the window.
    void tap(Window w, KeySym key) const {
        XSetInputFocus(x_, w, RevertToParent, CurrentTime);
        XKeyEvent k{};
        k.display = x_;
        k.window = w;
        k.root = DefaultRootWindow(x_);
        k.time = CurrentTime;
        k.same_screen = True;
        k.keycode = XKeysymToKeycode(x_, key);
        k.type = KeyPress;
        XSendEvent(x_, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&k));
        k.type = KeyRelease;
        XSendEvent(x_, w, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&k));
        XFlush(x_);
    }

  private:
    Xvfb server_;
    Display* x_ = nullptr;
};

}  // namespace

// On a display: the window is titled with the product and the program,
// both programs open it at 1280 x 960, a close asks and Return or Esc
// answer No, a stop signal ends the program also while the box is up, and
// the keys reach the program (5 at the main menu returns to DOS).
TEST(WindowProgramOnX, TitleSizeCloseBoxSignalsAndKeys) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
    XServer x;
    if (!x.start()) GTEST_SKIP() << "Xvfb did not start";
    const std::vector<std::string> env = {x.env(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
    for (const char* program : {"designer-ega", "designer-cga"}) {
        const std::string title = std::string("VORTEL - ") + program;
        ProgramProcess p;
        ASSERT_TRUE(p.start(program, {}, env));
        std::vector<Window> w = x.wait_for_windows(title, 1);
        ASSERT_EQ(w.size(), 1u) << program << ": " << p.errors();
        const Window window = w[0];
        EXPECT_EQ(x.size_of(window), std::make_pair(1280, 960)) << program;
        for (KeySym answer : {XK_Return, XK_Escape}) {
            x.ask_to_close(window);
            w = x.wait_for_windows(title, 2);
            ASSERT_EQ(w.size(), 2u) << program << ": no box; " << describe(p.status()) << " " << p.errors();
            const Window box = w[0] == window ? w[1] : w[0];
            x.tap(box, answer);
            w = x.wait_for_windows(title, 1);
            ASSERT_EQ(w.size(), 1u) << program << ": the box stayed";
            sleep_ms(300);
            ASSERT_TRUE(p.running()) << program << ": " << XKeysymToString(answer) << " ended it";
        }
        // The box is up when the signal comes.
        x.ask_to_close(window);
        ASSERT_EQ(x.wait_for_windows(title, 2).size(), 2u);
        p.signal_it(SIGTERM);
        ASSERT_TRUE(p.wait_for_end()) << program << " went on after SIGTERM with the box up";
        EXPECT_TRUE(WIFSIGNALED(p.status()) && WTERMSIG(p.status()) == SIGTERM) << describe(p.status());
        EXPECT_EQ(x.wait_for_windows(title, 0).size(), 0u) << program << ": a window stayed";
        EXPECT_EQ(p.errors(), "") << program;
    }
    // Keys: the main menu's 5 ends the program with status 0 (the title
    // screen comes first; the key is pressed until the menu takes it).
    ProgramProcess p;
    ASSERT_TRUE(p.start("designer-ega", {}, env));
    const std::vector<Window> w = x.wait_for_windows("VORTEL - designer-ega", 1);
    ASSERT_EQ(w.size(), 1u);
    for (int i = 0; i < 60 && p.running(); ++i) {
        for (Window window : x.windows_titled("VORTEL - designer-ega")) x.tap(window, XK_5);
        sleep_ms(250);
    }
    ASSERT_TRUE(p.wait_for_end());
    EXPECT_TRUE(WIFEXITED(p.status()) && WEXITSTATUS(p.status()) == 0) << describe(p.status());
}
#endif
