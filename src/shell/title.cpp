// The title screen: the product name in the stroke font inside two double
// frames, drawn while the display is blanked; then the timer hook that
// times the title.
#include "display/display.h"
#include "render/render.h"
#include "render/text.h"
#include "shell/shell.h"
#include "shell/startup.h"

namespace {

constexpr char PRODUCT_NAME[] = "VORTEL";
constexpr uint8_t PRODUCT_NAME_LENGTH = 6;
constexpr uint8_t TITLE_NAME_COLOUR = 1;
constexpr uint8_t TITLE_INNER_FRAME_COLOUR = 2;
constexpr uint8_t TITLE_OUTER_FRAME_COLOUR = 3;

// A frame drawn twice, the second time one pixel inside.
void draw_double_frame(const int16_t corners[4]) {
    for (int16_t inset = 0; inset <= 1; ++inset) {
        display.seg_x1 = int16_t(corners[0] + inset);
        display.seg_y1 = int16_t(corners[1] + inset);
        display.seg_x2 = int16_t(corners[2] - inset);
        display.seg_y2 = int16_t(corners[3] - inset);
        draw_rect_outline();
    }
}

}  // namespace

void show_title_screen() {
    const DisplayParams& p = display_params;
    blank_display();

    // Design units are pixels while the name is lettered.
    view.zoom_shift = 0;
    view.view_origin_x = 0;
    view.view_origin_y = 0;
    set_draw_colour(TITLE_NAME_COLOUR);
    text_draw.text_base_advance = TEXT_TITLE_BASE_ADVANCE;
    text_draw.text_chars = reinterpret_cast<const uint8_t*>(PRODUCT_NAME);
    text_draw.text_length = PRODUCT_NAME_LENGTH;
    display.pen_half_width = p.title_pen_half_width;
    text_draw.text_size_shift = p.title_text_size_shift;
    text_draw.text_attribute = p.title_text_attribute;
    text_draw.text_origin_x = p.title_origin_x;
    text_draw.text_origin_y = p.title_origin_y;
    draw_stroke_text();
    text_draw.text_base_advance = TEXT_BASE_ADVANCE;

    set_draw_colour(TITLE_INNER_FRAME_COLOUR);
    draw_double_frame(p.title_frame_2);
    set_draw_colour(TITLE_OUTER_FRAME_COLOUR);
    draw_double_frame(p.title_frame_3);
    reset_write_state();

    unblank_display();
    hook_title_timer();
}
