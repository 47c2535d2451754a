// The mouse driver behind INT 33h (functions 0, 5 and 0Bh).
#pragma once
#include <cstdint>

namespace pc {

struct MouseDriver {
    // Whether a driver is installed (a machine option); when installed,
    // vector 33h points at the driver, distinct from the default vector
    // that fills 34h..3Fh; when not, 33h holds that default.
    bool installed = true;

    // AX=0000h: reset; returns 0xFFFF when a driver is present, else 0.
    // Clears the counts and the motion counters.
    uint16_t reset();
    // AX=0005h: presses of a button (0 left, 1 right, 2 middle) since the
    // last request for that button; the request clears it.
    uint16_t button_presses(uint16_t button);
    // AX=000Bh: motion counters in mickeys since the last request
    // (positive dx right, positive dy down); the request clears them.
    void motion(int16_t* dx, int16_t* dy);

    // Front-end side.
    void host_move(int dx, int dy);
    void host_button(int button, bool down);

    // -- state --
    uint16_t presses_[3] = {};
    bool down_[3] = {};
    int32_t mickeys_x_ = 0, mickeys_y_ = 0;
};

extern MouseDriver mouse;

} // namespace pc
