// The pad editor: Edit Pad and New Pad, and the loop of its one-key
// commands on the current pad (width, layer, variant, repeat, move,
// delete, zap).
#pragma once
#include <cstdint>

// Free bytes a new pad or a copy needs in the pad area.
inline constexpr uint16_t PAD_RECORD_ROOM = 5;

// F3 and F4 at the top level (cursor inside the design area).  Each runs
// the editor until it leaves, then returns to the command loop's top.
void edit_pad();
void new_pad();

// The head of the editor's command loop on the current pad; returns when
// the editor has left.
void pad_editor_loop();

// The current pad selected for the item drawer and drawn in XOR form
// (twice leaves the picture as it was), or normally.
void xor_draw_current_pad();
void draw_current_pad();
