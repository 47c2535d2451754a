// Circle span tables and filled discs.
#include "display/display.h"

namespace {

void build_tables(int radius_count) {
    display.circle_radius_limits[0] = 0;
    display.circle_list_offsets[0] = 0;
    display.circle_span_bytes[0] = 0;
    int position = 1;
    for (int r = 1; r < radius_count; ++r) {
        int limit = r * (r + 1);
        display.circle_radius_limits[r] = static_cast<uint16_t>(limit);
        display.circle_list_offsets[r] = static_cast<uint16_t>(position);
        int a = r;
        int b = 0;
        do {
            ++b;
            while (a * a + b * b < limit) ++b;
            if (a * a + b * b > limit) --b;
            display.circle_span_bytes[position++] = static_cast<uint8_t>(b);
            --a;
        } while (a >= b);
    }
    display.circle_radii_built = static_cast<uint16_t>(radius_count);
}

} // namespace

void build_circle_tables_small() { build_tables(CIRCLE_SMALL_RADIUS_COUNT); }

void build_circle_tables() { build_tables(CIRCLE_RADIUS_COUNT); }

void fill_disc() {
    // The lists hold radii up to CIRCLE_MAX_RADIUS only.
    int r = static_cast<uint16_t>(display.pen_half_width);
    if (r > CIRCLE_MAX_RADIUS) r = CIRCLE_MAX_RADIUS;
    int xc = display.seg_x1, yc = display.seg_y1;
    if (xc + r < 0 || yc + r < 0 || xc - r >= display_params.screen_width ||
        yc - r >= display.drawing_height)
        return;

    const uint8_t* list = display.circle_span_bytes + display.circle_list_offsets[r];
    int a = r;
    int b = list[0];
    int next = 1;
    auto rect = [](int x1, int x2, int y1, int y2) {
        fill_rect(static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y1),
                  static_cast<int16_t>(y2));
    };
    // A disc of radius 0 or 1 is its middle band alone, one rectangle (a
    // run of its own): no run is needed around it.
    if (a <= b) {
        rect(xc - r, xc + r, yc - b, yc + b);
        return;
    }
    const SpanRun span_run;
    auto span = [](int x1, int x2, int y) {
        display.span_x1 = static_cast<int16_t>(x1);
        display.span_x2 = static_cast<int16_t>(x2);
        display.span_y = static_cast<int16_t>(y);
        fill_span();
    };
    // The middle band, where the disc is widest.
    rect(xc - r, xc + r, yc - b, yc + b);
    for (;;) {
        if (a <= b) return;
        // The rows at distance a from the centre.
        span(xc - b, xc + b, yc + a);
        span(xc - b, xc + b, yc - a);
        if (a <= b + 1) return;
        // The rows where the disc is a - 1 wide.
        int b_next = list[next++];
        rect(xc - (a - 1), xc + (a - 1), yc + b + 1, yc + b_next);
        rect(xc - (a - 1), xc + (a - 1), yc - b_next, yc - (b + 1));
        --a;
        b = b_next;
    }
}
