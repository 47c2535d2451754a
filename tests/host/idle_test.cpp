// The window front end at rest under Xvfb without a GPU: a program waiting
// at a text-mode prompt with the blinking cursor, and one waiting in mode
// 10h, each use less than 1 % of a core (from /proc/PID/stat, over 10 s).
// Skipped where Xvfb is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/window.h"
#include "pc/machine.h"

namespace {

constexpr uint32_t SETTLE_TICKS = 18;    // about 1 s
constexpr uint32_t MEASURE_TICKS = 182;  // about 10 s

// CPU time of this process (all threads) from /proc/self/stat, in ticks.
uint64_t cpu_ticks() {
    std::ifstream in("/proc/self/stat");
    std::string s((std::istreambuf_iterator<char>(in)), {});
    const size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(s.substr(close + 2));
    std::string f;
    uint64_t utime = 0, stime = 0;
    // Fields after the name start at 3 (state): utime is 14, stime 15.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoull(f);
        if (i == 15) stime = std::stoull(f);
    }
    return utime + stime;
}

const char* result_path = nullptr;

// Waits as a prompt does: polls the keyboard and the clock.
void wait_ticks(uint32_t ticks) {
    const uint32_t start = pc::bios_clock.read().count;
    while (pc::bios_clock.read().count - start < ticks) pc::bios_keyboard.check();
}

void measured_wait() {
    wait_ticks(SETTLE_TICKS);
    const uint64_t before = cpu_ticks();
    const auto t0 = std::chrono::steady_clock::now();
    wait_ticks(MEASURE_TICKS);
    const uint64_t used = cpu_ticks() - before;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double percent = 100.0 * double(used) / double(sysconf(_SC_CLK_TCK)) / seconds;
    if (std::FILE* f = std::fopen(result_path, "w")) {
        std::fprintf(f, "%.3f\n", percent);
        std::fclose(f);
    }
    pc::dos.terminate(0);
}

void text_prompt() {
    pc::video_bios.set_mode(3);
    const char* prompt = "Name of the design: ";
    for (int i = 0; prompt[i]; ++i) {
        pc::video_bios.set_cursor(12, static_cast<uint8_t>(10 + i));
        pc::video_bios.write_char_attr(static_cast<uint8_t>(prompt[i]), 0x07, 1);
    }
    pc::video_bios.set_cursor(12, 30);
    measured_wait();
}

void graphics_prompt() {
    pc::video_bios.set_mode(0x10);
    pc::video_bios.set_cursor(24, 0);
    pc::video_bios.write_char_attr('>', 0x0E, 1);
    measured_wait();
}

bool xvfb_installed() {
    struct stat st;
    return ::stat("/usr/bin/Xvfb", &st) == 0;
}

class Xvfb {
  public:
    bool start(int display) {
        display_ = display;
        pid_ = fork();
        if (pid_ == 0) {
            const std::string d = ":" + std::to_string(display);
            int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execl("/usr/bin/Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0) return false;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
        for (int i = 0; i < 100; ++i) {
            struct stat st;
            if (::stat(socket.c_str(), &st) == 0) return true;
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            usleep(50000);
        }
        return false;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int display() const { return display_; }

  private:
    pid_t pid_ = -1;
    int display_ = 0;
};

// Runs entry in a window of a child process on the display; the child's
// CPU share while it waits, or a negative value when the run failed.
pid_t start_window_child(int display, void (*entry)(), const std::string& result, const char* scale) {
    const pid_t child = fork();
    if (child != 0) return child;
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    static std::string path;
    path = result;
    result_path = path.c_str();
    host::WindowOptions options;
    options.scale = std::atoi(scale);
    options.time_limit_ms = 30000;
    pc::MachineConfig config;
    const int code = host::run_window(entry, config, options);
    _exit(code == 0 ? 0 : 1);
}

double read_percent(const std::string& path) {
    std::ifstream in(path);
    double p = -1;
    in >> p;
    return p;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

TEST(WindowIdle, BelowOnePercentOfACoreInTextAndGraphicsModes) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (SANITIZED) GTEST_SKIP() << "CPU shares are measured in optimised builds";
    Xvfb x;
    const int display = 90 + static_cast<int>(getpid() % 400);
    if (!x.start(display)) GTEST_SKIP() << "Xvfb did not start";
    char templ[] = "/tmp/vortel-idle-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string dir = templ;
    const std::string text_result = dir + "/text", graphics_result = dir + "/graphics";
    const pid_t a = start_window_child(display, text_prompt, text_result, "2");
    const pid_t b = start_window_child(display, graphics_prompt, graphics_result, "2");
    int status_a = -1, status_b = -1;
    waitpid(a, &status_a, 0);
    waitpid(b, &status_b, 0);
    ASSERT_TRUE(WIFEXITED(status_a) && WEXITSTATUS(status_a) == 0);
    ASSERT_TRUE(WIFEXITED(status_b) && WEXITSTATUS(status_b) == 0);
    const double text = read_percent(text_result), graphics = read_percent(graphics_result);
    std::remove(text_result.c_str());
    std::remove(graphics_result.c_str());
    rmdir(dir.c_str());
    RecordProperty("text_mode_percent", std::to_string(text));
    RecordProperty("mode_10h_percent", std::to_string(graphics));
    std::printf("idle: text mode %.2f %%, mode 10h %.2f %% of a core\n", text, graphics);
    EXPECT_GE(text, 0.0);
    EXPECT_GE(graphics, 0.0);
    EXPECT_LT(text, 1.0);
    EXPECT_LT(graphics, 1.0);
}

namespace {

void short_window_program() {
    pc::video_bios.set_mode(0x10);
    pc::video_bios.set_cursor(1, 1);
    pc::video_bios.write_char_attr('V', 0x0F, 1);
    pc::cpu.busy_loop(25000);  // 100 ms
    pc::video_bios.set_mode(3);
    pc::cpu.busy_loop(25000);
    pc::dos.terminate(0);
}

}  // namespace

// A window run on a real X server ends with status 0, also in the
// sanitized build: the only leaks reported from system libraries (the
// window system's and graphics driver's own allocations) are suppressed.
TEST(WindowRun, OnAnXServerEndsWithStatusZero) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
    Xvfb x;
    const int display = 500 + static_cast<int>(getpid() % 400);
    if (!x.start(display)) GTEST_SKIP() << "Xvfb did not start";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        host::WindowOptions options;
        options.time_limit_ms = 20000;
        pc::MachineConfig config;
        const int code = host::run_window(short_window_program, config, options);
        std::exit(code == 0 ? 0 : 1);  // a normal exit: the leak check runs
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
