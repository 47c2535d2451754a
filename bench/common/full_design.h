// The designs the benchmarks work on, built through the database's own
// appends, and the symbol definitions they place.
#pragma once

#include <cstdint>

#include "database/definitions.h"

namespace bench {

// A design filled to capacity: 5000 tracks in the 12300 point slots (2300
// of three points, 2700 of two), 4000 pads, 1000 texts of 6 characters and
// 1500 symbols of 20 definitions.
constexpr int FULL_TRACKS = 5000;
constexpr int FULL_THREE_POINT_TRACKS = 2300;
constexpr int FULL_PADS = 4000;
constexpr int FULL_TEXTS = 1000;
constexpr int FULL_TEXT_LENGTH = 6;
constexpr int FULL_SYMBOLS = 1500;
constexpr int FULL_DEFINITIONS = 20;

// The item counts and the used point, pad and text character areas of the
// full design.
bool has_full_design_counts();

// Laid out for drawing: every item at random coordinates (a fixed seed),
// tracks wandering over the ten layers in every pen, pads of every variant
// and size, texts at every size, angle and mirror, symbols in all eight
// orientations.
void build_scattered_full_design();
// The same design's tracks, pads and texts alone, without symbols.
void build_scattered_items();

// Laid out for filing: items in rows with plain attributes, 1000 symbols
// with 3 characters of symbol text and 500 with 4 (5000 bytes), and 20
// definitions of one 200-segment track and 100 pins each.
void build_rows_full_design();

// Adds the definition `name` with its body (the header and the records
// after it) and counts it; false when the table or the area is full.
bool add_definition(const char* name, const uint8_t* body, uint16_t length);

// A text of a definition body: its reference point, attribute and layer.
struct BodyText {
    int16_t x, y;
    uint8_t attribute, layer;
    const char* chars;
};

// A dual-in-line outline: a frame and a notch on the upper silk, the texts
// given, and `pins` pins in two columns on a 100-unit pitch (pin 1 square,
// the last pin marked C when `last_pin_marked`).  Writes the body to `b`
// and returns its length.
struct DipOutline {
    int16_t half_length;
    const BodyText* texts;
    uint8_t text_count;
    uint8_t pins;
    bool last_pin_marked;
};
uint16_t build_dip_body(uint8_t* b, const DipOutline& outline);

} // namespace bench
