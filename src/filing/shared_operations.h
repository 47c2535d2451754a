// Operations of other subsystems that filing calls: the database's
// compaction and clearing, the view's redraw, and the library commands
// (filing/library_maintenance.cpp, filing/library_update.cpp).
#pragma once
#include <cstdint>

#include "database/search.h"
#include "filing/library.h"
#include "render/render.h"

// The library loop's commands: Add to Lib, Scan Lib (filing/library.h),
// Erase Item, Update Def.
//
// Add to Lib: the design's tracks, texts and pads as a new entry of a
// library; refused while placed symbols exist (message 55), for a name
// the library has (53), and when the library is full (54); a library that
// does not exist is created when the user agrees (message 48).  True when
// the entry has been written.
bool add_symbol_to_library();
// Erase Item: one entry removed from a library after a confirmation.
void erase_library_entry();
// Update Def: the symbols of one definition moved to a fresh copy of it
// from a library; ends at the top of the command loop.
void update_symbol_definition();
