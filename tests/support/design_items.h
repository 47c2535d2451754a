// Items of a design built record by record through the database's appends,
// and definition rows, for the tests that build designs by hand.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/definitions.h"

namespace design_items {

// A track of the given points (x, y, attribute), with room for extra more
// (and for one at least).
inline void add_track(std::initializer_list<std::array<uint16_t, 3>> points, uint8_t extra = 0) {
    const size_t capacity = points.size() + extra;
    ASSERT_TRUE(append_track(uint8_t(capacity == 0 ? 1 : capacity)));
    TrackIndexEntry e = current_track();
    unsigned i = 0;
    for (const auto& p : points) {
        TrackPoint tp = track_point(e, i++);
        store_le16(tp.bytes(), p[0]);
        store_le16(tp.bytes() + 2, p[1]);
        tp.bytes()[4] = uint8_t(p[2]);
    }
    e.set_count(uint8_t(points.size()));
}

inline void add_pad(uint16_t x_word, uint16_t y_word, uint8_t flags) {
    ASSERT_TRUE(append_pad(x_word, y_word, flags));
}

// A text with room for extra more characters.
inline void add_text(uint16_t x_word, uint16_t y_word, uint8_t attr, const std::string& chars, uint8_t extra = 0) {
    ASSERT_TRUE(append_text(x_word, y_word, attr, uint8_t(chars.size() + extra)));
    TextRecord t = current_text();
    std::memcpy(text_chars(t), chars.data(), chars.size());
    t.set_length(uint8_t(chars.size()));
}

// A definition row for name with body, or the row it already has.
inline uint16_t add_definition(const std::string& name, const std::vector<uint8_t>& body) {
    set_symbol_name_key(name.data(), name.size());
    uint16_t row = 0;
    EXPECT_TRUE(find_or_add_definition_name(row));
    if (row > db.definition_count) {
        EXPECT_EQ(load_definition_body(row, body.data(), uint16_t(body.size())), BodyLoad::loaded);
        ++db.definition_count;
    }
    return row;
}

} // namespace design_items
