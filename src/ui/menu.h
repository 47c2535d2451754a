// The menu manager: the three menu buttons on the top edge of the drawing
// area, their pull-down menus, the point pick of the point-first commands
// and the pushing of the chosen commands' key codes in front of the key
// ring, where the command loop reads them as if typed.
//
// The shared logic (menu_manager.cpp) runs the menus; each program's
// display back-end (ega_menu.cpp, and the CGA program's own forms) defines
// the operations that move screen memory: the buttons, the pop-up's
// background, its rows and their highlight.
#pragma once
#include <cstdint>

#include "ui/ui.h"

// ---------------------------------------------------------------------------
// Menu records

inline constexpr int MENU_RECORD_CHARS = 18;

// One menu row: 18 display characters, then the index of the first
// character drawn in the key colour (those before it are drawn in the
// label colour).
struct MenuRecord {
    char text[MENU_RECORD_CHARS];
    uint8_t key_colour_index;
};
static_assert(sizeof(MenuRecord) == 19);

// Shown right before the name of a shifted key.
inline constexpr char MENU_SHIFT_MARK = 0x1E;

// Row counts.
inline constexpr uint8_t FUNCTIONS_MENU_ROWS = 16;
inline constexpr uint8_t TRACK_MENU_ROWS = 16;
inline constexpr uint8_t PAD_MENU_ROWS = 6;
inline constexpr uint8_t TEXT_MENU_ROWS = 9;
inline constexpr uint8_t SYMBOL_MENU_ROWS = 7;
inline constexpr uint8_t BLOCK_MENU_ROWS = 10;
inline constexpr uint8_t FILING_MENU_ROWS = 5;
inline constexpr uint8_t LIBRARY_MENU_ROWS = 5;
inline constexpr uint8_t SNAP_MENU_ROWS = 5;
inline constexpr uint8_t VIEW_MENU_ROWS = 15;
inline constexpr uint8_t PAD_VARIANT_MENU_ROWS = 12;
inline constexpr uint8_t MENU_MAX_ROWS = 16;

extern const MenuRecord functions_menu[FUNCTIONS_MENU_ROWS];
extern const MenuRecord track_menu[TRACK_MENU_ROWS];
extern const MenuRecord pad_menu[PAD_MENU_ROWS];
extern const MenuRecord text_menu[TEXT_MENU_ROWS];
extern const MenuRecord symbol_menu[SYMBOL_MENU_ROWS];
extern const MenuRecord block_menu[BLOCK_MENU_ROWS];
extern const MenuRecord filing_menu_layout[FILING_MENU_ROWS];
extern const MenuRecord filing_menu_schematic[FILING_MENU_ROWS];
extern const MenuRecord library_menu_layout[LIBRARY_MENU_ROWS];
extern const MenuRecord library_menu_schematic[LIBRARY_MENU_ROWS];
extern const MenuRecord snap_menu[SNAP_MENU_ROWS];
extern const MenuRecord view_menu[VIEW_MENU_ROWS];
extern const MenuRecord pad_variant_menu[PAD_VARIANT_MENU_ROWS];

// The key tables, one code per row, in this order: functions, track, pad,
// text, symbol, block, filing, library, view.  The layout and schematic
// forms of the filing and library menus share one table each; the snap and
// pad-variant menus have none.
inline constexpr uint8_t FUNCTIONS_KEYS = 0;
inline constexpr uint8_t TRACK_KEYS = FUNCTIONS_KEYS + FUNCTIONS_MENU_ROWS;
inline constexpr uint8_t PAD_KEYS = TRACK_KEYS + TRACK_MENU_ROWS;
inline constexpr uint8_t TEXT_KEYS = PAD_KEYS + PAD_MENU_ROWS;
inline constexpr uint8_t SYMBOL_KEYS = TEXT_KEYS + TEXT_MENU_ROWS;
inline constexpr uint8_t BLOCK_KEYS = SYMBOL_KEYS + SYMBOL_MENU_ROWS;
inline constexpr uint8_t FILING_KEYS = BLOCK_KEYS + BLOCK_MENU_ROWS;
inline constexpr uint8_t LIBRARY_KEYS = FILING_KEYS + FILING_MENU_ROWS;
inline constexpr uint8_t VIEW_KEYS = LIBRARY_KEYS + LIBRARY_MENU_ROWS;
inline constexpr int MENU_KEY_TABLES_SIZE = VIEW_KEYS + VIEW_MENU_ROWS;
extern const uint8_t menu_key_tables[MENU_KEY_TABLES_SIZE];

// Rows that pick a point before their code is pushed: bit r - 1 for row r.
inline constexpr uint16_t FUNCTIONS_POINT_ROWS = 0x02FF;  // 1 to 8, 10
inline constexpr uint16_t TRACK_POINT_ROWS = 0x4800;      // 12, 15
inline constexpr uint16_t PAD_POINT_ROWS = 0x0010;        // 5
inline constexpr uint16_t TEXT_POINT_ROWS = 0x0080;       // 8
inline constexpr uint16_t SYMBOL_POINT_ROWS = 0x0020;     // 6
inline constexpr uint16_t BLOCK_POINT_ROWS = 0x001F;      // 1 to 5
inline constexpr uint16_t VIEW_POINT_ROWS = 0x0087;       // 1 to 3, 8

// Rows with an action of their own.
inline constexpr uint8_t FUNCTIONS_ROW_FILING = 9;
inline constexpr uint8_t FUNCTIONS_ROW_LIBRARY = 11;
inline constexpr uint8_t PAD_ROW_VARIANT = 4;
inline constexpr uint8_t VIEW_ROW_SNAP = 7;
inline constexpr uint8_t VIEW_ROW_FOREGROUND = 15;

// The pop-up menus' colours on the EGA screen: label, key.
inline constexpr uint8_t MENU_LABEL_COLOUR = 0x78;
inline constexpr uint8_t MENU_KEY_COLOUR = 0x7C;
inline constexpr uint8_t MENU_BACKGROUND_COLOUR = 7;
inline constexpr uint8_t MENU_HIGHLIGHT_COLOUR = 8;
inline constexpr uint8_t MENU_FRAME_COLOUR = 2;
inline constexpr uint8_t MENU_BUTTON_COLOUR = 7;

// ---------------------------------------------------------------------------
// State

// popup_save_mode.
inline constexpr uint8_t POPUP_SAVE_PENDING = 1;
inline constexpr uint8_t POPUP_SAVED = 3;

// The largest background a pop-up keeps: 4 planes x 18 bytes x 14 pixel
// rows for each of 16 rows on the EGA screen.
inline constexpr uint16_t SAVE_UNDER_ROW_BYTES = 4 * MENU_RECORD_CHARS * 14;
inline constexpr uint16_t SAVE_UNDER_BUFFER_SIZE = SAVE_UNDER_ROW_BYTES * MENU_MAX_ROWS;
static_assert(SAVE_UNDER_BUFFER_SIZE == 16128);

// Result of choose_from_popup_menu when the menu was left with Esc.
inline constexpr uint8_t MENU_CANCELLED = 0;

// The manager's own state word, ui.menu_manager_state (MENU_BUTTONS_SHOWN,
// MENU_PULL_DOWN_ACTIVE), lies in UiState, where the renderer and the
// command loop read it.
struct MenuState {
    // The open pop-up.
    uint8_t popup_column = 0;    // left text column
    uint8_t popup_rows = 0;      // row count
    const MenuRecord* popup_records = nullptr;
    uint8_t popup_selected_row = 0;  // highlighted row, 1 to popup_rows
    uint8_t popup_key_column = 0;    // used while a row is written
    uint8_t popup_save_mode = POPUP_SAVE_PENDING;
};

extern MenuState menu;

// The screen under the open pop-up.  While no pop-up is open the memory is
// scratch for other operations (the design loader's definition-number
// map, the symbol explode's copy of the width tables, the printer's band).
extern uint8_t save_under_buffer[SAVE_UNDER_BUFFER_SIZE];

// Back to the program-load state.
void reset_menu_state();

// ---------------------------------------------------------------------------
// The menu manager

// Every idle pass of the command loop: opens the menu of the button under
// the cursor and pushes the chosen row's codes.
void poll_menu_bar();
// Runs one pop-up at the text column with its rows; returns the chosen row
// (1 to rows) or MENU_CANCELLED.
uint8_t choose_from_popup_menu(uint8_t column, uint8_t rows, const MenuRecord* records);
// Lets the user place the cursor; true when a point inside the design area
// was chosen, false when cancelled.
bool pick_point_for_menu_command();
// XOR the editing cursor in colour 3 (shows it, or removes it).
void toggle_drawing_cursor();
// Puts the cursor on the mode button (the sub-menus open from there).
void park_cursor_on_mode_button();
// XOR the frame one pixel outside the open pop-up.
void toggle_popup_frame();

// Display back-end forms.
// Save the screen under the three buttons and draw them / put it back.
void show_menu_buttons();
void hide_menu_buttons();
// Frame, background saved, window cleared, rows written / frame removed,
// background back.
void open_popup_menu();
void close_popup_menu();
// Saves the open pop-up's background (popup_save_mode 1) or puts it back
// (popup_save_mode 3).
void save_restore_popup_background();
// Toggle the highlight of row r of the open pop-up.
void toggle_menu_row_highlight(uint8_t row);
// The text row under the cursor (0 the button row).
uint8_t menu_row_under_cursor();
