// The STATUS INFORMATION screen: the design mode, the last error number,
// the count and memory use of each kind of item, and the file names.
#include "database/database.h"
#include "database/definitions.h"
#include "filing/shared_operations.h"
#include "display/display.h"
#include "filing/filing.h"
#include "shell/shell.h"
#include "ui/text_screens.h"
#include "ui/ui.h"

namespace {

// 100 x used / limit, formed in 32 bits, truncated.
uint16_t percent_used(uint16_t used, uint16_t limit) {
    // The product is widened because used x 100 can pass 65535: 5998 of 6000 gives 599800 / 6000 =
    // 99. Truncation means 100 appears only once used reaches the limit, which must not be 0.
    return uint16_t(uint32_t(used) * 100u / limit);
}

// Items kept in two areas are limited by whichever fills first, so their row shows the higher
// percentage.
uint16_t larger(uint16_t a, uint16_t b) { return a > b ? a : b; }

// Both fields follow the label at the cursor, so the labels need equal lengths to line up: 13
// characters before the '$' put the count in columns 38 to 42 and the percentage in 50 to 54.
void print_usage_row(uint8_t row, const char* label, uint16_t count, uint16_t percent) {
    print_string_at({row, 25}, label);
    print_count_field(count);
    print_count_field(percent);
}

// The name is counted, not ended by '$'; length 0 prints nothing.
void print_name(const char* name, uint8_t length) {
    for (uint8_t i = 0; i < length; ++i) put_char_cell(uint8_t(name[i]), TEXT_COLOUR);
}

}  // namespace

void run_status_screen() {
    // The text screen wipes the status line, so the cache is marked stale here for the update at
    // the end to redraw it in full.
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    // Tidying comes before any count is read, so the figures describe the design after it.
    purge_orphan_definitions();
    compact_design_areas();

    clear_text_screen();
    print_boxed_title({1, 31}, "STATUS INFORMATION$");
    print_string_at({4, 32}, "Mode : $");
    print_string_here(shell.schematic_mode ? "Schematic$" : "Layout$");
    if (shell.symbol_creation_mode) print_string_here(" - Symbol definition$");
    print_string_at({5, 32}, "Last error number : $");
    put_decimal_byte(ui.last_error_number, TEXT_COLOUR);

    print_boxed_title({8, 34}, "MEMORY USAGE$");
    print_string_at({10, 40}, "Total      % Used$");
    print_usage_row(11, "Tracks       $", db.track_count,
                    larger(percent_used(db.track_index_used, track_index_limit),
                           percent_used(db.track_points_used, track_points_limit)));
    print_usage_row(12, "Pads         $", db.pad_count, percent_used(db.pads_used, pads_limit));
    print_usage_row(13, "Text         $", db.text_count,
                    larger(percent_used(db.text_records_used, text_records_limit),
                           percent_used(db.text_chars_used, text_chars_limit)));
    print_usage_row(14, "Symbols      $", db.symbol_count,
                    larger(percent_used(db.symbol_records_used, symbol_records_limit),
                           percent_used(db.symbol_text_used, symbol_text_limit)));
    print_usage_row(15, "Definitions  $", db.definition_count,
                    larger(percent_used(db.definition_count, max_definitions),
                           percent_used(db.definition_area_used, definition_area_limit)));

    print_boxed_title({18, 33}, "FILING SYSTEM$");
    print_string_at({20, 25}, "Current data file : $");
    print_name(filing.design_file_name, filing.design_file_name_length);
    print_string_at({21, 25}, "Current library   : $");
    print_name(filing.library_file_name, filing.library_file_name_length);
    print_string_at({24, 0}, "Press any key to continue.$");

    wait_key();
    // The mode switch loses the picture, so the design is redrawn only after it.
    set_graphics_mode();
    redraw_all();
    update_status_line();
}
