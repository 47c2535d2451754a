// The program shell: program-wide state of start-up, the main menu and the
// main command loop, and the program's entry point.
#pragma once
#include <cstdint>

inline constexpr uint16_t BUILD_RETRACE_SYNC = 0x0080;

struct ShellState {
    // Build options word; only BUILD_RETRACE_SYNC is used, set at start-up
    // when the display reports vertical retrace.
    uint16_t build_flags = 0;
    // Which command set the command loop serves: 0 none, 1 track, 2 pad,
    // 3 text, 4 symbol, 5 block, 6 filing, 7 library.
    uint8_t active_editor = 0;

    // The main command loop's own state.
    // The editor or block mode entered last (ItemKind, 5 block); Return at
    // the top level starts its New command again.
    uint8_t last_item_kind = 1;
    // 1 while the design has changes that were not saved.
    uint8_t design_modified = 0;
    // The user origin in design units ("o" sets it, "H" returns to it).
    int16_t origin_x = 960;
    int16_t origin_y = 7200;
};

extern ShellState shell;

// The program: entered by the front end once the machine is reset; ends
// through DOS terminate.
void program_main();
