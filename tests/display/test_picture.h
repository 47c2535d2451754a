// One picture that uses every drawing primitive in every draw mode, laid
// out for the drawing area it is drawn on (positions are given for 640 x
// 336 and scaled to display_params.screen_width and the drawing height).
#pragma once
#include "display/display.h"
#include "display/display_test_util.h"

namespace display_test {

struct PictureScale {
    int width, height;
    int x(int v) const { return v * width / 640; }
    int y(int v) const { return v * height / 336; }
};

inline void picture_rect(const PictureScale& s, int x1, int x2, int y1, int y2) {
    fill_rect(s16(s.x(x1)), s16(s.x(x2)), s16(s.y(y1)), s16(s.y(y2)));
}

inline void picture_star(const PictureScale& s, int cx, int cy, int length, int first_width) {
    static const int dirs[16][2] = {{8, 0}, {8, 3}, {8, 8}, {3, 8}, {0, 8}, {-3, 8}, {-8, 8}, {-8, 3},
                                    {-8, 0}, {-8, -3}, {-8, -8}, {-3, -8}, {0, -8}, {3, -8}, {8, -8}, {8, -3}};
    length = s.x(length);
    for (int i = 0; i < 16; ++i) {
        int x0 = s.x(cx) + dirs[i][0] * length / 32, y0 = s.y(cy) + dirs[i][1] * length / 32;
        int x1 = s.x(cx) + dirs[i][0] * length / 8, y1 = s.y(cy) + dirs[i][1] * length / 8;
        segment(x0, y0, x1, y1, first_width + i / 3);
    }
}

// Draw the picture of the drawing primitives.
inline void draw_test_picture(int drawing_height) {
    const PictureScale s{display_params.screen_width, drawing_height};
    set_draw_colour(8);
    picture_rect(s, 0, 639, 0, 335);
    clear_drawing_area();

    // Colour rules: 1, 2 over it, erase 1, XOR 3.
    set_draw_colour(1);
    picture_rect(s, 10, 90, 250, 320);
    set_draw_colour(2);
    picture_rect(s, 50, 140, 230, 300);
    set_erase_colour(1);
    picture_rect(s, 30, 70, 240, 280);
    set_xor_mode();
    set_draw_colour(3);
    picture_rect(s, 60, 120, 260, 330);
    set_erase_colour(2);  // erasing inside XOR mode
    picture_rect(s, 100, 130, 232, 250);
    set_replace_mode();

    // Spans at every alignment and vertical lines, in all colours.
    for (int i = 0; i < 16; ++i) {
        set_draw_colour(static_cast<uint8_t>(i % 15 + 1));
        span(s.x(160) + i, s.x(160) + i + 5 * i, s.y(330) - 2 * i);
        draw_vertical_line(s16(s.x(160) + 3 * i), s16(s.y(230)), s16(s.y(290) - i));
    }
    set_xor_mode();
    set_draw_colour(3);
    for (int i = 0; i < 8; ++i) span(s.x(150), s.x(290) - 7 * i, s.y(250) + 3 * i);
    draw_vertical_line(s16(s.x(200)), s16(s.y(200)), s16(s.y(320)));
    set_replace_mode();

    // Outlines, one of them XOR over the others, one clipped at the edges.
    for (int i = 0; i < 4; ++i) {
        set_draw_colour(static_cast<uint8_t>(i + 1));
        display.seg_x1 = s16(s.x(330) + 6 * i), display.seg_y1 = s16(s.y(230) + 5 * i);
        display.seg_x2 = s16(s.x(470) - 6 * i), display.seg_y2 = s16(s.y(330) - 5 * i);
        draw_rect_outline();
    }
    set_xor_mode();
    set_draw_colour(3);
    display.seg_x1 = s16(s.x(300)), display.seg_y1 = s16(s.y(270));
    display.seg_x2 = s16(s.x(500)), display.seg_y2 = s16(s.y(290));
    draw_rect_outline();
    set_replace_mode();
    set_draw_colour(2);
    display.seg_x1 = -5, display.seg_y1 = -5;
    display.seg_x2 = s16(s.width + 4), display.seg_y2 = s16(drawing_height + 4);
    draw_rect_outline();

    // Discs: radii 0 to 12, a clipped one, XOR and erase over rectangles.
    set_draw_colour(3);
    for (int r = 0; r <= 12; ++r) disc(s.x(10) + r * r + 3 * r, s.y(200), r);
    set_draw_colour(1);
    disc(-20, s.y(120), 40);
    disc(s.width + 10, s.y(20), 30);
    set_draw_colour(1);
    picture_rect(s, 40, 110, 40, 90);
    set_xor_mode();
    set_draw_colour(3);
    disc(s.x(75), s.y(65), 20);
    set_replace_mode();
    set_draw_colour(3);
    picture_rect(s, 40, 110, 100, 150);
    set_erase_colour(2);
    disc(s.x(75), s.y(125), 18);

    // Thick segments: a star in draw mode, one in XOR over a rectangle, one
    // erased from a rectangle; thin lines; segments clipped at every edge.
    set_draw_colour(1);
    picture_star(s, 320, 120, 90, 0);
    set_draw_colour(2);
    picture_rect(s, 430, 530, 60, 180);
    set_xor_mode();
    set_draw_colour(3);
    picture_star(s, 480, 120, 70, 1);
    set_replace_mode();
    set_draw_colour(3);
    picture_rect(s, 150, 250, 60, 180);
    set_erase_colour(1);
    picture_star(s, 200, 120, 60, 2);
    set_draw_colour(2);
    draw_thin_line(s16(s.x(560)), s16(s.y(20)), s16(s.x(630)), s16(s.y(40)), s16(s.x(630) - s.x(560)), true);
    draw_thin_line(s16(s.x(560)), s16(s.y(60)), s16(s.x(630)), s16(s.y(15)), s16(s.x(630) - s.x(560)), false);
    set_draw_colour(3);
    segment(s.x(600), -20, s.width + 20, s.y(60), 8);
    segment(s.x(620), drawing_height - 30, s.width + 40, drawing_height + 20, 6);
    segment(-30, drawing_height - 40, s.x(40), drawing_height + 30, 5);
    segment(-40, s.y(30), s.x(30), -40, 4);
    segment(s.x(560), s.y(150), s.x(560) + 60, s.y(150) + 60, 3);
    segment(s.x(560), s.y(290), s.x(560) + 50, s.y(290) - 50, 2);
    set_xor_mode();
    set_draw_colour(1);
    segment(s.x(540), s.y(100), s.x(640) + 30, s.y(260), 10);
    set_replace_mode();
}

// Character cells on the message row and the row above it, EGA program
// only (the CGA program has no 8 x 14 cells).
inline void draw_test_picture_cells() {
    reset_write_state();
    const char* name = "VORTEL display";
    for (int i = 0; name[i]; ++i) draw_char_cell_ega(static_cast<uint8_t>(name[i]), 0x0F, 24, static_cast<uint8_t>(i));
    for (int c = 0; c < 24; ++c)
        draw_char_cell_ega(static_cast<uint8_t>(0xB0 + c), c < 12 ? 0x1E : 0x70, 24, static_cast<uint8_t>(16 + c));
    for (int c = 0; c < 16; ++c)
        draw_char_cell_ega(static_cast<uint8_t>('a' + c), static_cast<uint8_t>(c << 4 | (15 - c)), 23,
                           static_cast<uint8_t>(60 + c));
    reset_write_state();
}

} // namespace display_test
