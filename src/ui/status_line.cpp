// The status line refresh.
//
// Interim form: it clears the message row after a message has forced a
// redraw; the coordinate readout and the mode fields come with the full
// status line.
#include "display/display.h"
#include "ui/ui.h"

void update_status_line() {
    if (ui.status_line_cache.status_refresh_flag != STATUS_FORCE_REDRAW) return;
    ui.status_line_cache.status_refresh_flag = 0;
    reset_write_state();
    set_text_cursor(MESSAGE_ROW, 0);
    for (int i = 0; i < MESSAGE_TEXT_SIZE; i++) put_char_cell(' ', 7);
}
