// Operations of the database and of the library commands that filing
// calls, and the view's redraw.  filing/shared_stand_ins.cpp holds weak
// forms of those that are not provided yet; the owners' own definitions
// take their place when linked.
#pragma once
#include <cstdint>

#include "render/render.h"

// Packs the three data areas (each block as large as its contents, in list
// order from offset 0) and leaves the current-item fields past the lists.
void compact_design_areas();
// Empties the design: areas, counts, definitions, the kept header word and
// design_modified; then refreshes the status line and redraws.
bool clear_design();
// Asks message `question` (and 73 for a modified design); true when the
// design may go (it has then been cleared, or it held no items).
bool confirm_discard_design(uint8_t question);

// The library loop's commands: Add to Lib, Scan Lib, Erase Item, Update Def.
bool add_symbol_to_library();
void scan_library();
void erase_library_entry();
void update_symbol_definition();
