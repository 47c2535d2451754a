// The nearest-item searches and the cursor snaps.
#include "database/search.h"

#include "database/database.h"
#include "database/definitions.h"
#include "render/render.h"
#include "settings/settings.h"
#include "ui/ui.h"

// Finds the item or point nearest the cursor, then either makes that item current or moves the
// cursor to that point. Candidates pass through test_candidate, which keeps the running best in
// the shared search state, so has_best has to be cleared before a new search. The item searches
// leave that to cyclic_scan, which also remembers the item found for the next call. The point snap
// clears it itself and walks tracks, pads and symbol pins in list order.
SearchState search;

void reset_search_state() { search = SearchState{}; }

bool test_candidate(uint16_t x_word, uint16_t y_word) {
    const int32_t dx = int32_t(position_of(x_word)) - cursor.cursor_x;
    const int32_t dy = int32_t(position_of(y_word)) - cursor.cursor_y;
    const uint32_t d2 = uint32_t(dx * dx) + uint32_t(dy * dy);
    // An equal distance loses, so the first of several tied candidates wins: with a best of 25,
    // another 25 is refused and 24 is taken.
    if (search.has_best && d2 >= search.best_distance_squared) return false;
    if (d2 > settings.pickup_range_squared) return false;
    search.has_best = true;
    search.best_distance_squared = d2;
    search.best_point_x = position_of(x_word);
    search.best_point_y = position_of(y_word);
    return true;
}

namespace {

// The bound is tested first, so a layer of 10 or more counts as hidden and never indexes
// layer_display.
bool layer_shown(uint8_t layer) { return layer < 10 && settings.layer_display[layer] != 0; }

// One item's candidates; true when one of them was accepted.
template <typename TestItem>
bool cyclic_scan(uint16_t count, uint16_t& last_found, TestItem test_item) {
    if (count == 0) return false;
    search.has_best = false;
    // Deletes can leave the remembered number past the end of the list; it then falls back to 1.
    const uint16_t s = last_found > count ? 1 : last_found;
    uint16_t found = 0;
    for (uint32_t k = 1; k <= count; ++k) {
        // Starts after the last-found item and reaches that item last: with count 5 and s = 3 the
        // order is 4, 5, 1, 2, 3. Since ties go to the first tested, repeated searches step
        // through items at the same distance.
        const uint16_t n = uint16_t((s - 1 + k) % count + 1);
        if (test_item(n)) found = n;
    }
    if (found == 0) return false;
    last_found = found;
    return true;
}

} // namespace

bool find_nearest_track() {
    uint8_t point = 0;
    const bool found = cyclic_scan(db.track_count, search.last_found_track, [&](uint16_t n) {
        TrackIndexEntry e = track_entry(n);
        bool accepted = false;
        for (unsigned i = 0; i < e.count(); ++i) {
            TrackPoint p = track_point(e, i);
            if (layer_shown(p.layer()) && test_candidate(p.x_word(), p.y_word())) {
                accepted = true;
                // Overwritten at each acceptance, so after the scan it holds the 1-based point of
                // the final best, which belongs to the track that was found.
                point = uint8_t(i + 1);
            }
        }
        return accepted;
    });
    if (!found) return false;
    search.last_found_point = point;
    select_item(ItemKind::track, search.last_found_track);
    db.current_point_index = point;
    return true;
}

bool find_nearest_pad() {
    bool copper_shown = false;
    for (uint8_t layer = 1; layer <= 8; ++layer) copper_shown = copper_shown || layer_shown(layer);
    if (!copper_shown) return false;
    const bool found = cyclic_scan(db.pad_count, search.last_found_pad, [](uint16_t n) {
        PadRecord p = pad_record(n);
        // A single-layer pad needs its own layer shown; other pads need just one of layers 1 to 8,
        // as checked above.
        if (p.single_layer() && !layer_shown(p.copper_layer())) return false;
        return test_candidate(p.x_word(), p.y_word());
    });
    if (!found) return false;
    select_item(ItemKind::pad, search.last_found_pad);
    return true;
}

bool find_nearest_text() {
    const bool found = cyclic_scan(db.text_count, search.last_found_text, [](uint16_t n) {
        TextRecord t = text_record(n);
        return layer_shown(t.layer()) && test_candidate(t.x_word(), t.y_word());
    });
    if (!found) return false;
    db.current_item_number = search.last_found_text;
    // Item numbers are 1-based but this is a byte offset, so item 3 gives 2 * SIZE.
    db.current_text = uint16_t((search.last_found_text - 1) * TextRecord::SIZE);
    return true;
}

bool find_nearest_symbol() {
    const bool found = cyclic_scan(db.symbol_count, search.last_found_symbol, [](uint16_t n) {
        SymbolRecord s = symbol_record(n);
        return layer_shown(s.layer()) && test_candidate(s.x_word(), s.y_word());
    });
    if (!found) return false;
    db.current_item_number = search.last_found_symbol;
    db.current_symbol = uint16_t((search.last_found_symbol - 1) * SymbolRecord::SIZE);
    return true;
}

bool snap_cursor() {
    const uint8_t mode = settings.user_defaults.snap_mode;
    if (mode == SNAP_NEAR) return snap_to_nearest_point();
    if (mode == SNAP_FREE) return true;
    const SnappedPoint p = snap_to_grid();
    cursor.cursor_x = p.x;
    cursor.cursor_y = p.y;
    return true;
}

bool snap_to_nearest_point() {
    search.has_best = false;

    for (uint16_t n = 1; n <= db.track_count; ++n) {
        TrackIndexEntry e = track_entry(n);
        bool segment_before_shown = false;
        for (unsigned i = 0; i < e.count(); ++i) {
            TrackPoint p = track_point(e, i);
            const bool own_shown = layer_shown(p.layer());
            // A point counts when its own layer or the preceding point's layer is shown. With
            // layers shown, hidden, hidden, the first two points are candidates and the third is
            // not.
            if (own_shown || segment_before_shown) test_candidate(p.x_word(), p.y_word());
            segment_before_shown = own_shown;
        }
    }

    for (uint16_t n = 1; n <= db.pad_count; ++n) {
        PadRecord p = pad_record(n);
        test_candidate(p.x_word(), p.y_word());
    }

    for (uint16_t n = 1; n <= db.symbol_count; ++n) {
        SymbolRecord s = symbol_record(n);
        const uint16_t row = s.definition();
        if (row == 0 || row > db.definition_count) continue;
        if (definition_row(row).start == DEFINITION_NOT_LOADED) continue;
        const bool symbol_layer_shown = layer_shown(s.layer());
        DefinitionBodyHeader header(definition_body(row));
        uint8_t* pin = header.first_pad();
        // The pointer advances in the loop header, so a continue still moves on to the next pin.
        for (uint16_t k = 0; k < header.pad_count(); ++k, pin += DefinitionPad::SIZE) {
            DefinitionPad pad(pin);
            if (pad.single_layer() && !symbol_layer_shown) continue;
            const PlacedPoint at = place_body_point(s, pad.x(), pad.y());
            // A pin that falls off the design is passed over on its own;
            // the symbol's later pins are still candidates.
            if (at.x < 0 || at.x > int16_t(design_max_x) || at.y < 0 || at.y > int16_t(design_max_y))
                continue;
            // The range check must come before this cast: -1 would become 0xFFFF and, masked to 13
            // bits, pass as position 8191.
            test_candidate(uint16_t(at.x), uint16_t(at.y));
        }
    }

    if (!search.has_best) {
        show_message(6);
        return false;
    }
    // If the nearest point is already the current point, the snap refuses and leaves the cursor
    // alone; it does not try the next nearest.
    if (search.best_point_x == db.current_point_x && search.best_point_y == db.current_point_y) {
        show_message(18);
        return false;
    }
    cursor.cursor_x = int16_t(search.best_point_x);
    cursor.cursor_y = int16_t(search.best_point_y);
    return true;
}
