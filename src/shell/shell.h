// The program shell: program-wide state of start-up, the main menu and the
// main command loop, and the program's entry point.
#pragma once
#include <cstdint>

#include "pc/types.h"

inline constexpr uint16_t BUILD_RETRACE_SYNC = 0x0080;

// The design modes of the main menu.
enum DesignMode : uint8_t {
    MODE_LAYOUT = 1,
    MODE_SCHEMATIC = 2,
    MODE_LAYOUT_SYMBOL = 3,
    MODE_SCHEMATIC_SYMBOL = 4,
};

// Start-up's title wait: timer ticks counted while it waits.
inline constexpr uint8_t TITLE_DELAY_TICKS = 32;
inline constexpr uint8_t TITLE_WAIT_OVER = 0xFF;

struct ShellState {
    // Build options word; only BUILD_RETRACE_SYNC is used, set at start-up
    // when the display reports vertical retrace.
    uint16_t build_flags = 0;
    // Which command set the command loop serves: 0 none, 1 track, 2 pad,
    // 3 text, 4 symbol, 5 block, 6 filing, 7 library.
    uint8_t active_editor = 0;
    // 1 while the design has changes that were not saved.
    uint8_t design_modified = 0;
    // The editor or block mode entered last (1 track, 2 pad, 3 text,
    // 4 symbol, 5 block); Return at the top level starts it again.
    uint8_t last_item_kind = 1;

    // Design mode, set by the main menu: 1 for schematic work, 1 while a
    // symbol is being created; "P" for layouts, "S" for schematics.
    uint8_t schematic_mode = 0;
    uint8_t symbol_creation_mode = 0;
    uint8_t design_kind_letter = 'P';

    // Title wait: ticks counted while start-up waits, TITLE_WAIT_OVER once
    // the wait has ended; the timer vector found when the title was shown.
    uint8_t title_tick_count = 0;
    uint8_t title_wait_running = 0;
    pc::FarPtr saved_int8;
    // The user origin in design units (keys "o" and "H"): the reference of
    // the relative readout and of block mode.
    int16_t origin_x = 960;
    int16_t origin_y = 7200;
};

extern ShellState shell;

// The program as the front end starts it once the machine is reset: each
// program's display back-end gives its own (the EGA program's is
// start_program).
void program_main();
// The program's entry from DOS: the start-up steps, the title, then the
// main menu.  Never returns; the program ends through exit_to_dos.
[[noreturn]] void start_program();
// The title: the product name and two double frames, drawn while the
// display is blanked; hooks the timer interrupt (title_delay_handler).
void show_title_screen();
// Timer interrupt handler from the title on: chains to saved_int8, and
// counts the ticks of start-up's title wait.
void title_delay_handler();
// Font vector, interrupt vectors, text mode, timer vector, then DOS
// terminate with exit code 0.
[[noreturn]] void exit_to_dos();
// The main menu: the four design modes and the exit.  Never returns.
[[noreturn]] void run_main_menu();
// The main command loop: the top level of the work on a design and the
// command reader of every editor (shell/command_loop.h has its tables).
// Called by an editor (active_editor not EDITOR_NONE): returns one key of
// that editor's command set, or the leave code KEY_ESC, with the editing
// cursor off the screen.  Entered at the top level: runs the top level,
// into the editors, screens and filing loops, each of which comes back to
// the top of the loop by returning to it, so the stack never grows.  It
// returns only when Quit has been accepted: the caller, the main menu,
// then shows itself again.
uint8_t read_command();
// Sets everything a design mode starts with (choices 1 to 4), up to and
// including reading the user-defaults file.
void start_design_mode(DesignMode mode);
