// The start-up's own routines that the two programs' display back-ends
// differ in, and the timer hook of the title.
#pragma once

// Points interrupt 8 at title_delay_handler, keeping the vector found in
// saved_int8 (interrupts disabled meanwhile).
void hook_title_timer();

// Back-end forms (EGA: src/shell/ega_title.cpp; CGA: display/cga/):
// nothing of the drawing is seen between these two.
void blank_display();
void unblank_display();
// The exit's first step: the graphics font vector back on the ROM font
// (EGA); nothing in the CGA program, whose upper-font vector returns with
// the other vectors.
void restore_graphics_font();
