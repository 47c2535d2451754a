// Weak forms of the database and view operations that filing calls, for a
// build whose database and view do not define them yet.  Each follows the
// rule of its subsystem; the subsystem's own definition replaces it.
#include <cstring>

#include "database/database.h"
#include "filing/filing.h"
#include "filing/shared_operations.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

// Packs the data blocks of one kind: capacity := count (symbol texts at
// least 1), blocks moved down in list order.
template <typename Record, typename Offset, typename SetOffset, typename Count, typename Capacity,
          typename SetCapacity>
void pack_kind(uint16_t items, uint8_t* records, uint16_t record_size, uint8_t* data,
               uint16_t slot, uint16_t& record_used, uint16_t& data_used, Offset offset,
               SetOffset set_offset, Count count, Capacity capacity, SetCapacity set_capacity,
               unsigned min_capacity) {
    (void)capacity;
    uint32_t p = 0;
    for (uint16_t i = 0; i < items; ++i) {
        Record r(records + size_t(i) * record_size);
        unsigned cap = count(r);
        if (cap < min_capacity) cap = min_capacity;
        const uint16_t from = offset(r);
        if (from != p) std::memmove(data + p, data + from, size_t(cap) * slot);
        set_offset(r, uint16_t(p));
        set_capacity(r, uint8_t(cap));
        p += uint32_t(cap) * slot;
    }
    record_used = uint16_t(items * record_size);
    data_used = uint16_t(p);
}

} // namespace

__attribute__((weak)) void compact_design_areas() {
    pack_kind<TrackIndexEntry>(
        db.track_count, db.track_index_area, TrackIndexEntry::SIZE, db.track_point_area,
        TrackPoint::SIZE, db.track_index_used, db.track_points_used,
        [](TrackIndexEntry e) { return e.first_point(); },
        [](TrackIndexEntry e, uint16_t o) { e.set_first_point(o); },
        [](TrackIndexEntry e) { return unsigned(e.count()); },
        [](TrackIndexEntry e) { return e.capacity(); },
        [](TrackIndexEntry e, uint8_t c) { e.set_capacity(c); }, 0);
    pack_kind<TextRecord>(
        db.text_count, db.text_record_area, TextRecord::SIZE, db.text_char_area, 1,
        db.text_records_used, db.text_chars_used, [](TextRecord t) { return t.chars(); },
        [](TextRecord t, uint16_t o) { t.set_chars(o); },
        [](TextRecord t) { return unsigned(t.length()); },
        [](TextRecord t) { return t.capacity(); },
        [](TextRecord t, uint8_t c) { t.set_capacity(c); }, 0);
    pack_kind<SymbolRecord>(
        db.symbol_count, db.symbol_record_area, SymbolRecord::SIZE, db.symbol_text_area, 1,
        db.symbol_records_used, db.symbol_text_used, [](SymbolRecord s) { return s.text(); },
        [](SymbolRecord s, uint16_t o) { s.set_text(o); },
        [](SymbolRecord s) { return unsigned(s.length()); },
        [](SymbolRecord s) { return s.capacity(); },
        [](SymbolRecord s, uint8_t c) { s.set_capacity(c); }, 1);
    // No current item afterwards.
    db.current_item_number = 0xFFFF;
    db.current_track_entry = db.track_index_used;
    db.current_pad = db.pads_used;
    db.current_text = db.text_records_used;
    db.current_symbol = db.symbol_records_used;
}

__attribute__((weak)) bool clear_design() {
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
    filing.design_header_word5 = 0;
    db.definition_count = 0;
    db.definition_area_used = 0;
    shell.design_modified = 0;
    update_status_line();
    redraw_all();
    return true;
}

__attribute__((weak)) bool confirm_discard_design(uint8_t question) {
    if (db.track_count == 0 && db.pad_count == 0 && db.text_count == 0 && db.symbol_count == 0)
        return true;
    show_message(question);
    beep();
    if (!wait_yes_no()) {
        update_status_line();
        return false;
    }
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

__attribute__((weak)) void redraw_all() {}
