// The DRAWING DEFAULTS screen: the track widths and the pad outside and
// hole sizes in thou, a marker on the value being edited, the cursor keys
// moving it one cell a press and held grey plus or minus stepping the value
// at the repeat pace.
#include "pc/cpu.h"
#include "platform/platform.h"
#include "render/render.h"
#include "display/display.h"
#include "settings/defaults_screens.h"
#include "settings/settings.h"
#include "settings/value_repeat.h"
#include "ui/text_screens.h"
#include "ui/ui.h"

namespace {

// Slot numbers, not screen columns: they index defaults_marker_columns and pick the table in
// table_value. The loop in show_drawing_defaults_screen counts from TRACK_COLUMN to INSIDE_COLUMN,
// so they must stay consecutive with these two at the ends.
constexpr uint8_t TRACK_COLUMN = 0;
constexpr uint8_t OUTSIDE_COLUMN = 1;
constexpr uint8_t INSIDE_COLUMN = 2;
constexpr uint8_t PROMPT_ROW = 24;
constexpr uint8_t PROMPT_CURSOR_COLUMN = 60;
constexpr uint8_t AUTO_VIA_COLOUR = 0x0B;
// Offset from a marker column to its value, and to the second marker cell.
constexpr uint8_t VALUE_OFFSET = 1;
// The three digits fill offsets 1 to 3, so the second marker cell falls just behind them: with the
// marker at column 27 the value takes 28-30 and the right mark 31.
constexpr uint8_t MARKER_RIGHT_OFFSET = 4;
constexpr uint8_t ROW_NUMBER_OFFSET = 3;  // row number two cells, then "."

// A column that is neither the inside nor the outside one counts as the track column.
uint8_t marker_slot() {
    const uint8_t column = settings.defaults_marker_column;
    if (column == defaults_marker_columns[INSIDE_COLUMN]) return INSIDE_COLUMN;
    if (column == defaults_marker_columns[OUTSIDE_COLUMN]) return OUTSIDE_COLUMN;
    return TRACK_COLUMN;
}

// The pointer leads into the live settings, so a write through it changes the default at once. The
// index is not checked: it must stay below 8 for tracks and below 16 for pads.
uint8_t* table_value(uint8_t slot, uint8_t index) {
    DrawingDefaults& d = settings.user_defaults.drawing_defaults;
    if (slot == TRACK_COLUMN) return &d.track_widths[index];
    if (slot == OUTSIDE_COLUMN) return &d.pad_sizes[index];
    return &d.pad_hole_sizes[index];
}

// Three characters, right-aligned with leading blanks.
void print_thou(uint8_t row, uint8_t marker_column, uint8_t v) {
    // Three digits are enough up to DRAWING_DEFAULT_MAX: 127 gives 531 thou.
    const uint16_t t = half_size_thou(v);
    set_text_cursor(row, uint8_t(marker_column + VALUE_OFFSET));
    put_char_cell(t >= 100 ? uint8_t('0' + t / 100) : uint8_t(' '), TEXT_COLOUR);
    put_char_cell(t >= 10 ? uint8_t('0' + t / 10 % 10) : uint8_t(' '), TEXT_COLOUR);
    put_char_cell(uint8_t('0' + t % 10), TEXT_COLOUR);
}

void print_row_number(uint8_t row, uint8_t marker_column) {
    const uint8_t n = uint8_t(row - DEFAULTS_FIRST_ROW + 1);
    set_text_cursor(row, uint8_t(marker_column - ROW_NUMBER_OFFSET));
    put_char_cell(n >= 10 ? uint8_t('0' + n / 10) : uint8_t(' '), TEXT_COLOUR);
    put_char_cell(uint8_t('0' + n % 10), TEXT_COLOUR);
    put_char_cell('.', TEXT_COLOUR);
}

void put_marker_cells(uint8_t character, uint8_t colour) {
    const uint8_t row = settings.defaults_marker_row;
    const uint8_t column = settings.defaults_marker_column;
    set_text_cursor(row, column);
    put_char_cell(character, colour);
    set_text_cursor(row, uint8_t(column + MARKER_RIGHT_OFFSET));
    put_char_cell(character, colour);
}

void refuse_change() { play_tone(DEFAULTS_REFUSE_DIVISOR, 1); }

void store_value(const DefaultsCell& cell, uint8_t v) {
    *cell.value = v;
    print_thou(settings.defaults_marker_row, cell.column, v);
}

}  // namespace

// The full size x = 2v+1 is multiplied by about 25/12: twice x, plus x times 0x1555/0x10000
// (nearly 1/12), rounded to nearest by the low 16 bits. For v = 4, x is 9 and the product 49149;
// its high word is 0 and its low word is over 0x8000, so the result is 18 + 0 + 1 = 19.
uint16_t half_size_thou(uint8_t v) {
    const uint32_t x = 2u * v + 1u;
    const uint32_t product = x * 0x1555u;
    uint32_t thou = 2u * x + (product >> 16);
    if ((product & 0xFFFFu) >= 0x8000u) ++thou;
    return uint16_t(thou);
}

// Turns the marker position into a table entry. It relies on move_defaults_marker keeping the
// marker off the rows below the last track width while it is in the track column.
DefaultsCell get_defaults_cell() {
    const uint8_t slot = marker_slot();
    const uint8_t index = uint8_t(settings.defaults_marker_row - DEFAULTS_FIRST_ROW);
    return {index, defaults_marker_columns[slot], table_value(slot, index)};
}

void show_drawing_defaults_screen() {
    print_boxed_title({1, 29}, "DRAWING DEFAULTS SCREEN$");
    print_string_at({3, 22}, "Track widths   Pad widths  (THOU)$");
    print_string_at({4, 25}, "(THOU)      Outside     Inside$");
    for (uint8_t row = DEFAULTS_FIRST_ROW; row <= DEFAULTS_PAD_LAST_ROW; ++row) {
        const uint8_t index = uint8_t(row - DEFAULTS_FIRST_ROW);
        for (uint8_t slot = TRACK_COLUMN; slot <= INSIDE_COLUMN; ++slot) {
            // There are 8 track widths against 16 pad sizes, so the lower rows have no track cell,
            // and reading one would run past track_widths.
            if (slot == TRACK_COLUMN && row > DEFAULTS_TRACK_LAST_ROW) continue;
            const uint8_t column = defaults_marker_columns[slot];
            print_row_number(row, column);
            print_thou(row, column, *table_value(slot, index));
        }
    }
    // The last pad row holds index 15, the via's sizes; its label fits in the space the track
    // column leaves free there.
    set_text_cursor(DEFAULTS_PAD_LAST_ROW, 25);
    put_string("Auto via :$", AUTO_VIA_COLOUR);
    print_string_at({PROMPT_ROW, 0}, "Use arrows to move, +/- to modify or press RETURN to resume.$");
}

void draw_defaults_marker() { put_marker_cells(DEFAULTS_MARKER_CHAR, DEFAULTS_MARKER_COLOUR); }

// Blanks the cells at the position now in settings, so it has to run before the marker moves.
void erase_defaults_marker() { put_marker_cells(' ', TEXT_COLOUR); }

// A hole must stay smaller than its pad. With the starting values of index 0 (pad 2, hole 1) a
// larger hole would be 2, which is not below 2, so the tone sounds and nothing changes.
void increase_defaults_value() {
    const DefaultsCell cell = get_defaults_cell();
    const unsigned v = *cell.value + 1u;
    if (cell.column == defaults_marker_columns[INSIDE_COLUMN] &&
        v >= settings.user_defaults.drawing_defaults.pad_sizes[cell.index]) {
        refuse_change();
        return;
    }
    // The upper limit stops the value without a tone. The sum is held as unsigned, so it cannot
    // wrap before this test.
    if (v > DRAWING_DEFAULT_MAX) return;
    store_value(cell, uint8_t(v));
}

void decrease_defaults_value() {
    const DefaultsCell cell = get_defaults_cell();
    // Without this test a value of 0 would wrap to 255 in the subtraction below.
    if (*cell.value == 0) return;
    const uint8_t v = uint8_t(*cell.value - 1);
    // The same rule from the other side: a pad may not shrink to the size of its hole. Pad 2 with
    // hole 1 stays at 2.
    if (cell.column == defaults_marker_columns[OUTSIDE_COLUMN] &&
        v <= settings.user_defaults.drawing_defaults.pad_hole_sizes[cell.index]) {
        refuse_change();
        return;
    }
    store_value(cell, v);
}

// Takes a mask of held keys; the corner keys appear in both a row and a column test, so they move
// diagonally. The row is stepped first and the column tests see the new row: HOME from the outside
// column, one row below the last track width, lands on that width, while END from the outside
// column on the last track row goes down and stays in its column.
void move_defaults_marker(uint8_t held) {
    uint8_t& row = settings.defaults_marker_row;
    uint8_t& column = settings.defaults_marker_column;
    const uint8_t track = defaults_marker_columns[TRACK_COLUMN];
    const uint8_t outside = defaults_marker_columns[OUTSIDE_COLUMN];
    const uint8_t inside = defaults_marker_columns[INSIDE_COLUMN];
    if ((held & (HELD_HOME | HELD_UP | HELD_PGUP)) && row > DEFAULTS_FIRST_ROW) --row;
    if (held & (HELD_END | HELD_DOWN | HELD_PGDN)) {
        // The track column ends sooner than the pad columns, so the lowest row depends on where
        // the marker stands.
        const uint8_t last = column == track ? DEFAULTS_TRACK_LAST_ROW : DEFAULTS_PAD_LAST_ROW;
        if (row < last) ++row;
    }
    if (held & (HELD_HOME | HELD_LEFT | HELD_END)) {
        if (column == inside)
            column = outside;
        else if (column == outside && row <= DEFAULTS_TRACK_LAST_ROW)
            column = track;
    }
    if (held & (HELD_PGUP | HELD_RIGHT | HELD_PGDN)) {
        if (column == track)
            column = outside;
        else if (column == outside)
            column = inside;
    }
}

void run_drawing_defaults_screen() {
    clear_text_screen();
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    show_drawing_defaults_screen();
    bool leave = false;
    while (!leave) {
        draw_defaults_marker();
        set_text_cursor(PROMPT_ROW, PROMPT_CURSOR_COLUMN);
        // One cell a press: the keys that moved the marker are let go first.
        while (platform.held_cursor_keys != 0) pc::cpu.hlt();
        // Stays in this loop while values change, since print_thou writes between the marks and
        // leaves them standing. A marker move breaks out to the outer loop, which draws the marks
        // again.
        for (;;) {
            if (platform.has_mouse) poll_mouse_left_right();
            uint8_t key = 0;
            if (peek_key(&key)) {
                // Takes the peeked key out of the queue whatever it is. Waiting codes are used up
                // one a pass before the held keys are looked at.
                get_key();
                // Grey plus and minus also arrive as codes; their held
                // state does the work.
                if (key == KEY_ESC || key == KEY_RETURN) {
                    leave = true;
                    break;
                }
            } else if (platform.grey_plus_held) {
                pause_value_repeat();
                increase_defaults_value();
            } else if (platform.grey_minus_held) {
                pause_value_repeat();
                decrease_defaults_value();
            } else if (const uint8_t held = platform.held_cursor_keys) {
                // Erase, move, then draw at the top of the outer loop: erasing after the move
                // would blank the new cells and leave the old marks behind.
                erase_defaults_marker();
                move_defaults_marker(held);
                break;
            } else {
                pc::cpu.poll_window();
            }
        }
    }
    set_graphics_mode();
    redraw_all();
    update_status_line();
}
