// The filing loop and the library loop: each reads its keys through the
// main command loop as editor 6 or 7 and runs one command a key.
#include "filing/filing.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

void run_loop(uint8_t editor, bool (*run_command)(uint8_t)) {
    shell.active_editor = editor;
    update_status_line();
    while (run_command(read_command())) {
    }
    shell.active_editor = EDITOR_NONE;
    update_status_line();
}

} // namespace

void enter_filing_system() { run_loop(EDITOR_FILING, run_filing_command); }
void enter_library_filing() { run_loop(EDITOR_LIBRARY, run_library_command); }
