// Symbol definitions in memory: the name table, loading bodies, the body
// checks, the purge of unused definitions and placing body points.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "database/definitions.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a body the way the library writer lays it out.
class BodyBuilder {
public:
    BodyBuilder& track(uint8_t segments, uint8_t layer_flag = 0) {
        parts_.push_back(segments);
        parts_.push_back(layer_flag);
        for (unsigned k = 0; k <= segments; ++k) {
            word(parts_, uint16_t(k * 10));
            word(parts_, uint16_t(-int(k)));
            parts_.push_back(uint8_t(k));
        }
        ++tracks_;
        return *this;
    }
    BodyBuilder& text(const std::string& chars, uint8_t layer_flag = 1) {
        parts_.push_back(uint8_t(chars.size()));
        word(parts_, 5);
        word(parts_, 6);
        parts_.push_back(0x41);
        parts_.push_back(layer_flag);
        parts_.insert(parts_.end(), chars.begin(), chars.end());
        ++texts_;
        return *this;
    }
    BodyBuilder& pin(int16_t x, int16_t y, uint8_t flags = 0) {
        word(pins_, uint16_t(x));
        word(pins_, uint16_t(y));
        pins_.push_back(flags);
        pins_.push_back(20);
        pins_.push_back(8);
        ++pads_;
        return *this;
    }
    Bytes build() const {
        Bytes b;
        word(b, tracks_);
        word(b, texts_);
        word(b, pads_);
        word(b, uint16_t(8 + parts_.size()));
        b.insert(b.end(), parts_.begin(), parts_.end());
        b.insert(b.end(), pins_.begin(), pins_.end());
        return b;
    }

private:
    static void word(Bytes& b, uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    Bytes parts_, pins_;
    uint16_t tracks_ = 0, texts_ = 0, pads_ = 0;
};

void set_key(const char* name) {
    std::memset(db.symbol_name_key, ' ', SYMBOL_NAME_LENGTH);
    std::memcpy(db.symbol_name_key, name, std::strlen(name));
}

std::string row_name(uint16_t n) {
    return std::string(reinterpret_cast<const char*>(definition_row(n).name), SYMBOL_NAME_LENGTH);
}

class Definitions : public ::testing::Test {
protected:
    void SetUp() override { reset_design_database(); }

    std::vector<uint8_t> snapshot() const {
        const auto* p = reinterpret_cast<const uint8_t*>(&db);
        return std::vector<uint8_t>(p, p + sizeof db);
    }

    // Enters a definition as the loaders do: name, count, body.
    uint16_t add_definition(const char* name, const Bytes& body) {
        set_key(name);
        uint16_t row = 0;
        EXPECT_TRUE(find_or_add_definition_name(row));
        EXPECT_EQ(row, db.definition_count + 1);
        ++db.definition_count;
        EXPECT_EQ(load_definition_body(row, body.data(), uint16_t(body.size())), BodyLoad::loaded);
        return row;
    }

    Bytes body_of(uint16_t n) {
        return Bytes(definition_body(n), definition_body(n) + definition_body_length(n));
    }

    void place_symbol(uint16_t definition) { ASSERT_TRUE(append_symbol(100, 100, definition, 0, 1)); }
};

TEST_F(Definitions, NamesMatchOnlyInAllTwelveBytes) {
    const Bytes body = BodyBuilder().track(1).build();
    add_definition("R12", body);

    struct Case { const char* key; uint16_t row; };
    const Case cases[] = {
        {"R12", 1},
        {" R12", 2},          // a leading blank makes another name
        {"R12        X", 2},  // so does the last byte
        {"r12", 2},           // compared byte for byte
    };
    for (const Case& c : cases) {
        set_key(c.key);
        uint16_t row = 0;
        ASSERT_TRUE(find_or_add_definition_name(row)) << c.key;
        EXPECT_EQ(row, c.row) << c.key;
    }
    // A new name waits in the next row, uncounted, with no body.
    EXPECT_EQ(db.definition_count, 1);
    EXPECT_EQ(row_name(2), "r12         ");
    EXPECT_EQ(definition_row(2).start, DEFINITION_NOT_LOADED);
}

TEST_F(Definitions, FullTableRefusesANewNameAndStillFindsTheOldOnes) {
    const Bytes body = BodyBuilder().pin(0, 0).build();
    char name[16];
    for (int i = 1; i <= 100; ++i) {
        std::snprintf(name, sizeof name, "SYM%d", i);
        add_definition(name, body);
    }
    ASSERT_EQ(db.definition_count, 100);
    ASSERT_EQ(db.definition_area_used, 100 * body.size());

    set_key("NEW");
    const auto before = snapshot();
    uint16_t row = 0;
    EXPECT_FALSE(find_or_add_definition_name(row));
    EXPECT_TRUE(snapshot() == before);

    set_key("SYM100");
    ASSERT_TRUE(find_or_add_definition_name(row));
    EXPECT_EQ(row, 100);
    set_key("SYM1");
    ASSERT_TRUE(find_or_add_definition_name(row));
    EXPECT_EQ(row, 1);

    EXPECT_FALSE(add_definition_name(100, row));
    EXPECT_TRUE(add_definition_name(99, row));
    EXPECT_EQ(row, 100);
}

TEST_F(Definitions, BodyLoadsOnlyWhenItFits) {
    // Fill the area so that exactly one 20-byte body still fits.
    const Bytes body = BodyBuilder().track(1).build();
    ASSERT_EQ(body.size(), 8u + 12u);
    db.definition_area_used = DEFINITION_AREA_SIZE - 20;
    set_key("A");
    uint16_t row = 0;
    ASSERT_TRUE(find_or_add_definition_name(row));
    ++db.definition_count;
    EXPECT_EQ(load_definition_body(row, body.data(), 20), BodyLoad::loaded);
    EXPECT_EQ(definition_row(row).start, DEFINITION_AREA_SIZE - 20);
    EXPECT_EQ(definition_row(row).end, DEFINITION_AREA_SIZE - 1);
    EXPECT_EQ(db.definition_area_used, DEFINITION_AREA_SIZE);
    EXPECT_EQ(body_of(row), body);

    db.definition_area_used = DEFINITION_AREA_SIZE - 19;
    set_key("B");
    ASSERT_TRUE(find_or_add_definition_name(row));
    const auto before = snapshot();
    EXPECT_EQ(load_definition_body(row, body.data(), 20), BodyLoad::no_room);
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(Definitions, BodyReadInPlaceIsCheckedBeforeItCounts) {
    db.definition_area_used = 40;
    set_key("A");
    uint16_t row = 0;
    ASSERT_TRUE(find_or_add_definition_name(row));
    ++db.definition_count;

    Bytes broken = BodyBuilder().text("XY").build();
    broken[6] = 99;  // pin offset beyond the texts
    std::memcpy(db.definition_area + 40, broken.data(), broken.size());
    const auto before = snapshot();
    EXPECT_EQ(commit_definition_body(row, uint16_t(broken.size())), BodyLoad::invalid);
    EXPECT_TRUE(snapshot() == before);

    const Bytes good = BodyBuilder().text("XY").pin(1, 2).build();
    std::memcpy(db.definition_area + 40, good.data(), good.size());
    EXPECT_EQ(commit_definition_body(row, uint16_t(good.size())), BodyLoad::loaded);
    EXPECT_EQ(definition_row(row).start, 40);
    EXPECT_EQ(definition_row(row).end, 40 + good.size() - 1);
    EXPECT_EQ(db.definition_area_used, 40 + good.size());
}

struct BodyCase {
    const char* name;
    Bytes body;
    bool accepted;
};

Bytes with_word(Bytes b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
    return b;
}
Bytes with_byte(Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}
Bytes cut(Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
}
Bytes padded(Bytes b, size_t n) {
    b.resize(b.size() + n, 0);
    return b;
}

const Bytes kFull = BodyBuilder().track(2).track(1, 1).text("PIN").text("Q1", 0).pin(1, 1).pin(-1, -1, 0x59).build();

class BodyCheck : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyCheck, AcceptsWellFormedBodiesOnly) {
    const BodyCase& c = GetParam();
    EXPECT_EQ(check_definition_body(c.body.data(), c.body.size()), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyCheck,
    ::testing::Values(
        BodyCase{"empty_header", BodyBuilder().build(), true},
        BodyCase{"one_track_one_segment", BodyBuilder().track(1).build(), true},
        BodyCase{"track_without_segments", BodyBuilder().track(0).build(), true},
        BodyCase{"track_of_254_segments", BodyBuilder().track(254).build(), true},
        BodyCase{"text_without_characters", BodyBuilder().text("").build(), true},
        BodyCase{"text_of_250", BodyBuilder().text(std::string(250, 'x')).build(), true},
        BodyCase{"tracks_texts_pins", kFull, true},
        BodyCase{"slack_after_the_pins", padded(kFull, 3), true},
        BodyCase{"pins_only", BodyBuilder().pin(0, 0).pin(5, 5).build(), true},
        BodyCase{"shorter_than_a_header", Bytes{0, 0, 0, 0, 0, 0, 8}, false},
        BodyCase{"nothing", Bytes{}, false},
        BodyCase{"track_of_255_segments", padded(with_word(with_byte(BodyBuilder().track(254).build(), 8, 255), 6, 8 + 1282), 5), false},
        BodyCase{"text_of_251", padded(with_word(with_byte(BodyBuilder().text(std::string(250, 'x')).build(), 8, 251), 6, 8 + 258), 1), false},
        BodyCase{"pin_offset_short", with_word(kFull, 6, uint16_t(load_le16(kFull.data() + 6) - 1)), false},
        BodyCase{"pin_offset_long", with_word(kFull, 6, uint16_t(load_le16(kFull.data() + 6) + 7)), false},
        BodyCase{"last_pin_cut", cut(kFull, 1), false},
        BodyCase{"one_pin_too_many", with_word(kFull, 4, 3), false},
        BodyCase{"track_runs_past_the_end", with_word(cut(BodyBuilder().track(3).build(), 1), 6, 8 + 22), false},
        BodyCase{"track_count_too_large", with_word(kFull, 0, 0xFFFF), false},
        BodyCase{"text_count_too_large", with_word(kFull, 2, 3), false},
        BodyCase{"pins_counted_as_a_text", with_word(with_word(BodyBuilder().pin(0, 0).build(), 2, 1), 6, 15), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Definitions, PurgeMovesTheBodiesAboveAnUnusedRowAndRenumbersSymbols) {
    const Bytes a = BodyBuilder().track(1).build();                       // 20 bytes
    const Bytes b = BodyBuilder().text("HELLO").pin(3, 4).build();        // 27 bytes
    const Bytes c = BodyBuilder().track(2, 1).text("C").pin(9, 9).build();  // 40 bytes
    add_definition("A", a);
    add_definition("B", b);
    add_definition("C", c);
    place_symbol(3);
    place_symbol(1);
    place_symbol(3);
    ASSERT_EQ(db.definition_area_used, 20 + 27 + 40);

    purge_orphan_definitions();

    ASSERT_EQ(db.definition_count, 2);
    EXPECT_EQ(row_name(1), "A           ");
    EXPECT_EQ(row_name(2), "C           ");
    EXPECT_EQ(definition_row(2).start, 20);
    EXPECT_EQ(definition_row(2).end, 59);
    EXPECT_EQ(db.definition_area_used, 60);
    EXPECT_EQ(body_of(1), a);
    EXPECT_EQ(body_of(2), c);
    EXPECT_EQ(symbol_record(1).definition(), 2);
    EXPECT_EQ(symbol_record(2).definition(), 1);
    EXPECT_EQ(symbol_record(3).definition(), 2);
    // The walk leaves no current symbol.
    EXPECT_EQ(db.current_item_number, 4);
    EXPECT_EQ(db.current_symbol, 3 * SymbolRecord::SIZE);
}

TEST_F(Definitions, PurgeDropsUnusedRowsAtBothEndsAndInBetween) {
    const Bytes bodies[] = {BodyBuilder().pin(1, 1).build(), BodyBuilder().track(1).build(),
                            BodyBuilder().text("AB").build(), BodyBuilder().track(0).pin(2, 2).build(),
                            BodyBuilder().text("LONGER TEXT").build()};
    const char* names[] = {"P", "Q", "R", "S", "T"};
    for (int i = 0; i < 5; ++i) add_definition(names[i], bodies[i]);
    place_symbol(4);
    place_symbol(2);

    purge_orphan_definitions();

    ASSERT_EQ(db.definition_count, 2);
    EXPECT_EQ(row_name(1), "Q           ");
    EXPECT_EQ(row_name(2), "S           ");
    EXPECT_EQ(definition_row(1).start, 0);
    EXPECT_EQ(body_of(1), bodies[1]);
    EXPECT_EQ(definition_row(2).start, bodies[1].size());
    EXPECT_EQ(body_of(2), bodies[3]);
    EXPECT_EQ(db.definition_area_used, bodies[1].size() + bodies[3].size());
    EXPECT_EQ(symbol_record(1).definition(), 2);
    EXPECT_EQ(symbol_record(2).definition(), 1);
}

TEST_F(Definitions, PurgeWithoutPlacedSymbolsEmptiesTheTable) {
    add_definition("A", BodyBuilder().track(1).build());
    add_definition("B", BodyBuilder().pin(0, 0).build());
    purge_orphan_definitions();
    EXPECT_EQ(db.definition_count, 0);
    EXPECT_EQ(db.definition_area_used, 0);
}

TEST_F(Definitions, PurgeKeepsEveryRowInUse) {
    add_definition("A", BodyBuilder().track(1).build());
    add_definition("B", BodyBuilder().pin(0, 0).build());
    place_symbol(2);
    place_symbol(1);
    const uint16_t used = db.definition_area_used;
    purge_orphan_definitions();
    EXPECT_EQ(db.definition_count, 2);
    EXPECT_EQ(db.definition_area_used, used);
    EXPECT_EQ(symbol_record(1).definition(), 2);
}

struct PlaceCase {
    uint8_t orientation;
    int16_t x, y;  // expected offsets from the origin for the body point (10, 3)
};

class PlaceBodyPoint : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceBodyPoint, TurnsThenMirrorsThenMoves) {
    const PlaceCase& c = GetParam();
    // The origin words carry the symbol's layer in their top bits: not geometry.
    const PlacedPoint p = place_body_point(10, 3, c.orientation, 0xE000 | 1000, 2000);
    EXPECT_EQ(p.x, 1000 + c.x);
    EXPECT_EQ(p.y, 2000 + c.y);

    uint8_t raw[11] = {};
    SymbolRecord s(raw);
    s.set_x(1000);
    s.set_layer(8);
    s.set_y(2000);
    s.set_orientation(c.orientation);
    const PlacedPoint q = place_body_point(s, 10, 3);
    EXPECT_EQ(q.x, p.x);
    EXPECT_EQ(q.y, p.y);
}

INSTANTIATE_TEST_SUITE_P(Orientations, PlaceBodyPoint,
                         ::testing::Values(PlaceCase{0, 10, 3}, PlaceCase{1, -3, 10}, PlaceCase{2, -10, -3},
                                           PlaceCase{3, 3, -10}, PlaceCase{4, -10, 3}, PlaceCase{5, 3, 10},
                                           PlaceCase{6, 10, -3}, PlaceCase{7, -3, -10}));

TEST(PlaceBodyPointEdges, PointsMayFallOutsideTheDesign) {
    // Turned once, (10, 0) goes to (0, 10); turned once and mirrored, (0, 10)
    // goes to (10, 0).
    PlacedPoint p = place_body_point(10, 0, 1, 0, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 10);
    p = place_body_point(0, 10, 5, 0, 0);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 0);
    // Below 0 and beyond 8160 stay visible as signed values.
    p = place_body_point(-20, 0, 0, 5, 8150);
    EXPECT_EQ(p.x, -15);
    p = place_body_point(0, 20, 0, 5, 8150);
    EXPECT_EQ(p.y, 8170);
    // Orientation bits above the mirror bit are not turns.
    p = place_body_point(10, 3, 0xF8, 0, 0);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 3);
}

TEST(PlaceBodyPointEdges, OriginTakesTheThirteenBitCoordinatesOfBothWords) {
    // The x word's top bits are the layer; top bits of the y word, which a
    // file may carry, are no geometry either: the points follow the origin
    // that the searches and the status line read.
    uint8_t raw[11] = {};
    SymbolRecord s(raw);
    struct Case {
        uint16_t x_word, y_word;
    };
    const Case cases[] = {{0x6000 | 100, 0x2000 | 100}, {0xE000 | 100, 0xE000 | 100}, {100, 0x8000 | 100}};
    for (const Case& c : cases) {
        s.set_x_word(c.x_word);
        s.set_y_word(c.y_word);
        s.set_orientation(1);
        const PlacedPoint p = place_body_point(s, 5, 0);
        EXPECT_EQ(p.x, s.x()) << std::hex << c.y_word;
        EXPECT_EQ(p.y, s.y() + 5) << std::hex << c.y_word;
        EXPECT_EQ(p.y, 105);
    }
}

TEST(PlaceBodyText, TurnsAndMirrorsWithTheSymbol) {
    struct Case {
        uint8_t text_turns;
        bool text_mirrored;
        uint8_t orientation;
        uint8_t turns;
        bool mirrored;
    };
    const Case cases[] = {
        {0, true, 1, 3, true},    // symbol turned once
        {0, true, 5, 3, false},   // turned once and mirrored
        {1, false, 6, 3, true},   // turned twice and mirrored
        {2, false, 0, 2, false},  // orientation 0 keeps the attribute
        {3, true, 3, 0, true},    // odd turns, mirrored text: two more
        {3, true, 2, 1, true},    // even turns: none more
        {1, false, 4, 1, true},   // mirror alone toggles the bit only
    };
    for (const Case& c : cases) {
        const uint8_t attr = text_attribute(5, c.text_turns, c.text_mirrored, 2);
        const uint8_t got = place_body_text_attribute(attr, c.orientation);
        EXPECT_EQ(got, text_attribute(5, c.turns, c.mirrored, 2))
            << int(c.text_turns) << c.text_mirrored << " in " << int(c.orientation);
    }
}

TEST(PlaceBodyText, ComposesWithTheSymbolsPointTransform) {
    // A point of a text's glyph turned and mirrored by the text, then placed
    // by the symbol, lands where the placed attribute alone puts it.
    auto by_attribute = [](uint8_t attr, int x, int y) {
        for (unsigned t = 0; t < text_angle(attr); ++t) {
            const int nx = -y;
            y = x;
            x = nx;
        }
        if (text_mirrored(attr)) x = -x;
        return std::pair<int, int>(x, y);
    };
    for (unsigned attr = 0; attr < 256; ++attr) {
        for (uint8_t o = 0; o < 8; ++o) {
            const uint8_t placed = place_body_text_attribute(uint8_t(attr), o);
            EXPECT_EQ(placed & 0xC7, attr & 0xC7);  // pen and size stay
            const auto [tx, ty] = by_attribute(uint8_t(attr), 3, 1);
            const PlacedPoint p = place_body_point(int16_t(tx), int16_t(ty), o, 0, 0);
            EXPECT_EQ(std::make_pair(int(p.x), int(p.y)), by_attribute(placed, 3, 1))
                << attr << " " << int(o);
        }
    }
}

TEST(SymbolNameKey, TypedNamesBecomeUpperCaseAndBlankPadded) {
    struct Case { std::string typed; std::string key; };
    const Case cases[] = {
        {"r12", "R12         "},
        {"", "            "},
        {"ab-z{`@ 9", "AB-Z{`@ 9   "},
        {"abcdefghijklmnop", "ABCDEFGHIJKL"},
        {"\xe4x", "\xe4X          "},  // only a to z change
    };
    for (const Case& c : cases) {
        std::memset(db.symbol_name_key, 'Q', SYMBOL_NAME_LENGTH);
        set_symbol_name_key(c.typed.data(), c.typed.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(db.symbol_name_key), SYMBOL_NAME_LENGTH), c.key)
            << c.typed;
    }
}

} // namespace
