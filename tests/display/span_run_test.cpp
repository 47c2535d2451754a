// The spans of one shape drawn through the data (partial bytes picked by
// the bytes written) give the planes and the registers of the plain spans,
// which set a bit mask for every partial byte, with fewer register writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "display/display.h"
#include "display_test_util.h"
#include "pc/machine.h"
#include "pc/video.h"

using namespace display_test;

namespace {

struct Outcome {
    std::vector<uint8_t> planes;
    uint8_t gc[9];
    uint8_t map_mask;
    uint64_t register_writes;
};

// A patterned screen, so that OR and XOR meet set and clear pixels alike.
void pattern_planes() {
    uint32_t r = 99;
    for (int p = 0; p < 4; ++p)
        for (uint32_t i = 0; i < 28000; ++i) {
            r = r * 1103515245u + 12345u;
            pc::ega.plane(p)[i] = uint8_t(r >> 16);
        }
}

// The shape in colour 5 after a mode set.  plain_path: the write mode is
// not known to the display code (nothing wrote it since the mode set), so
// every partial byte goes through its bit mask.
Outcome draw(const std::function<void()>& shape, bool xor_mode, bool plain_path) {
    fresh_display(pc::Adapter::Ega);
    set_graphics_mode();
    if (!plain_path) reset_write_state();
    if (xor_mode) set_xor_mode();
    set_draw_colour(5);
    pattern_planes();
    const uint64_t before = pc::ega.register_writes;
    shape();
    Outcome o;
    o.planes = ega_snapshot();
    std::memcpy(o.gc, pc::ega.gc, sizeof o.gc);
    o.map_mask = pc::ega.seq[pc::SEQ_MAP_MASK];
    o.register_writes = pc::ega.register_writes - before;
    return o;
}

struct Shape {
    const char* what;
    std::function<void()> draw;
};

} // namespace

TEST(SpanRuns, ShapesThroughTheDataEqualThePlainSpans) {
    const Shape shapes[] = {
        {"rect across bytes", [] { fill_rect(3, 20, 10, 15); }},
        {"rect of whole bytes", [] { fill_rect(8, 23, 10, 15); }},
        {"rect in one byte", [] { fill_rect(9, 13, 10, 40); }},
        {"rect ending on a byte", [] { fill_rect(5, 15, 0, 3); }},
        {"small disc", [] { disc(37, 40, 5); }},
        {"large disc", [] { disc(300, 150, 60); }},
        {"clipped disc", [] { disc(2, 333, 9); }},
        {"shallow segment", [] { segment(10, 20, 300, 90, 4); }},
        {"steep segment", [] { segment(100, 10, 130, 300, 7); }},
        {"diagonal segment", [] { segment(50, 50, 150, 150, 3); }},
        {"falling segment", [] { segment(20, 300, 600, 30, 2); }},
        {"thin line", [] { segment(11, 7, 500, 120, 0); }},
        {"outline", [] {
             display.seg_x1 = 13, display.seg_y1 = 17, display.seg_x2 = 250, display.seg_y2 = 99;
             draw_rect_outline();
         }},
    };
    for (bool xor_mode : {false, true}) {
        for (const Shape& s : shapes) {
            SCOPED_TRACE(::testing::Message() << s.what << (xor_mode ? " XOR" : " OR"));
            const Outcome plain = draw(s.draw, xor_mode, true);
            const Outcome by_data = draw(s.draw, xor_mode, false);
            EXPECT_EQ(plain.planes, by_data.planes);
            EXPECT_EQ(std::memcmp(plain.gc, by_data.gc, sizeof plain.gc), 0);
            EXPECT_EQ(plain.map_mask, by_data.map_mask);
            EXPECT_NE(plain.planes, draw([] {}, xor_mode, true).planes);
            EXPECT_LE(by_data.register_writes, plain.register_writes);
        }
    }
    // A shape of many partial bytes: far fewer register writes.
    const Outcome plain = draw([] { disc(300, 150, 60); }, false, true);
    const Outcome by_data = draw([] { disc(300, 150, 60); }, false, false);
    EXPECT_LT(4 * by_data.register_writes, plain.register_writes);
}

TEST(SpanRuns, ErasingKeepsThePlainSpans) {
    // Erasing writes its colour through set/reset: the bit mask picks the
    // pixels, and the planes are the same either way.
    auto erase = [](bool plain_path) {
        fresh_display(pc::Adapter::Ega);
        set_graphics_mode();
        if (!plain_path) reset_write_state();
        set_erase_colour(5);
        pattern_planes();
        const uint64_t before = pc::ega.register_writes;
        disc(100, 100, 30);
        return std::make_pair(ega_snapshot(), pc::ega.register_writes - before);
    };
    const auto plain = erase(true);
    const auto other = erase(false);
    EXPECT_EQ(plain.first, other.first);
    EXPECT_EQ(plain.second, other.second);
}
