// The dot-matrix print's entry from block mode: the USER DEFAULTS screen
// first, where the printer, paper and scale may still be changed.
#include "printing/printing.h"
#include "settings/defaults_screens.h"

void print_block() {
    // Esc on the screen cancels the print; the screen has redrawn the view.
    if (!run_user_defaults_screen()) return;
    print_block_dot_matrix();
}
