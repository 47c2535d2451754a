// Routines of other subsystems that the renderer calls.  The weak forms in
// render/stand_ins.cpp do nothing; the subsystems' own definitions take
// their place when they are linked.
#pragma once

// The symbol drawer: render/symbol_draw.h.
#include "render/symbol_draw.h"

// The menu buttons on the top row: save the pixels under them and draw
// them; put the saved pixels back.
void show_menu_buttons();
void hide_menu_buttons();
