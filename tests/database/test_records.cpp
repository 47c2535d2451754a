// Record layouts: the bytes each accessor reads and writes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "database/records.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct PadCase {
    const char* name;
    uint16_t x, y;
    uint8_t copper_layer;  // 0 = all layers
    uint8_t width_index;
    uint8_t variant;
    bool mark_c, mark_o;
    Bytes expected;
};

class PadPacking : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadPacking, WritesAndReadsTheBytes) {
    const PadCase& c = GetParam();
    std::array<uint8_t, 5> raw{};
    PadRecord p(raw.data());
    p.set_x(c.x);
    p.set_y(c.y);
    p.set_copper_layer(c.copper_layer);
    p.set_width_index(c.width_index);
    p.set_variant(c.variant);
    p.set_mark_c(c.mark_c);
    p.set_mark_o(c.mark_o);
    EXPECT_EQ(Bytes(raw.begin(), raw.end()), c.expected);

    EXPECT_EQ(p.x(), c.x);
    EXPECT_EQ(p.y(), c.y);
    EXPECT_EQ(p.copper_layer(), c.copper_layer);
    EXPECT_EQ(p.single_layer(), c.copper_layer != 0);
    EXPECT_EQ(p.width_index(), c.width_index);
    EXPECT_EQ(p.variant(), c.variant);
    EXPECT_EQ(p.mark_c(), c.mark_c);
    EXPECT_EQ(p.mark_o(), c.mark_o);
}

INSTANTIATE_TEST_SUITE_P(
    Pads, PadPacking,
    ::testing::Values(
        // width 13 = 0b1101: y bits 13-15 hold 6, flags bit 7 holds 1.
        PadCase{"width13", 0x0123, 0x0456, 0, 13, 0, false, false, {0x23, 0x01, 0x56, 0xC4, 0x80}},
        PadCase{"layer8_width0", 8160, 8160, 8, 0, 11, false, false, {0xE0, 0xFF, 0xE0, 0x1F, 0x4B}},
        PadCase{"layer1_width15", 0, 8191, 1, 15, 3, true, false, {0x00, 0x00, 0xFF, 0xFF, 0xD3}},
        PadCase{"marks", 4096, 1, 0, 2, 7, true, true, {0x00, 0x10, 0x01, 0x20, 0x37}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    uint16_t x, y;
    uint8_t layer;
    uint8_t pen, angle;
    bool mirrored;
    uint8_t size_code;
    Bytes expected;  // the two position words and the attribute byte
};

class TextPacking : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextPacking, WritesAndReadsTheBytes) {
    const TextCase& c = GetParam();
    std::array<uint8_t, 9> raw{};
    TextRecord t(raw.data());
    t.set_x(c.x);
    t.set_y(c.y);
    t.set_layer(c.layer);
    t.set_attribute(text_attribute(c.pen, c.angle, c.mirrored, c.size_code));
    t.set_chars(0x1234);
    t.set_capacity(200);
    t.set_length(199);
    Bytes got{raw[0], raw[1], raw[2], raw[3], raw[8]};
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(raw[4], 0x34);
    EXPECT_EQ(raw[5], 0x12);
    EXPECT_EQ(raw[6], 200);
    EXPECT_EQ(raw[7], 199);

    EXPECT_EQ(t.x(), c.x);
    EXPECT_EQ(t.y(), c.y);
    EXPECT_EQ(t.layer(), c.layer);
    EXPECT_EQ(t.pen_code(), c.pen);
    EXPECT_EQ(t.angle(), c.angle);
    EXPECT_EQ(t.mirrored(), c.mirrored);
    EXPECT_EQ(t.size_code(), c.size_code);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextPacking,
    ::testing::Values(
        // layer 9 = 0b1001: x bits 13-15 hold 4, y bit 15 holds 1.
        TextCase{"layer9", 100, 200, 9, 1, 2, false, 3, {0x64, 0x80, 0xC8, 0x80, 0xD1}},
        TextCase{"layer0", 8191, 0, 0, 7, 3, true, 0, {0xFF, 0x1F, 0x00, 0x00, 0x3F}},
        TextCase{"layer6", 1, 8160, 6, 0, 1, false, 1, {0x01, 0x60, 0xE0, 0x1F, 0x48}},
        TextCase{"layer1", 0, 0, 1, 0, 0, false, 0, {0x00, 0x00, 0x00, 0x80, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SymbolCase {
    const char* name;
    uint16_t x, y;
    uint8_t layer;
    uint8_t turns;
    bool mirrored;
    Bytes expected;  // the two position words and the orientation byte
};

class SymbolPacking : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolPacking, WritesAndReadsTheBytes) {
    const SymbolCase& c = GetParam();
    std::array<uint8_t, 11> raw{};
    SymbolRecord s(raw.data());
    s.set_x(c.x);
    s.set_y(c.y);
    s.set_layer(c.layer);
    s.set_orientation(symbol_orientation(c.turns, c.mirrored));
    s.set_definition(0x0102);
    s.set_text(0x0A0B);
    s.set_capacity(1);
    s.set_length(0);
    Bytes got{raw[0], raw[1], raw[2], raw[3], raw[10]};
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(Bytes(raw.begin() + 4, raw.begin() + 10), (Bytes{0x02, 0x01, 0x0B, 0x0A, 1, 0}));

    EXPECT_EQ(s.x(), c.x);
    EXPECT_EQ(s.y(), c.y);
    EXPECT_EQ(s.layer(), c.layer);
    EXPECT_EQ(s.turns(), c.turns);
    EXPECT_EQ(s.mirrored(), c.mirrored);
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, SymbolPacking,
    ::testing::Values(
        // layer 8: x bits 13-15 hold 7.
        SymbolCase{"layer8", 0x0ABC, 0x0DEF, 8, 3, true, {0xBC, 0xEA, 0xEF, 0x0D, 0x07}},
        SymbolCase{"layer1", 8160, 8160, 1, 0, false, {0xE0, 0x1F, 0xE0, 0x1F, 0x00}},
        SymbolCase{"layer4", 5, 6, 4, 1, false, {0x05, 0x60, 0x06, 0x00, 0x01}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrackRecords, EntryAndPointBytes) {
    std::array<uint8_t, 4> e_raw{};
    TrackIndexEntry e(e_raw.data());
    e.set_first_point(61495);
    e.set_capacity(255);
    e.set_count(254);
    EXPECT_EQ((Bytes(e_raw.begin(), e_raw.end())), (Bytes{0x37, 0xF0, 255, 254}));

    std::array<uint8_t, 5> p_raw{};
    TrackPoint p(p_raw.data());
    p.set_x(8160);
    p.set_y(17);
    p.set_attribute(track_attribute(9, 7));
    EXPECT_EQ((Bytes(p_raw.begin(), p_raw.end())), (Bytes{0xE0, 0x1F, 0x11, 0x00, 0x97}));
    p.set_layer(3);
    EXPECT_EQ(p.width_code(), 7);
    p.set_width_code(2);
    EXPECT_EQ(p.layer(), 3);
    EXPECT_EQ(p.attribute(), 0x32);
}

// Moving an item rewrites only the coordinate: the fields in bits 13-15 stay,
// and a coordinate too large for 13 bits does not spill into them.
TEST(PositionWords, WritersKeepTheTopBitsAndReadersMaskThem) {
    std::array<uint8_t, 11> raw{};
    PadRecord pad(raw.data());
    pad.set_x_word(0xA000 | 100);  // all-layer pad: the top bits are carried along
    pad.set_y_word(0xE000 | 200);
    pad.set_flags(0x80);
    pad.set_x(7000);
    pad.set_y(0xFFFF);
    EXPECT_EQ(pad.x_word(), 0xA000 | 7000);
    EXPECT_EQ(pad.y_word(), 0xFFFF);
    EXPECT_EQ(pad.x(), 7000);
    EXPECT_EQ(pad.y(), 8191);
    EXPECT_EQ(pad.copper_layer(), 0);
    EXPECT_EQ(pad.width_index(), 15);

    raw.fill(0);
    TextRecord text(raw.data());
    text.set_layer(9);
    text.set_x(4000);
    text.set_y(3000);
    EXPECT_EQ(text.layer(), 9);
    text.set_layer(2);
    EXPECT_EQ(text.x(), 4000);
    EXPECT_EQ(text.y(), 3000);
    EXPECT_EQ(text.layer(), 2);

    raw.fill(0);
    SymbolRecord sym(raw.data());
    sym.set_layer(8);
    sym.set_x(8191);
    sym.set_x(12);
    EXPECT_EQ(sym.layer(), 8);
    EXPECT_EQ(sym.x(), 12);

    raw.fill(0);
    TrackPoint point(raw.data());
    point.set_x_word(0x2000 | 5);
    point.set_x(6);
    EXPECT_EQ(point.x_word(), 0x2000 | 6);
    EXPECT_EQ(point.x(), 6);
}

TEST(DefinitionParts, ViewsReadTheBodyLayout) {
    // header: 1 track, 1 text, 1 pin, pins at 8 + 12 + 9 = 29
    Bytes body{1, 0, 1, 0, 1, 0, 29, 0,
               // track: 1 segment, lower silk, points (-5, 10) w 3 and (300, -2) w 0
               1, 1, 0xFB, 0xFF, 10, 0, 3, 0x2C, 0x01, 0xFE, 0xFF, 0,
               // text "AB" at (-1, 2), attribute 0x49, upper silk
               2, 0xFF, 0xFF, 2, 0, 0x49, 0, 'A', 'B',
               // pin at (7, -7), flags single layer + mark C + variant 9, sizes 20 / 8
               7, 0, 0xF9, 0xFF, 0x59, 20, 8};
    DefinitionBodyHeader h(body.data());
    EXPECT_EQ(h.track_count(), 1);
    EXPECT_EQ(h.text_count(), 1);
    EXPECT_EQ(h.pad_count(), 1);
    EXPECT_EQ(h.pad_offset(), 29);

    DefinitionTrack t(h.first_part());
    EXPECT_EQ(t.segments(), 1);
    EXPECT_EQ(t.point_count(), 2u);
    EXPECT_EQ(t.layer(), 9);
    EXPECT_EQ(t.point_x(0), -5);
    EXPECT_EQ(t.point_y(0), 10);
    EXPECT_EQ(t.half_width(0), 3);
    EXPECT_EQ(t.point_x(1), 300);
    EXPECT_EQ(t.point_y(1), -2);
    EXPECT_EQ(t.size(), 12u);

    DefinitionText x(t.next());
    EXPECT_EQ(x.length(), 2);
    EXPECT_EQ(x.x(), -1);
    EXPECT_EQ(x.y(), 2);
    EXPECT_EQ(x.attribute(), 0x49);
    EXPECT_EQ(x.layer(), 0);
    EXPECT_EQ(x.chars()[1], 'B');

    DefinitionPad pin(x.next());
    EXPECT_EQ(pin.bytes(), h.first_pad());
    EXPECT_EQ(pin.x(), 7);
    EXPECT_EQ(pin.y(), -7);
    EXPECT_EQ(pin.variant(), 9);
    EXPECT_TRUE(pin.mark_c());
    EXPECT_FALSE(pin.mark_o());
    EXPECT_TRUE(pin.single_layer());
    EXPECT_EQ(pin.outside_size(), 20);
    EXPECT_EQ(pin.hole_size(), 8);
    EXPECT_EQ(pin.next(), body.data() + body.size());
}

} // namespace
