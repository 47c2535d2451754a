// Symbol definitions in memory: the definition table (names and the places
// of their bodies), the bodies packed in row order in the definition area,
// the checks a body passes before any reader sees it, and the placing of a
// body point by a placed symbol's origin and orientation.
#pragma once
#include <cstddef>
#include <cstdint>

#include "database/database.h"

// Row n (1-based) of the definition table.
inline DefinitionEntry& definition_row(uint16_t n) { return db.definition_table[n - 1]; }
// The body of row n in the definition area.
inline uint8_t* definition_body(uint16_t n) { return db.definition_area + definition_row(n).start; }
inline uint16_t definition_body_length(uint16_t n) {
    const DefinitionEntry& e = definition_row(n);
    return uint16_t(e.end + 1 - e.start);
}

// Fills symbol_name_key from typed characters: at most 12 of them, the
// letters a to z in upper case and every other character as it is, then
// blanks to 12 bytes.  No characters give a key of 12 blanks.
void set_symbol_name_key(const char* chars, size_t length);

// Looks symbol_name_key up in rows 1 to definition_count (all 12 bytes
// compared).  Found: true with that row.  Not found: false, writing
// nothing, when all rows are in use (message 47); otherwise the name goes
// into row definition_count + 1 as by add_definition_name and the result is
// true with that row.  A row above definition_count is a new name: the
// caller counts it before loading its body.
bool find_or_add_definition_name(uint16_t& row);

// Writes symbol_name_key into the row with 0-based index `index`, marks its
// body as not loaded and gives the row's number (index + 1).  False, writing
// nothing, for an index beyond the table.
bool add_definition_name(uint16_t index, uint16_t& row);

// The checks that every body brought into memory passes before drawing,
// snapping, explode or the status screen read it: at least the header; the
// header's tracks (at most 254 segments each) and texts (at most 250
// characters each) lie inside the body and end exactly at the header's pin
// offset; the pins end at or before the body's end.
bool check_definition_body(const uint8_t* body, size_t length);

enum class BodyLoad : uint8_t {
    loaded,
    no_room,   // the definition area is too full: message 47
    invalid,   // the body breaks its format
};

// Copies a body of `length` bytes to the used end of the definition area
// and gives it to row n.  Nothing changes unless the result is `loaded`.
BodyLoad load_definition_body(uint16_t n, const uint8_t* body, uint16_t length);

// For a body that has already been read to the used end of the definition
// area: checks it and gives it to row n.  Nothing changes unless the result
// is `loaded` (the bytes past the used end are free space again).
BodyLoad commit_definition_body(uint16_t n, uint16_t length);

// Removes every row that no placed symbol uses: the bodies above a removed
// row move down onto its place and the symbols' definition numbers follow
// their rows.  Leaves no current symbol.
void purge_orphan_definitions();

// A body point placed by a symbol: turned anticlockwise by the quarter
// turns of the orientation, x negated when mirrored, then moved by the
// origin.  The origin is the 13-bit coordinate of each word: the x word's
// top 3 bits hold the symbol's layer, and stray top bits of the y word (a
// file may carry them) are no geometry either, so a symbol's points lie
// where the symbol is picked.  Signed 16-bit design units, since a point
// may fall outside the design.
struct PlacedPoint {
    int16_t x;
    int16_t y;
};
PlacedPoint place_body_point(int16_t x, int16_t y, uint8_t orientation, uint16_t origin_x_word,
                             uint16_t origin_y_word);
inline PlacedPoint place_body_point(SymbolRecord s, int16_t x, int16_t y) {
    return place_body_point(x, y, s.orientation(), s.x_word(), s.y_word());
}

// The attribute of a body's text placed by a symbol of that orientation:
// the text's quarter turns gain the symbol's (modulo 4), its mirror bit is
// toggled when the symbol is mirrored, and a text that was mirrored gains
// two more quarter turns when the symbol's turns are odd.  Pen and size
// stay.  The text then reads as the turned and mirrored symbol shows it.
uint8_t place_body_text_attribute(uint8_t attribute, uint8_t orientation);
