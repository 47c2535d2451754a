// The text-mode screens' kit (the main menu, the settings screens and the
// STATUS INFORMATION screen): 80 x 25 colour text, white on blue.  Texts
// end with '$'; positions are a row 0-24 and a column 0-79.
#pragma once
#include <cstdint>

// Attribute bytes of the kit.  Every character put in text mode also gets
// bit 4, a blue background (put_char_cell).
inline constexpr uint8_t TEXT_SCREEN_CLEAR_COLOUR = 0x1F;
inline constexpr uint8_t TEXT_COLOUR = 0x0F;
inline constexpr uint8_t TEXT_ITEM_COLOUR = 0x0A;
inline constexpr uint8_t TEXT_BOX_COLOUR = 0x0B;
inline constexpr uint8_t TEXT_MODE_80X25 = 3;

struct TextPosition {
    uint8_t row;
    uint8_t column;
};

// Video mode 3, every cell blank in 0x1F.
void clear_text_screen();
// The '$'-terminated text from the position, in 0x0F.
void print_string_at(TextPosition at, const char* text);
// The text from the BIOS cursor on, in 0x0F.
void print_string_here(const char* text);

// A numbered list: the letter at the position in 0x0A, its text one column
// further right in 0x0F.  `at` and `letter` move on to the next row and the
// next letter.
void print_numbered_item(TextPosition& at, uint8_t& letter, const char* text);
// The text (not empty) in 0x0F inside a double-line box in 0x0B, from the
// row above to the row below, one column either side.
void print_boxed_title(TextPosition at, const char* text);

// value right-aligned in five characters (leading zeros blank, the units
// digit always shown), then seven blanks; 0x0F.
void print_count_field(uint16_t value);
// One character of a count field: digit 0-9; while `leading` holds, a zero
// is a blank; a non-zero digit (or `last`, the units digit) ends the
// leading zeros.
void print_count_digit(uint8_t digit, bool& leading, bool last);

// The STATUS INFORMATION screen: tidies the design (orphan definitions,
// slack space), shows the mode, the last error, memory use and the file
// names, waits for a key and returns to the graphics view.
void run_status_screen();
