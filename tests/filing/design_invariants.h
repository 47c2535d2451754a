// The rules that every design in memory keeps, checked as a whole, and a
// snapshot of what a failed load must leave unchanged.  Used by the filing
// tests and by the loader's fuzz target.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "database/definitions.h"
#include "filing/filing.h"
#include "settings/settings.h"

// An empty string when every rule holds, else the first broken one; after
// a successful load no pad is marked.
inline std::string design_invariant_failure(bool after_load = true) {
    // Records are packed from the start of their area, so the bytes used must be exactly count
    // times record size. A count raised without its record, or the reverse, fails here.
    if (db.track_index_used != db.track_count * TrackIndexEntry::SIZE) return "track index used";
    if (db.pads_used != db.pad_count * PadRecord::SIZE) return "pads used";
    if (db.text_records_used != db.text_count * TextRecord::SIZE) return "text records used";
    if (db.symbol_records_used != db.symbol_count * SymbolRecord::SIZE) return "symbol records used";
    // The limits are tested before the loops below, which read records by number and rely on the
    // counts staying inside the areas.
    if (db.track_index_used > track_index_limit || db.pads_used > pads_limit ||
        db.text_records_used > text_records_limit || db.symbol_records_used > symbol_records_limit)
        return "record area beyond its limit";
    if (db.track_points_used > track_points_limit || db.text_chars_used > text_chars_limit ||
        db.symbol_text_used > symbol_text_limit || db.definition_area_used > definition_area_limit)
        return "data area beyond its limit";

    // `end` is one past the previous record's block, measured by capacity and not by count, so
    // spare room still belongs to its owner. Blocks must follow record order: a gap between them
    // passes, an overlap or a step back does not.
    uint32_t end = 0;
    for (uint16_t t = 1; t <= db.track_count; ++t) {
        const TrackIndexEntry e = track_entry(t);
        if (e.count() > e.capacity()) return "track count above capacity";
        if (e.first_point() < end) return "track blocks overlap";
        // The offset is in bytes and the capacity in points, so a block at 0 with room for 7
        // points ends at 7 * TrackPoint::SIZE.
        end = e.first_point() + uint32_t(e.capacity()) * TrackPoint::SIZE;
        if (end > db.track_points_used) return "track block past the used end";
    }
    end = 0;
    for (uint16_t t = 1; t <= db.text_count; ++t) {
        const TextRecord r = text_record(t);
        if (r.length() > r.capacity() || r.length() > MAX_ITEM_TEXT_LENGTH) return "text length";
        if (r.chars() < end) return "text blocks overlap";
        end = r.chars() + uint32_t(r.capacity());
        if (end > db.text_chars_used) return "text block past the used end";
    }
    end = 0;
    for (uint16_t s = 1; s <= db.symbol_count; ++s) {
        const SymbolRecord r = symbol_record(s);
        // A symbol keeps room for at least one character even when its text is empty; the plain
        // texts above have no such minimum.
        if (r.capacity() < 1 || r.length() > r.capacity() || r.length() > MAX_ITEM_TEXT_LENGTH)
            return "symbol text length";
        if (r.text() < end) return "symbol text blocks overlap";
        end = r.text() + uint32_t(r.capacity());
        if (end > db.symbol_text_used) return "symbol text block past the used end";
        // Rows are numbered from 1, so 0 is as wrong as a number past the last row.
        if (r.definition() < 1 || r.definition() > db.definition_count) return "symbol definition number";
    }
    for (uint16_t p = 1; after_load && p <= db.pad_count; ++p)
        if (pad_record(p).flags() & PAD_MARK_C) return "pad mark left set";

    if (db.definition_count > MAX_DEFINITIONS) return "definition count";
    end = 0;
    for (uint16_t n = 1; n <= db.definition_count; ++n) {
        const DefinitionEntry& e = definition_row(n);
        // `e.end` is the last byte of the body, not one past it: a first body of 27 bytes has
        // start 0 and end 26, and the next must start at 27. No gap is allowed here. The test
        // comes before check_definition_body() so that the body it reads lies inside the used
        // area.
        if (e.start != end || e.end < e.start || e.end >= db.definition_area_used)
            return "definition bodies not packed in row order";
        end = uint32_t(e.end) + 1;
        if (!check_definition_body(definition_body(n), definition_body_length(n))) return "definition body";
        // Names are compared over their full fixed length, each pair once, from its later row.
        for (uint16_t m = 1; m < n; ++m)
            if (std::memcmp(definition_row(m).name, e.name, SYMBOL_NAME_LENGTH) == 0)
                return "definition name twice";
    }
    // With no definitions `end` is still 0, so the used size must be 0 too.
    if (end != db.definition_area_used) return "definition area used";

    // The loop runs on past track_widths over the whole structure, so it needs track_widths to be
    // the first member.
    const uint8_t* dd = settings.user_defaults.drawing_defaults.track_widths;
    for (size_t i = 0; i < sizeof(DrawingDefaults); ++i)
        if (dd[i] > DRAWING_DEFAULT_MAX) return "drawing default above 127";
    return {};
}

// The used parts of every area, the counts, the definition rows in use,
// the drawing defaults and the kept header word.
struct DesignSnapshot {
    std::vector<uint8_t> bytes;

    static void add(std::vector<uint8_t>& v, const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        v.insert(v.end(), b, b + n);
    }
    static DesignSnapshot take() {
        DesignSnapshot s;
        std::vector<uint8_t>& v = s.bytes;
        // Bytes past the used end are left out, so what a failed load wrote there does not count
        // as a change.
        add(v, db.track_index_area, db.track_index_used);
        add(v, db.track_point_area, db.track_points_used);
        add(v, db.pad_area, db.pads_used);
        add(v, db.text_record_area, db.text_records_used);
        add(v, db.text_char_area, db.text_chars_used);
        add(v, db.symbol_record_area, db.symbol_records_used);
        add(v, db.symbol_text_area, db.symbol_text_used);
        add(v, db.definition_area, db.definition_area_used);
        // The braces make the compiler refuse a counter wider than 16 bits instead of cutting it.
        const uint16_t counters[] = {db.track_index_used, db.track_points_used, db.pads_used,
                                     db.text_records_used, db.text_chars_used, db.symbol_records_used,
                                     db.symbol_text_used, db.definition_area_used, db.track_count,
                                     db.pad_count, db.text_count, db.symbol_count,
                                     db.definition_count, filing.design_header_word5};
        add(v, counters, sizeof counters);
        // A name entered in the next row but not yet counted is not part of the snapshot.
        add(v, db.definition_table, sizeof(DefinitionEntry) * db.definition_count);
        add(v, &settings.user_defaults.drawing_defaults, sizeof(DrawingDefaults));
        return s;
    }
    bool operator==(const DesignSnapshot& o) const { return bytes == o.bytes; }
};
