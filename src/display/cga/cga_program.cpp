// The CGA program's entry as the front end starts it.
#include "shell/shell.h"

void program_main() { start_program(); }
