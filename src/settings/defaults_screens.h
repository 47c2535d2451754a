// The two settings screens in text mode: USER DEFAULTS (the options of the
// user defaults block, the block submenu and the layer display) and
// DRAWING DEFAULTS (the track widths and pad sizes, shown in thou).
#pragma once
#include <cstdint>

// ---------------------------------------------------------------------------
// USER DEFAULTS

// Text attributes written straight into text memory.
inline constexpr uint8_t PRINT_ARROW_ATTRIBUTE = 0x1E;   // yellow on blue
inline constexpr uint8_t LAYER_PLAIN_ATTRIBUTE = 0x1F;   // white on blue
inline constexpr uint8_t LAYER_HIDDEN_ATTRIBUTE = 0x71;  // blue on light grey
inline constexpr uint8_t LAYER_SHOWN_ATTRIBUTE = 0x90;   // blink, blue, + colour

// Row and column of the layer table: layer i at column 18 + 4i of rows 20
// (hidden), 21 (silk or upper colour) and 22 (lower colour).
inline constexpr uint8_t LAYER_TABLE_COLUMN = 18;
inline constexpr uint8_t LAYER_HIDDEN_ROW = 20;
inline constexpr uint8_t LAYER_UPPER_ROW = 21;
inline constexpr uint8_t LAYER_LOWER_ROW = 22;

// The whole screen: layout, the print arrows while a block is shown, every
// value and the layer marks (no prompt).
void show_user_defaults_screen();
// One option key, acted on and its values shown again; refused keys (and
// keys that are no option) beep and give false.  Return and Esc are not
// options.
bool run_user_defaults_option(uint8_t key);
// The attribute of every cell of the layer table from layer_display.
void show_layer_marks();

// Shift+F2 and the dot-matrix print: true when left with Return, false with
// Esc.  Every change stays in effect either way.
bool run_user_defaults_screen();

// ---------------------------------------------------------------------------
// DRAWING DEFAULTS

inline constexpr uint8_t DEFAULTS_FIRST_ROW = 5;
inline constexpr uint8_t DEFAULTS_TRACK_LAST_ROW = 12;
inline constexpr uint8_t DEFAULTS_PAD_LAST_ROW = 20;
// The marker columns: track width, pad outside size, pad hole size.
inline constexpr uint8_t defaults_marker_columns[3] = {27, 39, 51};
inline constexpr uint8_t DEFAULTS_MARKER_CHAR = 0xDB;
inline constexpr uint8_t DEFAULTS_MARKER_COLOUR = 0x0C;
// The refusal tone of a hole that would reach its outside size.
inline constexpr uint16_t DEFAULTS_REFUSE_DIVISOR = 0xB80;

// The half-size v as the screen shows it: (2v + 1) x 25/12 thou, to the
// nearest whole thou.
uint16_t half_size_thou(uint8_t v);

// The value under the marker.
struct DefaultsCell {
    uint8_t index;    // row - 5: 0-7 track widths, 0-15 pads
    uint8_t column;   // one of defaults_marker_columns
    uint8_t* value;   // where the value is stored in drawing_defaults
};
DefaultsCell get_defaults_cell();

// The layout and all 40 values.
void show_drawing_defaults_screen();
// One step of grey plus or grey minus on the value under the marker.
void increase_defaults_value();
void decrease_defaults_value();
// Marker drawn or erased at its position.
void draw_defaults_marker();
void erase_defaults_marker();
// One step of the marker from the held cursor keys (HELD_* bits).
void move_defaults_marker(uint8_t held);

// Shift+F1.
void run_drawing_defaults_screen();
