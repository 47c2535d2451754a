/*
 * Keeps the design in fixed byte areas and carries out the steps that append, select, grow and
 * remove its items. Small switches turn an item kind into its areas, sizes and fields, so one body
 * of code serves tracks, pads, texts and symbols. A track, text or symbol record points to a block
 * in its data area, and the blocks lie in the same order as the records; removal depends on that
 * order. The current item fields in db are the shared state: select_item fills them, and growing
 * and removing read them, so an item must be selected first.
 */
#include "database/database.h"

#include <algorithm>
#include <cstring>
#include <memory>

DesignDatabase db;

void reset_design_database() {
    // The object is rebuilt in place, so its address stays valid and no temporary of more than
    // 186,000 bytes is needed, as an assignment from a fresh object could require.
    std::destroy_at(&db);
    std::construct_at(&db);  // value-initialised: every byte zero, then the defaults
}

// Each view refers to the counter in db and does not copy it. Writing used through a view
// therefore moves the real counter, and views of one area that are held at the same time agree.
DesignArea track_index_area() { return {db.track_index_area, db.track_index_used, track_index_limit}; }
DesignArea track_point_area() { return {db.track_point_area, db.track_points_used, track_points_limit}; }
DesignArea pad_area() { return {db.pad_area, db.pads_used, pads_limit}; }
DesignArea text_record_area() { return {db.text_record_area, db.text_records_used, text_records_limit}; }
DesignArea text_char_area() { return {db.text_char_area, db.text_chars_used, text_chars_limit}; }
DesignArea symbol_record_area() { return {db.symbol_record_area, db.symbol_records_used, symbol_records_limit}; }
DesignArea symbol_text_area() { return {db.symbol_text_area, db.symbol_text_used, symbol_text_limit}; }
DesignArea definition_area() { return {db.definition_area, db.definition_area_used, definition_area_limit}; }

DesignArea record_area(ItemKind kind) {
    switch (kind) {
    case ItemKind::track: return track_index_area();
    case ItemKind::pad: return pad_area();
    case ItemKind::text: return text_record_area();
    case ItemKind::symbol: break;
    }
    return symbol_record_area();
}

DesignArea data_area(ItemKind kind) {
    switch (kind) {
    case ItemKind::track: return track_point_area();
    case ItemKind::text: return text_char_area();
    case ItemKind::symbol: return symbol_text_area();
    case ItemKind::pad: break;
    }
    // Pads own no data: an area that holds nothing and has no room.
    static uint16_t no_used;
    // The view needs a counter that outlives the call. It is cleared each time in case a caller
    // wrote to it; with limit 0, a request for 0 bytes fits and one for 1 byte does not.
    no_used = 0;
    return {nullptr, no_used, 0};
}

uint16_t record_size(ItemKind kind) {
    switch (kind) {
    case ItemKind::track: return TrackIndexEntry::SIZE;
    case ItemKind::pad: return PadRecord::SIZE;
    case ItemKind::text: return TextRecord::SIZE;
    case ItemKind::symbol: break;
    }
    return SymbolRecord::SIZE;
}

uint16_t slot_size(ItemKind kind) {
    switch (kind) {
    case ItemKind::track: return TrackPoint::SIZE;
    // Zero makes size products vanish for pads, but it must not be used as a divisor.
    case ItemKind::pad: return 0;
    case ItemKind::text:
    case ItemKind::symbol: break;
    }
    return 1;
}

namespace {

uint16_t& count_of(ItemKind kind) {
    switch (kind) {
    case ItemKind::track: return db.track_count;
    case ItemKind::pad: return db.pad_count;
    case ItemKind::text: return db.text_count;
    case ItemKind::symbol: break;
    }
    return db.symbol_count;
}

// The fields of a record that say where its data block lies.
struct BlockFields {
    // The start is a byte offset, while capacity and count are in slots: a track block of capacity
    // 4 takes 20 bytes.
    uint16_t start;
    uint8_t capacity;
    uint8_t count;
};

BlockFields block_of(ItemKind kind, uint8_t* record) {
    switch (kind) {
    case ItemKind::track: {
        TrackIndexEntry e(record);
        return {e.first_point(), e.capacity(), e.count()};
    }
    case ItemKind::text: {
        TextRecord t(record);
        return {t.chars(), t.capacity(), t.length()};
    }
    case ItemKind::symbol: {
        SymbolRecord s(record);
        return {s.text(), s.capacity(), s.length()};
    }
    case ItemKind::pad: break;
    }
    return {0, 0, 0};
}

void set_block_of(ItemKind kind, uint8_t* record, uint16_t start, uint8_t capacity) {
    switch (kind) {
    case ItemKind::track: {
        TrackIndexEntry e(record);
        e.set_first_point(start);
        e.set_capacity(capacity);
        return;
    }
    case ItemKind::text: {
        TextRecord t(record);
        t.set_chars(start);
        t.set_capacity(capacity);
        return;
    }
    case ItemKind::symbol: {
        SymbolRecord s(record);
        s.set_text(start);
        s.set_capacity(capacity);
        return;
    }
    case ItemKind::pad: return;
    }
}

uint16_t& current_record_field(ItemKind kind) {
    switch (kind) {
    case ItemKind::track: return db.current_track_entry;
    case ItemKind::pad: return db.current_pad;
    case ItemKind::text: return db.current_text;
    case ItemKind::symbol: break;
    }
    return db.current_symbol;
}

uint16_t& current_data_field(ItemKind kind) {
    switch (kind) {
    case ItemKind::track: return db.current_track_points;
    case ItemKind::text: return db.current_text_chars;
    case ItemKind::symbol:
    case ItemKind::pad: break;  // pads have none; the field is not read for them
    }
    return db.current_symbol_text;
}

// The sum is formed in unsigned, as 200 + 100 would wrap to 44 in a byte. At the limit of 255 the
// other 45 slots belong to no item's capacity.
uint8_t saturating_capacity(unsigned a, unsigned b) {
    return uint8_t(std::min(a + b, unsigned(CAPACITY_LIMIT)));
}

} // namespace

uint16_t item_count(ItemKind kind) { return count_of(kind); }

bool has_record_room(ItemKind kind) { return record_area(kind).has_room(record_size(kind)); }

bool has_data_room(ItemKind kind, unsigned data_slots) {
    // Pads must be let through here, since their empty data area would refuse any real request.
    if (kind == ItemKind::pad) return true;
    if (kind == ItemKind::symbol && data_slots == 0) data_slots = 1;
    // The limit itself may be reached: with 61000 point bytes used, 100 points fill the area to
    // exactly 61500 and fit, while 101 do not.
    return data_area(kind).has_room(size_t(data_slots) * slot_size(kind));
}

AppendRoom check_append_room(ItemKind kind, unsigned data_slots) {
    // The order decides the answer when both areas are full: the record area is the one reported.
    if (!has_record_room(kind)) return AppendRoom::no_record_room;
    if (!has_data_room(kind, data_slots)) return AppendRoom::no_data_room;
    return AppendRoom::fits;
}

void select_item(ItemKind kind, uint16_t n) {
    // Numbers start at 1. Neither 0 nor a number above the count is caught here.
    uint16_t offset = uint16_t((n - 1) * record_size(kind));
    db.current_item_number = n;
    current_record_field(kind) = offset;
    // For a pad, the capacity and count fields keep the values of the item selected before.
    if (kind == ItemKind::pad) return;
    BlockFields b = block_of(kind, record_area(kind).at(offset));
    current_data_field(kind) = b.start;
    db.current_capacity = b.capacity;
    db.current_count = b.count;
}

bool append_item(ItemKind kind, uint8_t capacity) {
    // The capacity is adjusted before the room test, so the test and the reservation use the same
    // number.
    if (kind == ItemKind::symbol && capacity == 0) capacity = 1;
    if (kind == ItemKind::pad) capacity = 0;
    if (check_append_room(kind, capacity) != AppendRoom::fits) return false;

    DesignArea records = record_area(kind);
    uint8_t* record = records.used_end();
    std::memset(record, 0, record_size(kind));
    if (kind != ItemKind::pad) {
        DesignArea data = data_area(kind);
        // The block starts at the old used end, and only then does the counter advance. With 100
        // point bytes used, a track of capacity 4 starts at 100 and the next block at 120.
        set_block_of(kind, record, data.used, capacity);
        data.used = uint16_t(data.used + capacity * slot_size(kind));
    }
    records.used = uint16_t(records.used + record_size(kind));
    uint16_t& count = count_of(kind);
    ++count;
    // Selecting the new item is what lets the append functions below fill in their fields through
    // the current record.
    select_item(kind, count);
    return true;
}

bool append_track(uint8_t capacity) { return append_item(ItemKind::track, capacity); }

bool append_pad(uint16_t x_word, uint16_t y_word, uint8_t flags) {
    if (!append_item(ItemKind::pad, 0)) return false;
    PadRecord p = current_pad();
    p.set_x_word(x_word);
    p.set_y_word(y_word);
    p.set_flags(flags);
    return true;
}

bool append_text(uint16_t x_word, uint16_t y_word, uint8_t attribute, uint8_t capacity) {
    if (!append_item(ItemKind::text, capacity)) return false;
    TextRecord t = current_text();
    t.set_x_word(x_word);
    t.set_y_word(y_word);
    t.set_attribute(attribute);
    return true;
}

bool append_symbol(uint16_t x_word, uint16_t y_word, uint16_t definition, uint8_t orientation,
                   uint8_t capacity) {
    if (!append_item(ItemKind::symbol, capacity)) return false;
    SymbolRecord s = current_symbol();
    s.set_x_word(x_word);
    s.set_y_word(y_word);
    s.set_definition(definition);
    s.set_orientation(orientation);
    return true;
}

void remove_current_item(ItemKind kind) {
    DesignArea records = record_area(kind);
    const uint16_t unit = record_size(kind);
    const uint16_t count = count_of(kind);
    const uint16_t n = db.current_item_number;
    // The number and offset come from the last select_item for this kind. They are not updated
    // here, so they no longer describe the removed item afterwards; select again before using
    // them.
    const uint16_t offset = current_record_field(kind);

    if (kind == ItemKind::pad) {
        if (n < count)
            std::memmove(records.at(offset), records.at(uint16_t(offset + unit)),
                         size_t(records.used) - offset - unit);
        records.used = uint16_t(records.used - unit);
        return;
    }

    DesignArea data = data_area(kind);
    const uint16_t slot = slot_size(kind);
    const uint8_t freed = db.current_capacity;

    // Only here does the data area's used counter fall. In the cases below the freed bytes stay in
    // the area as a neighbour's spare capacity.
    if (n >= count) {
        // The last item: its record and block come off the used ends.
        records.used = uint16_t(records.used - unit);
        data.used = uint16_t(data.used - freed * slot);
        return;
    }

    std::memmove(records.at(offset), records.at(uint16_t(offset + unit)),
                 size_t(records.used) - offset - unit);
    records.used = uint16_t(records.used - unit);

    if (n > 1) {
        uint8_t* before = records.at(uint16_t(offset - unit));
        BlockFields b = block_of(kind, before);
        // No contents move, because the freed block lies directly after this one. With tracks of
        // capacity 4, 3 and 5, removing the second gives the first capacity 7, and the third keeps
        // its start.
        set_block_of(kind, before, b.start, saturating_capacity(b.capacity, freed));
    } else {
        // The former second item is now first: it takes the freed room and
        // its contents move down to the start of the area.
        uint8_t* first = records.at(0);
        // With the same three tracks, removing the first moves the second from offset 20 to 0 and
        // gives it capacity 7, or 35 bytes, which reaches the third's start. The start is already
        // 0 if the removed track had capacity 0. Blocks may overlap, hence memmove.
        BlockFields b = block_of(kind, first);
        if (b.start != 0) std::memmove(data.at(0), data.at(b.start), size_t(b.count) * slot);
        set_block_of(kind, first, 0, saturating_capacity(b.capacity, freed));
    }
}

bool grow_current_block(ItemKind kind, uint8_t new_capacity) {
    if (kind == ItemKind::pad || new_capacity <= db.current_capacity) return true;
    DesignArea records = record_area(kind);
    DesignArea data = data_area(kind);
    const uint16_t slot = slot_size(kind);
    const uint16_t unit = record_size(kind);
    uint16_t& count = count_of(kind);

    // Only the added slots need room here: going from 10 to 16 points takes 30 bytes, and the
    // contents stay where they are.
    if (db.current_item_number == count) {
        // The last block ends at the used end: widen it there.
        const unsigned more = unsigned(new_capacity - db.current_capacity);
        if (!data.has_room(size_t(more) * slot)) return false;
        data.used = uint16_t(data.used + more * slot);
        uint8_t* record = records.at(current_record_field(kind));
        set_block_of(kind, record, block_of(kind, record).start, new_capacity);
        // select_item is not called on this path, so the current capacity is brought up to date by
        // hand.
        db.current_capacity = new_capacity;
        return true;
    }

    // Any other item moves to the end of its lists with the wider block.
    if (!data.has_room(size_t(new_capacity) * slot)) return false;
    // The record is saved because the removal overwrites its place. The old block is not free yet,
    // so the test above asked for the whole new block: 80 bytes for 16 points, whatever the old
    // capacity.
    uint8_t saved[SymbolRecord::SIZE];
    std::memcpy(saved, records.at(current_record_field(kind)), unit);
    const BlockFields old = block_of(kind, saved);
    const uint16_t new_start = data.used;
    // The number of slots copied comes from the record, not from db.current_count, so contents
    // that the record does not count yet are left behind.
    std::memmove(data.at(new_start), data.at(old.start), size_t(old.count) * slot);
    // The new block is reserved before the removal. That is sound because this item is not the
    // last, and removing such an item does not change data.used.
    data.used = uint16_t(data.used + new_capacity * slot);

    remove_current_item(kind);

    set_block_of(kind, saved, new_start, new_capacity);
    std::memcpy(records.used_end(), saved, unit);
    records.used = uint16_t(records.used + unit);
    // One record went out and one came in, so the count still holds and is now this item's number.
    // Selecting it refreshes the offsets, which the move made stale.
    select_item(kind, count);
    return true;
}
