// The main command loop: one pass keeps the screen alive while no key
// waits, then runs the key as a global command, dispatches a function key,
// or hands an editor's command back to the editor.
#include "shell/command_loop.h"

#include "block/block.h"
#include "database/search.h"
#include "display/display.h"
#include "editors/symbol_editor.h"
#include "editors/track_editor.h"
#include "filing/filing.h"
#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "render/render.h"
#include "settings/defaults_screens.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/menu.h"
#include "ui/text_screens.h"
#include "ui/ui.h"

const EditorCommandSet EDITOR_COMMAND_KEYS[8] = {
    {"", false, false},              // no editor: never consulted
    {"LsbdehInwfWa", true, false},   // track
    {"wdv", true, false},            // pad
    {"stawf", true, false},          // text
    {"taf", true, false},            // symbol
    {"", false, true},               // block: every key
    {"sdMP", true, false},           // filing
    {"saUde", true, false},          // library
};

ShellEntry function_key_entries[FUNCTION_KEY_SLOTS] = {};
ShellEntry command_pass_observer = nullptr;

namespace {

// The entries whose subsystems this program has.
struct DefaultEntries {
    DefaultEntries() {
        function_key_entries[KEY_F1] = edit_track;
        function_key_entries[KEY_F2] = new_track;
        function_key_entries[KEY_SHIFT_F1] = run_drawing_defaults_screen;
        // Shift+F2 ignores how the screen was left.
        function_key_entries[KEY_SHIFT_F2] = [] { run_user_defaults_screen(); };
        function_key_entries[KEY_F7] = edit_symbol;
        function_key_entries[KEY_F8] = new_symbol;
        function_key_entries[KEY_F10] = run_block_mode;
        function_key_entries[KEY_SHIFT_F4] = run_status_screen;
        function_key_entries[KEY_F9] = enter_filing_system;
        function_key_entries[KEY_SHIFT_F5] = enter_library_filing;
    }
} default_entries;

constexpr uint16_t DISPLAY_STATUS_PORT = 0x3DA;
constexpr uint8_t STATUS_VERTICAL_RETRACE = 0x08;

bool in_own_set(const char* own, uint8_t key) {
    for (; *own; ++own)
        if (uint8_t(*own) == key) return true;
    return false;
}

bool in_common_set(uint8_t key) {
    switch (key) {
    case 'c':
    case 'l':
    case KEY_ESC:
    case 'Z':
    case 'r': return true;
    case KEY_RETURN: return check_cursor_in_design();
    default: return false;
    }
}

// Runs a function key's entry, if it has one.
void run_entry(uint8_t key) {
    if (ShellEntry entry = function_key_entries[key]) entry();
}

// The two settings screens take over the drawing area first.
void run_screen_entry(uint8_t key) {
    if (ShellEntry entry = function_key_entries[key]) {
        clear_drawing_area();
        entry();
    }
}

// What became of one key.
enum class KeyOutcome : uint8_t { new_pass, to_editor, to_main_menu };

// Function-key dispatch at the top level.
KeyOutcome top_level_function_key(uint8_t key) {
    switch (key) {
    case KEY_F9:
    case KEY_SHIFT_F5:
    case KEY_SHIFT_F4: run_entry(key); break;
    case KEY_SHIFT_F1:
    case KEY_SHIFT_F2: run_screen_entry(key); break;
    case KEY_SHIFT_F3: confirm_discard_design(77); break;
    default:
        // F1 to F8 and F10 work on the design at the cursor.
        if (check_cursor_in_design()) run_entry(key);
        break;
    }
    return KeyOutcome::new_pass;
}

// Function-key dispatch inside an editor: Shift+F1 and (outside block
// mode) Shift+F2 run at once; every other key makes the editor leave and
// runs at the top level afterwards.
KeyOutcome editor_function_key(uint8_t& key) {
    if (key == KEY_SHIFT_F1 || (key == KEY_SHIFT_F2 && shell.active_editor != EDITOR_BLOCK)) {
        run_screen_entry(key);
        return KeyOutcome::new_pass;
    }
    if (key == KEY_SHIFT_F2) {
        show_message(9);
        if (!wait_yes_no()) return KeyOutcome::new_pass;
    }
    push_key_front(key);
    key = KEY_ESC;
    return KeyOutcome::to_editor;
}

void toggle_display_flag(uint8_t bit) { settings.user_defaults.display_flags ^= bit; }

// The rows of the global commands, in their order; then the function keys
// and the editor filter.
KeyOutcome run_key(uint8_t& key) {
    UserDefaults& u = settings.user_defaults;
    const bool in_editor = shell.active_editor != EDITOR_NONE;

    if (key == KEY_GREY_PLUS) {
        update_status_line();
        return KeyOutcome::new_pass;
    }
    if (key >= '1' && key <= '1' + display_params.zoom_max) {
        set_zoom_key(uint8_t(key - '0'));
        return KeyOutcome::new_pass;
    }
    switch (key) {
    case 'z': zoom_in(); return KeyOutcome::new_pass;
    case 'm':
        cycle_snap_mode();
        update_status_line();
        return KeyOutcome::new_pass;
    case 'u': zoom_out(); return KeyOutcome::new_pass;
    case 'p': pan_key(); return KeyOutcome::new_pass;
    case 'x':
        u.rubber_band ^= 1;
        update_status_line();
        return KeyOutcome::new_pass;
    default: break;
    }
    if (key == KEY_QUIT) {
        if (!in_editor) {
            return confirm_discard_design(72) ? KeyOutcome::to_main_menu : KeyOutcome::new_pass;
        }
        // The editor leaves; Quit then runs at the top level.
        push_key_front(KEY_QUIT);
        key = KEY_ESC;
    }
    if (key == 'h' && shell.active_editor == EDITOR_TRACK && track_editor.bend_just_added != 1)
        toggle_display_flag(DISPLAY_FLAG_BEND);  // and on: the editor receives "h"

    switch (key) {
    case KEY_SCROLL_LOCK:
        if (!(ui.menu_manager_state & MENU_PULL_DOWN_ACTIVE)) {
            ui.menu_manager_state ^= MENU_BUTTONS_SHOWN;
            if (ui.menu_manager_state & MENU_BUTTONS_SHOWN)
                show_menu_buttons();
            else
                hide_menu_buttons();
        }
        return KeyOutcome::new_pass;
    case 'C': toggle_cursor_size(); return KeyOutcome::new_pass;
    case 'B':
        beep();
        toggle_display_flag(DISPLAY_FLAG_BORDER);
        redraw_all();
        return KeyOutcome::new_pass;
    case 'F':
        display.colour_scheme = uint8_t((display.colour_scheme + 1) % 5);
        apply_colour_scheme();
        beep();
        return KeyOutcome::new_pass;
    case 'i':
        beep();
        toggle_display_flag(DISPLAY_FLAG_MM);
        update_status_line();
        return KeyOutcome::new_pass;
    case 'A':
        beep();
        u.angle_mode = uint8_t((u.angle_mode + 1) % 3);
        track_editor.bend_just_added = 0;
        update_status_line();
        return KeyOutcome::new_pass;
    case 'R':
        beep();
        toggle_display_flag(DISPLAY_FLAG_RELATIVE);
        update_status_line();
        return KeyOutcome::new_pass;
    case 'o': {
        // The nearest-point snap counts as the grid snap for this one key.
        const uint8_t mode = u.snap_mode;
        if (mode == SNAP_NEAR) u.snap_mode = SNAP_GRID;
        snap_cursor();
        u.snap_mode = mode;
        cursor_to_screen();
        beep();
        shell.origin_x = cursor.cursor_x;
        shell.origin_y = cursor.cursor_y;
        update_status_line();
        return KeyOutcome::new_pass;
    }
    case 'H':
        cursor.cursor_x = shell.origin_x;
        cursor.cursor_y = shell.origin_y;
        cursor_to_screen();
        update_status_line();
        return KeyOutcome::new_pass;
    case 'G':
        beep();
        toggle_scale_overlay();
        return KeyOutcome::new_pass;
    case 'g':
        beep();
        toggle_grid_overlay();
        return KeyOutcome::new_pass;
    default: break;
    }

    if (is_command_function_key(key)) {
        shell.design_modified = 1;
        return in_editor ? editor_function_key(key) : top_level_function_key(key);
    }

    if (!in_editor) {
        if (key == KEY_RETURN) {
            // Return starts the command of the kind entered last again.
            shell.design_modified = 1;
            return top_level_function_key(uint8_t(2 * shell.last_item_kind + 1));
        }
        return KeyOutcome::new_pass;
    }
    return editor_takes_key(shell.active_editor, key) ? KeyOutcome::to_editor : KeyOutcome::new_pass;
}

// One pass up to the key.
uint8_t wait_for_key() {
    if (command_pass_observer) command_pass_observer();
    toggle_drawing_cursor();
    if (platform.has_mouse) {
        // Presses made while the last command ran are forgotten.
        pc::mouse.button_presses(0);
        pc::mouse.button_presses(1);
        pc::mouse.button_presses(2);
    }
    for (;;) {
        move_cursor_step();
        poll_menu_bar();
        if (peek_key()) break;
        if (shell.active_editor == EDITOR_NONE) check_backup_timer();
    }
    if (shell.build_flags & BUILD_RETRACE_SYNC)
        while (pc::cpu.in(DISPLAY_STATUS_PORT) & STATUS_VERTICAL_RETRACE) {
        }
    toggle_drawing_cursor();
    const bool caps = (pc::bios_keyboard.shift_flags() & pc::SHIFT_CAPS_LOCK) != 0;
    const uint8_t key = get_key();
    return caps ? invert_letter_case(key) : key;
}

} // namespace

bool editor_takes_key(uint8_t editor, uint8_t key) {
    const EditorCommandSet& set = EDITOR_COMMAND_KEYS[editor > EDITOR_LIBRARY ? uint8_t(EDITOR_LIBRARY) : editor];
    if (set.every_key) return true;
    return in_own_set(set.own, key) || (set.common && in_common_set(key));
}

uint8_t read_command() {
    for (;;) {
        uint8_t key = wait_for_key();
        switch (run_key(key)) {
        case KeyOutcome::to_editor: return key;
        case KeyOutcome::to_main_menu: return KEY_QUIT;
        case KeyOutcome::new_pass: break;
        }
    }
}
