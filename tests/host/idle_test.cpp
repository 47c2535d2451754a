// The window front end on a real X server (Xvfb, no GPU): a run ends with
// its status, and a program waiting at a text prompt keeps its picture
// (the cursor blinks) and takes keys.  The CPU share of such a wait is
// measured, not asserted, by bench/window_bench.cpp.  Skipped where Xvfb
// is not installed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/window.h"
#include "pc/machine.h"
#include "support/xvfb.h"

namespace {

// Runs program in a window on the X server's display in a child process
// and gives the child's exit status (-1 when it did not exit normally): 2
// when the run ended with another code than 0, otherwise check()'s verdict
// on the run (0 without one).  The child exits normally, so the sanitized
// build's leak check runs in it.
int window_child_status(const Xvfb& x, void (*program)(), bool mouse, int (*check)() = nullptr) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        setenv("DISPLAY", x.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        host::WindowOptions options;
        options.time_limit_ms = 20000;
        options.mouse = mouse;
        pc::MachineConfig config;
        if (host::run_window(program, config, options) != 0) std::exit(2);
        std::exit(check ? check() : 0);
    }
    int status = -1;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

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
    EXPECT_EQ(window_child_status(x, short_window_program, true), 0);
}

namespace {

// Waits at a text prompt for a key, then shows it and ends with it.
struct PromptRun {
    uint64_t pictures_while_waiting = 0;
    uint8_t key = 0;
};
PromptRun prompt_run;

void push_key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
}

void wait_ticks(uint32_t ticks) {
    const uint32_t start = pc::bios_clock.read().count;
    while (pc::bios_clock.read().count - start < ticks) pc::bios_keyboard.check();
}

void prompt_program() {
    pc::video_bios.set_mode(3);
    const char* prompt = "Name of the design: ";
    for (int i = 0; prompt[i]; ++i) {
        pc::video_bios.set_cursor(12, static_cast<uint8_t>(10 + i));
        pc::video_bios.write_char_attr(static_cast<uint8_t>(prompt[i]), 0x07, 1);
    }
    pc::video_bios.set_cursor(12, 30);
    wait_ticks(2);
    const uint64_t before = host::window_pictures_shown();
    wait_ticks(27);  // about 1.5 s: the cursor blinks five times or more
    prompt_run.pictures_while_waiting = host::window_pictures_shown() - before;
    push_key(SDL_SCANCODE_K, true);
    push_key(SDL_SCANCODE_K, false);
    prompt_run.key = static_cast<uint8_t>(pc::bios_keyboard.read().ch);
    pc::video_bios.write_char_attr(prompt_run.key, 0x07, 1);
    wait_ticks(2);
    pc::dos.terminate(prompt_run.key == 'k' ? 0 : 1);
}

}  // namespace

TEST(WindowRun, OnAnXServerAWaitingPromptBlinksAndTakesAKey) {
    if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
    Xvfb x;
    const int display = 100 + static_cast<int>(getpid() % 390);
    if (!x.start(display)) GTEST_SKIP() << "Xvfb did not start";
    // The blink was drawn, but not more often than it blinks.
    const int status = window_child_status(x, prompt_program, false, [] {
        return prompt_run.pictures_while_waiting >= 3 && prompt_run.pictures_while_waiting <= 12 ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "2: the run failed or took no key; 3: the cursor's blink was not drawn";
}
