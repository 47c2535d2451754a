// The EGA program keeps no vector of its own beyond the keyboard, break and
// critical-error vectors: its graphics font is installed by every mode set
// and given back by the exit's font step.
#include "platform/platform.h"

void install_upper_font_vector() {}
void restore_upper_font_vector() {}
