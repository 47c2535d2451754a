// The design held in memory: eight fixed byte areas with their used
// counters, the item counts, the current item, the symbol definition table,
// and the common steps by which items are appended and their data blocks
// grown.  Record layouts and their accessors: database/records.h.  The
// definition table's operations: database/definitions.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "database/records.h"

// ---------------------------------------------------------------------------
// Area limits.  An area is reserved in whole 16-byte paragraphs, so some are
// a few bytes larger than their limit; only the limit decides the room.

inline constexpr size_t paragraph_round(size_t n) { return (n + 15) & ~size_t(15); }

inline constexpr uint16_t track_index_limit = 20000;
inline constexpr uint16_t track_points_limit = 61500;
inline constexpr uint16_t pads_limit = 20000;
inline constexpr uint16_t text_records_limit = 9000;
inline constexpr uint16_t text_chars_limit = 6000;
inline constexpr uint16_t symbol_records_limit = 16500;
inline constexpr uint16_t symbol_text_limit = 5000;
inline constexpr uint16_t DEFINITION_AREA_SIZE = 48000;
inline constexpr uint16_t definition_area_limit = DEFINITION_AREA_SIZE;

inline constexpr uint16_t MAX_DEFINITIONS = 100;
inline constexpr uint16_t max_definitions = MAX_DEFINITIONS;
inline constexpr uint16_t SYMBOL_NAME_LENGTH = 12;
// Start offset of a definition row whose body is not loaded yet.
inline constexpr uint16_t DEFINITION_NOT_LOADED = 0xFFFF;
// Current point words that no point's words equal (every stored x and y
// word has bits 13-15 clear): CURRENT_POINT_IDLE from program start and
// whenever the track editor is not running, CURRENT_POINT_NONE while its
// track has no point.
inline constexpr uint16_t CURRENT_POINT_IDLE = 0xE000;
inline constexpr uint16_t CURRENT_POINT_NONE = 0xFFFF;

// One row of the definition table: the name and the place of the body
// (first byte, last byte inclusive) in the definition area.
struct DefinitionEntry {
    uint8_t name[SYMBOL_NAME_LENGTH];
    uint16_t start;
    uint16_t end;
};
static_assert(sizeof(DefinitionEntry) == 16);

// The four kinds of item, numbered as the shell's last item kind.
enum class ItemKind : uint8_t { track = 1, pad = 2, text = 3, symbol = 4 };

struct DesignDatabase {
    // The areas, addressed by offsets from 0.
    uint8_t track_index_area[paragraph_round(track_index_limit)];
    uint8_t track_point_area[paragraph_round(track_points_limit)];
    uint8_t pad_area[paragraph_round(pads_limit)];
    uint8_t text_record_area[paragraph_round(text_records_limit)];
    uint8_t text_char_area[paragraph_round(text_chars_limit)];
    uint8_t symbol_record_area[paragraph_round(symbol_records_limit)];
    uint8_t symbol_text_area[paragraph_round(symbol_text_limit)];
    uint8_t definition_area[paragraph_round(definition_area_limit)];

    // Used counters: the offset of each area's first free byte.
    uint16_t track_index_used;
    uint16_t track_points_used;
    uint16_t pads_used;
    uint16_t text_records_used;
    uint16_t text_chars_used;
    uint16_t symbol_records_used;
    uint16_t symbol_text_used;
    uint16_t definition_area_used;

    // Item counts; a record area's used counter is its count times the unit.
    uint16_t track_count;
    uint16_t pad_count;
    uint16_t text_count;
    uint16_t symbol_count;
    uint16_t definition_count;

    // The symbol definitions in use, rows 1 to definition_count.
    DefinitionEntry definition_table[MAX_DEFINITIONS];
    // The name being looked up or added: upper case, padded with blanks.
    uint8_t symbol_name_key[SYMBOL_NAME_LENGTH];

    // The current item: one set of fields for whichever kind is edited.
    uint16_t current_item_number;
    uint16_t current_track_entry;   // record offsets
    uint16_t current_pad;
    uint16_t current_text;
    uint16_t current_symbol;
    uint16_t current_track_points;  // data block offsets
    uint16_t current_text_chars;
    uint16_t current_symbol_text;
    uint8_t current_capacity;
    uint8_t current_count;
    uint8_t current_point_index;    // 1-based; 0 = before the first point
    uint16_t current_point_x = CURRENT_POINT_IDLE;
    uint16_t current_point_y = CURRENT_POINT_IDLE;
};

extern DesignDatabase db;

// Empties every area, count and table and clears the current item.
void reset_design_database();

// ---------------------------------------------------------------------------
// Areas as a whole: a view of one area's bytes, used counter and limit.

struct DesignArea {
    uint8_t* bytes;
    uint16_t& used;
    uint16_t limit;

    // An append of n bytes is allowed when used + n <= limit.
    bool has_room(size_t n) const { return size_t(used) + n <= limit; }
    uint16_t free_bytes() const { return uint16_t(limit - used); }
    uint8_t* at(uint16_t offset) const { return bytes + offset; }
    uint8_t* used_end() const { return bytes + used; }
};

DesignArea track_index_area();
DesignArea track_point_area();
DesignArea pad_area();
DesignArea text_record_area();
DesignArea text_char_area();
DesignArea symbol_record_area();
DesignArea symbol_text_area();
DesignArea definition_area();

// The record area of a kind, and the data area of a track, text or symbol.
DesignArea record_area(ItemKind kind);
DesignArea data_area(ItemKind kind);
// Bytes of one record, and of one data slot (points 5, characters 1).
uint16_t record_size(ItemKind kind);
uint16_t slot_size(ItemKind kind);
// The number of items of a kind.
uint16_t item_count(ItemKind kind);

// ---------------------------------------------------------------------------
// Records by number (1-based) and by area offset.

inline TrackIndexEntry track_entry_at(uint16_t offset) { return TrackIndexEntry(db.track_index_area + offset); }
inline PadRecord pad_at(uint16_t offset) { return PadRecord(db.pad_area + offset); }
inline TextRecord text_at(uint16_t offset) { return TextRecord(db.text_record_area + offset); }
inline SymbolRecord symbol_at(uint16_t offset) { return SymbolRecord(db.symbol_record_area + offset); }
inline TrackPoint track_point_at(uint16_t offset) { return TrackPoint(db.track_point_area + offset); }

inline TrackIndexEntry track_entry(uint16_t n) { return track_entry_at(uint16_t((n - 1) * TrackIndexEntry::SIZE)); }
inline PadRecord pad_record(uint16_t n) { return pad_at(uint16_t((n - 1) * PadRecord::SIZE)); }
inline TextRecord text_record(uint16_t n) { return text_at(uint16_t((n - 1) * TextRecord::SIZE)); }
inline SymbolRecord symbol_record(uint16_t n) { return symbol_at(uint16_t((n - 1) * SymbolRecord::SIZE)); }

// Point slot i (0-based) of a track.
inline TrackPoint track_point(TrackIndexEntry e, unsigned i) {
    return track_point_at(uint16_t(e.first_point() + i * TrackPoint::SIZE));
}
// The characters of a text and of a symbol's text.
inline uint8_t* text_chars(TextRecord t) { return db.text_char_area + t.chars(); }
inline uint8_t* symbol_text_chars(SymbolRecord s) { return db.symbol_text_area + s.text(); }

// The current item's record.
inline TrackIndexEntry current_track() { return track_entry_at(db.current_track_entry); }
inline PadRecord current_pad() { return pad_at(db.current_pad); }
inline TextRecord current_text() { return text_at(db.current_text); }
inline SymbolRecord current_symbol() { return symbol_at(db.current_symbol); }
// Point slot i (0-based) of the current track's block.
inline TrackPoint current_track_point(unsigned i) {
    return track_point_at(uint16_t(db.current_track_points + i * TrackPoint::SIZE));
}

// ---------------------------------------------------------------------------
// Appending items.  Every append checks the room in every area it writes
// before it writes anything: a refusal changes nothing.  A full data area
// is reported with message 7, a full record area with message 8.

enum class AppendRoom : uint8_t { fits, no_record_room, no_data_room };

// Room for one more record of the kind, and for a data block of
// data_slots in the kind's data area (a symbol text counts at least one
// slot; pads own no data and always have room).  Commands that test the
// data area first use these two in their own order.
bool has_record_room(ItemKind kind);
bool has_data_room(ItemKind kind, unsigned data_slots);

// Both tests for one append, the record area first.
AppendRoom check_append_room(ItemKind kind, unsigned data_slots);

// Appends a record of the kind (all fields zero but these) with a data block
// of `capacity` slots at the data area's used end and count 0 (symbol texts
// take at least 1 slot); pads have no block.  The new item becomes the
// current item.  False when it does not fit.
bool append_item(ItemKind kind, uint8_t capacity);

// The same with the fields of each kind; positions are whole words, top
// bits included.
bool append_track(uint8_t capacity);
bool append_pad(uint16_t x_word, uint16_t y_word, uint8_t flags);
bool append_text(uint16_t x_word, uint16_t y_word, uint8_t attribute, uint8_t capacity);
bool append_symbol(uint16_t x_word, uint16_t y_word, uint16_t definition, uint8_t orientation,
                   uint8_t capacity);

// Makes item n of the kind the current item: number, record offset and, for
// tracks, texts and symbols, the data block, capacity and count.
void select_item(ItemKind kind, uint16_t n);

// Grows the current item's data block to new_capacity slots.  The last item
// of its kind grows in place; any other item moves to the end of its lists
// (contents copied, its old place removed as by the delete rule) and its
// number becomes the count.  False, changing nothing, when the data area
// lacks the room (message 7).  A capacity not above the current one changes
// nothing and succeeds.
bool grow_current_block(ItemKind kind, uint8_t new_capacity);

// Takes the current item out of its lists without changing the count: the
// records after it move down; its block's capacity goes to the item before
// it (saturating at 255), or, when it was the first, to the next item, whose
// contents move to offset 0.  The last item gives its room back to the areas.
void remove_current_item(ItemKind kind);
