// Display state, colour schemes, the 2-bit colour state and the retrace wait.
#include "display/display.h"

#include "pc/cpu.h"
#include "shell/shell.h"

namespace {

DisplayState initial_display_state() {
    DisplayState s;
    s.colour_scheme = display_params.start_colour_scheme;
    s.gc_function = GC_FUNCTION_OR;
    s.surface = screen_surface();
    s.drawing_height = static_cast<int16_t>(s.surface.rows);
    return s;
}

constexpr uint16_t PORT_CGA_MODE_CONTROL = 0x3D8;
constexpr uint16_t PORT_CGA_COLOUR_SELECT = 0x3D9;
constexpr uint16_t PORT_INPUT_STATUS = 0x3DA;
constexpr uint8_t STATUS_VERTICAL_RETRACE = 0x08;

uint8_t rotate_left(uint8_t v, int n) {
    return static_cast<uint8_t>((v << n) | (v >> (8 - n)));
}

} // namespace

DisplayState display = initial_display_state();

void reset_display_state() { display = initial_display_state(); }

// colour select, mode control, palette entries 1, 2, 3.
const ColourScheme COLOUR_SCHEMES[COLOUR_SCHEME_COUNT] = {
    {0x00, 0x0A, 0x05, 0x02, 0x36},  // magenta, green, bright yellow
    {0x10, 0x0A, 0x24, 0x0B, 0x3F},  // bright red, light blue, white
    {0x20, 0x0A, 0x3F, 0x38, 0x07},  // white, dark grey, light grey
    {0x30, 0x0A, 0x0B, 0x24, 0x3F},  // light blue, bright red, white
    {0x10, 0x0E, 0x04, 0x03, 0x07},  // red, cyan, light grey
};

void apply_colour_scheme() {
    // The scheme is stepped modulo 5; a stray value uses the last row
    // rather than reading past the table.
    uint8_t index = display.colour_scheme < COLOUR_SCHEME_COUNT ? display.colour_scheme
                                                                : COLOUR_SCHEME_COUNT - 1;
    const ColourScheme& row = COLOUR_SCHEMES[index];
    pc::cpu.out(PORT_CGA_COLOUR_SELECT, row.colour_select);
    pc::cpu.out(PORT_CGA_MODE_CONTROL, row.mode_control);
    set_palette_register(1, row.palette_1);
    set_palette_register(3, row.palette_3);
    set_palette_register(2, row.palette_2);
}

void set_draw_colour_2bit(uint8_t colour) {
    uint8_t c = colour & 3;
    display.colour_or_mode = c;
    display.current_colour = c;
    display.pixel_masks[3] = c;
    display.pixel_masks[2] = static_cast<uint8_t>(c << 2);
    display.pixel_masks[1] = static_cast<uint8_t>(c << 4);
    display.pixel_masks[0] = static_cast<uint8_t>(c << 6);
    display.colour_fill_byte = static_cast<uint8_t>(display.pixel_masks[0] | display.pixel_masks[1] |
                                                    display.pixel_masks[2] | display.pixel_masks[3]);
    // Colour 0 (also 4, 8, 12 on a 2-bit surface) selects no plane, but
    // colour_or_mode 0 sends the primitives down their erasing path.  Make
    // that path erase nothing, so that drawing colour 0 changes no pixel
    // as it does on the EGA.
    if (c == 0) set_erase_colour_2bit(0);
}

void set_erase_colour_2bit(uint8_t colour) {
    uint8_t m = static_cast<uint8_t>(~(colour & 3));
    display.colour_or_mode = 0;
    display.pixel_masks[7] = m;
    display.pixel_masks[6] = rotate_left(m, 2);
    display.pixel_masks[5] = rotate_left(m, 4);
    display.pixel_masks[4] = rotate_left(m, 6);
    display.colour_fill_byte = static_cast<uint8_t>(display.pixel_masks[4] & display.pixel_masks[5] &
                                                    display.pixel_masks[6] & display.pixel_masks[7]);
}

void wait_retrace_start() {
    if (!(shell.build_flags & BUILD_RETRACE_SYNC)) return;
    while (!(pc::cpu.in(PORT_INPUT_STATUS) & STATUS_VERTICAL_RETRACE)) {
    }
}
