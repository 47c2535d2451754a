// Operations of other subsystems that filing calls: the database's
// compaction and clearing, the view's redraw, and the library commands.
// filing/shared_stand_ins.cpp holds weak forms of the library commands
// until their own definitions are linked.
#pragma once
#include <cstdint>

#include "database/search.h"
#include "filing/library.h"
#include "render/render.h"

// The library loop's commands: Add to Lib, Erase Item, Update Def (Scan
// Lib: filing/library.h).
bool add_symbol_to_library();
void erase_library_entry();
void update_symbol_definition();
