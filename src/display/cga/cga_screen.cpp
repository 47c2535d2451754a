// CGA back-end: the graphics mode and the drawing operations, all of which
// go through the 2-bit primitives aimed at the CGA screen.
#include "display/display.h"
#include "pc/video.h"

namespace {
constexpr uint8_t CGA_MODE_COLOUR = 4;
constexpr uint8_t CGA_MODE_BURST_OFF = 5;
constexpr uint8_t SCHEME_BURST_OFF = 4;
} // namespace

void set_graphics_mode() {
    pc::video_bios.set_mode(display.colour_scheme == SCHEME_BURST_OFF ? CGA_MODE_BURST_OFF
                                                                      : CGA_MODE_COLOUR);
    apply_colour_scheme();
}

// The CGA has no programmable palette; the colour-select and mode-control
// ports carry the scheme.
void set_palette_register(uint8_t, uint8_t) {}

// The CGA has no write state to reset.
void reset_write_state() {}

void set_draw_colour(uint8_t colour) { set_draw_colour_2bit(colour); }
void set_erase_colour(uint8_t colour) { set_erase_colour_2bit(colour); }

// Print bands are drawn by setting bits, so that an outline drawn in XOR
// form over printed pixels still prints whole.
void set_xor_mode() { display.xor_2bit = display.band_mode ? 0 : 1; }
void set_replace_mode() { display.xor_2bit = 0; }

void fill_span() { fill_span_2bit(); }
void fill_span_rows(int16_t y1, int16_t y2) {
    for (int y = y1; y <= y2; ++y) {
        display.span_y = static_cast<int16_t>(y);
        fill_span_2bit();
    }
}
void begin_span_run() {}
void end_span_run() {}
void draw_vertical_line(int16_t x, int16_t y1, int16_t y2) { draw_vertical_line_2bit(x, y1, y2); }
void clear_drawing_area() { clear_drawing_area_2bit(); }
