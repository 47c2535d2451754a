// The USER DEFAULTS screen: one key per option, each shown again at once;
// the layer table's colour marks are written straight into text memory.
#include "block/block.h"
#include "display/display.h"
#include "editors/track_editor.h"
#include "pc/video.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/defaults_screens.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/text_screens.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t TEXT_COLUMNS = 80;
constexpr uint8_t VALUE_COLUMN = 48;
constexpr uint8_t SCALE_VALUE_COLUMN = 50;
constexpr uint8_t PROMPT_ROW = 24;
constexpr uint16_t PAPER_WIDTH_EXTRA_WIDE = 2448;
constexpr uint8_t HALF_SIGN = 0xAB;
constexpr uint8_t QUARTER_SIGN = 0xAC;
constexpr uint8_t CURSOR_SHAPES_KEPT = 0xFA;  // above: block box, full cross

// The options' rows on the upper half of the screen.
constexpr uint8_t ROW_SAVE = 3;
constexpr uint8_t ROW_MOUSE = 4;
constexpr uint8_t ROW_PICKUP = 5;
constexpr uint8_t ROW_BACKUP = 6;
constexpr uint8_t ROW_PRINTER = 7;
constexpr uint8_t ROW_SCALE = 8;
constexpr uint8_t ROW_CURSOR = 9;
constexpr uint8_t ROW_BLOCK_1 = 13;
constexpr uint8_t ROW_BLOCK_2 = 14;
constexpr uint8_t ROW_VIEW = 23;

// Ties a key to its bit in block_options and to the place where its state is shown. Keys are
// matched in lower case, while print_layout shows capitals.
struct BlockOption {
    uint8_t key;
    uint8_t bit;
    uint8_t row, column;  // of the value
};
// The value positions follow the labels in print_layout, so a label that moves or grows there
// needs its value moved here.
constexpr BlockOption BLOCK_OPTIONS[5] = {
    {'h', BLOCK_TRACKS, ROW_BLOCK_1, 20},  {'i', BLOCK_PADS, ROW_BLOCK_1, 42},
    {'j', BLOCK_TEXT, ROW_BLOCK_1, 67},    {'k', BLOCK_SYMBOLS, ROW_BLOCK_2, 20},
    {'l', BLOCK_WHOLE_TRACKS, ROW_BLOCK_2, 46},
};
constexpr TextPosition PRINT_FRAME_VALUE = {ROW_BLOCK_2, 67};
constexpr TextPosition PADS_ONLY_VALUE = {ROW_VIEW, 21};
constexpr TextPosition SOLDER_RESIST_VALUE = {ROW_VIEW, 46};
constexpr TextPosition AUTO_VIA_VALUE = {ROW_VIEW, 68};

// The texts have equal width, so a new size covers the old one completely.
constexpr const char* SOLDER_RESIST_SIZES[5] = {"(0) $", "(4) $", "(8) $", "(12)$", "(17)$"};

// Each cell takes two bytes, the character and then its attribute. Row 7, column 17 is cell 577,
// at byte 1154. Row and column are not checked.
uint8_t* text_cell(uint8_t row, uint8_t column) {
    return &pc::b800[2 * (row * TEXT_COLUMNS + column)];
}

// Leaves the character alone, so the digit to be coloured must already be on the screen.
void set_cell_attribute(uint8_t row, uint8_t column, uint8_t attribute) {
    text_cell(row, column)[1] = attribute;
}

// A '$'-terminated text written into text memory with its attribute.
void write_text_memory(uint8_t row, uint8_t column, const char* text, uint8_t attribute) {
    // The '$' ends the text and is not written. There is no stop at the end of a row.
    for (uint8_t* cell = text_cell(row, column); *text != '$'; ++text, cell += 2) {
        cell[0] = uint8_t(*text);
        cell[1] = attribute;
    }
}

// An option label: the letter in the item colour, its text after it.
void print_option(uint8_t row, uint8_t column, char letter, const char* text) {
    TextPosition at{row, column};
    uint8_t l = uint8_t(letter);
    print_numbered_item(at, l, text);
}

// Both texts are three characters wide, so OFF leaves nothing behind when ON replaces it.
const char* on_off(bool on) { return on ? "ON $" : "OFF$"; }

void print_decimal(uint8_t value) { put_decimal_byte(value, TEXT_COLOUR); }

// The stored speed carries two things: the shown speed is the value halved, and an odd value means
// three buttons. So 7 is shown as 3 (3 KEY), and 6 as 3 (2 KEY).
void show_mouse_speed() {
    set_text_cursor(ROW_MOUSE, VALUE_COLUMN);
    print_decimal(uint8_t(settings.user_defaults.pointer_speed >> 1));
    print_string_here(platform.pointer_buttons == 2 ? " (2 KEY)$" : " (3 KEY)$");
}

void show_pickup_distance() {
    set_text_cursor(ROW_PICKUP, VALUE_COLUMN);
    print_decimal(settings.user_defaults.pickup_distance);
    print_string_here("\"$");
}

void show_backup_minutes() {
    set_text_cursor(ROW_BACKUP, VALUE_COLUMN);
    print_decimal(settings.user_defaults.backup_minutes);
    print_string_here(" $");
}

// The 2448 width is shown as WIDE too, although step_printer does not treat it as such. The line
// feed text tells only 1/216 from the rest, so the 24-pin printer shows 1/180.
void show_printer_type() {
    const UserDefaults& u = settings.user_defaults;
    const bool wide = u.paper_width == PAPER_WIDTH_WIDE || u.paper_width == PAPER_WIDTH_EXTRA_WIDE;
    set_text_cursor(ROW_PRINTER, VALUE_COLUMN);
    print_string_here(wide ? "WIDE   $" : "NARROW $");
    print_string_here(u.printer_type == PRINTER_9PIN_LF216 ? "(LF=1/216) $" : "(LF=1/180) $");
    print_string_here(u.printer_type == PRINTER_24PIN ? "24 PIN$" : "9  PIN$");
}

// Besides showing the scale this may change it, and step_printer depends on that after a change of
// printer. The 24-pin scales start one sign later in the list: a stored 1 is x2 on a 9-pin printer
// but x1 on a 24-pin one.
void show_print_scale() {
    UserDefaults& u = settings.user_defaults;
    unsigned index = u.print_scale;
    if (u.printer_type == PRINTER_24PIN) {
        // The 24-pin printer has no x4: a 9-pin scale 4 becomes its x1/4.
        if (u.print_scale > 3) u.print_scale = 3;
        index = u.print_scale + 1u;
    }
    static constexpr uint8_t SIGNS[4] = {'4', '2', '1', HALF_SIGN};
    set_text_cursor(ROW_SCALE, SCALE_VALUE_COLUMN);
    // Index 4, past the end of SIGNS, is the quarter sign.
    put_char_cell(index < 4 ? SIGNS[index] : QUARTER_SIGN, TEXT_COLOUR);
}

void show_cursor_size() {
    set_text_cursor(ROW_CURSOR, VALUE_COLUMN);
    print_decimal(settings.user_defaults.cursor_size_default);
    print_string_here(" $");
}

void show_block_option(const BlockOption& o) {
    set_text_cursor(o.row, o.column);
    const bool on = settings.user_defaults.block_options & o.bit;
    if (o.bit == BLOCK_WHOLE_TRACKS)
        print_string_here(on ? "WHOLE  $" : "PARTIAL$");
    else
        print_string_here(on_off(on));
}

void show_print_frame() { print_string_at(PRINT_FRAME_VALUE, on_off(settings.print_frame == 1)); }

void show_pads_only() {
    print_string_at(PADS_ONLY_VALUE, on_off(settings.user_defaults.pads_only == 1));
}

// OFF is padded to seven characters, the width of "ON " and a size together, so the old size
// disappears. A size index past the table shows the last entry.
void show_solder_resist() {
    if (settings.user_defaults.solder_resist_view == 1) {
        print_string_at(SOLDER_RESIST_VALUE, "ON $");
        const uint8_t size = settings.solder_resist_size;
        print_string_here(SOLDER_RESIST_SIZES[size < 5 ? size : 4]);
    } else {
        print_string_at(SOLDER_RESIST_VALUE, "OFF    $");
    }
}

void show_auto_via() { print_string_at(AUTO_VIA_VALUE, on_off(settings.user_defaults.auto_via == 1)); }

// Shown as a group because the pads-only and solder resist keys change each other's setting.
void show_view_options() {
    show_pads_only();
    show_solder_resist();
    show_auto_via();
    show_layer_marks();
}

void show_all_values() {
    show_mouse_speed();
    show_pickup_distance();
    show_backup_minutes();
    show_printer_type();
    show_print_scale();
    show_cursor_size();
    for (const BlockOption& o : BLOCK_OPTIONS) show_block_option(o);
    show_print_frame();
    show_view_options();
}

// Prints the fixed text only; the values are filled in afterwards by show_all_values.
void print_layout() {
    print_boxed_title({1, 27}, "USER DEFAULTS SCREEN$");
    print_option(ROW_SAVE, 21, 'A', ".Save current defaults (USER.DEF)$");
    print_option(ROW_MOUSE, 21, 'B', ".Select mouse speed     :$");
    print_option(ROW_PICKUP, 21, 'C', ".Select pickup distance :$");
    print_option(ROW_BACKUP, 21, 'D', ".Set backup time (mins) :$");
    print_option(ROW_PRINTER, 21, 'E', ".Select printer type    :$");
    print_option(ROW_SCALE, 21, 'F', ".Select printout scale  : x$");
    print_option(ROW_CURSOR, 21, 'G', ".Select cursor size     :$");

    print_boxed_title({11, 30}, "BLOCK SUBMENU$");
    print_option(ROW_BLOCK_1, 7, 'H', ".Tracks   :$");
    print_option(ROW_BLOCK_1, 29, 'I', ".Pads     :$");
    print_option(ROW_BLOCK_1, 54, 'J', ".Text     :$");
    print_option(ROW_BLOCK_2, 7, 'K', ".Symbols  :$");
    print_option(ROW_BLOCK_2, 29, 'L', ".Track pickup :$");
    print_option(ROW_BLOCK_2, 54, 'Q', ".Printbox :$");

    print_boxed_title({16, 29}, "LAYER SELECTION$");
    print_string_at({17, 16}, "Upper$");
    print_string_at({17, 52}, "Lower$");
    print_string_at({18, 16}, "Silk$");
    print_string_at({18, 52}, "Silk$");
    print_string_at({19, 9}, "Layer :$");
    for (uint8_t layer = 0; layer < 10; ++layer) {
        set_text_cursor(19, uint8_t(LAYER_TABLE_COLUMN + 4 * layer));
        put_char_cell(uint8_t('0' + layer), TEXT_ITEM_COLOUR);
    }
    // The digits stand four columns apart to match the layer numbers above, and show_layer_marks
    // later colours one digit in each column. The last row starts one layer further right because
    // layers 0 and 9 offer just 0 and 3.
    print_string_at({LAYER_HIDDEN_ROW, 18}, "0   0   0   0   0   0   0   0   0   0$");
    print_string_at({LAYER_UPPER_ROW, 18}, "3   1   1   1   1   1   1   1   1   3$");
    print_string_at({LAYER_LOWER_ROW, 22}, "2   2   2   2   2   2   2   2$");

    print_option(ROW_VIEW, 3, 'M', ".Pads only     :$");
    print_option(ROW_VIEW, 28, 'N', ".Solder resist :$");
    print_option(ROW_VIEW, 55, 'P', ".Auto via : $");
}

void print_arrows() {
    write_text_memory(ROW_PRINTER, 17, "-->$", PRINT_ARROW_ATTRIBUTE);
    write_text_memory(ROW_SCALE, 17, "-->$", PRINT_ARROW_ATTRIBUTE);
    write_text_memory(LAYER_UPPER_ROW, 9, "PRINT-->$", PRINT_ARROW_ATTRIBUTE);
    write_text_memory(LAYER_UPPER_ROW, 56, "<--PRINT$", PRINT_ARROW_ATTRIBUTE);
}

void print_prompt() { print_string_at({PROMPT_ROW, 0}, "Select option or <RETURN> to continue.$"); }

// The block options are fixed for as long as a block box is shown.
bool block_options_locked() { return block.block_box_shown != 0; }
bool layer_display_locked() { return shell.schematic_mode || shell.symbol_creation_mode; }

// One key steps through paper width and printer type together. WIDE turns to NARROW with the same
// printer; the next press returns to WIDE with the next printer.
void step_printer() {
    UserDefaults& u = settings.user_defaults;
    if (u.paper_width == PAPER_WIDTH_WIDE) {
        u.paper_width = PAPER_WIDTH_NARROW;
    } else {
        // NARROW, and a width this program never stores, become WIDE with
        // the next printer type.
        u.paper_width = PAPER_WIDTH_WIDE;
        // The types lie 3 apart, so subtracting 3 goes from 18 to 15 to 12, and 12 starts again at
        // 18. Six presses pass through all the pairs.
        u.printer_type = u.printer_type == PRINTER_24PIN ? PRINTER_9PIN_LF216
                                                         : uint8_t(u.printer_type - 3);
    }
    show_printer_type();
    // The scale's sign depends on the printer type.
    show_print_scale();
}

// A 9-pin printer has scales 0 to 4 and a 24-pin one 0 to 3, so a 24-pin scale of 3 goes back to 0
// where a 9-pin one goes on to 4.
void step_print_scale() {
    UserDefaults& u = settings.user_defaults;
    u.print_scale = uint8_t(u.print_scale + 1);
    if (u.print_scale >= 5 || (u.print_scale == 4 && u.printer_type == PRINTER_24PIN))
        u.print_scale = 0;
    show_print_scale();
}

// A silk layer switches between hidden (0) and 3, which the exclusive-or does in one step. The
// other layers run 0, 1, 2 and back to 0. The layer must be 0 to 9.
void step_layer(uint8_t layer) {
    uint8_t& v = settings.layer_display[layer];
    if (layer == LAYER_SILK_UPPER || layer == LAYER_SILK_LOWER)
        v ^= 3;
    else
        v = v >= 2 ? 0 : uint8_t(v + 1);
    show_layer_marks();
}

}  // namespace

// Colours one digit in each layer column to show its state. It writes attributes and no
// characters, so print_layout must have put the digits there first.
void show_layer_marks() {
    // A scheme number past the table uses the last scheme instead of reading beyond the end.
    const uint8_t scheme = display.colour_scheme < COLOUR_SCHEME_COUNT
                               ? display.colour_scheme
                               : uint8_t(COLOUR_SCHEME_COUNT - 1);
    const uint8_t* colours = display_params.layer_colour_marks[scheme];
    for (uint8_t layer = 0; layer < 10; ++layer) {
        // The whole column goes back to plain before one cell is marked; otherwise a layer stepped
        // from 1 to 2 would show both digits as chosen.
        const uint8_t column = uint8_t(LAYER_TABLE_COLUMN + 4 * layer);
        for (uint8_t row = LAYER_HIDDEN_ROW; row <= LAYER_LOWER_ROW; ++row)
            set_cell_attribute(row, column, LAYER_PLAIN_ATTRIBUTE);
        // Zero marks the hidden row. A visible silk layer is marked in the upper row with the
        // third colour; for other layers 1 takes the upper row and the first colour, and anything
        // higher the lower row and the second.
        const uint8_t v = settings.layer_display[layer];
        if (v == 0)
            set_cell_attribute(LAYER_HIDDEN_ROW, column, LAYER_HIDDEN_ATTRIBUTE);
        else if (layer == LAYER_SILK_UPPER || layer == LAYER_SILK_LOWER)
            set_cell_attribute(LAYER_UPPER_ROW, column, uint8_t(LAYER_SHOWN_ATTRIBUTE | colours[2]));
        else if (v == 1)
            set_cell_attribute(LAYER_UPPER_ROW, column, uint8_t(LAYER_SHOWN_ATTRIBUTE | colours[0]));
        else
            set_cell_attribute(LAYER_LOWER_ROW, column, uint8_t(LAYER_SHOWN_ATTRIBUTE | colours[1]));
    }
}

// The layout has to come first, since the values and layer marks are laid over it. The print
// arrows appear only while a block box is shown.
void show_user_defaults_screen() {
    print_layout();
    if (block.block_box_shown != 0) print_arrows();
    show_all_values();
}

// Carries out one key and shows the result at once. False means that the key was unknown or its
// option locked, and a beep has sounded; true does not promise a good save, as the result of 'a'
// is dropped.
bool run_user_defaults_option(uint8_t key) {
    UserDefaults& u = settings.user_defaults;
    if (key >= '0' && key <= '9') {
        // Schematic and symbol creation modes refuse layer changes.
        if (layer_display_locked()) {
            beep();
            return false;
        }
        step_layer(uint8_t(key - '0'));
        return true;
    }
    for (const BlockOption& o : BLOCK_OPTIONS) {
        if (key != o.key) continue;
        if (block_options_locked()) {
            beep();
            return false;
        }
        // Flips this option's bit and leaves the others as they were.
        u.block_options ^= o.bit;
        show_block_option(o);
        return true;
    }
    switch (key) {
    case 'a': save_user_defaults(); return true;
    case 'b':
        u.pointer_speed = uint16_t(u.pointer_speed + 1);
        // The speed runs from 2 to 11 and then starts again at 2. Each press also changes between
        // odd and even, so the button count is set anew on the next line.
        if (u.pointer_speed >= 12) u.pointer_speed = POINTER_SPEED_MIN;
        platform.pointer_buttons = (u.pointer_speed & 1) ? 3 : 2;
        show_mouse_speed();
        return true;
    case 'c':
        u.pickup_distance = uint8_t(u.pickup_distance + 1);
        if (u.pickup_distance >= 5) u.pickup_distance = 1;
        // The squared range is kept separately and would go on using the old distance without this
        // call. For 2 inches it is 960 squared, 921600.
        recompute_pickup_range();
        show_pickup_distance();
        return true;
    case 'd':
        // Steps through 0, 5 and so on to 30; the next step makes 35 and wraps to 0, which turns
        // the backup off. The timer is armed again so that the new interval counts from now.
        u.backup_minutes = uint8_t(u.backup_minutes + 5);
        if (u.backup_minutes >= 35) u.backup_minutes = 0;
        arm_backup_timer(u.backup_minutes);
        show_backup_minutes();
        return true;
    case 'e': step_printer(); return true;
    case 'f': step_print_scale(); return true;
    case 'g':
        // Gives 2, 5, 8, 11 and back to 2, the same sizes that loading USER.DEF accepts.
        u.cursor_size_default = uint8_t(u.cursor_size_default + 3);
        if (u.cursor_size_default >= 14) u.cursor_size_default = 2;
        // The shape in use follows the new default unless it is one of the special shapes above
        // the limit, which must survive a change of size.
        if (u.cursor_size <= CURSOR_SHAPES_KEPT) u.cursor_size = u.cursor_size_default;
        show_cursor_size();
        return true;
    case 'q':
        // This lies outside the UserDefaults block, so saving does not store it.
        settings.print_frame ^= 1;
        show_print_frame();
        return true;
    case 'm':
        u.pads_only ^= 1;
        // Either way pads-only is switched, solder resist goes off. This is also how it is turned
        // off, as 'n' never does that.
        u.solder_resist_view = 0;
        show_view_options();
        return true;
    case 'n':
        // The first press turns solder resist on at the size last used and forces pads-only on
        // with it. Further presses step the size index, 4 going back to 0.
        if (u.solder_resist_view == 1) {
            settings.solder_resist_size = uint8_t(settings.solder_resist_size + 1);
            if (settings.solder_resist_size >= 5) settings.solder_resist_size = 0;
        } else {
            u.solder_resist_view = 1;
            u.pads_only = 1;
        }
        show_view_options();
        return true;
    case 'p':
        u.auto_via ^= 1;
        show_view_options();
        return true;
    default: beep(); return false;
    }
}

// Options take effect as their keys are pressed, so ESC undoes nothing. The two leaving keys
// differ only in the result: true for RETURN, false for ESC.
bool run_user_defaults_screen() {
    clear_text_screen();
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    show_user_defaults_screen();
    bool prompt = true;
    uint8_t key = 0;
    for (;;) {
        if (prompt) print_prompt();
        key = wait_key();
        if (key == KEY_RETURN || key == KEY_ESC) break;
        run_user_defaults_option(key);
        // After a save the row keeps what the save left there (a failure
        // message) until the next key.
        prompt = key != 'a';
    }
    // Graphics mode has to be back before the drawing and the status line are put on the screen
    // again.
    set_graphics_mode();
    redraw_all();
    update_status_line();
    return key == KEY_RETURN;
}
