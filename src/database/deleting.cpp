// Deleting the current item, compacting the data areas, clearing the design.
#include <cstring>

#include "database/database.h"
#include "database/search.h"
#include "platform/platform.h"
#include "render/render.h"
#include "shell/shell.h"
#include "ui/ui.h"

void delete_current_track() { remove_current_item(ItemKind::track); }
void delete_current_pad() { remove_current_item(ItemKind::pad); }
void delete_current_text() { remove_current_item(ItemKind::text); }
void delete_current_symbol() { remove_current_item(ItemKind::symbol); }

namespace {

// Capacity of a compacted block: its contents, a symbol text at least 1.
uint8_t packed_capacity(ItemKind kind, uint8_t count) {
    // The one slot kept for an empty symbol text also advances the packing offset, so neighbouring
    // empty texts get different offsets.
    if (kind == ItemKind::symbol && count == 0) return 1;
    return count;
}

// Walks the items of one kind with the current-item fields, moving each
// block down to the packing offset.
void compact_kind(ItemKind kind, uint16_t count) {
    // Packing in place relies on the blocks lying in record order: no block then starts below the
    // packing offset, and a move cannot overwrite one still to be visited.
    DesignArea records = record_area(kind);
    DesignArea data = data_area(kind);
    const uint16_t unit = record_size(kind);
    const uint16_t slot = slot_size(kind);
    uint32_t p = 0;
    for (uint16_t n = 1; n <= count; ++n) {
        // Selecting the item supplies the count and block start used below, so it must come first
        // in each round.
        select_item(kind, n);
        const uint8_t capacity = packed_capacity(kind, db.current_count);
        uint16_t& start = kind == ItemKind::track  ? db.current_track_points
                          : kind == ItemKind::text ? db.current_text_chars
                                                   : db.current_symbol_text;
        // The old and new places may overlap when the gap is smaller than the block, hence
        // memmove.
        if (start != p) std::memmove(data.at(uint16_t(p)), data.at(start), size_t(capacity) * slot);
        uint8_t* record = records.at(uint16_t((n - 1) * unit));
        switch (kind) {
        case ItemKind::track:
            TrackIndexEntry(record).set_first_point(uint16_t(p));
            // Spare slots are given up here. With 5-byte slots, tracks of 3 and 2 points end up at
            // offsets 0 and 15, with 25 bytes used.
            TrackIndexEntry(record).set_capacity(capacity);
            break;
        case ItemKind::text:
            TextRecord(record).set_chars(uint16_t(p));
            TextRecord(record).set_capacity(capacity);
            break;
        case ItemKind::symbol:
            SymbolRecord(record).set_text(uint16_t(p));
            SymbolRecord(record).set_capacity(capacity);
            break;
        case ItemKind::pad: break;
        }
        p += uint32_t(capacity) * slot;
    }
    // The walk ends past the last item.
    db.current_item_number = uint16_t(count + 1);
    records.used = uint16_t(count * unit);
    data.used = uint16_t(p);
    // The offset fields take the same past-the-end position as the item number, so they agree with
    // each other.
    switch (kind) {
    case ItemKind::track: db.current_track_entry = records.used; db.current_track_points = data.used; break;
    case ItemKind::text: db.current_text = records.used; db.current_text_chars = data.used; break;
    case ItemKind::symbol: db.current_symbol = records.used; db.current_symbol_text = data.used; break;
    case ItemKind::pad: break;
    }
}

} // namespace

// Pads are left out because their fixed-size records refer to no separate data block.
void compact_design_areas() {
    compact_kind(ItemKind::track, db.track_count);
    compact_kind(ItemKind::text, db.text_count);
    compact_kind(ItemKind::symbol, db.symbol_count);
}

// True means the caller may go on. An empty design passes without a question and without clearing,
// so its definitions stay; otherwise a no to either question leaves the design as it was.
bool confirm_discard_design(uint8_t question) {
    if (db.track_count == 0 && db.pad_count == 0 && db.text_count == 0 && db.symbol_count == 0)
        return true;
    show_message(question);
    beep();
    if (!wait_yes_no()) {
        update_status_line();
        return false;
    }
    // The second question is asked only when the design is marked as modified.
    if (shell.design_modified) {
        beep();
        show_message(73);
        if (!wait_yes_no()) {
            update_status_line();
            return false;
        }
    }
    return clear_design();
}

// Emptying resets the used sizes and counts and does not wipe the area bytes. The redraw comes
// last, after the counts are zero, and the result is true in every case.
bool clear_design() {
    db.track_index_used = 0;
    db.pads_used = 0;
    db.text_records_used = 0;
    db.symbol_records_used = 0;
    db.track_points_used = 0;
    db.text_chars_used = 0;
    db.symbol_text_used = 0;
    db.track_count = 0;
    db.pad_count = 0;
    db.text_count = 0;
    db.symbol_count = 0;
    forget_loaded_design_header();
    db.definition_count = 0;
    db.definition_area_used = 0;
    shell.design_modified = 0;
    update_status_line();
    redraw_all();
    return true;
}
