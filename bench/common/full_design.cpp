/*
 * Fills the global `db` to its capacity in two repeatable layouts, one scattered by a seeded
 * generator and one in plain rows. Both append items in turn: an append makes a new current item,
 * which is then completed through the current-item accessors before the next append. Symbol
 * definitions are first assembled as bytes in a local buffer and then loaded under a name. The
 * reset has to come first, and in the scattered design the symbols continue the random sequence
 * the items leave behind.
 */
#include "common/full_design.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/database.h"

namespace bench {

// Symbol text is not compared, because the two layouts differ there: 1500 x 3 = 4500 bytes when
// scattered, 5000 in rows. The load benchmark checks its 5000 separately.
bool has_full_design_counts() {
    return db.track_count == FULL_TRACKS && db.pad_count == FULL_PADS && db.text_count == FULL_TEXTS &&
           db.symbol_count == FULL_SYMBOLS && db.definition_count == FULL_DEFINITIONS &&
           db.track_points_used == track_points_limit && db.pads_used == pads_limit &&
           db.text_chars_used == FULL_TEXTS * FULL_TEXT_LENGTH;
}

// The name lookup supplies the row that the body is then loaded into. The count goes up once per
// successful lookup, so each call needs a name of its own.
bool add_definition(const char* name, const uint8_t* body, uint16_t length) {
    set_symbol_name_key(name, std::strlen(name));
    uint16_t row = 0;
    if (!find_or_add_definition_name(row)) return false;
    ++db.definition_count;
    return load_definition_body(row, body, length) == BodyLoad::loaded;
}

// The records are written first and the header last, since the pin offset is known only after the
// texts. `b` must hold the header, 44 bytes of tracks, 7 bytes plus the characters for each text
// and 7 bytes for each pin. `pins` must be even and at least 2.
uint16_t build_dip_body(uint8_t* b, const DipOutline& outline) {
    const int16_t h = outline.half_length;
    uint8_t* p = b + DEFINITION_HEADER_SIZE;
    // The leading byte counts segments, one fewer than the points: the frame's five points give 4,
    // its first corner being repeated to close it.
    auto track = [&](std::initializer_list<std::pair<int16_t, int16_t>> points) {
        *p++ = uint8_t(points.size() - 1);
        *p++ = 0;  // the upper silk
        for (auto [x, y] : points) {
            store_le16(p, uint16_t(x));
            store_le16(p + 2, uint16_t(y));
            p[4] = 4;
            p += 5;
        }
    };
    track({{-60, int16_t(-h)}, {60, int16_t(-h)}, {60, h}, {-60, h}, {-60, int16_t(-h)}});
    track({{-20, h}, {0, int16_t(h - 20)}, {20, h}});
    for (uint8_t i = 0; i < outline.text_count; ++i) {
        const BodyText& t = outline.texts[i];
        const uint8_t n = uint8_t(std::strlen(t.chars));
        *p++ = n;
        store_le16(p, uint16_t(t.x));
        store_le16(p + 2, uint16_t(t.y));
        p[4] = t.attribute;
        p[5] = t.layer;
        std::memcpy(p + 6, t.chars, n);
        p += 6 + n;
    }
    // Pins start wherever the texts end, so their offset is measured here and stored in the header
    // below.
    const uint16_t pins_at = uint16_t(p - b);
    const int column = outline.pins / 2;
    for (int k = 0; k < outline.pins; ++k) {
        store_le16(p, uint16_t(k < column ? -150 : 150));
        // Centres each column on zero: 14 pins make columns of 7, running from -300 to 300. Pin 8
        // (k = 7) starts the right column at -300, level with pin 1.
        store_le16(p + 2, uint16_t(-50 * (column - 1) + 100 * (k % column)));
        const bool marked = outline.last_pin_marked && k == outline.pins - 1;
        p[4] = uint8_t(k == 0 ? 0x03 : marked ? 0x11 : 0x01);  // drilled; square; marked C
        p[5] = 25;
        p[6] = 10;
        p += 7;
    }
    store_le16(b, 2);
    store_le16(b + 2, outline.text_count);
    store_le16(b + 4, outline.pins);
    store_le16(b + 6, pins_at);
    return uint16_t(p - b);
}

namespace {

uint32_t rng = 12345;
uint32_t next() {
    rng = rng * 1103515245u + 12345u;
    // The low 8 bits are dropped because the low bits of such a generator repeat after very few
    // steps.
    return (rng >> 8) & 0xFFFF;
}
// The remainder runs from 0 to 8160 inclusive, which fits in 13 bits and leaves the top three of
// the word free.
uint16_t coordinate() { return uint16_t(next() % 8161); }

// 20 definitions of 14-pin outlines of growing length with a reference
// text on the lower silk, and the placed symbols in all eight orientations
// on every copper layer, each with a symbol text of 3 characters: the
// symbol record area full.
void add_scattered_symbols() {
    uint8_t body[400];
    for (int i = 0; i < FULL_DEFINITIONS; ++i) {
        const int16_t half_length = int16_t(320 + 20 * i);
        const BodyText reference{-40, int16_t(half_length + 50), 0x41, 1, "IC"};
        const uint16_t length = build_dip_body(body, {half_length, &reference, 1, 14, true});
        char name[16];
        std::snprintf(name, sizeof name, "PART%d", i);
        if (!add_definition(name, body, length)) std::abort();
    }
    for (int s = 0; s < FULL_SYMBOLS; ++s) {
        // The top bits and the fourth argument of the append both cycle with s % 8 and the
        // definition with s % 20, so the combination repeats every 40 symbols.
        const uint16_t x_word = with_top_bits(coordinate(), uint8_t(s % 8));
        if (!append_symbol(x_word, coordinate(), uint16_t(1 + s % 20), uint8_t(s % 8), 3)) std::abort();
        std::memcpy(symbol_text_chars(current_symbol()), "U17", 3);
        current_symbol().set_length(3);
    }
    if (db.symbol_records_used != symbol_records_limit) std::abort();
}

// One track of 200 zero segments and 100 zero pins.
void add_rows_definition(int i) {
    // The zero fill matters: the text count, the layer byte, the points and the pins are never
    // stored below and must read as zero.
    uint8_t body[2400] = {};
    const uint8_t segments = 200;
    const size_t track = definition_track_size(segments);
    store_le16(body, 1);
    store_le16(body + 4, 100);
    // With no texts in between, the pins follow the track directly.
    store_le16(body + 6, uint16_t(DEFINITION_HEADER_SIZE + track));
    body[DEFINITION_HEADER_SIZE] = segments;
    char name[16];
    std::snprintf(name, sizeof name, "PART%d", i);
    add_definition(name, body, uint16_t(DEFINITION_HEADER_SIZE + track + 7 * 100));
}

} // namespace

void build_scattered_items() {
    reset_design_database();
    // Reseeding makes the design independent of earlier builds. Adding or removing a draw anywhere
    // shifts the items after it.
    rng = 12345;
    for (int k = 0; k < FULL_TRACKS; k++) {
        const uint8_t points = k < FULL_THREE_POINT_TRACKS ? 3 : 2;
        if (!append_track(points)) std::abort();
        uint16_t x = coordinate(), y = coordinate();
        for (uint8_t i = 0; i < points; i++) {
            TrackPoint p = current_track_point(i);
            p.set_x_word(x);
            p.set_y_word(y);
            const uint8_t layer = uint8_t(next() % 10);
            p.set_attribute(track_attribute(layer, uint8_t((k + i) % 8)));
            // Each step is -400 to 400, held on the board: from x = 100 a draw of 50 gives -250,
            // which becomes 0. The sum is done in int so that it can go negative before the clamp.
            x = uint16_t(std::min<int>(8160, std::max<int>(0, x + int(next() % 801) - 400)));
            y = uint16_t(std::min<int>(8160, std::max<int>(0, y + int(next() % 801) - 400)));
        }
        current_track().set_count(points);
    }
    for (int k = 0; k < FULL_PADS; k++) {
        if (!append_pad(coordinate(), coordinate(), 0)) std::abort();
        PadRecord p = current_pad();
        p.set_variant(uint8_t(k % PAD_VARIANT_COUNT));
        // The width moves on once per full round of variants, so each variant meets all 16 widths.
        p.set_width_index(uint8_t((k / PAD_VARIANT_COUNT) % 16));
        // Every third pad gets layer 0 and uses no draw; the others get 1 to 8.
        p.set_copper_layer(uint8_t(k % 3 == 0 ? 0 : 1 + next() % 8));
    }
    for (int k = 0; k < FULL_TEXTS; k++) {
        if (!append_text(coordinate(), coordinate(),
                         text_attribute(uint8_t(k % 8), uint8_t(k / 8 % 4), k % 5 == 0, uint8_t(k / 32 % 4)),
                         FULL_TEXT_LENGTH))
            std::abort();
        TextRecord t = current_text();
        t.set_layer(uint8_t(k % 10));
        // Both strings are exactly 6 characters, and no terminator is copied.
        std::memcpy(text_chars(t), k % 2 ? "R12 C3" : "IC7.8A", FULL_TEXT_LENGTH);
        t.set_length(FULL_TEXT_LENGTH);
    }
}

void build_scattered_full_design() {
    build_scattered_items();
    add_scattered_symbols();
    if (!has_full_design_counts()) std::abort();
}

// Uses no random numbers. The filing benchmark compares a hash of the whole database with a
// constant, so a change to any value here makes it report an error until that constant is updated.
void build_rows_full_design() {
    reset_design_database();
    for (int i = 0; i < FULL_DEFINITIONS; ++i) add_rows_definition(i);
    for (int t = 0; t < FULL_TRACKS; ++t) {
        const uint8_t n = t < FULL_THREE_POINT_TRACKS ? 3 : 2;
        append_track(n);
        for (unsigned k = 0; k < n; ++k) {
            TrackPoint p = current_track_point(k);
            // Points lie 50 apart on one horizontal line, wrapping at 8160: track 1200 starts at
            // 8400 - 8160 = 240.
            p.set_x(uint16_t((t * 7 + k * 50) % 8160));
            p.set_y(uint16_t((t * 3) % 8160));
            p.bytes()[4] = 0x12;
        }
        current_track().set_count(n);
    }
    for (int p = 0; p < FULL_PADS; ++p) append_pad(uint16_t(p * 2 % 8160), uint16_t(p % 8160), uint8_t(p % 12));
    for (int t = 0; t < FULL_TEXTS; ++t) {
        append_text(uint16_t(t * 8), 100, 0x41, FULL_TEXT_LENGTH);
        std::memcpy(text_chars(current_text()), "TEXT01", FULL_TEXT_LENGTH);
        current_text().set_length(FULL_TEXT_LENGTH);
    }
    for (int s = 0; s < FULL_SYMBOLS; ++s) {
        // 1000 x 3 + 500 x 4 gives the 5000 bytes of symbol text; the shorter ones take just "U12"
        // from the string.
        const uint8_t n = s < 1000 ? 3 : 4;
        append_symbol(uint16_t(s * 5), 200, uint16_t(1 + s % 20), 0, n);
        std::memcpy(symbol_text_chars(current_symbol()), "U123", n);
        current_symbol().set_length(n);
    }
}

} // namespace bench
