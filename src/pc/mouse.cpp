// The mouse driver (INT 33h functions 0, 5 and 0Bh).
#include "pc/mouse.h"

#include "pc/machine.h"

namespace pc {

MouseDriver mouse;

namespace {

int16_t clamp16(int32_t v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<int16_t>(v);
}

} // namespace

uint16_t MouseDriver::reset() {
    cpu.window();
    if (!installed) return 0;
    for (int i = 0; i < 3; ++i) presses_[i] = 0;
    mickeys_x_ = mickeys_y_ = 0;
    return 0xFFFF;
}

uint16_t MouseDriver::button_presses(uint16_t button) {
    cpu.poll_window();
    if (!installed || button > 2) return 0;
    const uint16_t n = presses_[button];
    presses_[button] = 0;
    return n;
}

void MouseDriver::motion(int16_t* dx, int16_t* dy) {
    cpu.poll_window();
    int16_t x = 0, y = 0;
    if (installed) {
        x = clamp16(mickeys_x_);
        y = clamp16(mickeys_y_);
        mickeys_x_ = mickeys_y_ = 0;
    }
    if (dx) *dx = x;
    if (dy) *dy = y;
}

void MouseDriver::host_move(int dx, int dy) {
    // Kept within what the 16-bit counters can report.
    mickeys_x_ = clamp16(mickeys_x_ + clamp16(dx));
    mickeys_y_ = clamp16(mickeys_y_ + clamp16(dy));
}

void MouseDriver::host_button(int button, bool down) {
    if (button < 0 || button > 2) return;
    if (down && !down_[button] && presses_[button] != 0xFFFF) ++presses_[button];
    down_[button] = down;
}

} // namespace pc
