// CGA back-end: character cells.  The CGA program's graphics text goes
// through the video BIOS in 8 x 8 cells; it never runs in BIOS mode 0x10,
// so the EGA cell writer that the shared text output names is never
// reached here and draws nothing.
#include "display/display.h"

void draw_char_cell_ega(uint8_t, uint8_t, uint8_t, uint8_t) {}
