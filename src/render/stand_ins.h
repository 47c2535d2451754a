// Routines of other subsystems that the renderer calls.
#pragma once

// The symbol drawer: render/symbol_draw.h.
#include "render/symbol_draw.h"

// The menu buttons on the top row: save the pixels under them and draw
// them; put the saved pixels back (each program's display back-end).
void show_menu_buttons();
void hide_menu_buttons();
