// The frame every print path shares: the band surfaces and the rendering of
// one tile through the full redraw, the byte output with its busy time-out,
// Esc between lines and the restore at the end.
#include "block/block.h"
#include "display/display.h"
#include "pc/printer.h"
#include "platform/platform.h"
#include "printing/printing.h"
#include "render/render.h"
#include "settings/settings.h"
#include "ui/ui.h"

PrintState print;

void reset_print_state() { print = PrintState{}; }

namespace {

constexpr uint16_t PRINTER_PORT = 0;

void make_band_surface(uint16_t bank_offset, uint16_t rows) {
    set_drawing_surface(make_drawing_surface(print.band_buffer, BAND_BUFFER_SIZE, bank_offset, rows));
    display.band_mode = 1;
    // Print bands are drawn by setting bits: a block box drawn in XOR form
    // would leave gaps where it crosses printed pixels.
    set_replace_mode();
}

}  // namespace

void make_band_surface_9pin() { make_band_surface(BAND_9PIN_BANK_OFFSET, BAND_9PIN_ROWS); }
void make_band_surface_24pin() { make_band_surface(BAND_24PIN_BANK_OFFSET, BAND_24PIN_ROWS); }

void clear_band_buffer() {
    for (uint8_t& b : print.band_buffer) b = 0;
}

void render_band_tile(int k) {
    view.view_origin_x = int16_t(block.block_x1 + k * print.band_step_x);
    clear_band_buffer();
    set_print_cull_window();
    draw_design();
    print.band_tile = int8_t(k);
}

bool band_pixel_prints(int16_t x, int16_t r) {
    const DrawingSurface& s = display.surface;
    const int y = (s.rows == BAND_9PIN_ROWS ? BAND_9PIN_FIRST_ROW : BAND_24PIN_FIRST_ROW) - r;
    const int row = RASTER_ROWS - 1 - y;
    int offset = 80 * (row >> 1) + (x >> 2);
    if (row & 1) offset += s.bank_offset;
    const uint16_t index = uint16_t(uint16_t(offset) - s.base);
    if (index >= s.size) return false;
    return (s.memory[index] >> (6 - 2 * (x & 3))) & 1;
}

bool send_printer_byte(uint8_t byte) {
    // A busy printer is asked again at every change of the clock tick, for
    // at most PRINTER_BUSY_TIMEOUT_TICKS of them; the wait between lets the
    // machine idle.
    for (uint16_t changes = 0; !(pc::printer.status(PRINTER_PORT) & PRINTER_STATUS_NOT_BUSY);) {
        if (changes++ == PRINTER_BUSY_TIMEOUT_TICKS) return false;
        wait_next_tick();
    }
    return (pc::printer.print(PRINTER_PORT, byte) & PRINTER_ERROR_BITS) == 0;
}

bool send_printer_bytes(const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (!send_printer_byte(bytes[i])) return false;
    return true;
}

bool send_paper_feed(uint8_t n) {
    const uint8_t feed[4] = {0x1B, 'J', n, 0x0D};
    return send_printer_bytes(feed, 4);
}

bool esc_pressed_between_lines() {
    bool esc = false;
    while (peek_key()) {
        if ((get_key() & 0x7F) == KEY_ESC) esc = true;
    }
    return esc;
}

void keep_view_for_print() {
    print.saved_view_origin_x = view.view_origin_x;
    print.saved_view_origin_y = view.view_origin_y;
    print.saved_zoom_shift = view.zoom_shift;
    print.saved_menu_manager_state = ui.menu_manager_state;
    print.saved_block_x1 = block.block_x1;
}

void hide_overlays_for_print() {
    ui.menu_manager_state = 0;
    settings.user_defaults.display_flags &= uint8_t(~(DISPLAY_FLAG_GRID | DISPLAY_FLAG_SCALE));
}

void restore_after_print() {
    end_print_culling();
    block.block_x1 = print.saved_block_x1;
    view.view_origin_x = print.saved_view_origin_x;
    view.view_origin_y = print.saved_view_origin_y;
    ui.menu_manager_state = print.saved_menu_manager_state;
    view.zoom_shift = print.saved_zoom_shift;
    restore_screen_surface();
    set_replace_mode();
    apply_colour_scheme();
    block.block_box_shown = 1;
    redraw_all();
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    update_status_line();
    arm_backup_timer(settings.user_defaults.backup_minutes);
}
