// Symbol creation: a library symbol's definition turned into plain tracks,
// texts and pads at the cursor, which then become the block.
#pragma once
#include <cstdint>

#include "settings/settings.h"

// The design's width slots during a conversion: a copy of the drawing
// defaults with a used flag per slot.
struct WidthSlots {
    DrawingDefaults widths;
    bool track_used[8];
    bool pad_used[16];
    uint8_t track_used_count;
    uint8_t pad_used_count;
};

// The slots in use: every track point's width code (codes above 7 are no
// slot and are passed over) and every pad's width index.
void mark_used_width_slots(WidthSlots& slots);
// The track width code for half-width v: a used slot of that width, else
// an unused one of that width, else the unused slot nearest to v (a tie to
// the higher slot), which takes v.  False when all 8 slots are in use by
// other widths.
bool allocate_track_width_slot(WidthSlots& slots, uint8_t half_width, uint8_t& code);
// The same over the 16 pad slots for an outside and hole half-size pair;
// nearest by the outside difference, then the hole difference.
bool allocate_pad_width_slot(WidthSlots& slots, uint8_t outside, uint8_t hole, uint8_t& index);

// The body of definition row `row` becomes items at the cursor and the
// block; block mode's function prompt follows (returning when block mode
// is left).  Afterwards the row is gone from the table unless placed
// symbols still use it.  On failure (messages 7, 87, 31, 26) nothing is
// appended and the drawing defaults are as they were.
void convert_symbol_to_items(uint16_t row);
