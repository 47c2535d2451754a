// The menu manager: the menu bar's poll, the pop-up loop, the point pick
// and the pushing of the chosen rows' codes.  It never runs a command: a
// chosen row puts the codes the user would have typed in front of the key
// ring, and the command loop reads them next.
#include "display/display.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/menu.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t BUTTON_FUNCTIONS = 0;
constexpr uint8_t BUTTON_MODE = 1;
constexpr uint8_t BUTTON_VIEW = 2;

constexpr uint8_t MESSAGE_PROGRAM_FAULT = 26;
constexpr uint8_t MESSAGE_SELECT_FUNCTION = 44;
constexpr uint8_t MESSAGE_MOVE_CURSOR = 70;
constexpr uint8_t MESSAGE_OUT_OF_RANGE = 71;

constexpr uint8_t EDITOR_FILING = 6;
constexpr uint8_t EDITOR_LIBRARY = 7;

bool is_point_row(uint16_t rows, uint8_t r) { return (rows >> (r - 1)) & 1; }

uint8_t menu_column(uint8_t button) { return display_params.menu_columns[button]; }

// The cursor's design position moved by a screen offset.
int16_t design_offset(int16_t pixels) {
    return int16_t(uint16_t(pixels) << view.zoom_shift);
}

// The busy bit changes the cursor's shape (no rubber band while a menu
// runs), so the cursor is taken off and put back around every change.
void set_manager_state(uint8_t state) {
    toggle_drawing_cursor();
    ui.menu_manager_state = state;
    toggle_drawing_cursor();
}

// Every code goes in front of the ring; a row's codes go in whole or, when
// the ring has no room for all of them, not at all (with the key-error
// tone), so that no code of a sequence runs without the others.
void push_code(uint8_t code) { push_keys_front(&code, 1); }

// The row's code, after a point pick when the row asks for one.
void push_row_code(uint16_t point_rows, uint8_t keys, uint8_t r) {
    if (is_point_row(point_rows, r) && !pick_point_for_menu_command()) return;
    push_code(menu_key_tables[keys + r - 1]);
}

bool schematic_work() { return shell.design_kind_letter == 'S'; }

const MenuRecord* filing_menu() { return schematic_work() ? filing_menu_schematic : filing_menu_layout; }
const MenuRecord* library_menu() {
    return schematic_work() ? library_menu_schematic : library_menu_layout;
}

// Functions rows 9 and 11: the filing or library sub-menu, with the loop's
// prompt on the status line, then the function key that enters the loop;
// the chosen command (if any) is read right after it.
void run_loop_sub_menu(uint8_t editor, const MenuRecord* records, uint8_t rows, uint8_t keys,
                       uint8_t entry_key) {
    const uint8_t active = shell.active_editor;
    shell.active_editor = editor;
    update_status_line();
    shell.active_editor = active;
    park_cursor_on_mode_button();
    const uint8_t r = choose_from_popup_menu(menu_column(BUTTON_MODE), rows, records);
    uint8_t codes[2];
    uint8_t count = 0;
    if (r != MENU_CANCELLED) codes[count++] = menu_key_tables[keys + r - 1];
    codes[count++] = entry_key;
    push_keys_front(codes, count);
}

void run_functions_menu() {
    const uint8_t r = choose_from_popup_menu(menu_column(BUTTON_FUNCTIONS), FUNCTIONS_MENU_ROWS,
                                             functions_menu);
    if (r == MENU_CANCELLED) return;
    if (r == FUNCTIONS_ROW_FILING) {
        run_loop_sub_menu(EDITOR_FILING, filing_menu(), FILING_MENU_ROWS, FILING_KEYS, KEY_F9);
    } else if (r == FUNCTIONS_ROW_LIBRARY) {
        run_loop_sub_menu(EDITOR_LIBRARY, library_menu(), LIBRARY_MENU_ROWS, LIBRARY_KEYS, KEY_SHIFT_F5);
    } else {
        push_row_code(FUNCTIONS_POINT_ROWS, FUNCTIONS_KEYS, r);
    }
}

void run_pad_variant_menu() {
    const uint8_t r =
        choose_from_popup_menu(menu_column(BUTTON_MODE), PAD_VARIANT_MENU_ROWS, pad_variant_menu);
    if (r == MENU_CANCELLED) return;
    // The pad editor reads 'v' first and the letter second.
    const uint8_t codes[2] = {uint8_t('A' + r - 1), 'v'};
    push_keys_front(codes, 2);
}

void run_mode_menu() {
    const MenuRecord* records = nullptr;
    uint8_t rows = 0, keys = 0;
    uint16_t point_rows = 0;
    switch (shell.active_editor) {
    case 0:
        return;
    case 1:
        records = track_menu, rows = TRACK_MENU_ROWS, keys = TRACK_KEYS, point_rows = TRACK_POINT_ROWS;
        break;
    case 2:
        records = pad_menu, rows = PAD_MENU_ROWS, keys = PAD_KEYS, point_rows = PAD_POINT_ROWS;
        break;
    case 3:
        records = text_menu, rows = TEXT_MENU_ROWS, keys = TEXT_KEYS, point_rows = TEXT_POINT_ROWS;
        break;
    case 4:
        records = symbol_menu, rows = SYMBOL_MENU_ROWS, keys = SYMBOL_KEYS,
        point_rows = SYMBOL_POINT_ROWS;
        break;
    case 5:
        // Not while the second block corner is being dragged.
        if (settings.user_defaults.cursor_size == CURSOR_BLOCK_BOX) return;
        records = block_menu, rows = BLOCK_MENU_ROWS, keys = BLOCK_KEYS, point_rows = BLOCK_POINT_ROWS;
        break;
    case EDITOR_FILING:
        records = filing_menu(), rows = FILING_MENU_ROWS, keys = FILING_KEYS;
        break;
    case EDITOR_LIBRARY:
        records = library_menu(), rows = LIBRARY_MENU_ROWS, keys = LIBRARY_KEYS;
        break;
    default:
        show_message(MESSAGE_PROGRAM_FAULT);
        return;
    }
    const uint8_t r = choose_from_popup_menu(menu_column(BUTTON_MODE), rows, records);
    if (r == MENU_CANCELLED) return;
    if (shell.active_editor == 2 && r == PAD_ROW_VARIANT) {
        run_pad_variant_menu();
        return;
    }
    push_row_code(point_rows, keys, r);
}

void run_snap_menu() {
    park_cursor_on_mode_button();
    const uint8_t r = choose_from_popup_menu(menu_column(BUTTON_MODE), SNAP_MENU_ROWS, snap_menu);
    if (r == MENU_CANCELLED) return;
    settings.user_defaults.snap_mode = r;
    update_status_line();
}

void run_view_menu() {
    const uint8_t r = choose_from_popup_menu(menu_column(BUTTON_VIEW), VIEW_MENU_ROWS, view_menu);
    if (r == MENU_CANCELLED) return;
    if (r == VIEW_ROW_SNAP) {
        run_snap_menu();
        return;
    }
    push_row_code(VIEW_POINT_ROWS, VIEW_KEYS, r);
}

bool cursor_on_button(uint8_t button) {
    const int16_t x = cursor.cursor_screen_x;
    return x >= display_params.menu_button_x[button][0] && x <= display_params.menu_button_x[button][1];
}

void set_cursor_bounds(int16_t min_x, int16_t max_x, int16_t min_y, int16_t max_y) {
    cursor.cursor_min_x = min_x;
    cursor.cursor_max_x = max_x;
    cursor.cursor_min_y = min_y;
    cursor.cursor_max_y = max_y;
}

// Esc and Return leave the pop-up the same way.
void leave_popup() {
    toggle_drawing_cursor();
    close_popup_menu();
    ui.menu_manager_state = MENU_BUTTONS_SHOWN;
    toggle_drawing_cursor();
    set_cursor_bounds(0, int16_t(display_params.screen_width - 1), 0, int16_t(display.drawing_height - 1));
}

}  // namespace

void poll_menu_bar() {
    if (!(ui.menu_manager_state & MENU_BUTTONS_SHOWN) || (ui.menu_manager_state & MENU_PULL_DOWN_ACTIVE)) return;
    if (cursor.cursor_screen_y < display_params.menu_button_row_y) return;
    if (cursor_on_button(BUTTON_FUNCTIONS)) {
        run_functions_menu();
    } else if (cursor_on_button(BUTTON_MODE)) {
        run_mode_menu();
    } else if (cursor_on_button(BUTTON_VIEW)) {
        run_view_menu();
    }
}

uint8_t choose_from_popup_menu(uint8_t column, uint8_t rows, const MenuRecord* records) {
    menu.popup_column = column;
    menu.popup_rows = rows;
    menu.popup_records = records;
    const int16_t h = display_params.text_row_height;
    const int16_t top_row_y = int16_t(display_params.screen_drawing_height - 1 - h);
    set_cursor_bounds(int16_t(8 * column), int16_t(8 * column + 8 * MENU_RECORD_CHARS - 1),
                      int16_t(top_row_y + 1 - h * rows), top_row_y);

    toggle_drawing_cursor();
    ui.menu_manager_state = MENU_BUTTONS_SHOWN | MENU_PULL_DOWN_ACTIVE;
    // One text row down, from the button row into row 1.
    cursor.cursor_screen_y = int16_t(cursor.cursor_screen_y - h);
    cursor.cursor_y = int16_t(cursor.cursor_y - design_offset(h));
    open_popup_menu();
    toggle_drawing_cursor();

    menu.popup_selected_row = 1;
    toggle_menu_row_highlight(1);
    for (;;) {
        move_cursor_step();
        const uint8_t row = menu_row_under_cursor();
        if (row != menu.popup_selected_row && row >= 1 && row <= rows) {
            toggle_menu_row_highlight(row);
            toggle_menu_row_highlight(menu.popup_selected_row);
            menu.popup_selected_row = row;
        }
        if (!peek_key()) continue;
        const uint8_t key = get_key();
        if (key == KEY_ESC) {
            leave_popup();
            return MENU_CANCELLED;
        }
        if (key == KEY_RETURN) {
            if (column == menu_column(BUTTON_VIEW) && menu.popup_selected_row == VIEW_ROW_FOREGROUND) {
                display.colour_scheme = uint8_t((display.colour_scheme + 1) % COLOUR_SCHEME_COUNT);
                apply_colour_scheme();
                beep();
                continue;
            }
            leave_popup();
            return menu.popup_selected_row;
        }
        show_message(MESSAGE_SELECT_FUNCTION);
    }
}

bool pick_point_for_menu_command() {
    set_manager_state(MENU_BUTTONS_SHOWN | MENU_PULL_DOWN_ACTIVE);
    show_message(MESSAGE_MOVE_CURSOR);
    for (;;) {
        move_cursor_step();
        if (!peek_key()) continue;
        const uint8_t key = get_key();
        if (key == KEY_RETURN) {
            if (check_cursor_in_design()) {
                set_manager_state(MENU_BUTTONS_SHOWN);
                return true;
            }
            show_message(MESSAGE_OUT_OF_RANGE);
        } else if (key == KEY_ESC) {
            set_manager_state(MENU_BUTTONS_SHOWN);
            return false;
        } else {
            beep();
            show_message(MESSAGE_MOVE_CURSOR);
        }
    }
}

void toggle_drawing_cursor() {
    set_xor_mode();
    set_draw_colour(3);
    draw_cursor();
    set_replace_mode();
}

void park_cursor_on_mode_button() {
    toggle_drawing_cursor();
    cursor.cursor_screen_x = display_params.menu_park_x;
    cursor.cursor_screen_y = display_params.menu_park_y;
    cursor.cursor_x = int16_t(design_offset(cursor.cursor_screen_x) + view.view_origin_x);
    cursor.cursor_y = int16_t(design_offset(cursor.cursor_screen_y) + view.view_origin_y);
    toggle_drawing_cursor();
}
