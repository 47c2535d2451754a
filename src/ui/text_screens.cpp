// The text-mode screens' kit: clearing, positioned texts, numbered items,
// boxed titles and the count fields of the status screen.
#include "ui/text_screens.h"

#include "pc/video.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t BOX_TOP_LEFT = 0xC9;
constexpr uint8_t BOX_TOP_RIGHT = 0xBB;
constexpr uint8_t BOX_BOTTOM_LEFT = 0xC8;
constexpr uint8_t BOX_BOTTOM_RIGHT = 0xBC;
constexpr uint8_t BOX_HORIZONTAL = 0xCD;
constexpr uint8_t BOX_VERTICAL = 0xBA;
// With the five digits this makes a field 12 columns wide, the distance between the two figures of
// a usage row.
constexpr uint8_t COUNT_FIELD_TRAILING_BLANKS = 7;

// Counts the characters before the '$', which must be present, since nothing else stops the loop.
int text_length(const char* text) {
    int n = 0;
    while (text[n] != '$') ++n;
    return n;
}

void put_box_row(uint8_t row, uint8_t column, uint8_t left, uint8_t right, int length) {
    set_text_cursor(row, column);
    put_char_cell(left, TEXT_BOX_COLOUR);
    for (int i = 0; i < length; ++i) put_char_cell(BOX_HORIZONTAL, TEXT_BOX_COLOUR);
    put_char_cell(right, TEXT_BOX_COLOUR);
}

}  // namespace

void clear_text_screen() {
    pc::video_bios.set_mode(TEXT_MODE_80X25);
    // Scrolling by 0 lines makes the BIOS blank the whole window, here rows 0 to 24 and columns 0
    // to 79, in the given attribute.
    pc::video_bios.scroll_up(0, TEXT_SCREEN_CLEAR_COLOUR, 0, 0, 24, 79);
}

void print_string_at(TextPosition at, const char* text) {
    set_text_cursor(at.row, at.column);
    print_string_here(text);
}

void print_string_here(const char* text) { put_string(text, TEXT_COLOUR); }

void print_numbered_item(TextPosition& at, uint8_t& letter, const char* text) {
    set_text_cursor(at.row, at.column);
    put_char_cell(letter, TEXT_ITEM_COLOUR);
    print_string_here(text);
    at.row = uint8_t(at.row + 1);
    letter = uint8_t(letter + 1);
}

// The position is that of the text's first character, so row and column must be at least 1 or the
// byte subtraction wraps to 255. For {1, 31} and 18 characters the box covers rows 0 to 2 and
// columns 30 to 49.
void print_boxed_title(TextPosition at, const char* text) {
    const int length = text_length(text);
    const uint8_t left = uint8_t(at.column - 1);
    put_box_row(uint8_t(at.row - 1), left, BOX_TOP_LEFT, BOX_TOP_RIGHT, length);
    set_text_cursor(at.row, left);
    put_char_cell(BOX_VERTICAL, TEXT_BOX_COLOUR);
    print_string_here(text);
    put_char_cell(BOX_VERTICAL, TEXT_BOX_COLOUR);
    put_box_row(uint8_t(at.row + 1), left, BOX_BOTTOM_LEFT, BOX_BOTTOM_RIGHT, length);
}

void print_count_digit(uint8_t digit, bool& leading, bool last) {
    if (digit != 0 || last) leading = false;
    put_char_cell(leading ? ' ' : uint8_t('0' + digit), TEXT_COLOUR);
}

void print_count_field(uint16_t value) {
    bool leading = true;
    // Starts at 10000 since a uint16_t has at most five digits, and stops when 1 / 10 gives 0. The
    // value 305 comes out as two blanks and 305, and 0 as four blanks and 0.
    for (unsigned divisor = 10000; divisor >= 1; divisor /= 10)
        print_count_digit(uint8_t(value / divisor % 10), leading, divisor == 1);
    for (int i = 0; i < COUNT_FIELD_TRAILING_BLANKS; ++i) put_char_cell(' ', TEXT_COLOUR);
}
