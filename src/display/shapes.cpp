// Rectangles, rectangle outlines and zero-width sloped lines, built on the
// span and the vertical line of the current back-end.
#include <algorithm>

#include "display/display.h"

void fill_rect(int16_t x1, int16_t x2, int16_t y1_in, int16_t y2_in) {
    int y1 = std::max<int>(y1_in, 0);
    int y2 = y2_in;
    if (y1 >= display.drawing_height || x1 >= display_params.screen_width || x2 < 0 || y2 < 0)
        return;
    if (x1 == x2) {
        draw_vertical_line(x1, static_cast<int16_t>(y1), static_cast<int16_t>(y2));
        return;
    }
    // Rows above the area would be rejected by every span; stopping at the
    // top row also keeps a huge y2 from running the loop for ever.
    y2 = std::min(y2, display.drawing_height - 1);
    const SpanRun span_run;
    display.span_x1 = x1;
    display.span_x2 = x2;
    fill_span_rows(static_cast<int16_t>(y1), static_cast<int16_t>(y2));
}

void draw_rect_outline() {
    const SpanRun span_run;
    display.span_x1 = display.seg_x1;
    display.span_x2 = display.seg_x2;
    display.span_y = display.seg_y1;
    fill_span();
    display.span_y = display.seg_y2;
    fill_span();
    // fill_rect rewrites the span variables, so read the corners first.
    int16_t x1 = display.seg_x1, x2 = display.seg_x2;
    int16_t y1 = display.seg_y1, y2 = display.seg_y2;
    fill_rect(x1, x1, y1, y2);
    fill_rect(x2, x2, y1, y2);
}

void draw_thin_line(int16_t x0, int16_t y0, int16_t x_end, int16_t dy, int16_t dx, bool rising) {
    const SpanRun span_run;
    auto run = [](int from, int to, int y) {
        display.span_x1 = static_cast<int16_t>(from);
        display.span_x2 = static_cast<int16_t>(to);
        display.span_y = static_cast<int16_t>(y);
        fill_span();
    };
    int e = dx / 2;
    int y = y0;
    int x = x0;
    int start = x0;
    for (;;) {
        e -= dy;
        if (e >= 0) {
            ++x;
            if (x >= x_end) {
                run(start, x_end, y);
                return;
            }
            continue;
        }
        run(start, x, y);
        ++x;
        y += rising ? 1 : -1;
        e += dx;
        start = x;
        if (x >= x_end) {
            run(x_end, x_end, y);
            return;
        }
    }
}
