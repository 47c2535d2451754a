// Display primitives: graphics mode, colour schemes and draw modes, spans,
// vertical lines, rectangles, thin and thick lines, filled discs, 2-bit
// drawing surfaces and 8 x 14 character cells.
//
// Both programs share this interface.  The shared code (src/display/*.cpp)
// is built once; each program links its own back-end (src/display/ega_*.cpp
// or src/display/cga/*.cpp) that defines the routines marked "back-end"
// below under the same names, and its own parameter table `display_params`.
//
// Coordinates are signed 16-bit pixels: x from 0 at the left edge of the
// drawing area, y upwards from 0 at its bottom row.  Every primitive clips
// itself.  The primitives read their arguments from the program-wide
// variables in `display` (span_x1 ... pen_half_width) or from their
// parameters, and write in the colour and draw mode set last.
#pragma once
#include <cstdint>

// A colour as a set of display planes: bit k stands for plane k.  Drawing
// sets the colour's planes, erasing clears them, XOR drawing toggles them.
using PlaneMask = uint8_t;

// ---------------------------------------------------------------------------
// Constants

inline constexpr uint8_t DRAW_MODE_DRAW = 0;
inline constexpr uint8_t DRAW_MODE_ERASE = 1;
inline constexpr uint8_t DRAW_MODE_XOR = 2;

inline constexpr int COLOUR_SCHEME_COUNT = 5;

// Graphics controller functions held in `gc_function`.
inline constexpr uint8_t GC_FUNCTION_REPLACE = 0x00;
inline constexpr uint8_t GC_FUNCTION_AND = 0x08;
inline constexpr uint8_t GC_FUNCTION_OR = 0x10;
inline constexpr uint8_t GC_FUNCTION_XOR = 0x18;

// Circle span tables.
inline constexpr int CIRCLE_MAX_RADIUS = 131;
inline constexpr int CIRCLE_RADIUS_COUNT = CIRCLE_MAX_RADIUS + 1;
inline constexpr int CIRCLE_SMALL_RADIUS_COUNT = 12;      // radii 0 to 11
inline constexpr int CIRCLE_SPAN_BYTES_SIZE = 2683;

// EGA screen (BIOS mode 0x10).
inline constexpr int EGA_BYTES_PER_ROW = 80;
inline constexpr int EGA_DRAWING_ROWS = 336;               // rows 0 to 335
inline constexpr uint16_t EGA_DRAWING_AREA_BYTES = 26880;  // 80 x 336
inline constexpr uint8_t EGA_GRAPHICS_MODE = 0x10;

// 2-bit surfaces: 320 pixels a row, 4 pixels a byte, rows in two banks.
inline constexpr int RASTER_WIDTH = 320;
inline constexpr int RASTER_ROWS = 192;
inline constexpr uint16_t RASTER_BYTES_PER_ROW = 80;
inline constexpr uint16_t RASTER_BANK_BYTES = 7680;        // 96 rows of one bank

// Character cells and the graphics font.
inline constexpr int FONT_GLYPH_BYTES = 14;
inline constexpr int FONT_8X14_SIZE = 256 * FONT_GLYPH_BYTES;
inline constexpr uint8_t PAD_SHAPE_FIRST = 0xB0;           // 0xB0 to 0xC7
inline constexpr int PAD_SHAPE_GLYPH_COUNT = 24;
inline constexpr uint16_t EGA_CELL_ROW_BYTES = 1120;       // 14 rows x 80
inline constexpr uint8_t FONT_VECTOR = 0x43;

// ---------------------------------------------------------------------------
// Types

// One row of the colour scheme table.
struct ColourScheme {
    uint8_t colour_select;  // CGA port 3D9h
    uint8_t mode_control;   // CGA port 3D8h
    uint8_t palette_1;      // EGA palette values, 6 bits rgbRGB
    uint8_t palette_2;
    uint8_t palette_3;
};
extern const ColourScheme COLOUR_SCHEMES[COLOUR_SCHEME_COUNT];

// The target of the 2-bit primitives: a raster of 320 pixels a row, 2 bits
// a pixel, whose rows alternate between two banks (the CGA screen layout).
// Pixel (x, y) lies in raster row 191 - y.  Raster row R begins at offset
// 80 x (R >> 1) of the raster's segment, plus bank_offset when R is odd;
// offsets wrap at 64 KB as in a real-mode segment.  `memory` holds the
// bytes from segment offset `base` on, `size` of them; a write that falls
// outside them is dropped (on the machine it would land in memory that the
// surface does not own).
struct DrawingSurface {
    uint8_t* memory = nullptr;
    uint32_t size = 0;
    uint16_t base = 0;         // segment offset of memory[0]
    uint16_t bank_offset = 0;  // even rows' bank to odd rows' bank
    uint16_t row_step = 0;     // bank_offset - 80
    uint16_t rows = 0;         // row count, kept in drawing_height
};

// A surface of `rows` rows (the bottom part of the 192-row raster) whose
// own bytes start at `memory`: memory[0] is the first byte of raster row
// 192 - rows.  This is how band surfaces in memory are made.
DrawingSurface make_drawing_surface(uint8_t* memory, uint32_t size, uint16_t bank_offset,
                                    uint16_t rows);
// SCREEN_SURFACE of this program: B800h memory, bank 0x2000, row step
// 0x1FB0, rows = display_params.screen_drawing_height (192 CGA, 336 EGA).
DrawingSurface screen_surface();

// The program's display parameters (one table in each back-end).
struct DisplayParams {
    // Drawing area of the screen.
    int16_t screen_width;            // 640 / 320
    int16_t screen_drawing_height;   // 336 / 192: SCREEN_SURFACE rows
    // Zoom range of `zoom_shift`.
    uint16_t zoom_min;               // 0
    uint16_t zoom_max;               // 6 / 7
    uint8_t start_colour_scheme;     // 1 / 4
    // Start view set by the main menu.
    uint16_t start_zoom_shift;       // 6
    int16_t start_cursor_screen_x;   // 319 / 160
    int16_t start_cursor_screen_y;   // 168 / 96
    int16_t start_view_origin_x;     // -16320 / -6144
    int16_t start_view_origin_y;     // -6656 / -2048
    // Title screen.
    int16_t title_pen_half_width;    // 6 / 3
    uint8_t title_text_size_shift;   // 3 / 2
    uint8_t title_text_attribute;    // 0xC6 / 0xC3
    int16_t title_origin_x, title_origin_y;          // (90, 260) / (47, 140)
    int16_t title_frame_2[4];        // colour 2 frame x1, y1, x2, y2
    int16_t title_frame_3[4];        // colour 3 frame x1, y1, x2, y2
    // Text grid of the graphics screen.
    uint8_t text_columns;            // 80 / 40
    uint8_t text_row_height;         // 14 / 8 pixel rows
    // Menu geometry (y counted upwards, as cursor_screen_y).
    int16_t menu_button_row_y;       // 323 / 184: cursor y of a button hit
    int16_t menu_button_x[3][2];     // functions, mode, view: first, last x
    uint8_t menu_columns[3];         // functions, mode (and sub-menus), view
    int16_t menu_park_x, menu_park_y;                // (316, 332) / (156, 188)
    // Where the print notice "PRINTING" stands (text row, column).
    uint8_t print_notice_row;        // 12
    uint8_t print_notice_column;     // 36 / 16
    // Text-mode colour marks of the layer table, per scheme: upper, lower, silk.
    uint8_t layer_colour_marks[COLOUR_SCHEME_COUNT][3];
    // The program's own font: EGA font_8x14 (8 x 14, all 256 codes); CGA
    // the upper glyphs (8 x 8, codes 128 to 255, UPPER_GLYPHS).
    const uint8_t* program_font;
    uint16_t program_font_size;
    uint8_t program_font_cell_height;  // 14 / 8
};
extern const DisplayParams display_params;

// Program-wide state of the display layer.
struct DisplayState {
    // Colour scheme and write state.
    uint8_t colour_scheme = 1;        // 0 to 4
    uint8_t current_colour = 0;       // last draw colour
    uint8_t gc_function = GC_FUNCTION_OR;  // function set_draw_colour programs
    uint8_t band_mode = 0;            // 1: EGA operations hand over to 2-bit forms
    // 2-bit colour state.
    uint8_t pixel_masks[8] = {};      // 0-3 draw colour per pixel, 4-7 erase masks
    uint8_t colour_fill_byte = 0;
    uint8_t colour_or_mode = 0;       // non-zero: draw; 0: erase
    uint8_t xor_2bit = 0;             // CGA program: 2-bit drawing XORs

    // Drawing area height (rows of the current surface).
    int16_t drawing_height = 0;
    // The current 2-bit surface.
    DrawingSurface surface;

    // Drawing arguments, program-wide.
    int16_t span_x1 = 0, span_x2 = 0, span_y = 0;
    int16_t seg_x1 = 0, seg_y1 = 0, seg_x2 = 0, seg_y2 = 0;
    int16_t pen_half_width = 0;

    // Circle span tables: built at start-up (small radii first, then all)
    // and never used for anything else, so they stay valid for the run.
    uint16_t circle_radius_limits[CIRCLE_RADIUS_COUNT] = {};
    uint16_t circle_list_offsets[CIRCLE_RADIUS_COUNT] = {};
    uint8_t circle_span_bytes[CIRCLE_SPAN_BYTES_SIZE] = {};
    uint16_t circle_radii_built = 0;  // 0, 12 or 132
};
extern DisplayState display;

// Power-on state: every field to its start value (colour scheme from
// display_params, the screen surface as the target with its drawing
// height, band_mode 0).  For tests and start-up.
void reset_display_state();

// ---------------------------------------------------------------------------
// Graphics mode, colour schemes and draw modes

// Back-end: enter the editor's graphics mode (EGA: BIOS mode 0x10,
// install_font, apply_colour_scheme; CGA: mode 5 for scheme 4 else 4,
// apply_colour_scheme).
void set_graphics_mode();
// Write row colour_scheme: port 3D9h, port 3D8h, palette 1, 3, 2.
void apply_colour_scheme();
// Back-end: EGA attribute controller palette write; nothing in CGA.
void set_palette_register(uint8_t index, uint8_t value);
// Back-end: EGA plain write state (map mask 0x0F, write mode 0, enable set/reset 0,
// replace, bit mask 0xFF); nothing in CGA.
void reset_write_state();
// Back-end: later writes set (XOR: toggle) the colour's planes.
void set_draw_colour(PlaneMask colour);
// Back-end: later writes clear the colour's planes, also in XOR mode.
void set_erase_colour(PlaneMask colour);
// 2-bit colour state.  Only the low two bits of a colour count; drawing
// colour 0 (4, 8, 12) changes no pixel.
void set_draw_colour_2bit(PlaneMask colour);
void set_erase_colour_2bit(PlaneMask colour);
// Back-end: XOR drawing on / off.
void set_xor_mode();
void set_replace_mode();
// When BUILD_RETRACE_SYNC is set, wait until vertical retrace is on.
void wait_retrace_start();

// ---------------------------------------------------------------------------
// Spans, vertical lines and rectangles

// Back-end: span span_x1..span_x2 at row span_y; leaves the variables.
void fill_span();
// Back-end: fill_span at each row span_y := y1 .. y2 in turn (nothing when
// y1 > y2); leaves span_y at y2 when a row was drawn.
void fill_span_rows(int16_t y1, int16_t y2);
// EGA only, no clipping: count >= 1 pixels from (x, row from the top).
void write_span_pixels(int16_t row, int16_t x, int16_t count);
// Back-end: the spans between begin_span_run and end_span_run make one
// shape.  The EGA back-end may then pick the pixels of partial bytes by the
// bytes written rather than by a bit mask write for each, where the write
// state allows; at the end of the outermost run its registers stand as the
// spans one by one would leave them.  Runs nest; nothing in CGA.
void begin_span_run();
void end_span_run();
struct SpanRun {
    SpanRun() { begin_span_run(); }
    ~SpanRun() { end_span_run(); }
    SpanRun(const SpanRun&) = delete;
    SpanRun& operator=(const SpanRun&) = delete;
};
// Back-end: pixels (x, y1) to (x, y2), y1 <= y2.
void draw_vertical_line(int16_t x, int16_t y1, int16_t y2);
// Filled rectangle with inclusive corners.
void fill_rect(int16_t x1, int16_t x2, int16_t y1, int16_t y2);
// One-pixel frame of seg_x1, seg_y1 .. seg_x2, seg_y2.
void draw_rect_outline();
// Zero-width line from (x0, y0) to (x_end, y0 +/- dy), 0 <= dy <= dx,
// x_end > x0, one span a row.
void draw_thin_line(int16_t x0, int16_t y0, int16_t x_end, int16_t dy, int16_t dx, bool rising);
// Back-end: every pixel of the drawing area to colour 0.  On the EGA it
// leaves all planes writable in replace mode: set a colour before drawing.
void clear_drawing_area();

// ---------------------------------------------------------------------------
// Two-bit drawing surfaces

// Aim the 2-bit primitives at this surface; drawing_height := rows.
void set_drawing_surface(const DrawingSurface& surface);
// band_mode := 0; set_drawing_surface(screen_surface()).
void restore_screen_surface();
void fill_span_2bit();
void draw_vertical_line_2bit(int16_t x, int16_t y1, int16_t y2);
// Zero 7680 bytes from offset 0 and 7680 bytes from the bank offset.
void clear_drawing_area_2bit();

// ---------------------------------------------------------------------------
// Circle span tables and filled discs

// Radii 0 to 11 (enough for the title), or all radii 0 to 131; both give
// the same bytes for the radii they share, and a rebuild changes nothing.
void build_circle_tables_small();
void build_circle_tables();
// Disc of centre seg_x1, seg_y1 and radius pen_half_width (limited to
// CIRCLE_MAX_RADIUS).
void fill_disc();

// ---------------------------------------------------------------------------
// Thick segments

// The band of half-width pen_half_width (limited to CIRCLE_MAX_RADIUS)
// around seg_x1, seg_y1 .. seg_x2, seg_y2 with square ends; rewrites the
// four end-point variables (ordered and clipped).
void draw_thick_segment();
// The perpendicular offset of a segment of extents dx, h (both > 0) for
// half-width w: p across in x, q across in y.  Used by draw_thick_segment.
struct PerpendicularOffset {
    int16_t p, q;
};
PerpendicularOffset find_perpendicular_offset(int16_t dx, int16_t h, int16_t w);

// ---------------------------------------------------------------------------
// Character cells and the graphics font (EGA program)

// The program's 8 x 14 graphics font, glyph c at 14 x c.
extern uint8_t font_8x14[FONT_8X14_SIZE];
// Glyphs 0xB0 to 0xC7: the pad shapes, two cells a variant.
extern const uint8_t PAD_SHAPE_GLYPHS[PAD_SHAPE_GLYPH_COUNT * FONT_GLYPH_BYTES];
// Copy the ROM font behind vector 43h into font_8x14 (except the pad
// glyphs) and point the vector at font_8x14.
void install_font();
// One 8 x 14 cell at (text row, column): foreground (attribute low nibble)
// under the glyph's 1 bits, background (high nibble) elsewhere.
void draw_char_cell_ega(uint8_t character, uint8_t attribute, uint8_t row, uint8_t column);
