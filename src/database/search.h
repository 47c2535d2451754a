// Taking items out of the design (deletes, compaction, clearing) and
// finding them again (the nearest-item searches and the cursor snaps).
#pragma once
#include <cstdint>

// ---------------------------------------------------------------------------
// Deleting, compacting and clearing

// The current item leaves its lists (the rule of remove_current_item); the
// caller decrements the item count afterwards, or appends the item again.
void delete_current_track();
void delete_current_pad();
void delete_current_text();
void delete_current_symbol();

// Packs the three data areas: every block as large as its contents (a
// symbol text at least one byte), in item order from offset 0.  Leaves the
// current-item fields past the ends of the lists.
void compact_design_areas();

// Asks message `question` (and message 73 when the design has unsaved
// changes).  True when the design may go: it has been cleared, or it held
// no items.  False when the user kept it.
bool confirm_discard_design(uint8_t question);

// Empties the design: areas, counts, definitions, the kept header word of
// the last loaded file and design_modified; then the status line and the
// full redraw.  Always true.
bool clear_design();

// Forgets the header word that the last design file read kept for the next
// save.  Defined beside the filing state; does nothing in a program
// without it.
void forget_loaded_design_header();

// ---------------------------------------------------------------------------
// Nearest-item search and cursor snapping

struct SearchState {
    // The best candidate of the running search.
    bool has_best = false;
    uint32_t best_distance_squared = 0;
    uint16_t best_point_x = 0;
    uint16_t best_point_y = 0;
    // The item found last by each search (1-based); the point of the track.
    uint16_t last_found_track = 1;
    uint8_t last_found_point = 1;
    uint16_t last_found_pad = 1;
    uint16_t last_found_text = 1;
    uint16_t last_found_symbol = 1;
};
extern SearchState search;

// Back to the program-load state.
void reset_search_state();

// A candidate position (whole words; masked to 13 bits here) against the
// cursor: accepted and made the best when there is no best yet or it is
// strictly nearer, and within the pickup range (inclusive).
bool test_candidate(uint16_t x_word, uint16_t y_word);

// The item of the kind nearest the cursor within the pickup range, in the
// cyclic order that starts after the last-found item.  Found: it is the
// current item and the kind's last-found item; not found: nothing changes.
bool find_nearest_track();
bool find_nearest_pad();
bool find_nearest_text();
bool find_nearest_symbol();

// Moves the design cursor by snap_mode (grid, free, or the nearest point).
// False only when the nearest-point snap refused (its message is shown).
bool snap_cursor();
// The nearest track point, pad or symbol pin; messages 6 and 18 refuse.
bool snap_to_nearest_point();
