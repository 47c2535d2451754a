// The status line: the cursor readout in inches or millimetres, absolute or
// relative, the editor, snap, angle and zoom fields, and the properties of
// the current item while grey + is held.  Redrawn only on a change.
#include <algorithm>

#include "database/database.h"
#include "display/display.h"
#include "editors/item_defaults.h"
#include "pc/video.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t LABEL_COLOUR = 7;
constexpr uint8_t VALUE_COLOUR = 3;
constexpr uint8_t ALL_COLOUR = 15;
constexpr uint32_t INCH_FACTOR = 0x42AB;  // 8k / 65536: thousandths of an inch a unit
constexpr uint32_t MM_FACTOR = 0xA955;    // hundredths of a millimetre a unit
constexpr uint8_t MESSAGE_FILING_PROMPT = 75;
constexpr uint8_t MESSAGE_LIBRARY_PROMPT = 76;
constexpr uint8_t READOUT_COLUMNS = 18;
constexpr uint8_t MODE_FIELDS_COLUMN = 18;

const char* const snap_mode_names[5] = {"GRID$", "HALF$", "QTR $", "FREE$", "NEAR$"};
const char* const angle_mode_names[3] = {"MULTI$", "45FIX$", "90FIX$"};

StatusLineCache current_sources() {
    StatusLineCache s;
    const UserDefaults& u = settings.user_defaults;
    s.cursor_x = uint16_t(cursor.cursor_x);
    s.cursor_y = uint16_t(cursor.cursor_y);
    s.snap_mode = u.snap_mode;
    s.editor = shell.active_editor;
    s.display_flags = u.display_flags;
    s.origin_x = uint16_t(shell.origin_x);
    s.origin_y = uint16_t(shell.origin_y);
    s.status_refresh_flag = platform.grey_plus_held;
    s.zoom = uint8_t(view.zoom_shift);
    s.angle_mode = u.angle_mode;
    return s;
}

bool same(const StatusLineCache& a, const StatusLineCache& b) {
    return a.cursor_x == b.cursor_x && a.cursor_y == b.cursor_y && a.snap_mode == b.snap_mode &&
           a.editor == b.editor && a.display_flags == b.display_flags && a.origin_x == b.origin_x &&
           a.origin_y == b.origin_y && a.status_refresh_flag == b.status_refresh_flag &&
           a.zoom == b.zoom && a.angle_mode == b.angle_mode;
}

void put_chars(const char* text, int n, uint8_t colour) {
    for (int i = 0; i < n; i++) put_char_cell(uint8_t(text[i]), colour);
}

// Seven characters of one coordinate: the sign (relative readouts only),
// then inches with three decimals or millimetres with two.
void format_readout_field(int value, bool relative, bool millimetres, char out[7]) {
    char sign = ' ';
    if (relative && value != 0) sign = value > 0 ? '+' : '-';
    if (value < 0) value = -value;
    const uint32_t product = uint32_t(8 * value) * (millimetres ? MM_FACTOR : INCH_FACTOR);
    uint32_t m = (product >> 16) + ((product & 0xFFFF) >= 0x8000 ? 1 : 0);
    const uint32_t shown = m;
    char d[6] = {};
    for (int i = 1; i <= 5; i++) {
        d[i] = char('0' + m % 10);
        m /= 10;
    }
    const char* f;
    char buffer[7];
    if (!millimetres && shown >= 10000) {
        const char g[7] = {sign, d[5], d[4], '.', d[3], d[2], d[1]};
        std::copy(g, g + 7, buffer);
    } else if (!millimetres) {
        const char g[7] = {' ', sign, d[4], '.', d[3], d[2], d[1]};
        std::copy(g, g + 7, buffer);
    } else if (shown >= 10000) {
        const char g[7] = {sign, d[5], d[4], d[3], '.', d[2], d[1]};
        std::copy(g, g + 7, buffer);
    } else if (shown >= 1000) {
        const char g[7] = {' ', sign, d[4], d[3], '.', d[2], d[1]};
        std::copy(g, g + 7, buffer);
    } else {
        const char g[7] = {' ', ' ', sign, d[3], '.', d[2], d[1]};
        std::copy(g, g + 7, buffer);
    }
    f = buffer;
    std::copy(f, f + 7, out);
}

void draw_readout() {
    const int16_t cx = cursor.cursor_x, cy = cursor.cursor_y;
    if (cx < 0 || cx > int16_t(design_max_x) || cy < 0 || cy > int16_t(design_max_y)) {
        for (int i = 0; i < READOUT_COLUMNS; i++) put_char_cell(' ', LABEL_COLOUR);
        return;
    }
    int x = cx, y = cy;
    const UserDefaults& u = settings.user_defaults;
    if ((u.rubber_band & 1) != 0 && shell.active_editor == 1 && db.current_count != 0 &&
        u.snap_mode >= SNAP_GRID && u.snap_mode <= SNAP_QTR) {
        const SnappedPoint s = snap_to_grid();
        x = s.x;
        y = s.y;
    }
    const bool relative = (u.display_flags & DISPLAY_FLAG_RELATIVE) != 0;
    const bool mm = (u.display_flags & DISPLAY_FLAG_MM) != 0;
    if (relative) {
        x = int16_t(uint16_t(x) - uint16_t(shell.origin_x));
        y = int16_t(uint16_t(y) - uint16_t(shell.origin_y));
    }
    char field[7];
    put_char_cell(relative ? 'R' : 'A', LABEL_COLOUR);
    format_readout_field(x, relative, mm, field);
    put_chars(field, 7, LABEL_COLOUR);
    put_char_cell(',', LABEL_COLOUR);
    format_readout_field(y, relative, mm, field);
    put_chars(field, 7, LABEL_COLOUR);
    put_chars(mm ? "MM" : "IN", 2, LABEL_COLOUR);
}

void draw_mode_fields() {
    const UserDefaults& u = settings.user_defaults;
    set_text_cursor(MESSAGE_ROW, MODE_FIELDS_COLUMN);
    put_status_separator();
    const uint8_t snap = u.snap_mode >= 1 && u.snap_mode <= 5 ? u.snap_mode : SNAP_FREE;
    put_string(snap_mode_names[snap - 1], LABEL_COLOUR);
    put_status_separator();
    put_string(angle_mode_names[u.angle_mode <= 1 ? u.angle_mode : 2], LABEL_COLOUR);
    put_status_separator();
    put_string("Zm$", LABEL_COLOUR);
    put_char_cell(uint8_t('1' + (view.zoom_shift & 0xFF)), LABEL_COLOUR);
}

void label(const char* text) { put_string(text, LABEL_COLOUR); }
void value(uint8_t v) { put_decimal_byte(v, VALUE_COLOUR); }

void track_properties() {
    uint8_t attribute = uint8_t(item_defaults.default_segment_layer | item_defaults.default_width_code);
    if (db.current_count != 0) {
        if (db.current_point_index == 0) db.current_point_index = 1;
        attribute = current_track_point(db.current_point_index - 1u).attribute();
    }
    const uint8_t layer = uint8_t(attribute >> 4);
    label("Layer=$");
    value(layer);
    if (layer == 0 || layer == 9) put_char_cell('S', VALUE_COLOUR);
    label(",Width=$");
    value(uint8_t((attribute & 0x0F) + 1));
    label(",Current=$");
    value(db.current_point_index);
    label(",Total=$");
    value(db.current_count);
}

void pad_properties() {
    const PadRecord pad = current_pad();
    label("Layer=$");
    if (pad.single_layer())
        value(pad.copper_layer());
    else
        put_string("ALL$", ALL_COLOUR);
    label(",Width=$");
    value(uint8_t(pad.width_index() + 1));
    label(",Variant=$");
    const uint8_t v = pad.variant();
    put_char_cell(uint8_t('A' + v), VALUE_COLOUR);
    label("($");
    // Codes outside the shapes (from files) have no glyph: blanks.
    put_char_cell(v < PAD_VARIANT_COUNT ? uint8_t(PAD_SHAPE_FIRST + 2 * v) : ' ', VALUE_COLOUR);
    put_char_cell(v < PAD_VARIANT_COUNT ? uint8_t(PAD_SHAPE_FIRST + 1 + 2 * v) : ' ', VALUE_COLOUR);
    label(")$");
    if (pad.mark_o() || pad.mark_c()) {
        label("[$");
        if (pad.mark_o()) put_char_cell('O', VALUE_COLOUR);
        if (pad.mark_c()) put_char_cell('C', VALUE_COLOUR);
        label("]$");
    }
}

void text_properties() {
    const TextRecord text = current_text();
    const uint8_t layer = text.layer();
    label("Layer=$");
    value(layer);
    if (layer == 0 || layer == 9) {
        put_char_cell('(', VALUE_COLOUR);
        label("Silk$");
        put_char_cell(')', VALUE_COLOUR);
    }
    label(",Width=$");
    value(uint8_t(text.pen_code() + 1));
    label(",Size=$");
    value(uint8_t(text.size_code() + 1));
    label(",Angle=$");
    value(text.angle());
}

void symbol_properties() {
    const SymbolRecord symbol = current_symbol();
    label("Layer=$");
    value(symbol.layer());
    label(",Angle=$");
    value(symbol.turns());
    label(",Name=$");
    const uint16_t row = symbol.definition();
    for (int i = 0; i < SYMBOL_NAME_LENGTH; i++) {
        // A row outside the table (from a file) has no name to show.
        const uint8_t c = row >= 1 && row <= MAX_DEFINITIONS ? db.definition_table[row - 1].name[i] : ' ';
        put_char_cell(c, VALUE_COLOUR);
    }
}

void draw_properties() {
    switch (shell.active_editor) {
    case 1: track_properties(); break;
    case 2: pad_properties(); break;
    case 3: text_properties(); break;
    case 4: symbol_properties(); break;
    default: return;  // block mode: the row keeps what it showed
    }
    const pc::CursorPos at = pc::video_bios.get_cursor();
    for (int c = at.column; c < MESSAGE_TEXT_SIZE; c++) put_char_cell(' ', VALUE_COLOUR);
}

} // namespace

void update_status_line() {
    StatusLineCache& cache = ui.status_line_cache;
    const StatusLineCache now = current_sources();
    if (same(cache, now)) return;
    cache = now;
    reset_write_state();
    set_text_cursor(MESSAGE_ROW, 0);
    const uint8_t editor = shell.active_editor;
    if (editor >= 6) {
        show_message(editor == 6 ? MESSAGE_FILING_PROMPT : MESSAGE_LIBRARY_PROMPT);
        cache.status_refresh_flag = platform.grey_plus_held;
        return;
    }
    if (editor >= 1 && platform.grey_plus_held) {
        draw_properties();
        return;
    }
    draw_readout();
    draw_mode_fields();
}
