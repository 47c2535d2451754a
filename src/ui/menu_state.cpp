// The menu manager's state and the pop-up frame, whose geometry both
// programs take from their display parameters.
#include "display/display.h"
#include "ui/menu.h"

MenuState menu;
uint8_t save_under_buffer[SAVE_UNDER_BUFFER_SIZE];

void reset_menu_state() { menu = MenuState{}; }

void toggle_popup_frame() {
    const int16_t h = display_params.text_row_height;
    // The pixel row just above text row 1.
    const int16_t top = int16_t(display_params.screen_drawing_height - h);
    display.seg_x1 = int16_t(8 * menu.popup_column - 1);
    display.seg_x2 = int16_t(8 * menu.popup_column + 8 * MENU_RECORD_CHARS);
    display.seg_y1 = int16_t(top - 1 - h * menu.popup_rows);
    display.seg_y2 = top;
    set_xor_mode();
    set_draw_colour(MENU_FRAME_COLOUR);
    draw_rect_outline();
    set_replace_mode();
}
