// The pull-down menus' rows and key tables.
#include "platform/platform.h"
#include "ui/menu.h"

namespace {

// Where the rows put their key names.
constexpr uint8_t FUNCTION_KEY_AT = 14;  // "F1" to "F10"
constexpr uint8_t LETTER_KEY_AT = 16;
constexpr uint8_t FUNCTION_KEY_COLOUR_INDEX = 13;
constexpr uint8_t LETTER_KEY_COLOUR_INDEX = 14;
constexpr uint8_t VARIANT_GLYPH_AT = 5;
constexpr uint8_t VARIANT_LETTER_AT = 11;
constexpr uint8_t VARIANT_KEY_COLOUR_INDEX = 10;

// A row: the label from character 1, the key name at key_at with the
// shift mark before it when the key is shifted, blanks elsewhere.
constexpr MenuRecord row(const char* label, const char* key, uint8_t key_at, bool shifted,
                         uint8_t colour_index) {
    MenuRecord r{};
    for (char& c : r.text) c = ' ';
    for (int i = 0; label[i] != '\0'; ++i) r.text[1 + i] = label[i];
    if (shifted) r.text[key_at - 1] = MENU_SHIFT_MARK;
    for (int i = 0; key[i] != '\0'; ++i) r.text[key_at + i] = key[i];
    r.key_colour_index = colour_index;
    return r;
}

constexpr MenuRecord fkey(const char* label, const char* key) {
    return row(label, key, FUNCTION_KEY_AT, false, FUNCTION_KEY_COLOUR_INDEX);
}
constexpr MenuRecord shift_fkey(const char* label, const char* key) {
    return row(label, key, FUNCTION_KEY_AT, true, FUNCTION_KEY_COLOUR_INDEX);
}
constexpr MenuRecord letter(const char* label, const char* key) {
    return row(label, key, LETTER_KEY_AT, false, LETTER_KEY_COLOUR_INDEX);
}
constexpr MenuRecord shift_letter(const char* label, const char* key) {
    return row(label, key, LETTER_KEY_AT, true, LETTER_KEY_COLOUR_INDEX);
}
constexpr MenuRecord label_only(const char* label) {
    return row(label, "", LETTER_KEY_AT, false, LETTER_KEY_COLOUR_INDEX);
}

// Variant r (0 to 11): its two shape glyphs and its letter.
constexpr MenuRecord variant(int r) {
    MenuRecord m = row("", "", VARIANT_LETTER_AT, false, VARIANT_KEY_COLOUR_INDEX);
    m.text[VARIANT_GLYPH_AT] = char(0xB0 + 2 * r);
    m.text[VARIANT_GLYPH_AT + 1] = char(0xB1 + 2 * r);
    m.text[VARIANT_LETTER_AT] = char('A' + r);
    return m;
}

}  // namespace

const MenuRecord functions_menu[FUNCTIONS_MENU_ROWS] = {
    fkey("Edit Track", "F1"),        fkey("New  Track", "F2"),
    fkey("Edit Pad", "F3"),          fkey("New  Pad", "F4"),
    fkey("Edit Text", "F5"),         fkey("New  Text", "F6"),
    fkey("Edit Symbol", "F7"),       fkey("New  Symbol", "F8"),
    fkey("Filing Sys", "F9"),        fkey("Block Mode", "F10"),
    shift_fkey("Symbol Lib", "F5"),  shift_fkey("Draw Dflts", "F1"),
    shift_fkey("User Dflts", "F2"),  shift_fkey("Clear All", "F3"),
    shift_fkey("Status", "F4"),      shift_fkey("Quit", "F10"),
};

const MenuRecord track_menu[TRACK_MENU_ROWS] = {
    letter("Home", "H"),          letter("Back", "B"),
    letter("Next", "N"),          letter("End", "E"),
    letter("Arc/Circle", "A"),    letter("Current", "C"),
    letter("Delete", "D"),        shift_letter("All Layer", "L"),
    letter("Seg Layer", "L"),     letter("All Width", "W"),
    shift_letter("Seg Width", "W"), letter("Repeat", "R"),
    shift_letter("Invert", "I"),  letter("Flip", "F"),
    letter("Shift", "S"),         shift_letter("Zap", "Z"),
};

const MenuRecord pad_menu[PAD_MENU_ROWS] = {
    letter("Current", "C"), letter("Layer", "L"),  letter("Width", "W"),
    letter("Variant", "V"), letter("Repeat", "R"), letter("Delete", "D"),
};

const MenuRecord text_menu[TEXT_MENU_ROWS] = {
    letter("Edit Text", "T"), letter("Current", "C"), letter("Layer", "L"),
    letter("Size", "S"),      letter("Width", "W"),   letter("Angle", "A"),
    letter("Flip", "F"),      letter("Repeat", "R"),  shift_letter("Zap", "Z"),
};

const MenuRecord symbol_menu[SYMBOL_MENU_ROWS] = {
    letter("Edit Text", "T"), letter("Current", "C"), letter("Layer", "L"),
    letter("Angle", "A"),     letter("Flip", "F"),    letter("Repeat", "R"),
    shift_letter("Zap", "Z"),
};

// Row 10 chooses the page-printer print, key "L" at the block prompt.
const MenuRecord block_menu[BLOCK_MENU_ROWS] = {
    letter("Shift", "S"),     letter("Repeat", "R"),    letter("Clockwise", "C"),
    letter("Anticlock", "A"), letter("Flip", "F"),      letter("Draft", "D"),
    letter("Normal", "N"),    letter("Bold", "B"),      shift_letter("Zap", "Z"),
    shift_letter("Page Print", "L"),
};

const MenuRecord filing_menu_layout[FILING_MENU_ROWS] = {
    letter("Save", "S"),      letter("Load", "L"), shift_letter("Merge", "M"),
    letter("Dir *.PCB", "D"), shift_letter("Set Path", "P"),
};

const MenuRecord filing_menu_schematic[FILING_MENU_ROWS] = {
    letter("Save", "S"),      letter("Load", "L"), shift_letter("Merge", "M"),
    letter("Dir *.SCH", "D"), shift_letter("Set Path", "P"),
};

const MenuRecord library_menu_layout[LIBRARY_MENU_ROWS] = {
    letter("Dir *.LLB", "D"),  letter("Add to Lib", "A"), letter("Scan Lib", "S"),
    letter("Erase Item", "E"), shift_letter("Update Def", "U"),
};

const MenuRecord library_menu_schematic[LIBRARY_MENU_ROWS] = {
    letter("Dir *.SLB", "D"),  letter("Add to Lib", "A"), letter("Scan Lib", "S"),
    letter("Erase Item", "E"), shift_letter("Update Def", "U"),
};

const MenuRecord snap_menu[SNAP_MENU_ROWS] = {
    label_only("Grid"), label_only("Half"), label_only("Quarter"),
    label_only("Freehand"), label_only("Near Point"),
};

const MenuRecord view_menu[VIEW_MENU_ROWS] = {
    letter("Zoom", "Z"),           letter("Unzoom", "U"),
    letter("Pan", "P"),            shift_letter("Angle Fix", "A"),
    letter("Grid", "G"),           shift_letter("Scale", "G"),
    letter("Snap Mode", "M"),      letter("Set Origin", "O"),
    shift_letter("Go Origin", "H"), letter("Units", "I"),
    shift_letter("Rel/Abs", "R"),  letter("Rubberband", "X"),
    shift_letter("Border", "B"),   shift_letter("Cursor", "C"),
    shift_letter("Foreground", "F"),
};

const MenuRecord pad_variant_menu[PAD_VARIANT_MENU_ROWS] = {
    variant(0), variant(1), variant(2), variant(3), variant(4),  variant(5),
    variant(6), variant(7), variant(8), variant(9), variant(10), variant(11),
};

const uint8_t menu_key_tables[MENU_KEY_TABLES_SIZE] = {
    // functions
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10,
    KEY_SHIFT_F5, KEY_SHIFT_F1, KEY_SHIFT_F2, KEY_SHIFT_F3, KEY_SHIFT_F4, KEY_SHIFT_F10,
    // track
    'h', 'b', 'n', 'e', 'a', 'c', 'd', 'L', 'l', 'w', 'W', 'r', 'I', 'f', 's', 'Z',
    // pad
    'c', 'l', 'w', 'v', 'r', 'd',
    // text
    't', 'c', 'l', 's', 'w', 'a', 'f', 'r', 'Z',
    // symbol
    't', 'c', 'l', 'a', 'f', 'r', 'Z',
    // block
    's', 'r', 'c', 'a', 'f', 'd', 'n', 'b', 'Z', 'L',
    // filing
    's', 'l', 'M', 'd', 'P',
    // library
    'd', 'a', 's', 'e', 'U',
    // view; 'm' (row 7) and 'F' (row 15) are never pushed
    'z', 'u', 'p', 'A', 'g', 'G', 'm', 'o', 'H', 'i', 'R', 'x', 'B', 'C', 'F',
};
