// CGA back-end: the menu manager's screen operations on the CGA screen's
// 8 x 8 cells and two banks: the three buttons with the bytes under them
// kept in cga_display, the pop-up's background in save_under_buffer, its
// rows and the row highlight.
#include <initializer_list>

#include "display/cga/cga.h"
#include "display/display.h"
#include "pc/video.h"
#include "render/render.h"
#include "shell/shell.h"
#include "ui/menu.h"
#include "ui/ui.h"

namespace {

constexpr int BUTTON_COUNT = 3;
constexpr int ROW_PAIRS_PER_TEXT_ROW = CGA_CELL_HEIGHT / 2;  // 4
constexpr int POPUP_ROW_BYTES = CGA_CELL_BYTES * MENU_RECORD_CHARS;  // 36 a pixel row

// Button patterns: solid colour 3 in symbol creation, else a checker of
// colours 2 and 1 (pixels 2, 1, 2, 1 on even rows, 1, 2, 1, 2 on odd ones).
constexpr uint8_t BUTTON_SOLID = 0xFF;
constexpr uint8_t BUTTON_CHECKER_EVEN = 0x99;
constexpr uint8_t BUTTON_CHECKER_ODD = 0x66;

// The pop-up's colours on the CGA screen: label, key, background.
constexpr uint8_t POPUP_LABEL_COLOUR = 3;
constexpr uint8_t POPUP_KEY_COLOUR = 1;
constexpr uint8_t POPUP_BACKGROUND_COLOUR = 0;
constexpr uint8_t HIGHLIGHT_BYTE = 0xFF;  // XOR colour 3

// Offsets in B800h memory of the even and odd pixel rows of row pair k at
// byte column b.
uint16_t even_row_offset(int pair, int byte_column) {
    return static_cast<uint16_t>(CGA_BYTES_PER_ROW * pair + byte_column);
}
uint16_t odd_row_offset(int pair, int byte_column) {
    return static_cast<uint16_t>(CGA_BANK_OFFSET + CGA_BYTES_PER_ROW * pair + byte_column);
}

// First byte column of button b (x 76, 156, 236: byte 19, 39, 59).
int button_byte_column(int button) { return display_params.menu_button_x[button][0] >> 2; }

// Exchanges the two bytes at `screen` with the word at `saved`.
void exchange_word(uint16_t screen, uint8_t* saved) {
    uint8_t* p = pc::b800 + screen;
    for (int i = 0; i < 2; ++i) {
        const uint8_t b = p[i];
        p[i] = saved[i];
        saved[i] = b;
    }
}

// Copies between the pop-up's rows on the screen and save_under_buffer:
// for each row pair of text rows 1 to popup_rows, top first, 36 bytes of
// the even pixel row, then 36 of the odd one.
void copy_popup_background(bool to_save) {
    uint8_t* saved = save_under_buffer;
    const int byte_column = CGA_CELL_BYTES * menu.popup_column;
    const int first_pair = ROW_PAIRS_PER_TEXT_ROW;  // text row 1
    const int pairs = ROW_PAIRS_PER_TEXT_ROW * menu.popup_rows;
    for (int pair = first_pair; pair < first_pair + pairs; ++pair) {
        for (uint16_t at : {even_row_offset(pair, byte_column), odd_row_offset(pair, byte_column)}) {
            uint8_t* screen = pc::b800 + at;
            for (int i = 0; i < POPUP_ROW_BYTES; ++i) {
                if (to_save) {
                    saved[i] = screen[i];
                } else {
                    screen[i] = saved[i];
                }
            }
            saved += POPUP_ROW_BYTES;
        }
    }
}

}  // namespace

static_assert(CGA_CELL_BYTES * ROW_PAIRS_PER_TEXT_ROW * 2 * BUTTON_COUNT == MENU_BUTTON_SAVE_SIZE);
static_assert(2 * POPUP_ROW_BYTES * ROW_PAIRS_PER_TEXT_ROW * MENU_MAX_ROWS <= SAVE_UNDER_BUFFER_SIZE);

void show_menu_buttons() {
    const bool solid = shell.symbol_creation_mode == 1;
    uint8_t* saved = cga_display.menu_button_save;
    for (int b = 0; b < BUTTON_COUNT; ++b) {
        const int column = button_byte_column(b);
        for (int pair = 0; pair < ROW_PAIRS_PER_TEXT_ROW; ++pair) {
            saved[0] = saved[1] = solid ? BUTTON_SOLID : BUTTON_CHECKER_EVEN;
            exchange_word(even_row_offset(pair, column), saved);
            saved += 2;
            saved[0] = saved[1] = solid ? BUTTON_SOLID : BUTTON_CHECKER_ODD;
            exchange_word(odd_row_offset(pair, column), saved);
            saved += 2;
        }
    }
}

void hide_menu_buttons() {
    const uint8_t* saved = cga_display.menu_button_save;
    for (int b = 0; b < BUTTON_COUNT; ++b) {
        const int column = button_byte_column(b);
        for (int pair = 0; pair < ROW_PAIRS_PER_TEXT_ROW; ++pair) {
            for (uint16_t at : {even_row_offset(pair, column), odd_row_offset(pair, column)}) {
                pc::b800[at] = saved[0];
                pc::b800[at + 1] = saved[1];
                saved += 2;
            }
        }
    }
}

uint8_t menu_row_under_cursor() {
    const int row = (display_params.screen_drawing_height - 1 - cursor.cursor_screen_y) / CGA_CELL_HEIGHT;
    return static_cast<uint8_t>(row < 0 ? 0 : row);
}

void toggle_menu_row_highlight(uint8_t row) {
    const int byte_column = CGA_CELL_BYTES * menu.popup_column;
    for (int k = 0; k < CGA_CELL_HEIGHT; ++k) {
        uint8_t* p = pc::b800 + cga_cell_offset(row, 0, k) + byte_column;
        for (int i = 0; i < POPUP_ROW_BYTES; ++i) p[i] ^= HIGHLIGHT_BYTE;
    }
}

void save_restore_popup_background() {
    if (menu.popup_save_mode != POPUP_SAVED) {
        copy_popup_background(true);
        menu.popup_save_mode = POPUP_SAVED;
    } else {
        copy_popup_background(false);
    }
}

void open_popup_menu() {
    toggle_popup_frame();
    menu.popup_save_mode = POPUP_SAVE_PENDING;
    save_restore_popup_background();
    const uint8_t c = menu.popup_column;
    pc::video_bios.scroll_up(0, POPUP_BACKGROUND_COLOUR, 1, c, menu.popup_rows,
                             static_cast<uint8_t>(c + MENU_RECORD_CHARS - 1));
    for (uint8_t r = 1; r <= menu.popup_rows; ++r) {
        const MenuRecord& record = menu.popup_records[r - 1];
        set_text_cursor(r, c);
        // 19 less the key-colour index while the row is written.
        menu.popup_key_column = static_cast<uint8_t>(MENU_RECORD_CHARS + 1 - record.key_colour_index);
        for (int i = 0; i < MENU_RECORD_CHARS; ++i) {
            const uint8_t colour = i < record.key_colour_index ? POPUP_LABEL_COLOUR : POPUP_KEY_COLOUR;
            put_char_cell(static_cast<uint8_t>(record.text[i]), colour);
        }
    }
}

void close_popup_menu() {
    toggle_popup_frame();
    save_restore_popup_background();
}
