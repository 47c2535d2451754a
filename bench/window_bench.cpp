// The window program's own costs under Xvfb (no GPU: SDL's software
// renderer), with the full design loaded, next to the same work headless:
//   - the host CPU of each zoom key (1 to 7 at the top level, three rounds)
//     headless, and in the window (all the process's threads but this
//     tool's own key thread), with the time from the key to its last
//     picture shown;
//   - the CPU share of a window waiting at a text-mode prompt (the cursor
//     blinking) and at a mode 10h prompt, over about 10 s, without a sound
//     device and with SDL's dummy one (standing in for a sound card: its
//     thread runs as a real device's does).
// It prints figures and asserts nothing; it needs Xvfb (/usr/bin/Xvfb) and
// says so when it is missing.  Run it alone on a quiet machine:
//   build/release/bench/bench_window_bench
// (with --prompts: the waits at the prompts alone).
// Keys reach the window as SDL key events pushed from a thread of the tool
// (SDL_PushEvent), so the figures leave out the X server's share.
#include <SDL.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "block/block.h"
#include "common/full_design.h"
#include "database/database.h"
#include "database/search.h"
#include "display/display.h"
#include "editors/item_defaults.h"
#include "editors/track_editor.h"
#include "host/headless.h"
#include "host/window.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "support/xvfb.h"
#include "ui/menu.h"
#include "ui/ui.h"

namespace {

constexpr int ROUNDS = 3;
constexpr int ZOOM_KEYS = 7;
constexpr uint64_t QUIET_NS = 150'000'000;  // no picture for this long: the key is done

double seconds_of(clockid_t c) {
    timespec t{};
    clock_gettime(c, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

uint64_t steady_ns() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// -- the program: the full design at the top level of the command loop --

std::atomic<uint64_t> passes{0};
std::atomic<bool> stop_requested{false};

void count_pass() {
    ++passes;
    if (stop_requested) pc::dos.terminate(0);
}

void zoom_program() {
    reset_platform();
    reset_display_state();
    reset_settings();
    reset_ui_state();
    reset_menu_state();
    reset_design_database();
    reset_search_state();
    shell = ShellState{};
    block = BlockState{};
    item_defaults = ItemDefaults{};
    track_editor = TrackEditorState{};
    render = RenderState{};
    view = ViewTransform{};
    cursor = EditingCursor{};
    ui.menu_manager_state = 0;
    settings.layer_display[2] = 1;
    settings.layer_display[5] = 2;
    settings.user_defaults.display_flags = 0x40;  // the design border
    bench::build_scattered_full_design();
    command_pass_observer = count_pass;
    install_interrupt_vectors();
    restore_screen_surface();
    build_circle_tables();
    set_graphics_mode();
    reset_write_state();
    cursor.cursor_max_x = int16_t(display_params.screen_width - 1);
    cursor.cursor_max_y = int16_t(display.drawing_height - 1);
    view.zoom_shift = 6;
    cursor.cursor_x = 4080;
    cursor.cursor_y = 4080;
    centre_view_on_cursor();
    update_status_line();
    redraw_all();
    for (;;) read_command();
}

// The zoom keys in the order they are pressed: 1 to 7, ROUNDS times.
SDL_Scancode zoom_key(int i) { return SDL_Scancode(SDL_SCANCODE_1 + i % ZOOM_KEYS); }
std::string zoom_key_name(int i) { return std::to_string(1 + i % ZOOM_KEYS); }

// -- headless --

std::vector<double> headless_key_ms() {
    std::vector<double> ms;
    host::Runner runner;
    pc::MachineConfig config;
    config.mouse_installed = false;
    runner.start(zoom_program, config);
    runner.run_until_idle();
    for (int i = 0; i < ROUNDS * ZOOM_KEYS; ++i) {
        const double c0 = seconds_of(CLOCK_THREAD_CPUTIME_ID);
        runner.tap(zoom_key_name(i));
        runner.run_until_idle();
        ms.push_back(1e3 * (seconds_of(CLOCK_THREAD_CPUTIME_ID) - c0));
    }
    command_pass_observer = nullptr;
    return ms;
}

// -- the window, in a child process on the Xvfb display --

struct KeyFigures {
    double cpu_ms = 0, picture_ms = 0;
    bool shown = false;
};
std::vector<KeyFigures> key_figures;
double top_level_idle_share = 0;  // of a core, before the keys

// The program's CPU seconds: the process's less this thread's.
double program_cpu() { return seconds_of(CLOCK_PROCESS_CPUTIME_ID) - seconds_of(CLOCK_THREAD_CPUTIME_ID); }

void push_key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
}

// Waits until the program has begun a pass after `after_passes` and no
// picture has been shown for QUIET_NS; false after 10 s.
bool wait_until_done(uint64_t after_passes) {
    const uint64_t give_up = steady_ns() + 10'000'000'000ull;
    for (;;) {
        const uint64_t now = steady_ns();
        if (now > give_up) return false;
        const uint64_t last = host::window_last_picture_ns();
        if (passes > after_passes && last != 0 && now - last > QUIET_NS) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void key_thread() {
    if (!wait_until_done(0)) {
        stop_requested = true;
        return;
    }
    {
        const double c0 = program_cpu(), t0 = seconds_of(CLOCK_MONOTONIC);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        top_level_idle_share = (program_cpu() - c0) / (seconds_of(CLOCK_MONOTONIC) - t0);
    }
    for (int i = 0; i < ROUNDS * ZOOM_KEYS; ++i) {
        const uint64_t p0 = passes, n0 = host::window_pictures_shown();
        const double c0 = program_cpu(), w0 = seconds_of(CLOCK_MONOTONIC);
        const uint64_t t0 = steady_ns();
        // Held as a person's tap is (the keyboard takes one byte at a time).
        push_key(zoom_key(i), true);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        push_key(zoom_key(i), false);
        KeyFigures k;
        k.shown = wait_until_done(p0) && host::window_pictures_shown() > n0;
        const double wall = seconds_of(CLOCK_MONOTONIC) - w0;
        k.cpu_ms = 1e3 * (program_cpu() - c0 - top_level_idle_share * wall);
        k.picture_ms = double(host::window_last_picture_ns() - t0) / 1e6;
        key_figures.push_back(k);
    }
    stop_requested = true;
    // A pass to stop in.
    push_key(SDL_SCANCODE_8, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    push_key(SDL_SCANCODE_8, false);
}

void zoom_program_with_keys() {
    std::thread keys(key_thread);
    keys.detach();
    zoom_program();
}

// -- waiting at a prompt --

constexpr double SETTLE_S = 1.0, MEASURE_S = 10.0;
double idle_share = -1;
uint64_t idle_pictures = 0;

void wait_seconds(double s) {
    const double end = seconds_of(CLOCK_MONOTONIC) + s;
    while (seconds_of(CLOCK_MONOTONIC) < end) pc::bios_keyboard.check();
}

void measured_wait() {
    wait_seconds(SETTLE_S);
    const double c0 = seconds_of(CLOCK_PROCESS_CPUTIME_ID), t0 = seconds_of(CLOCK_MONOTONIC);
    const uint64_t n0 = host::window_pictures_shown();
    wait_seconds(MEASURE_S);
    idle_share = (seconds_of(CLOCK_PROCESS_CPUTIME_ID) - c0) / (seconds_of(CLOCK_MONOTONIC) - t0);
    idle_pictures = host::window_pictures_shown() - n0;
    pc::dos.terminate(0);
}

void text_prompt() {
    pc::video_bios.set_mode(3);
    const char* prompt = "Name of the design: ";
    for (int i = 0; prompt[i]; ++i) {
        pc::video_bios.set_cursor(12, uint8_t(10 + i));
        pc::video_bios.write_char_attr(uint8_t(prompt[i]), 0x07, 1);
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

// -- the children --

// Runs entry in a window on the display in a child process, then report()
// there; true when the child ended with status 0.  With audio_driver the
// window has that SDL sound driver; without, no sound device.
bool in_window(int display, void (*entry)(), void (*report)(), const char* audio_driver = nullptr) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (audio_driver) setenv("SDL_AUDIODRIVER", audio_driver, 1);
        host::WindowOptions options;
        options.mouse = false;
        options.time_limit_ms = 120000;
        pc::MachineConfig config;
        config.mouse_installed = false;
        const int code = host::run_window(entry, config, options);
        report();
        std::fflush(stdout);
        _exit(code == 0 ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<double> headless_ms;

void report_keys() {
    std::vector<double> cpu, picture, over;
    std::printf("key  headless ms  window CPU ms  key to picture ms\n");
    for (size_t i = 0; i < key_figures.size(); ++i) {
        const KeyFigures& k = key_figures[i];
        const double h = i < headless_ms.size() ? headless_ms[i] : 0;
        std::printf("%3s  %11.2f  %13.2f  %17.2f%s\n", zoom_key_name(int(i)).c_str(), h, k.cpu_ms, k.picture_ms,
                    k.shown ? "" : "  (no picture)");
        cpu.push_back(k.cpu_ms);
        picture.push_back(k.picture_ms);
        over.push_back(k.cpu_ms - h);
    }
    std::printf("top level at rest before the keys: %.3f %% of a core\n", 100 * top_level_idle_share);
    std::printf("median: headless %.2f ms, window CPU %.2f ms, window CPU over headless %.2f ms, key to picture %.2f ms"
                " (longest %.2f ms)\n",
                median(headless_ms), median(cpu), median(over), median(picture),
                picture.empty() ? 0.0 : *std::max_element(picture.begin(), picture.end()));
}

const char* prompt_name = "";
const char* sound_name = "no sound device";
void report_idle() {
    std::printf("waiting at a %s prompt, %s: %.3f %% of a core, %llu pictures in %.0f s\n", prompt_name, sound_name,
                100 * idle_share, static_cast<unsigned long long>(idle_pictures), MEASURE_S);
}

// Both prompts, without a sound device and then with the dummy one.
bool prompts_in_window(int display) {
    bool ok = true;
    for (const char* driver : {static_cast<const char*>(nullptr), "dummy"}) {
        sound_name = driver ? "SDL's dummy sound device" : "no sound device";
        prompt_name = "text-mode";
        ok = in_window(display, text_prompt, report_idle, driver) && ok;
        prompt_name = "mode 10h";
        ok = in_window(display, graphics_prompt, report_idle, driver) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (!xvfb_installed()) {
        std::printf("window bench: Xvfb is not installed (/usr/bin/Xvfb): nothing measured\n");
        return 0;
    }
    // The user's machine without a sound card, not the tests' dummy drivers.
    unsetenv("SDL_AUDIODRIVER");
    const std::string only = argc > 1 ? argv[1] : "";
    if (only == "--text-prompt" || only == "--prompts") {
        Xvfb x;
        const int display = 600 + int(getpid() % 300);
        if (!x.start(display)) return 1;
        if (only == "--prompts") return prompts_in_window(display) ? 0 : 1;
        prompt_name = "text-mode";
        return in_window(display, text_prompt, report_idle) ? 0 : 1;
    }
    headless_ms = headless_key_ms();
    if (only == "--headless") {
        std::printf("headless median %.2f ms a key\n", median(headless_ms));
        return 0;
    }
    Xvfb x;
    const int display = 600 + int(getpid() % 300);
    if (!x.start(display)) {
        std::printf("window bench: Xvfb did not start\n");
        return 1;
    }
    bool ok = in_window(display, zoom_program_with_keys, report_keys);
    ok = prompts_in_window(display) && ok;
    return ok ? 0 : 1;
}
