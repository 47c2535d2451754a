// The machine set-ups the benchmarks start from.
#pragma once

#include "display/display.h"
#include "pc/machine.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"

namespace bench {

// A freshly reset PC without a mouse, drive C: on `drive_c` (nullptr: the
// current directory).  Long runs lift the hung-test limit on virtual time.
inline pc::VirtualFrontEnd& fresh_machine(bool unlimited_time = false, const char* drive_c = nullptr) {
    pc::MachineConfig config;
    config.mouse_installed = false;
    config.drive_c = drive_c;
    pc::VirtualFrontEnd& v = pc::reset_machine(config);
    if (unlimited_time) v.budget_ns = ~0ull;
    return v;
}

// That PC with the EGA in the graphics mode, the circle tables built and
// the write state reset.
inline void fresh_screen(bool unlimited_time = false) {
    fresh_machine(unlimited_time);
    reset_display_state();
    restore_screen_surface();
    build_circle_tables();
    set_graphics_mode();
    reset_write_state();
}

// The screen with the drawing defaults, the text drawing's start state and
// an idle renderer: where the design drawing benchmarks start.
inline void fresh_drawing_screen() {
    fresh_screen();
    reset_settings();
    reset_text_state();
    render = RenderState{};
}

} // namespace bench
