#include "shell/shell.h"

ShellState shell;
