// Dot-matrix printing: 9-pin graphics at 120 dots per inch (ESC L) in one
// or three interleaved passes a band, 24-pin graphics at 180 dots per inch
// (ESC * 39) with every fourth row and column dropped, bold as four
// shifted strikes, and the optional frame around the print.
#include <algorithm>

#include "block/block.h"
#include "display/display.h"
#include "pc/printer.h"
#include "platform/platform.h"
#include "printing/printing.h"
#include "render/render.h"
#include "settings/settings.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t FF = 0x0C;
constexpr uint8_t FRAME_SIDE_9PIN = 0xFC;
constexpr uint8_t FRAME_LINE_NEEDLE = 0x80;
// Both row limits lie beyond the last row a band's needles read, 9 for 9-pin and 30 for 24-pin, so
// a band with more of the block below it meets none of the bottom-edge tests.
constexpr int16_t BAND_ROWS_LIMIT_9PIN = 15;
constexpr int16_t BAND_ROWS_LIMIT_24PIN = 40;
// The last needle of a 24-pin column shows read row 30.
constexpr int16_t LAST_NEEDLE_ROW_24PIN = 30;

// Done and abandoned end alike, with the page ejected and the view restored; only failed also
// brings up the printer message.
enum class Outcome : uint8_t { done, abandoned, failed };

bool framed() { return settings.print_frame == 1; }

// The count includes the two frame sides, so a print 600 columns wide announces 602 with the frame
// on and 600 without.
uint16_t line_columns() { return uint16_t(print.print_width + (framed() ? 2 : 0)); }

// The printer takes the next n columns as graphics whatever they hold, so the caller must follow
// the header with exactly line_columns() columns, of one byte each for ESC L and three for ESC *
// 39. The count goes low byte first: 602 is sent as 0x5A, 0x02. Without three, b2 is not sent.
bool send_line_header(uint8_t b1, uint8_t b2, bool three) {
    const uint16_t n = line_columns();
    const uint8_t header[5] = {ESC, b1, b2, uint8_t(n & 0xFF), uint8_t(n >> 8)};
    if (three) return send_printer_bytes(header, 5);
    const uint8_t short_header[4] = {ESC, b1, uint8_t(n & 0xFF), uint8_t(n >> 8)};
    return send_printer_bytes(short_header, 4);
}

// ESC '@' and the start of every dot-matrix print.
void printer_start() {
    pc::printer.initialise(0);
    delay_tick_pairs(PRINTER_START_DELAY_PAIRS);
    send_printer_byte(ESC);
    send_printer_byte('@');
    delay_tick_pairs(PRINTER_START_DELAY_PAIRS);
    for (int i = 0; i < PRINTER_START_FEEDS; ++i) send_paper_feed(1);
}

// FF and ESC '@', unchecked, then the frame's restore.
void printer_end(Outcome outcome) {
    if (outcome == Outcome::failed) show_message(MESSAGE_PRINTER_PROBLEM);
    send_printer_byte(FF);
    send_printer_byte(ESC);
    send_printer_byte('@');
    restore_after_print();
}

// Shared set-up of the dot-matrix paths: false when the block is too wide
// (message 63 shown and the view restored).
bool dot_matrix_set_up(bool pin24) {
    // This comes before anything is changed, because restore_after_print copies the saved values
    // back even when the block is refused as too wide.
    keep_view_for_print();
    const uint8_t s = settings.user_defaults.print_scale;
    view.zoom_shift = s;
    const uint16_t paper = settings.user_defaults.paper_width;
    // Pixels at the print's scale: 1600 design units at scale 1 give 800 columns.
    const uint16_t columns = uint16_t(uint16_t(block.block_x2 - block.block_x1) >> s);
    if (pin24) {
        // Three of every four pixel columns are printed, so 800 become 600. The paper width is in
        // columns of 120 per inch, hence half as much again at 180: a paper of 960 refuses a width
        // of 1440 or more.
        print.print_width = uint16_t(uint32_t(columns) * 3 / 4);
        if (print.print_width >= uint16_t(paper + paper / 2)) {
            show_message(MESSAGE_EXCEEDS_PAPER);
            restore_after_print();
            return false;
        }
    } else {
        print.print_width = columns;
        if (print.print_width >= paper) {
            show_message(MESSAGE_EXCEEDS_PAPER);
            restore_after_print();
            return false;
        }
    }
    // The dot-matrix frame is sent as needle bytes of its own, so the block box must stay out of
    // the rendered bands. restore_after_print shows it again.
    block.block_box_shown = 0;
    // This waits until the width is accepted, because restore_after_print does not put back the
    // grid and scale flags cleared here.
    hide_overlays_for_print();
    if (pin24)
        make_band_surface_24pin();
    else
        make_band_surface_9pin();
    // The bounds depend on view.zoom_shift, so the print's scale must already be set.
    begin_print_culling();
    // Half of the eight letters goes left of the middle: with 80 text columns the notice starts at
    // column 36.
    set_text_cursor(PRINTING_NOTICE_ROW, uint8_t(display_params.text_columns / 2 - 4));
    put_string("PRINTING$", PRINTING_NOTICE_COLOUR);
    printer_start();
    print.print_height = uint16_t(uint16_t(block.block_y2 - block.block_y1) >> s);
    print.band_step_x = int16_t(BAND_TILE_WIDTH << s);
    // Rows are counted from 1 here but from 0 within a band, so print_height - print_row + 1 is
    // the band-relative index of the block's last row, itself included.
    print.print_row = 1;
    return true;
}

// ---------------------------------------------------------------------------
// 9-pin

// The needle byte of pixel column x in pass p.
uint8_t needle_byte_9pin(int16_t x, uint8_t pass) {
    const uint8_t quality = block.print_quality;
    const int16_t rows = print.band_rows;
    uint8_t byte = 0, bit = 0x80;
    // code counts half rows: an even code is a pixel row, an odd one the gap below it. Each pass
    // takes every third code, which gives its six needles from bit 0x80 down to 0x04. Pass 0
    // visits 0, 3, 6, 10, 13 and 16, that is rows 0, 1, 3, 5, 6 and 8.
    int code = pass;
    for (;;) {
        const int row = code >> 1;
        // Normal quality leaves the odd codes blank, so over the three passes each of the rows 0
        // to 9 is printed once. Bold lets an odd code repeat the row above it, which fills the
        // gaps.
        if (quality == PRINT_QUALITY_NORMAL && (code & 1)) {
            if (row > rows) break;
        } else {
            if (quality == PRINT_QUALITY_DRAFT ? row + 3 > rows : row > rows) break;
            if (band_pixel_prints(x, int16_t(row))) byte |= bit;
        }
        const int last = code;
        code += 3;
        // Ten rows have to fit 18 needle positions, so code 9, the gap below row 4, is left out
        // and the codes after it move up by one: pass 0 goes from 6 to 10, pass 1 from 7 to 11 and
        // pass 2 from 8 to 12.
        if (code >= 9 && code <= 11) ++code;
        if (code > 18) {
            // All six needles used: the frame's bottom edge just below.
            if (framed() && ((last + 3) >> 1) == rows) byte |= uint8_t(bit >> 1);
            return byte;
        }
        bit >>= 1;
    }
    // The column ends inside the band: the frame's bottom edge here.
    if (framed()) byte |= bit;
    return byte;
}

bool print_line_9pin() {
    if (!send_line_header('L', 0, false)) return false;
    if (framed() && !send_printer_byte(FRAME_SIDE_9PIN)) return false;
    // A block of a single tile still has tile 0 in the buffer on the second and third pass and is
    // not drawn again. With more tiles the buffer holds the last one, so tile 0 must be rendered
    // anew. The caller sets band_tile to -1 for a new band.
    if (print.band_tile != 0) render_band_tile(0);
    int16_t x = 0;
    int tile = 0;
    for (uint16_t column = 1; column <= print.print_width; ++column) {
        if (!send_printer_byte(needle_byte_9pin(x, print.print_pass))) return false;
        // The width test keeps a block that ends exactly on a tile's edge, such as 640 columns,
        // from rendering a tile that would not be used.
        if (++x == BAND_TILE_WIDTH && column < print.print_width) {
            render_band_tile(++tile);
            x = 0;
        }
    }
    return !framed() || send_printer_byte(FRAME_SIDE_9PIN);
}

Outcome print_bands_9pin() {
    const uint8_t s = settings.user_defaults.print_scale;
    const uint8_t type = settings.user_defaults.printer_type;
    print.band_step_y = int16_t(BAND_9PIN_PRINTED_ROWS << s);
    // Read row 0 lies at y = 11 of the surface, so this origin puts the block's top edge on the
    // first needle row. Each later band lowers the origin by ten rows.
    view.view_origin_y = int16_t(block.block_y2 - ((BAND_9PIN_FIRST_ROW) << s));
    if (framed()) {
        if (!print_frame_line_9pin()) return Outcome::failed;
    }
    for (;;) {
        print.print_pass = 0;
        print.band_tile = -1;
        print.band_rows = int16_t(std::min(print.print_height - print.print_row + 1, int(BAND_ROWS_LIMIT_9PIN)));
        for (;;) {
            if (!print_line_9pin()) return Outcome::failed;
            if (esc_pressed_between_lines()) return Outcome::abandoned;
            if (block.print_quality == PRINT_QUALITY_DRAFT) {
                // For 9-pin printers printer_type is itself the feed of a band. The three-pass
                // qualities feed 1, 1 and type - 2, which adds up to the same advance.
                if (!send_paper_feed(type)) return Outcome::failed;
                break;
            }
            if (print.print_pass < 2) {
                if (!send_paper_feed(1)) return Outcome::failed;
                ++print.print_pass;
                continue;
            }
            if (!send_paper_feed(uint8_t(type - 2))) return Outcome::failed;
            break;
        }
        print.print_row = int16_t(print.print_row + BAND_9PIN_PRINTED_ROWS);
        if (print.print_row > print.print_height) return Outcome::done;
        view.view_origin_y = int16_t(view.view_origin_y - print.band_step_y);
    }
}

// ---------------------------------------------------------------------------
// 24-pin

bool send_side_24pin() {
    // band_rows must already be set for this band. With 20 rows the three bytes are 0xFF, 0xFF and
    // 0xF0.
    int16_t count = print.band_rows;
    for (int i = 0; i < 3; ++i) {
        const BorderMask m = border_column_mask(count);
        if (!send_printer_byte(m.byte)) return false;
        count = m.rest;
    }
    return true;
}

bool print_strike_24pin() {
    if (!send_line_header('*', 39, true)) return false;
    print.band_rows = int16_t(std::min(print.print_height - print.print_row + 1, int(BAND_ROWS_LIMIT_24PIN)));
    const int16_t rows = print.band_rows;
    if (framed() && !send_side_24pin()) return false;
    render_band_tile(0);
    int16_t x = 0;
    int tile = 0;
    const bool frame = framed();
    for (uint16_t column = 1; column <= print.print_width; ++column) {
        bool edge_done = false;
        for (int b = 0; b < 3; ++b) {
            uint8_t byte = 0;
            for (int j = 0; j < 8; ++j) {
                const int k = b * 8 + j;
                // Skips every fourth row: needles 0, 1, 2 read rows 0, 1, 2, needle 3 reads row 4
                // and needle 23 reads row 30. Row 31 is dropped too, so the next band starts at
                // row 32.
                const int row = k + k / 3;
                const uint8_t bit = uint8_t(0x80 >> j);
                if (row <= rows) {
                    if (band_pixel_prints(x, int16_t(row))) byte |= bit;
                } else if (frame && !edge_done) {
                    byte |= bit;
                    edge_done = true;
                }
            }
            if (!send_printer_byte(byte)) return false;
        }
        if (column < print.print_width) {
            // x runs 0, 1, 2, 4, 5, 6 and so on, leaving out every column with remainder 3. The
            // last one used in a tile is therefore 318, and a tile yields 240 printed columns.
            if (x == BAND_TILE_WIDTH - 2) {
                render_band_tile(++tile);
                x = 0;
            } else {
                x = int16_t(((x + 1) & 3) == 3 ? x + 2 : x + 1);
            }
        }
    }
    return !frame || send_side_24pin();
}

Outcome print_bands_24pin() {
    const uint8_t s = settings.user_defaults.print_scale;
    const bool bold = block.print_quality == PRINT_QUALITY_BOLD;
    print.band_step_y = int16_t(BAND_24PIN_PRINTED_ROWS << s);
    view.view_origin_y = int16_t(block.block_y2 - (BAND_24PIN_FIRST_ROW << s));
    if (framed() && !print_frame_line_24pin()) return Outcome::failed;
    for (;;) {
        // Bold strikes the band four times, moved round a square of one design unit: unshifted, y
        // + 1, then x - 1 as well, then x - 1 alone. The last strike puts block_x1 back, so the
        // next band starts unshifted.
        for (print.print_pass = 0;; ++print.print_pass) {
            if (!print_strike_24pin()) return Outcome::failed;
            if (esc_pressed_between_lines()) return Outcome::abandoned;
            if (!bold) break;
            if (print.print_pass == 3) {
                block.block_x1 = int16_t(block.block_x1 + 1);
                break;
            }
            if (print.print_pass == 0) view.view_origin_y = int16_t(view.view_origin_y + 1);
            // The shift is made in block_x1 and not in the view origin, because render_band_tile
            // works out the origin's x from block_x1 for every tile.
            if (print.print_pass == 1) block.block_x1 = int16_t(block.block_x1 - 1);
            if (print.print_pass == 2) view.view_origin_y = int16_t(view.view_origin_y - 1);
            // A carriage return without a feed, so that the next strike lands on the same paper
            // line.
            if (!send_printer_byte(CR)) return Outcome::failed;
        }
        if (!send_paper_feed(PRINTER_24PIN_BAND_FEED)) return Outcome::failed;
        print.print_row = int16_t(print.print_row + BAND_24PIN_PRINTED_ROWS);
        if (print.print_row > print.print_height) break;
        view.view_origin_y = int16_t(view.view_origin_y - print.band_step_y);
    }
    // No needle of the last band lay below its rows: the bottom edge as a
    // line of its own.
    if (framed() && print.band_rows >= LAST_NEEDLE_ROW_24PIN && !print_frame_line_24pin())
        return Outcome::failed;
    return Outcome::done;
}

}  // namespace

// Sets the top count needles of one byte and hands on what is left for the next: 12 gives 0xFF
// with 4 left, 4 gives 0xF0 with none. Zero or less gives an empty byte.
BorderMask border_column_mask(int16_t count) {
    if (count >= 8) return {0xFF, int16_t(count - 8)};
    if (count <= 0) return {0, 0};
    return {uint8_t(0xFF << (8 - count)), 0};
}

bool print_frame_line_9pin() {
    if (!send_line_header('L', 0, false)) return false;
    for (uint16_t i = 0; i < line_columns(); ++i)
        if (!send_printer_byte(FRAME_LINE_NEEDLE)) return false;
    return send_paper_feed(1);
}

bool print_frame_line_24pin() {
    if (!send_line_header('*', 39, true)) return false;
    const uint8_t column[3] = {FRAME_LINE_NEEDLE, 0, 0};
    for (uint16_t i = 0; i < line_columns(); ++i)
        if (!send_printer_bytes(column, 3)) return false;
    // One feed unit is one needle's pitch at 180 per inch, so the band that follows starts
    // directly below the line.
    return send_paper_feed(1);
}

void print_block_dot_matrix() {
    if (settings.user_defaults.printer_type == PRINTER_24PIN)
        print_block_24pin();
    else
        print_block_9pin();
}

void print_block_9pin() {
    if (!dot_matrix_set_up(false)) return;
    printer_end(print_bands_9pin());
}

void print_block_24pin() {
    if (!dot_matrix_set_up(true)) return;
    const Outcome outcome = print_bands_24pin();
    // Esc or a failure between bold strikes can leave block_x1 one unit to the left. It is put
    // back before printer_end shows any message.
    block.block_x1 = print.saved_block_x1;
    printer_end(outcome);
}
