// The weak form of the main command loop for a build whose shell does not
// define it yet: at the top level it only lets keys wait.  The loop's own
// definition replaces it when linked.
#include "pc/cpu.h"
#include "shell/shell.h"

[[gnu::weak]] uint8_t read_command() {
    for (;;) pc::cpu.hlt();
}
