// Drawing placed symbols from their definitions, the point transform that
// the drawer shares with the nearest-point snap, and the pad shape that a
// turned or mirrored pad shows.
#pragma once
#include <cstdint>

#include "database/definitions.h"

// The selected SymbolRecord (render.scan_symbol) in the current draw mode:
// its definition's tracks and texts on the silk layer of their own flag,
// its pins as pads (single-layer pins in the colour of the symbol's layer,
// mark-C pins never), all placed by the symbol's origin, quarter turns and
// mirror.  In the pads-only view only the pins.  A symbol whose definition
// number names no loaded definition draws nothing.
void draw_symbol();

// A point relative to the symbol origin placed by render.placed_symbol_x,
// _y and _attr: turned anticlockwise by the quarter turns, x negated when
// mirrored, then moved by the origin.  In design units.
PlacedPoint transform_symbol_point(int16_t x, int16_t y);

// Takes the origin and orientation of a placed symbol into render's
// placed-symbol state: the 13-bit coordinates of both position words.
void set_placed_symbol(SymbolRecord s);

// The variant (0 to 11, shapes A to L) that a pad of `variant` shows when
// turned by orientation bits 0-1 (quarter turns anticlockwise) and then
// mirrored by bit 2 (x negated): A to D never change; E to H swap their
// tall and wide forms on odd turns; the fingers I to L step I, J, K, L per
// quarter turn, and a mirror swaps the left and right fingers J and L.
// Codes 12 to 15 are no shape and come back as they are.
uint8_t rotate_pad_shape(uint8_t variant, uint8_t orientation);
