// Block mode: the block box, the selection of the items inside it, and the
// block functions (delete, repeat, shift, flip, rotate, print).
#pragma once
#include <cstdint>

// The block function keys, in the order of their codes 1 to 9.
inline constexpr const char BLOCK_COMMANDS[] = "Zrsfacdnb";
// The page printer's raster print at the prompt (the block menu's last row).
inline constexpr uint8_t BLOCK_KEY_PAGE_PRINT = 'L';

enum BlockFunction : uint8_t {
    BLOCK_FN_NONE = 0,
    BLOCK_FN_DELETE = 1,
    BLOCK_FN_REPEAT = 2,
    BLOCK_FN_SHIFT = 3,
    BLOCK_FN_FLIP = 4,
    BLOCK_FN_ROTATE_ANTICLOCKWISE = 5,
    BLOCK_FN_ROTATE_CLOCKWISE = 6,
    BLOCK_FN_PRINT_DRAFT = 7,
    BLOCK_FN_PRINT_NORMAL = 8,
    BLOCK_FN_PRINT_BOLD = 9,
    BLOCK_FN_PRINT_PAGE = 10,
};

// Tones of block mode.
inline constexpr uint16_t BLOCK_BAD_KEY_DIVISOR = 0x900;
inline constexpr uint8_t BLOCK_BAD_KEY_LENGTH = 6;
inline constexpr uint16_t BLOCK_FUNCTION_DIVISOR = 0xA80;
// The screen cursor's step away from the first corner, in pixels.
inline constexpr int16_t BLOCK_CORNER_NUDGE = 3;

struct BlockState {
    // Corners of the block box in design units: while the box is drawn
    // (x1, y1) is the first corner; once ordered, (x1, y1) the lower left
    // and (x2, y2) the upper right.
    int16_t block_x1 = 0, block_y1 = 0, block_x2 = 0, block_y2 = 0;
    // 1 while the box is on the screen.
    uint8_t block_box_shown = 0;
    // The block of each kind: the items from this number to the count; a
    // number above the count means none of that kind.
    uint16_t block_first_track = 1;
    uint16_t block_first_pad = 1;
    uint16_t block_first_text = 1;
    uint16_t block_first_symbol = 1;
    // The cursor shape to restore when block mode ends.
    uint8_t saved_cursor_size = 0;
    // The function being run (BlockFunction).
    uint8_t block_function = BLOCK_FN_NONE;
    // Print quality that the print keys chose: 0 draft, 1 normal, 2 bold.
    uint8_t print_quality = 0;
};
extern BlockState block;

// F10 at the top level (cursor inside the design area): the corner phase,
// the selection, then the function prompt.  Returns when block mode has
// been left.
void run_block_mode();
// The prompt for a block that another command has built: the ordered box,
// the block-first numbers, the reference point, active_editor 5 and
// saved_cursor_size already set.  Returns when block mode has been left.
void start_block_functions();
// Ends block mode from any of its states; removes the box when shown.
void leave_block_mode();

// Both corners limited to the coordinate range 0 to 8191.
void clamp_block_corners();
// Puts the smaller x and y into (x1, y1); false when the box has zero
// width or height (x tested first).
bool order_block_corners();
// A position (whole words, masked to 13 bits here) against the box, bounds
// inclusive.
bool is_point_outside_block(uint16_t x_word, uint16_t y_word);
// Reorders the item lists so that each kind's block is the tail of its
// list.  False after message 8 when the room for a move ran out (the
// caller leaves block mode).
bool select_block_items();
// True when no kind has a block item.
bool is_block_empty();

// The function prompt: reads function keys until block mode is left.
void prompt_block_function();
// The checks for block.block_function; false after its refusal.
bool check_block_function();

struct BlockPoint {
    uint16_t x_word, y_word;
};
// A position moved by block.block_function about the cursor, relative to
// the reference point; bits 13-15 of each word are kept.
BlockPoint transform_block_point(uint16_t x_word, uint16_t y_word);
// Whether a copy of the block fits into every area.
bool check_block_copy_space();

// The functions: delete leaves block mode; repeat and the transforms come
// back with the moved block still selected.
void delete_block_items();
void duplicate_block_items();
void transform_block_items();
