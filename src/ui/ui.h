// User interface: the message row with its numbered messages and prompts,
// text output on the bottom row, the one-line editor and the status line
// cache.
#pragma once
#include <cstdint>

// ---------------------------------------------------------------------------
// Messages

inline constexpr uint8_t MESSAGE_ROW = 24;
inline constexpr int MESSAGE_TEXT_SIZE = 39;
inline constexpr int MESSAGE_COUNT = 102;

inline constexpr char MESSAGE_KIND_PROMPT = '$';
inline constexpr char MESSAGE_KIND_ERROR = '#';
inline constexpr char MESSAGE_KIND_WARNING = 'W';

// One numbered message: 39 characters padded with blanks and its kind.
struct MessageRecord {
    char text[MESSAGE_TEXT_SIZE];
    char kind;
};
static_assert(sizeof(MessageRecord) == 40);

// Message n (1 to 102) is record n - 1.
extern const MessageRecord message_table[MESSAGE_COUNT];

// ---------------------------------------------------------------------------
// Status line

inline constexpr uint8_t STATUS_FORCE_REDRAW = 0xFF;

// What the status line showed last.
struct StatusLineCache {
    uint16_t cursor_x = 0;
    uint16_t cursor_y = 0;
    uint8_t snap_mode = 0;
    uint8_t editor = 0;
    uint8_t display_flags = 0;
    uint16_t origin_x = 0;
    uint16_t origin_y = 0;
    // The grey-plus state shown; STATUS_FORCE_REDRAW forces a full redraw.
    uint8_t status_refresh_flag = 0;
    uint8_t zoom = 0;
    uint8_t angle_mode = 0;
};

// ---------------------------------------------------------------------------
// One-line editor

inline constexpr int LINE_EDIT_BUFFER_SIZE = 250;
// The last column the editor writes in; the row scrolls past it.
inline constexpr uint8_t LINE_EDIT_LAST_COLUMN = 38;

// Filled by the caller before edit_line, read back after it.
struct LineEditState {
    uint8_t line_edit_column = 0;   // screen column of the cursor
    uint8_t line_edit_index = 0;    // index of the character under the cursor
    uint8_t line_edit_length = 0;   // text length
    uint8_t line_edit_max = 0;      // largest length allowed
    uint8_t line_edit_buffer[LINE_EDIT_BUFFER_SIZE] = {};
};

inline constexpr uint8_t MENU_BUTTONS_SHOWN = 0x01;
inline constexpr uint8_t MENU_PULL_DOWN_ACTIVE = 0x02;

// Editor mode letters of the status line separator, editors 1 to 5.
inline constexpr char editor_mode_letters[5] = {'L', 'P', 'T', 'S', 'B'};

// ---------------------------------------------------------------------------
// State

struct UiState {
    // The last error-kind message shown; 6 until the first one.
    uint8_t last_error_number = 6;
    // The column just after the text of the message shown last.
    uint8_t answer_column = 0;
    StatusLineCache status_line_cache;
    LineEditState line_edit;
    // Menu manager: bit 0 menu buttons shown, bit 1 a pull-down menu or a
    // point pick runs; the buttons are shown from program start.
    uint8_t menu_manager_state = MENU_BUTTONS_SHOWN;
};

extern UiState ui;

// Back to the program-load state.
void reset_ui_state();

// ---------------------------------------------------------------------------
// Bottom-row text

// Put the BIOS text cursor of page 0 at (row, column).
void set_text_cursor(uint8_t row, uint8_t column);
// One character at the BIOS text cursor in colour (low nibble foreground,
// high nibble background); the cursor moves one column right, wrapping to
// column 0 of the same row.  Each program's display back-end has its own
// form: the EGA program draws its 8 x 14 cells itself in mode 0x10.
void put_char_cell(uint8_t character, uint8_t colour);
// The video BIOS's form of one character at the cursor (write character and
// attribute, count 1, bit 4 of the colour set); the cursor stays.
void put_char_cell_bios(uint8_t character, uint8_t colour);
// The BIOS cursor from (row, column) one column right, past the last of the
// mode's columns (80, or 40 in the CGA graphics modes) to column 0 of the
// same row.
void advance_text_cursor(uint8_t row, uint8_t column, uint8_t columns);
// A '$'-terminated text through put_char_cell.
void put_string(const char* text, uint8_t colour);
// value in decimal, without leading zeros.
void put_decimal_byte(uint8_t value, uint8_t colour);
// Blank, editor mark, blank.
void put_status_separator();

// Cells first + 1 .. end of the message row one cell left.
void scroll_row_left(uint8_t first, uint8_t end);
// Cells first .. end - 1 of the message row one cell right.
void scroll_row_right(uint8_t first, uint8_t end);
// XOR the editing underline at line_edit_column.
void toggle_text_cursor();

// Edit ui.line_edit on the message row: true accepted (Return, left
// button), false cancelled (Esc, right button); the buffer and length hold
// the edited text either way.  While the filing loop is active it takes
// only the characters of a file name (as edit_file_name does).
bool edit_line();
// edit_line for a design file name or a path: only the characters a file
// name may take, whichever loop is active, so that every name one prompt
// takes can be typed again at another.
bool edit_file_name();

// ---------------------------------------------------------------------------
// Messages and prompts

// Show message n (1 to 102) and wait as its kind asks.
void show_message(uint8_t n);
// One key code, letters case-inverted while Caps Lock is on.
uint8_t wait_key();
// Discard the keys typed ahead, then wait_key.
uint8_t flush_and_wait_key();
// Message 9, then wait_yes_no.
bool confirm_yes_no();
// true for Y or y, false for N or n; any other key sounds a tone.
bool wait_yes_no();
// The width prompt: 1 to 16, or 0 when cancelled.
uint8_t read_width_1_16();

// Refresh the status line (redraws the row after a message).
void update_status_line();
