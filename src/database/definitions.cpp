/*
 * Keeps symbol definitions in the global db as a table of names and an area of bodies packed in
 * row order. A lookup takes the key from db.symbol_name_key and yields a 1-based row; a body is
 * then checked, appended at the used end and recorded in that row. A new name does not raise
 * definition_count, so the caller does that between the two steps. Purging closes the gaps of
 * unused rows, and the placing functions turn body geometry into design geometry.
 */
#include "database/definitions.h"

#include <cstring>

void set_symbol_name_key(const char* chars, size_t length) {
    // Blanking first removes the tail of a longer earlier key, which the full-length compare would
    // otherwise see.
    std::memset(db.symbol_name_key, ' ', SYMBOL_NAME_LENGTH);
    for (size_t i = 0; i < length && i < SYMBOL_NAME_LENGTH; ++i) {
        const char c = chars[i];
        db.symbol_name_key[i] = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
}

bool add_definition_name(uint16_t index, uint16_t& row) {
    if (index >= MAX_DEFINITIONS) return false;
    DefinitionEntry& e = db.definition_table[index];
    std::memcpy(e.name, db.symbol_name_key, SYMBOL_NAME_LENGTH);
    e.start = DEFINITION_NOT_LOADED;
    row = uint16_t(index + 1);
    return true;
}

bool find_or_add_definition_name(uint16_t& row) {
    for (uint16_t n = 1; n <= db.definition_count && n <= MAX_DEFINITIONS; ++n) {
        if (std::memcmp(definition_row(n).name, db.symbol_name_key, SYMBOL_NAME_LENGTH) == 0) {
            row = n;
            return true;
        }
    }
    if (db.definition_count >= MAX_DEFINITIONS) return false;
    // The count doubles as the 0-based index of the first free row: with 5 rows in use, index 5
    // becomes row 6.
    return add_definition_name(db.definition_count, row);
}

namespace {

// Steps pos over `count` tracks or texts of a body, each sized by its first
// byte, which may not exceed `max_first`.  False when a part runs past the
// body's end.
bool step_over_parts(const uint8_t* body, size_t length, unsigned count, uint8_t max_first,
                     size_t (*size_of)(uint8_t), size_t& pos) {
    for (unsigned i = 0; i < count; ++i) {
        // The size byte must lie inside the body before it is read; after the step pos may equal
        // length, when the part ends the body.
        if (pos >= length || body[pos] > max_first) return false;
        pos += size_of(body[pos]);
        if (pos > length) return false;
    }
    return true;
}

} // namespace

bool check_definition_body(const uint8_t* body, size_t length) {
    if (length < DEFINITION_HEADER_SIZE) return false;
    const unsigned tracks = load_le16(body);
    const unsigned texts = load_le16(body + 2);
    const unsigned pads = load_le16(body + 4);
    const size_t pad_offset = load_le16(body + 6);

    size_t pos = DEFINITION_HEADER_SIZE;
    if (!step_over_parts(body, length, tracks, DEFINITION_MAX_SEGMENTS, definition_track_size, pos)) return false;
    if (!step_over_parts(body, length, texts, DEFINITION_MAX_TEXT_LENGTH, definition_text_size, pos)) return false;
    // A track of 1 segment takes 2 + 5 * 2 = 12 bytes, so with no texts the pins must start at 8 +
    // 12 = 20, and two pins need a length of at least 34.
    if (pos != pad_offset) return false;
    return pad_offset + size_t(DEFINITION_PAD_SIZE) * pads <= length;
}

BodyLoad commit_definition_body(uint16_t n, uint16_t length) {
    if (!definition_area().has_room(length)) return BodyLoad::no_room;
    if (!check_definition_body(definition_area().used_end(), length)) return BodyLoad::invalid;
    DefinitionEntry& e = definition_row(n);
    e.start = db.definition_area_used;
    db.definition_area_used = uint16_t(db.definition_area_used + length);
    // The end is inclusive: with 100 bytes used, a 34-byte body gets start 100 and end 133, and
    // the used size becomes 134.
    e.end = uint16_t(db.definition_area_used - 1);
    return BodyLoad::loaded;
}

BodyLoad load_definition_body(uint16_t n, const uint8_t* body, uint16_t length) {
    if (!definition_area().has_room(length)) return BodyLoad::no_room;
    if (!check_definition_body(body, length)) return BodyLoad::invalid;
    std::memmove(definition_area().used_end(), body, length);
    return commit_definition_body(n, length);
}

namespace {

// The purge walks the placed symbols with the current-symbol fields.
SymbolRecord walk_to_symbol(uint16_t s) {
    db.current_item_number = s;
    db.current_symbol = uint16_t((s - 1) * SymbolRecord::SIZE);
    return current_symbol();
}

bool some_symbol_uses(uint16_t row) {
    for (uint16_t s = 1; s <= db.symbol_count; ++s)
        if (walk_to_symbol(s).definition() == row) return true;
    return false;
}

void renumber_symbols_above(uint16_t row) {
    for (uint16_t s = 1; s <= db.symbol_count; ++s) {
        SymbolRecord sym = walk_to_symbol(s);
        if (sym.definition() > row) sym.set_definition(uint16_t(sym.definition() - 1));
    }
}

} // namespace

void purge_orphan_definitions() {
    if (db.definition_count == 0 || db.symbol_count == 0) {
        db.definition_count = 0;
        db.definition_area_used = 0;
    } else {
        // Going down from the last row means a removal shifts only rows that have already been
        // tested.
        for (uint16_t n = db.definition_count; n >= 1; --n) {
            if (some_symbol_uses(n)) continue;
            DefinitionEntry& gone = definition_row(n);
            if (n == db.definition_count) {
                db.definition_area_used = gone.start;
                --db.definition_count;
                continue;
            }
            // These are read before the table moves, since `gone` then refers to the row that slid
            // into its place. If row 2 of 3 holds bytes 100 to 149 and 220 are used, the 70 bytes
            // from 150 move to 100, and old row 3 becomes row 2 with bytes 100 to 169.
            const uint16_t len = uint16_t(gone.end + 1 - gone.start);
            const uint16_t old_start = gone.start;
            const uint16_t tail_from = uint16_t(gone.end + 1);
            std::memmove(&db.definition_table[n - 1], &db.definition_table[n],
                         sizeof(DefinitionEntry) * (db.definition_count - n));
            --db.definition_count;
            std::memmove(db.definition_area + old_start, db.definition_area + tail_from,
                         size_t(db.definition_area_used) - tail_from);
            db.definition_area_used = uint16_t(db.definition_area_used - len);
            for (uint16_t m = n; m <= db.definition_count; ++m) {
                definition_row(m).start = uint16_t(definition_row(m).start - len);
                definition_row(m).end = uint16_t(definition_row(m).end - len);
            }
            renumber_symbols_above(n);
        }
    }
    // No current symbol afterwards: the fields point past the list.
    db.current_item_number = uint16_t(db.symbol_count + 1);
    db.current_symbol = uint16_t(db.symbol_count * SymbolRecord::SIZE);
}

PlacedPoint place_body_point(int16_t x, int16_t y, uint8_t orientation, uint16_t origin_x_word,
                             uint16_t origin_y_word) {
    int px = x;
    int py = y;
    // Each turn maps (x, y) to (-y, x), and mirroring must follow the turns: (10, 4) with one turn
    // and mirrored becomes (-4, 10), then (4, 10).
    for (unsigned turn = 0; turn < (orientation & ORIENT_TURNS_MASK); ++turn) {
        const int turned_x = int16_t(-py);  // 16-bit negation, as the stored words wrap
        py = px;
        px = turned_x;
    }
    if (orientation & ORIENT_MIRRORED) px = int16_t(-px);
    return {int16_t(px + position_of(origin_x_word)), int16_t(py + position_of(origin_y_word))};
}

uint8_t place_body_text_attribute(uint8_t attribute, uint8_t orientation) {
    const uint8_t symbol_turns = orientation & ORIENT_TURNS_MASK;
    const bool was_mirrored = text_mirrored(attribute);
    uint8_t turns = uint8_t((text_angle(attribute) + symbol_turns) & 3);
    // Turning a mirrored text runs the other way, so the symbol's turns have to be subtracted. For
    // odd turns that equals adding two more: angle 0 with one turn gives 1 + 2 = 3, which is -1
    // modulo 4. For even turns both directions agree.
    if (was_mirrored && (symbol_turns & 1)) turns = uint8_t((turns + 2) & 3);
    const bool mirrored = was_mirrored != ((orientation & ORIENT_MIRRORED) != 0);
    return text_attribute(text_pen_code(attribute), turns, mirrored, text_size_code(attribute));
}
