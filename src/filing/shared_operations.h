// Operations of the database, the view and the message line that filing
// calls.  filing/shared_stand_ins.cpp holds weak forms of those that their
// own subsystems do not provide yet; the subsystems' own definitions take
// their place when linked.
#pragma once
#include <cstdint>

// Packs the three data areas (each block as large as its contents, in list
// order from offset 0) and leaves the current-item fields past the lists.
void compact_design_areas();
// Empties the design: areas, counts, definitions, the kept header word and
// design_modified; then refreshes the status line and redraws.
bool clear_design();
// Asks message `question` (and 73 for a modified design); true when the
// design may go (it has then been cleared, or it held no items).
bool confirm_discard_design(uint8_t question);
// The full redraw of the drawing area.
void redraw_all();
