// The symbol editor: Edit Symbol and New Symbol, and the loop of its
// one-key commands on the current placed symbol (move, angle, mirror,
// layer, symbol text, copy, delete).
#pragma once
#include <cstdint>

// The longest symbol text the editor stores.
inline constexpr uint8_t MAX_SYMBOL_TEXT_LENGTH = 250;

// F7 and F8 at the top level (cursor inside the design area).  Each runs
// the editor until it leaves, then returns to the command loop's top.
void edit_symbol();
void new_symbol();

// The head of the editor's command loop on the current symbol; returns
// when the editor has left.
void symbol_editor_loop();

// The current symbol selected for the item drawer and drawn in XOR form
// (twice leaves the picture as it was).
void xor_draw_current_symbol();
// The symbol that render.scan_symbol selects, in the current draw mode.
void draw_symbol_item();
