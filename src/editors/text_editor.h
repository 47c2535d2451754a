// The text editor: Edit Text and New Text, and the loop of its one-key
// commands on the current text (characters, layer, size, pen width,
// angle, mirror, repeat, move, zap).
#pragma once
#include <cstdint>

// The longest text the line editor takes.
inline constexpr uint8_t MAX_TEXT_LENGTH = 250;
// The screen column where the characters are edited, after message 41.
inline constexpr uint8_t TEXT_EDIT_COLUMN = 15;
// Free bytes a new text or a copy needs in the text record area.
inline constexpr uint16_t TEXT_RECORD_ROOM = 9;

// F5 and F6 at the top level (cursor inside the design area).  Each runs
// the editor until it leaves, then returns to the command loop's top.
void edit_text();
void new_text();

// The head of the editor's command loop on the current text; returns when
// the editor has left.
void text_editor_loop();

// The current text (its characters included) selected for the item drawer
// and drawn in XOR form (twice leaves the picture as it was).
void xor_draw_current_text();
// The text that render.scan_text selects drawn normally.
void draw_current_text();

// "t": the characters typed with the line editor on the message row.
void type_text_characters();
