// The SDL2 window front end.
#include "host/window.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "host/fiber.h"
#include "host/options.h"
#include "host/picture.h"
#include "host/stop_signals.h"
#include "host/tone_stream.h"

namespace host {
namespace {

// SDL scancodes (key positions) to set-1 scan codes, US layout.
struct ScanEntry {
    SDL_Scancode sdl;
    uint8_t scan;
    bool extended;
};

constexpr ScanEntry SCAN_MAP[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},   {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_2, 0x03, false},        {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false},        {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false},        {SDL_SCANCODE_7, 0x08, false},
    {SDL_SCANCODE_8, 0x09, false},        {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},        {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},   {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},      {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_W, 0x11, false},        {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_R, 0x13, false},        {SDL_SCANCODE_T, 0x14, false},
    {SDL_SCANCODE_Y, 0x15, false},        {SDL_SCANCODE_U, 0x16, false},
    {SDL_SCANCODE_I, 0x17, false},        {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false},        {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false}, {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},    {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_S, 0x1F, false},        {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_F, 0x21, false},        {SDL_SCANCODE_G, 0x22, false},
    {SDL_SCANCODE_H, 0x23, false},        {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false},        {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false}, {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},    {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false}, {SDL_SCANCODE_NONUSHASH, 0x2B, false},
    {SDL_SCANCODE_Z, 0x2C, false},        {SDL_SCANCODE_X, 0x2D, false},
    {SDL_SCANCODE_C, 0x2E, false},        {SDL_SCANCODE_V, 0x2F, false},
    {SDL_SCANCODE_B, 0x30, false},        {SDL_SCANCODE_N, 0x31, false},
    {SDL_SCANCODE_M, 0x32, false},        {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false},   {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_RSHIFT, 0x36, false},   {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, 0x38, false},     {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false}, {SDL_SCANCODE_F1, 0x3B, false},
    {SDL_SCANCODE_F2, 0x3C, false},       {SDL_SCANCODE_F3, 0x3D, false},
    {SDL_SCANCODE_F4, 0x3E, false},       {SDL_SCANCODE_F5, 0x3F, false},
    {SDL_SCANCODE_F6, 0x40, false},       {SDL_SCANCODE_F7, 0x41, false},
    {SDL_SCANCODE_F8, 0x42, false},       {SDL_SCANCODE_F9, 0x43, false},
    {SDL_SCANCODE_F10, 0x44, false},      {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false}, {SDL_SCANCODE_KP_7, 0x47, false},
    {SDL_SCANCODE_KP_8, 0x48, false},     {SDL_SCANCODE_KP_9, 0x49, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false}, {SDL_SCANCODE_KP_4, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x4C, false},     {SDL_SCANCODE_KP_6, 0x4D, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false},  {SDL_SCANCODE_KP_1, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x50, false},     {SDL_SCANCODE_KP_3, 0x51, false},
    {SDL_SCANCODE_KP_0, 0x52, false},     {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false}, {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true},  {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true}, {SDL_SCANCODE_RALT, 0x38, true},
    {SDL_SCANCODE_HOME, 0x47, true},      {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, 0x49, true},    {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},     {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, 0x50, true},      {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {SDL_SCANCODE_INSERT, 0x52, true},    {SDL_SCANCODE_DELETE, 0x53, true},
};

const ScanEntry* scan_for(SDL_Scancode s) {
    for (const ScanEntry& e : SCAN_MAP)
        if (e.sdl == s) return &e;
    return nullptr;
}

uint64_t steady_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// The speaker on the host's sound device.  An open device is fed buffers
// many times a second, silent or not, paused or not (SDL's audio thread
// wakes for each): the device is open only while the speaker sounds and
// for SOUND_REST_NS after, and opened again by the next tone.  The callback
// runs on SDL's audio thread; the stream is changed only under
// SDL_LockAudioDevice, or while the device is closed.
struct Sound {
    SDL_AudioDeviceID device = 0;
    bool available = false;  // a device could be opened at the start of the run
    ToneStream stream;
    uint64_t opens = 0;
    bool speaker_on = false;
    uint64_t silent_since_ns = 0;  // steady_ns() of the speaker's last off
};
Sound sound;
constexpr uint64_t SOUND_REST_NS = 1000000000;

void audio_callback(void*, Uint8* out, int len) {
    sound.stream.render(reinterpret_cast<int16_t*>(out), len / 2, steady_ns());
}

// Opens the device, paused, with the stream started at its rate; false
// (and no sound for the rest of the run) when it cannot be opened.
bool open_sound();
void close_sound();

// The box a close of the window asks.  "No" is the answer to Return and
// to Esc: only a click on "Yes" ends the program and loses unsaved work.
struct CloseBox {
    const char* message;
    const SDL_MessageBoxButtonData* buttons;
    int count;
    int yes_id;
};

const CloseBox& close_box() {
    static const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {0, 1, "Yes"},
    };
    static const CloseBox box{"End the program? Unsaved work would be lost.", buttons, 2, 1};
    return box;
}

constexpr uint64_t MS = 1000000;
constexpr uint64_t PUMP_INTERVAL_NS = 2 * MS;
constexpr uint64_t REDRAW_INTERVAL_NS = 10 * MS;
constexpr uint64_t BLINK_HALF_PERIOD_NS = 267 * MS;
constexpr uint64_t WINDOWS_PER_CHECK = 64;

bool text_mode() {
    uint8_t m = pc::video_bios.mode_;
    return m <= 3 || m == 7;
}

WindowPicture kept_picture;
std::atomic<uint64_t> shown_pictures{0};
std::atomic<uint64_t> last_picture_ns{0};

class WindowFrontEnd : public pc::FrontEnd {
  public:
    WindowFrontEnd(SDL_Window* w, SDL_Renderer* r, const WindowOptions& o)
        : window_(w), options_(o), start_(std::chrono::steady_clock::now()),
          picture_(w, r, o.square_pixels) {}

    uint64_t now_ns() override {
        auto d = std::chrono::steady_clock::now() - start_;
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    }

    // Virtual time is the host's clock.  Busy loops last as long as they
    // should: each slice sleeps until the loop's real end of it, counted
    // from the loop's start, so that a late wake-up or the work between
    // slices is made up by the next slice.
    void busy_loop_begins() override { owed_until_ = now_ns(); }
    void spend(uint64_t ns) override {
        const uint64_t now = now_ns();
        if (owed_until_ == 0) owed_until_ = now;
        owed_until_ += ns;
        if (owed_until_ > now) std::this_thread::sleep_for(std::chrono::nanoseconds(owed_until_ - now));
    }

    // Port accesses and service calls cost no real time of their own.
    void spend_window_quantum() override {}
    // Windows count on a clock of their own; every WINDOWS_PER_CHECK-th
    // looks at the host's clock, its input and the timer.
    uint64_t* quantum_clock() override { return &window_clock_; }
    uint64_t quiet_until(uint64_t) override { return window_clock_ + WINDOWS_PER_CHECK * pc::WINDOW_QUANTUM_NS; }

    void idle(uint64_t deadline_ns) override {
        check_time_limit();
        check_stop_signal();
        redraw_if_needed(true);
        rest_sound();
        uint64_t now = now_ns();
        uint64_t until = deadline_ns;
        if (text_mode()) {
            uint64_t blink = (now / BLINK_HALF_PERIOD_NS + 1) * BLINK_HALF_PERIOD_NS;
            if (blink < until) until = blink;
        }
        if (until > now + 100 * MS) until = now + 100 * MS;
        // An event wait that ends with no event has just taken all there
        // were: nothing to take again before the program goes on.
        bool nothing_came = false;
        if (until >= now + MS) {
            // The event wait counts whole ms: rounded up, so that a wait is
            // one wake-up (a tick or a blink comes at most 1 ms late).
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>((until - now + MS - 1) / MS)) == 0) {
                nothing_came = true;
                last_pump_ns_ = now_ns();
            }
        } else if (until > now) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(until - now));
        }
        check_stop_signal();
        if (!nothing_came) handle_events();
        redraw_if_needed(false);
    }

    void poll_input() override {
        uint64_t now = now_ns();
        if (now - last_pump_ns_ >= PUMP_INTERVAL_NS) {
            check_time_limit();
            check_stop_signal();
            handle_events();
            redraw_if_needed(false);
            rest_sound();
        }
    }

    void speaker_changed(bool on, double frequency_hz) override {
        if (!sound.available) return;
        const uint64_t at = steady_ns();
        // A closed device was left silent: only a tone opens it again.
        const bool opening = !sound.device;
        if (opening && (!on || !open_sound())) return;
        SDL_LockAudioDevice(sound.device);
        sound.stream.change(at, on, frequency_hz);
        SDL_UnlockAudioDevice(sound.device);
        if (opening) SDL_PauseAudioDevice(sound.device, 0);
        sound.speaker_on = on;
        if (!on) sound.silent_since_ns = at;
    }

    [[noreturn]] void terminate(uint8_t exit_code) override { end_run(exit_code); }

    int exit_code() const { return exit_code_; }

    // Shows the screen: the picture is drawn again where it changed (all
    // of it after a window event), then presented.
    void present() {
        const uint64_t now = now_ns();
        const bool blink_on = ((now / BLINK_HALF_PERIOD_NS) & 1) == 0;
        last_blink_ = blink_on;
        last_fingerprint_ = pc::video_fingerprint();
        last_redraw_ns_ = now;
        const bool whole = dirty_;
        dirty_ = false;
        if (!picture_.draw(blink_on, whole)) return;
        if (options_.keep_picture) {
            int ow = 0, oh = 0;
            picture_.output_size(&ow, &oh);
            keep_picture(ow, oh);
        }
        picture_.show();
        last_picture_ns = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                    std::chrono::steady_clock::now().time_since_epoch())
                                                    .count());
        ++shown_pictures;
    }

    bool fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

  private:
    void keep_picture(int w, int h) {
        kept_picture.width = w;
        kept_picture.height = h;
        kept_picture.pixels.assign(static_cast<size_t>(w) * h, 0);
        if (!picture_.read_pixels(kept_picture.pixels.data(), w, h)) kept_picture = WindowPicture{};
    }

    [[noreturn]] void end_run(int code) {
        exit_code_ = code;
        release_mouse();
        speaker_changed(false, 0);
        if (Fiber::inside()) Fiber::finish();
        std::fprintf(stderr, "window: the program ended outside its fiber\n");
        std::abort();
    }

    // Closes the device once the speaker has been silent for SOUND_REST_NS
    // and the stream has played its last tone to the end.
    void rest_sound() {
        if (!sound.device || sound.speaker_on || steady_ns() - sound.silent_since_ns < SOUND_REST_NS) return;
        SDL_LockAudioDevice(sound.device);
        const bool drained = sound.stream.drained();
        SDL_UnlockAudioDevice(sound.device);
        if (drained) close_sound();
    }

    void check_time_limit() {
        if (options_.time_limit_ms && now_ns() >= options_.time_limit_ms * MS) end_run(0);
    }

    // A stop signal ends the run without asking (machine_main then ends
    // the process as the signal would).
    void check_stop_signal() {
        if (stop_signal()) end_run(0);
    }

    void redraw_if_needed(bool force_check) {
        uint64_t now = now_ns();
        if (!force_check && now - last_redraw_ns_ < REDRAW_INTERVAL_NS) return;
        bool blink_on = ((now / BLINK_HALF_PERIOD_NS) & 1) == 0;
        if (dirty_ || pc::video_fingerprint() != last_fingerprint_ || (text_mode() && blink_on != last_blink_))
            present();
        else
            last_redraw_ns_ = now;
    }

    void release_mouse() {
        if (captured_) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            captured_ = false;
        }
    }

    void confirm_close() {
        const CloseBox& close = close_box();
        SDL_MessageBoxData box{};
        box.flags = SDL_MESSAGEBOX_WARNING;
        box.window = window_;
        box.title = options_.title;
        box.message = close.message;
        box.numbuttons = close.count;
        box.buttons = close.buttons;
        release_mouse();
        // The program stands still while the box is up: so does its tone.
        if (sound.device) SDL_PauseAudioDevice(sound.device, 1);
        const uint64_t box_shown_ns = steady_ns();
        int answer = -1;
        int shown;
        {
            ModalBoxWait wait;
            shown = SDL_ShowMessageBox(&box, &answer);
        }
        check_stop_signal();
        // When no box can be shown, the close is taken as meant.
        if (shown != 0 || answer == close.yes_id) end_run(0);
        if (sound.device) {
            SDL_LockAudioDevice(sound.device);
            sound.stream.skip(steady_ns() - box_shown_ns);
            SDL_UnlockAudioDevice(sound.device);
            SDL_PauseAudioDevice(sound.device, 0);
        }
        dirty_ = true;
    }

    void handle_key(const SDL_KeyboardEvent& k) {
        SDL_Scancode sc = k.keysym.scancode;
        bool down = k.type == SDL_KEYDOWN;
        if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
        if (down && !k.repeat) {
            bool alt = (k.keysym.mod & KMOD_ALT) != 0;
            bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
            if (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) {
                // From the window's own state: it may have started fullscreen.
                SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                swallowed_[sc] = true;
                dirty_ = true;
                return;
            }
            if (ctrl && sc == SDL_SCANCODE_F10 && captured_) {
                release_mouse();
                swallowed_[sc] = true;
                return;
            }
        }
        if (swallowed_[sc]) {
            if (!down) swallowed_[sc] = false;
            return;
        }
        const ScanEntry* e = scan_for(sc);
        if (!e) return;
        // A host key repeat is a typematic make.
        pc::keyboard.send_key(e->scan, e->extended, down);
    }

    static int pc_button(Uint8 b) {
        if (b == SDL_BUTTON_LEFT) return 0;
        if (b == SDL_BUTTON_RIGHT) return 1;
        if (b == SDL_BUTTON_MIDDLE) return 2;
        return -1;
    }

    void handle_events() {
        last_pump_ns_ = now_ns();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                check_stop_signal();
                confirm_close();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: handle_key(e.key); break;
            case SDL_MOUSEBUTTONDOWN: {
                int b = pc_button(e.button.button);
                if (b < 0 || !options_.mouse) break;
                if (!captured_) {
                    // The capturing click is the host's.
                    if (SDL_SetRelativeMouseMode(SDL_TRUE) == 0) captured_ = true;
                    button_swallowed_[b] = true;
                    break;
                }
                pc::mouse.host_button(b, true);
                break;
            }
            case SDL_MOUSEBUTTONUP: {
                int b = pc_button(e.button.button);
                if (b < 0 || !options_.mouse) break;
                if (button_swallowed_[b]) {
                    button_swallowed_[b] = false;
                    break;
                }
                if (captured_) pc::mouse.host_button(b, false);
                break;
            }
            case SDL_MOUSEMOTION:
                if (captured_) pc::mouse.host_move(e.motion.xrel, e.motion.yrel);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_mouse();
                dirty_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
                // The enlarged pictures were lost.
                picture_.targets_reset();
                dirty_ = true;
                break;
            case SDL_RENDER_DEVICE_RESET:
                picture_.device_reset();
                dirty_ = true;
                break;
            default: break;
            }
        }
    }

    SDL_Window* window_;
    WindowOptions options_;
    std::chrono::steady_clock::time_point start_;
    Picture picture_;
    uint64_t owed_until_ = 0;
    uint64_t window_clock_ = 0;
    uint64_t last_pump_ns_ = 0;
    uint64_t last_redraw_ns_ = 0;
    uint64_t last_fingerprint_ = 0;
    bool last_blink_ = true;
    bool dirty_ = true;
    bool captured_ = false;
    bool swallowed_[SDL_NUM_SCANCODES] = {};
    bool button_swallowed_[3] = {};
    int exit_code_ = 0;
};

// Whether a renderer is OpenGL rasterised on the CPU (no GPU: Mesa's
// llvmpipe, softpipe or swrast).
bool rasterised_in_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string) return false;
    const char* name = reinterpret_cast<const char*>(get_string(GL_RENDERER_NAME));
    if (!name) return false;
    return std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "swrast") ||
           std::strstr(name, "Software Rasterizer");
}

WindowFrontEnd* active = nullptr;
void (*active_entry)() = nullptr;

bool set_in_environment(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The display the environment names, for a message.
std::string display_named() {
    if (set_in_environment("DISPLAY")) return printable_name(std::getenv("DISPLAY"));
    if (set_in_environment("WAYLAND_DISPLAY")) return printable_name(std::getenv("WAYLAND_DISPLAY"));
    return "";
}

void no_display(const char* program, const char* why) {
    std::fprintf(stderr, "%s: no display to open a window on (%s); --headless runs without a window\n", program, why);
}

// The sound library's own messages go nowhere while it looks for a device
// (on a host without a sound card ALSA prints a page of them): without a
// device the run is silent, and says nothing about it either.  Nothing of
// our own is printed meanwhile.
class QuietStderr {
  public:
    QuietStderr() { begin(); }
    ~QuietStderr() { end(); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
    void begin() {
        if (saved_ >= 0) return;
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ >= 0) ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    void end() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

  private:
    int saved_ = -1;
};

// What the libraries print while SDL looks for a video driver is held back:
// when no display can be opened it is only noise beside our one line (the
// Wayland library's complaint about XDG_RUNTIME_DIR, say); otherwise it
// goes to stderr as it would have.
class HeldStderr {
  public:
    HeldStderr() {
        std::fflush(stderr);
        held_ = std::tmpfile();
        if (!held_) return;
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ >= 0) ::dup2(fileno(held_), STDERR_FILENO);
    }
    ~HeldStderr() { end(true); }
    HeldStderr(const HeldStderr&) = delete;
    HeldStderr& operator=(const HeldStderr&) = delete;
    // Stderr back; what was held is written to it when pass_on.
    void end(bool pass_on) {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
            if (pass_on) {
                std::rewind(held_);
                char buffer[4096];
                size_t n;
                while ((n = std::fread(buffer, 1, sizeof buffer, held_)) > 0) std::fwrite(buffer, 1, n, stderr);
            }
        }
        if (held_) std::fclose(held_);
        held_ = nullptr;
    }

  private:
    std::FILE* held_ = nullptr;
    int saved_ = -1;
};

bool open_sound() {
    QuietStderr quiet;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = audio_callback;
    sound.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!sound.device) {
        // No device: no audio subsystem either (its device watch wakes
        // several times a second).
        sound.available = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    ++sound.opens;
    SDL_LockAudioDevice(sound.device);
    sound.stream.start(have.freq > 0 ? have.freq : 44100);
    SDL_UnlockAudioDevice(sound.device);
    return true;
}

void close_sound() {
    if (!sound.device) return;
    QuietStderr quiet;
    SDL_CloseAudioDevice(sound.device);
    sound.device = 0;
}

void window_program() {
    // The first picture before the program draws anything.
    active->present();
    active_entry();
}

} // namespace

const WindowPicture& last_window_picture() { return kept_picture; }

uint64_t window_pictures_shown() { return shown_pictures; }

uint64_t window_last_picture_ns() { return last_picture_ns; }

WindowSound window_sound() {
    WindowSound s;
    s.open = sound.device != 0;
    s.opens = sound.opens;
    if (sound.device) SDL_LockAudioDevice(sound.device);
    s.rate = sound.stream.rate();
    s.tone_samples = sound.stream.tone_samples();
    s.tones = sound.stream.tones();
    if (sound.device) SDL_UnlockAudioDevice(sound.device);
    return s;
}

bool window_fullscreen() { return active && active->fullscreen(); }

void initial_window_size(int width, int height, const WindowOptions& options, int* w, int* h) {
    int scale = options.scale < 1 ? 1 : options.scale;
    *w = START_WIDTH_PER_SCALE * scale;
    *h = options.square_pixels && width > 0 ? *w * height / width : *w * 3 / 4;
}

Rect picture_rect(int fw, int fh, int ow, int oh, bool square_pixels) {
    Rect r;
    if (fw <= 0 || fh <= 0 || ow <= 0 || oh <= 0) return r;
    double aspect = square_pixels ? static_cast<double>(fw) / fh : 4.0 / 3.0;
    if (static_cast<double>(ow) / oh > aspect) {
        r.h = oh;
        r.w = static_cast<int>(std::lround(oh * aspect));
    } else {
        r.w = ow;
        r.h = static_cast<int>(std::lround(ow / aspect));
    }
    r.x = (ow - r.w) / 2;
    r.y = (oh - r.h) / 2;
    return r;
}

int run_window(void (*entry)(), const pc::MachineConfig& config, const WindowOptions& options) {
    const char* program = options.program_name;
    const bool driver_chosen = set_in_environment("SDL_VIDEODRIVER");
    if (!driver_chosen && !set_in_environment("DISPLAY") && !set_in_environment("WAYLAND_DISPLAY")) {
        no_display(program, "DISPLAY and WAYLAND_DISPLAY are not set");
        return -1;
    }
    // The stop signals are the machine's (stop_signals.h), not SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    HeldStderr held;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        held.end(true);
        std::fprintf(stderr, "%s: cannot open a window: %s\n", program, SDL_GetError());
        return -1;
    }
    if (!driver_chosen) {
        // SDL falls back to drivers that show nothing when the display
        // named cannot be opened.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            held.end(false);
            const std::string why = "cannot open the display " + display_named();
            no_display(program, why.c_str());
            return -1;
        }
    }
    held.end(true);
    bool cga = config.adapter == pc::Adapter::Cga;
    int w, h;
    initial_window_size(cga ? 320 : 640, cga ? 200 : 350, options, &w, &h);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // Keep the window on the screen: shrink the scale while too large.
        WindowOptions o = options;
        while (o.scale > 1 && (w > usable.w || h > usable.h)) {
            --o.scale;
            initial_window_size(cga ? 320 : 640, cga ? 200 : 350, o, &w, &h);
        }
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* window =
        SDL_CreateWindow(options.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", program, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    SDL_StopTextInput();  // keys only: no text input or input-method windows
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer && rasterised_in_software(renderer)) {
        // OpenGL drawn by the CPU costs far more per picture than SDL's own
        // software renderer: start again with that one in a fresh window.
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        renderer = nullptr;
        // The software renderer's window surface straight to the window
        // system, not through another (OpenGL) renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window = SDL_CreateWindow(options.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window) {
            std::fprintf(stderr, "%s: cannot open a window: %s\n", program, SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return -1;
        }
        SDL_StopTextInput();
    }
    if (renderer) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0) {
            // Drawn on the CPU either way: the picture goes straight into
            // the window's surface, and only its changed rows to the screen.
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    // No renderer: the window's own surface when it takes our pixels as
    // they are, otherwise SDL's software renderer.
    const bool in_surface = !renderer && Picture::surface_usable(window);
    if (!renderer && !in_surface) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer && !in_surface) {
        std::fprintf(stderr, "%s: cannot draw in the window: %s\n", program, SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }

    // Sound when there is a device; silence otherwise.
    sound = Sound{};
    kept_picture = WindowPicture{};
    shown_pictures = 0;
    last_picture_ns = 0;
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && open_sound()) {
        sound.available = true;
        sound.silent_since_ns = steady_ns();
        SDL_PauseAudioDevice(sound.device, 0);
    }
    quiet.end();

    pc::FrontEnd* previous = &pc::reset_machine(config);
    int code = -1;
    if (!options.after_reset || options.after_reset()) {
        WindowFrontEnd fe(window, renderer, options);
        pc::set_front_end(&fe);
        active = &fe;
        active_entry = entry;
        Fiber::prepare(window_program);
        {
            // A stop signal ends a wait on the printer's file or command.
            StopEndsWaits waits;
            while (!Fiber::finished()) Fiber::resume();
        }
        code = fe.exit_code();
        active = nullptr;
        pc::set_front_end(previous);
    }

    quiet.begin();
    close_sound();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    quiet.end();
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return code;
}

} // namespace host
