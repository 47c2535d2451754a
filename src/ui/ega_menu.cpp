// The EGA forms of the menu manager's screen operations: the three
// buttons with their background kept in display memory beyond the visible
// screen, the pop-up's background saved plane by plane, its rows and the
// row highlight.
#include "display/display.h"
#include "display/ega_registers.h"
#include "pc/cpu.h"
#include "pc/video.h"
#include "render/render.h"
#include "ui/menu.h"
#include "ui/ui.h"

namespace {

constexpr int CELL_HEIGHT = 14;
constexpr int BUTTON_COUNT = 3;
constexpr int BUTTON_BYTES = 2;  // 16 pixels
// Each button's 2 x 14 bytes, one after the other, just past the 350
// visible rows.
constexpr uint16_t BUTTON_SAVE_OFFSET = EGA_BYTES_PER_ROW * 350;
constexpr uint16_t BUTTON_SAVE_BYTES = BUTTON_BYTES * CELL_HEIGHT;
// Buttons are 13 pixel rows high, at the top of the drawing area.
constexpr int16_t BUTTON_TOP_Y = EGA_DRAWING_ROWS - 1;
constexpr int16_t BUTTON_BOTTOM_Y = BUTTON_TOP_Y - 12;

uint16_t button_screen_offset(int button, int row) {
    return uint16_t(row * EGA_BYTES_PER_ROW + (display_params.menu_button_x[button][0] >> 3));
}

// Copy one byte to another through the latches, all four planes at once.
void latch_copy(uint16_t to, uint16_t from) {
    pc::ega.read(from);
    pc::ega.write(to, 0);
}

// Copies between the buttons' places on the screen and their save area.
void copy_buttons(bool to_save) {
    ega_map_mask_write(0x0F);
    ega_gc_write(pc::GC_MODE, 1);
    for (int b = 0; b < BUTTON_COUNT; ++b) {
        for (int row = 0; row < CELL_HEIGHT; ++row) {
            for (int k = 0; k < BUTTON_BYTES; ++k) {
                const uint16_t screen = uint16_t(button_screen_offset(b, row) + k);
                const uint16_t saved =
                    uint16_t(BUTTON_SAVE_OFFSET + b * BUTTON_SAVE_BYTES + row * BUTTON_BYTES + k);
                if (to_save) {
                    latch_copy(saved, screen);
                } else {
                    latch_copy(screen, saved);
                }
            }
        }
    }
    ega_gc_write(pc::GC_MODE, 0);
}

// Offset of the first byte of pixel row k (from the top) of the open
// pop-up.
uint16_t popup_row_offset(int k) {
    return uint16_t((CELL_HEIGHT + k) * EGA_BYTES_PER_ROW + menu.popup_column);
}

}  // namespace

void show_menu_buttons() {
    copy_buttons(true);
    set_draw_colour(MENU_BUTTON_COLOUR);
    ega_gc_write(pc::GC_DATA_ROTATE, GC_FUNCTION_REPLACE);
    for (int b = 0; b < BUTTON_COUNT; ++b)
        fill_rect(display_params.menu_button_x[b][0], display_params.menu_button_x[b][1],
                  BUTTON_BOTTOM_Y, BUTTON_TOP_Y);
    reset_write_state();
}

void hide_menu_buttons() { copy_buttons(false); }

void open_popup_menu() {
    toggle_popup_frame();
    menu.popup_save_mode = POPUP_SAVE_PENDING;
    save_restore_popup_background();
    const uint8_t c = menu.popup_column;
    pc::video_bios.scroll_up(0, MENU_BACKGROUND_COLOUR, 1, c, menu.popup_rows,
                             uint8_t(c + MENU_RECORD_CHARS - 1));
    reset_write_state();
    for (uint8_t r = 1; r <= menu.popup_rows; ++r) {
        const MenuRecord& record = menu.popup_records[r - 1];
        set_text_cursor(r, c);
        menu.popup_key_column = record.key_colour_index;
        for (int i = 0; i < MENU_RECORD_CHARS; ++i) {
            const uint8_t colour = i < menu.popup_key_column ? MENU_LABEL_COLOUR : MENU_KEY_COLOUR;
            put_char_cell(uint8_t(record.text[i]), colour);
        }
    }
    reset_write_state();
}

void close_popup_menu() {
    toggle_popup_frame();
    save_restore_popup_background();
}

void save_restore_popup_background() {
    const int rows = CELL_HEIGHT * menu.popup_rows;
    uint8_t* p = save_under_buffer;
    if (menu.popup_save_mode != POPUP_SAVED) {
        for (uint8_t plane = 0; plane < 4; ++plane) {
            ega_gc_write(pc::GC_READ_MAP, plane);
            for (int k = 0; k < rows; ++k) {
                const uint16_t at = popup_row_offset(k);
                for (int i = 0; i < MENU_RECORD_CHARS; ++i) *p++ = pc::ega.read(uint16_t(at + i));
            }
        }
        ega_gc_write(pc::GC_READ_MAP, 0);
        menu.popup_save_mode = POPUP_SAVED;
        return;
    }
    ega_gc_write(pc::GC_DATA_ROTATE, GC_FUNCTION_REPLACE);
    ega_gc_write(pc::GC_ENABLE_SET_RESET, 0);
    ega_gc_write(pc::GC_BIT_MASK, 0xFF);
    ega_gc_write(pc::GC_MODE, 0);
    for (uint8_t plane = 0; plane < 4; ++plane) {
        ega_map_mask_write(uint8_t(1u << plane));
        for (int k = 0; k < rows; ++k) {
            const uint16_t at = popup_row_offset(k);
            for (int i = 0; i < MENU_RECORD_CHARS; ++i) pc::ega.write(uint16_t(at + i), *p++);
        }
    }
    reset_write_state();
}

void toggle_menu_row_highlight(uint8_t row) {
    // Set/reset value 8 under the XOR function toggles the fourth plane
    // only.
    ega_map_mask_write(0x0F);
    ega_gc_write(pc::GC_MODE, 0);
    ega_gc_write(pc::GC_DATA_ROTATE, GC_FUNCTION_XOR);
    ega_gc_write(pc::GC_ENABLE_SET_RESET, 0x0F);
    ega_gc_write(pc::GC_SET_RESET, MENU_HIGHLIGHT_COLOUR);
    ega_gc_write(pc::GC_BIT_MASK, 0xFF);
    for (int k = 0; k < CELL_HEIGHT; ++k) {
        const uint16_t at = uint16_t(row * EGA_CELL_ROW_BYTES + k * EGA_BYTES_PER_ROW + menu.popup_column);
        for (int i = 0; i < MENU_RECORD_CHARS; ++i) {
            pc::ega.read(uint16_t(at + i));
            pc::ega.write(uint16_t(at + i), 0xFF);
        }
    }
    reset_write_state();
}

uint8_t menu_row_under_cursor() {
    const int row = (EGA_DRAWING_ROWS - 1 - cursor.cursor_screen_y) / CELL_HEIGHT;
    if (row < 0) return 0;
    return uint8_t(row > menu.popup_rows ? menu.popup_rows : row);
}
