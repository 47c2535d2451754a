// Drawing placed symbols from their definitions, and the pad shape that a
// turned or mirrored pad shows.
#pragma once
#include <cstdint>

// The variant (0 to 11, shapes A to L) that a pad of `variant` shows when
// turned by orientation bits 0-1 (quarter turns anticlockwise) and then
// mirrored by bit 2 (x negated): A to D never change; E to H swap their
// tall and wide forms on odd turns; the fingers I to L step I, J, K, L per
// quarter turn, and a mirror swaps the left and right fingers J and L.
// Codes 12 to 15 are no shape and come back as they are.
uint8_t rotate_pad_shape(uint8_t variant, uint8_t orientation);
