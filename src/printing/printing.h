// Printing: the block area rendered band by band into a 2-bit surface in
// memory by the normal full redraw, and sent to 9-pin and 24-pin dot-matrix
// printers or, as 300-dpi raster rows, to a page printer.
#pragma once
#include <cstdint>

#include "database/database.h"
#include "render/render.h"

// ---------------------------------------------------------------------------
// Band surfaces

// 9-pin form: 12 rows, the top row (y = 11) printed first, 10 rows a band.
inline constexpr uint16_t BAND_9PIN_ROWS = 12;
inline constexpr uint16_t BAND_9PIN_BANK_OFFSET = 0x400;
inline constexpr int16_t BAND_9PIN_FIRST_ROW = 11;
inline constexpr int16_t BAND_9PIN_PRINTED_ROWS = 10;
// 24-pin form (also the page printer's): 34 rows, y = 31 printed first.
inline constexpr uint16_t BAND_24PIN_ROWS = 34;
inline constexpr uint16_t BAND_24PIN_BANK_OFFSET = 0x600;
inline constexpr int16_t BAND_24PIN_FIRST_ROW = 31;
inline constexpr int16_t BAND_24PIN_PRINTED_ROWS = 32;
inline constexpr int16_t BAND_RASTER_PRINTED_ROWS = 25;

inline constexpr uint32_t BAND_BUFFER_SIZE = 4000;
inline constexpr int16_t BAND_TILE_WIDTH = 320;

// ---------------------------------------------------------------------------
// Printer output

// A byte waits at most this many changes of the clock tick (about 3 s) for
// the printer to stop being busy.
inline constexpr uint16_t PRINTER_BUSY_TIMEOUT_TICKS = 55;
// Status bits of a print that count as failure: time-out, I/O error, out of
// paper.
inline constexpr uint8_t PRINTER_ERROR_BITS = 0x29;
inline constexpr uint8_t PRINTER_STATUS_NOT_BUSY = 0x80;

inline constexpr uint8_t PRINT_QUALITY_DRAFT = 0;
inline constexpr uint8_t PRINT_QUALITY_NORMAL = 1;
inline constexpr uint8_t PRINT_QUALITY_BOLD = 2;

// The dot-matrix printer's start waits, in tick pairs (80 tick changes).
inline constexpr uint8_t PRINTER_START_DELAY_PAIRS = 40;
inline constexpr uint8_t PRINTER_START_FEEDS = 20;
// Paper advance of a 24-pin band, in 1/180 inch.
inline constexpr uint8_t PRINTER_24PIN_BAND_FEED = 24;

// Messages.
inline constexpr uint8_t MESSAGE_PRINTER_PROBLEM = 61;
inline constexpr uint8_t MESSAGE_EXCEEDS_PAPER = 63;

// "PRINTING" on the graphics screen.
inline constexpr uint8_t PRINTING_NOTICE_ROW = 12;
inline constexpr uint8_t PRINTING_NOTICE_COLOUR = 0x0F;

// ---------------------------------------------------------------------------
// Page printer

inline constexpr uint16_t RASTER_PAPER_WIDTH = 2442;
inline constexpr uint16_t RASTER_LINE_BYTES = 320;
inline constexpr uint32_t RASTER_LINES_SIZE = 8000;  // 25 rows of 320 bytes
inline constexpr uint8_t RASTER_TILE_BYTES = 40;
inline constexpr uint8_t RASTER_MAX_TILES = 8;
inline constexpr uint8_t raster_start_string[12] = {0x1B, '*', 't', '3', '0', '0', 'R',
                                                    0x1B, '*', 'r', '0', 'A'};
inline constexpr uint8_t raster_row_prefix[3] = {0x1B, '*', 'b'};
inline constexpr uint8_t raster_end_string[5] = {0x1B, '*', 'r', 'B', 0x0C};

// ---------------------------------------------------------------------------
// State of one print

inline constexpr uint16_t PRINT_MAX_TRACKS = track_index_limit / TrackIndexEntry::SIZE;
inline constexpr uint16_t PRINT_MAX_PADS = pads_limit / PadRecord::SIZE;
inline constexpr uint16_t PRINT_MAX_TEXTS = text_records_limit / TextRecord::SIZE;
inline constexpr uint16_t PRINT_MAX_SYMBOLS = symbol_records_limit / SymbolRecord::SIZE;

struct PrintState {
    uint16_t print_width = 0;    // printer columns (raster: dots)
    uint16_t print_height = 0;   // pixel rows (raster: dots)
    int16_t print_row = 0;       // first pixel row of the band being printed
    int16_t band_step_x = 0;     // design units between tiles
    int16_t band_step_y = 0;     // design units between bands
    int16_t band_rows = 0;       // last block row within the band
    uint8_t print_pass = 0;      // 9-pin pass 0-2, 24-pin strike 0-3
    // The tile held in the band buffer, or -1.
    int8_t band_tile = -1;

    // Kept across the print.
    int16_t saved_view_origin_x = 0, saved_view_origin_y = 0;
    uint16_t saved_zoom_shift = 0;
    uint8_t saved_menu_manager_state = 0;
    int16_t saved_block_x1 = 0;

    // Page printer.
    uint16_t raster_row = 0;
    uint16_t raster_row_offset = 0;
    uint8_t raster_tile = 0;
    uint16_t raster_origin_x_fraction = 0;
    uint16_t raster_origin_y_fraction = 0;
    uint16_t raster_band_step_y_fraction = 0;
    uint16_t raster_tile_step_x_fraction = 0;

    // The bounds of the tracks, pads, texts and placed symbols at the print's
    // scale, so that each tile's redraw passes over the items that miss it.
    ItemBounds track_bounds[PRINT_MAX_TRACKS] = {};
    ItemBounds pad_bounds[PRINT_MAX_PADS] = {};
    ItemBounds symbol_bounds[PRINT_MAX_SYMBOLS] = {};
    ItemBounds text_bounds[PRINT_MAX_TEXTS] = {};

    uint8_t band_buffer[BAND_BUFFER_SIZE] = {};
    uint8_t raster_lines[RASTER_LINES_SIZE] = {};
};
extern PrintState print;

// Back to the program-load state.
void reset_print_state();

// ---------------------------------------------------------------------------
// The frame shared by every path

// Block mode's d, n and b (block.print_quality set, the box ordered and
// shown): the USER DEFAULTS screen, then the dot-matrix print of the
// printer type chosen there.  Returns to block mode's function prompt.
void print_block();
// The dot-matrix print after the USER DEFAULTS screen: 24-pin when
// printer_type is PRINTER_24PIN, else 9-pin.
void print_block_dot_matrix();
void print_block_9pin();
void print_block_24pin();
// Block mode's page-printer print; no USER DEFAULTS screen first.
void print_block_raster();

// Aim the 2-bit primitives at the band and hand the EGA operations over.
void make_band_surface_9pin();
void make_band_surface_24pin();
void clear_band_buffer();
// Tile k of the band whose view origin y is set: view origin x :=
// block_x1 + k x band_step_x, clear, draw_design.
void render_band_tile(int k);
// Whether the pixel of read row r (0 the first printed row, counting down)
// at column x of the band prints (the low bit of its 2-bit value).
bool band_pixel_prints(int16_t x, int16_t r);

// The printer: first printer only.
bool send_printer_byte(uint8_t byte);
bool send_printer_bytes(const uint8_t* bytes, uint32_t count);
// ESC 'J' n CR.
bool send_paper_feed(uint8_t n);
// Takes every waiting key; true when one of them was Esc.
bool esc_pressed_between_lines();

// Keep the view origin, the zoom, the menu state and block_x1 for the
// restore.
void keep_view_for_print();
// The menu buttons off and the grid dots and scale marks off for good.
void hide_overlays_for_print();
// The item bounds at the scale now set (zoom_shift), and the redraw's
// passing over of items outside the tile from then on.
void begin_print_culling();
// The design window of the tile whose view origin is set.
void set_print_cull_window();
void end_print_culling();
// Every way out after the set-up: view, zoom and menu state back, the
// screen surface, the box shown, a full redraw, the status line, the
// backup timer re-armed.
void restore_after_print();

// ---------------------------------------------------------------------------
// Dot-matrix helpers

struct BorderMask {
    uint8_t byte;
    int16_t rest;
};
BorderMask border_column_mask(int16_t count);
bool print_frame_line_9pin();
bool print_frame_line_24pin();

// ---------------------------------------------------------------------------
// Page-printer helpers

struct PrintRatio {
    uint16_t whole;
    uint16_t remainder;
};
// (dots x 65536) / raster_scale.
PrintRatio compute_print_ratio(uint16_t dots);
void copy_band_to_raster(uint8_t tile);
// n (0 to 9999) in decimal digits, leading zeros dropped; 0 sends nothing.
bool send_decimal(uint16_t n);
bool send_decimal_digit(uint16_t n, uint16_t place);
