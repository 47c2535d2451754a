// Page-printer printing: the block at its true size as 300-dpi raster rows
// (one design unit is 0.625 dots), rendered in bands of 25 rows and tiles of
// 320 dots and sent as one raster transfer a row.
#include "block/block.h"
#include "display/display.h"
#include "printing/printing.h"
#include "render/render.h"
#include "settings/settings.h"
#include "ui/ui.h"

namespace {

// Dots of the band's first printed row above its bottom edge.
constexpr uint16_t RASTER_FIRST_ROW_DOTS = 31;

// The four 2-bit pixels of a band byte as four dots (the low bit of each
// pixel), the leftmost in bit 3.
struct DotNibbles {
    uint8_t v[256];
    // Bits 6, 4, 2 and 0 move to 3, 2, 1 and 0, and the upper bit of each pixel is ignored: 0x51
    // becomes 0xD.
    constexpr DotNibbles() : v() {
        for (int b = 0; b < 256; ++b)
            v[b] = uint8_t(((b >> 3) & 8) | ((b >> 2) & 4) | ((b >> 1) & 2) | (b & 1));
    }
};
constexpr DotNibbles DOT_NIBBLES;

// x design units to dots, rounded, a half upwards: x x 5 / 8.
uint16_t dots_of(uint32_t units) { return uint16_t((units * 5 + 4) / 8); }

// Move a view origin by a step of a whole and a 16-bit part, carrying the
// fraction below the origin.
void step_origin(int16_t& origin, uint16_t& fraction, int sign, uint16_t whole, uint16_t part) {
    if (sign > 0) {
        const uint32_t f = uint32_t(fraction) + part;
        // The carry out of the 16-bit sum moves the origin one unit more: 0x8000 + 0xC000 leaves
        // 0x4000 and carries 1.
        origin = int16_t(origin + whole + (f >> 16));
        fraction = uint16_t(f);
    } else {
        // The borrow must be worked out before fraction is overwritten: 0x1000 - 0x3000 leaves
        // 0xE000 and takes one more unit from the origin.
        const bool borrow = part > fraction;
        fraction = uint16_t(fraction - part);
        origin = int16_t(origin - whole - (borrow ? 1 : 0));
    }
}

bool send_raster_rows() {
    const uint16_t row_bytes = uint16_t((print.print_width + 7) / 8);
    const uint8_t spare = uint8_t(print.print_width & 7);
    // The last tile can be drawn past the block's right edge, so the dots beyond the width are
    // masked off. A width of 2442 needs 306 bytes with 2 dots in the last, and the mask is 0xC0.
    const uint8_t last_mask = spare ? uint8_t(0xFF << (8 - spare)) : 0xFF;
    print.raster_row_offset = 0;
    for (int r = 0; r < BAND_RASTER_PRINTED_ROWS; ++r) {
        uint8_t* row = print.raster_lines + print.raster_row_offset;
        row[row_bytes - 1] &= last_mask;
        if (!send_printer_bytes(raster_row_prefix, sizeof raster_row_prefix) || !send_decimal(row_bytes) ||
            !send_printer_byte('W') || !send_printer_bytes(row, row_bytes))
            return false;
        ++print.raster_row;
        // Stops exactly on the last row, even in the middle of a band, because the caller ends the
        // print when raster_row equals print_height.
        if (print.raster_row == print.print_height) return true;
        print.raster_row_offset = uint16_t(print.raster_row_offset + RASTER_LINE_BYTES);
    }
    return true;
}

}  // namespace

PrintRatio compute_print_ratio(uint16_t dots) {
    // The cast comes before the shift so that any 16-bit dot count fits. For a scale of 40960,
    // which is 0.625 x 65536, 320 dots give 512 with nothing over, and 31 dots give 49 with 24576
    // over.
    const uint32_t n = uint32_t(dots) << 16;
    return {uint16_t(n / raster_scale), uint16_t(n % raster_scale)};
}

void copy_band_to_raster(uint8_t tile) {
    const DrawingSurface& s = display.surface;
    for (int r = 0; r < BAND_RASTER_PRINTED_ROWS; ++r) {
        const int row = RASTER_ROWS - 1 - (BAND_24PIN_FIRST_ROW - r);
        // Rows lie in pairs of 80 bytes, the odd ones bank_offset further on, as band_pixel_prints
        // also reads them. Two source bytes make one byte of dots, so the 80 bytes of a row fill
        // the tile's 40.
        int offset = 80 * (row >> 1);
        if (row & 1) offset += s.bank_offset;
        const uint8_t* src = s.memory + uint16_t(uint16_t(offset) - s.base);
        uint8_t* dst = print.raster_lines + r * RASTER_LINE_BYTES + tile * RASTER_TILE_BYTES;
        for (int i = 0; i < RASTER_TILE_BYTES; ++i)
            dst[i] = uint8_t(DOT_NIBBLES.v[src[2 * i]] << 4 | DOT_NIBBLES.v[src[2 * i + 1]]);
    }
}

bool send_decimal_digit(uint16_t n, uint16_t place) {
    // Once a digit has been sent, n is no smaller than any lower place, so inner zeros are kept:
    // 305 skips the thousands and sends 3, 0, 5.
    if (n < place) return true;  // a leading zero
    return send_printer_byte(uint8_t('0' + (n / place) % 10));
}

bool send_decimal(uint16_t n) {
    return send_decimal_digit(n, 1000) && send_decimal_digit(n, 100) && send_decimal_digit(n, 10) &&
           send_decimal_digit(n, 1);
}

void print_block_raster() {
    keep_view_for_print();
    view.zoom_shift = ZOOM_FRACTIONAL;
    print.print_width = dots_of(uint32_t(block.block_x2 - block.block_x1 + 3));
    // This limit also protects raster_lines: 2442 dots need 8 tiles of 40 bytes, which just fill a
    // 320-byte line.
    if (print.print_width > RASTER_PAPER_WIDTH) {
        show_message(MESSAGE_EXCEEDS_PAPER);
        restore_after_print();
        return;
    }
    // The added unit makes the height at least one dot for an ordered block; send_raster_rows
    // relies on this, as it sends a row before it compares the count.
    print.print_height = dots_of(uint32_t(block.block_y2 - block.block_y1 + 1));
    // With the frame on, the block box stays shown and the redraw itself draws it into the bands,
    // so no frame bytes are sent on this path.
    if (settings.print_frame != 1) block.block_box_shown = 0;
    hide_overlays_for_print();
    make_band_surface_24pin();
    begin_print_culling();

    const PrintRatio first = compute_print_ratio(RASTER_FIRST_ROW_DOTS);
    view.view_origin_y = int16_t(block.block_y2 - first.whole);
    print.raster_origin_y_fraction = 0;
    const PrintRatio band_step = compute_print_ratio(uint16_t(BAND_RASTER_PRINTED_ROWS));
    const PrintRatio tile_step = compute_print_ratio(uint16_t(BAND_TILE_WIDTH));
    print.band_step_y = int16_t(band_step.whole);
    print.raster_band_step_y_fraction = band_step.remainder;
    print.band_step_x = int16_t(tile_step.whole);
    print.raster_tile_step_x_fraction = tile_step.remainder;

    if (!send_printer_bytes(raster_start_string, sizeof raster_start_string)) {
        show_message(MESSAGE_PRINTER_PROBLEM);
        restore_after_print();
        return;
    }
    print.raster_row = 0;
    for (;;) {
        // Each band starts again from block_x1 with no fraction, so the rows of tiles line up from
        // band to band.
        view.view_origin_x = block.block_x1;
        print.raster_origin_x_fraction = 0;
        for (uint8_t t = 0;; ++t) {
            print.raster_tile = t;
            clear_band_buffer();
            set_print_cull_window();
            draw_design();
            copy_band_to_raster(t);
            // The tile just copied may end exactly at the width: 640 dots take two tiles, not
            // three.
            if (uint32_t(BAND_TILE_WIDTH) * (t + 1) >= print.print_width) break;
            step_origin(view.view_origin_x, print.raster_origin_x_fraction, +1, tile_step.whole,
                        tile_step.remainder);
        }
        if (!send_raster_rows()) {
            show_message(MESSAGE_PRINTER_PROBLEM);
            restore_after_print();
            return;
        }
        // Tested before the origin moves down, so no band is rendered below the block's last row.
        if (print.raster_row == print.print_height) break;
        step_origin(view.view_origin_y, print.raster_origin_y_fraction, -1, band_step.whole,
                    band_step.remainder);
    }
    if (!send_printer_bytes(raster_end_string, sizeof raster_end_string))
        show_message(MESSAGE_PRINTER_PROBLEM);
    restore_after_print();
}
