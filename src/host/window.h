// The SDL2 window front end: the emulated screen in a window, the host
// keyboard and mouse as the PC's, the speaker as a square wave, and time
// from the host's monotonic clock.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace host {

struct WindowOptions {
    int scale = 2;             // window size at start: scale x 640 wide (see initial_window_size)
    bool square_pixels = false;
    bool fullscreen = false;
    bool mouse = true;         // capture the host mouse for the PC's mouse
    const char* title = "VORTEL";
    const char* program_name = "vortel";  // at the start of the window's messages
    // When non-zero: end the run after this much real time (for tests).
    uint64_t time_limit_ms = 0;
    // Called after the machine's power-on, before the program starts
    // (machine options such as drives and printer sinks); false stops the
    // run before it starts.
    bool (*after_reset)() = nullptr;
    // Keep a copy of the window's picture after every redraw (for tests).
    bool keep_picture = false;
};

// The window's last picture when keep_picture was set: w x h pixels of
// 0xRRGGBB, empty when nothing was drawn.
struct WindowPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
const WindowPicture& last_window_picture();

// How many pictures the window showed in the last (or current) run, and
// when the last one was shown (ns of std::chrono::steady_clock).  Both may be
// read from another thread (measuring tools).
uint64_t window_pictures_shown();
uint64_t window_last_picture_ns();
// Whether the window is in fullscreen; false outside a run.
bool window_fullscreen();

// The speaker on the host's sound device in the last (or current) run:
// whether the device is open now (it is open while the speaker sounds and
// for a second after, closed at rest), how often it was opened, its rate,
// and what it played: samples of tone and tones (each start after silence).
struct WindowSound {
    bool open = false;
    uint64_t opens = 0;
    int rate = 0;
    uint64_t tone_samples = 0;
    uint64_t tones = 0;
};
WindowSound window_sound();

// Window size at start for a screen of width x height: scale x
// START_WIDTH_PER_SCALE wide whatever the screen (the CGA program's window
// is as large as the EGA program's), with the height of the picture's
// aspect (4:3 or the pixels' own).
inline constexpr int START_WIDTH_PER_SCALE = 640;
void initial_window_size(int width, int height, const WindowOptions& options, int* w, int* h);

// Where the picture of a frame of fw x fh goes in an output of ow x oh:
// the largest centred rectangle of 4:3 (or of square pixels).
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
Rect picture_rect(int fw, int fh, int ow, int oh, bool square_pixels);

// Power on the machine, open the window and run entry as the program
// until it terminates, the window is closed (after confirmation) or the
// time limit passes, or a stop signal (stop_signals.h) comes.  Returns the
// program's exit code (0 when the window was closed or a signal ended the
// run); -1 when no window could be opened (message on stderr) or
// after_reset failed.  Without a display (DISPLAY and WAYLAND_DISPLAY
// unset, or only SDL's offscreen or dummy driver left) no window is opened
// unless SDL_VIDEODRIVER names the driver.
// The machine is left as the program left it, for screenshots.
int run_window(void (*entry)(), const pc::MachineConfig& config, const WindowOptions& options);

} // namespace host
