// Thick segments: the fills, their square ends, clipping and the overflow
// rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/display_test_util.h"
#include "pc/machine.h"

using namespace display_test;

namespace {

class ThickSegments : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    static void fresh() {
        fresh_ega_screen();
        set_draw_colour(1);
    }
    static Pixels draw(int x1, int y1, int x2, int y2, int w) {
        fresh();
        segment(x1, y1, x2, y2, w);
        return drawn_pixels();
    }
};

struct Seg {
    int x1, y1, x2, y2, w;
};

// Segments of every kind: shallow and steep, rising and falling, 45
// degrees, zero width, clipped at every edge.
const Seg SEGMENTS[] = {
    {100, 100, 200, 150, 5},  {100, 100, 130, 250, 4},  {100, 250, 300, 200, 7},
    {200, 300, 230, 40, 3},   {50, 50, 150, 150, 1},    {50, 150, 150, 50, 6},
    {300, 100, 420, 101, 12}, {300, 100, 301, 300, 9},  {10, 10, 630, 330, 2},
    {20, 300, 400, 30, 0},    {20, 30, 40, 300, 0},     {-80, -40, 200, 180, 8},
    {400, 120, 900, 200, 10}, {100, -60, 300, 500, 4},  {500, 400, 620, -30, 11},
    {-300, 350, 700, -20, 3}, {200, 200, 260, 230, 131}, {320, 168, 321, 170, 2},
    {600, 10, 680, 60, 20},   {0, 0, 639, 335, 0},      {30, 310, 300, 335, 15},
};

TEST_F(ThickSegments, AxisParallelSegmentsAreRectangles) {
    EXPECT_EQ(draw(10, 10, 10, 50, 3), rect_pixels(7, 13, 10, 50));
    EXPECT_EQ(draw(10, 50, 10, 10, 3), rect_pixels(7, 13, 10, 50));
    EXPECT_EQ(draw(-50, 20, 100, 20, 2), rect_pixels(0, 100, 18, 22));
    EXPECT_EQ(draw(100, 20, -50, 20, 2), rect_pixels(0, 100, 18, 22));
    EXPECT_EQ(draw(5, 5, 5, 5, 0), rect_pixels(5, 5, 5, 5));
    EXPECT_EQ(draw(639, -10, 639, 400, 0), rect_pixels(639, 639, 0, 335));
}

TEST_F(ThickSegments, ExchangedEndPointsDrawTheSamePixels) {
    for (const Seg& s : SEGMENTS) {
        SCOPED_TRACE(::testing::Message() << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2 << " w " << s.w);
        EXPECT_EQ(draw(s.x1, s.y1, s.x2, s.y2, s.w), draw(s.x2, s.y2, s.x1, s.y1, s.w));
    }
}

TEST_F(ThickSegments, EveryRowIsDrawnOnce) {
    // In XOR mode a row drawn twice would vanish.
    for (const Seg& s : SEGMENTS) {
        SCOPED_TRACE(::testing::Message() << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2 << " w " << s.w);
        Pixels plain = draw(s.x1, s.y1, s.x2, s.y2, s.w);
        fresh();
        set_xor_mode();
        set_draw_colour(1);
        segment(s.x1, s.y1, s.x2, s.y2, s.w);
        set_replace_mode();
        EXPECT_EQ(drawn_pixels(), plain);
    }
}

// The band of half-width w with square ends: every pixel drawn lies close to
// it and every pixel well inside it is drawn, also where it was clipped.
TEST_F(ThickSegments, BandWithSquareEnds) {
    for (const Seg& s : SEGMENTS) {
        if (s.x1 == s.x2 || s.y1 == s.y2) continue;
        SCOPED_TRACE(::testing::Message() << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2 << " w " << s.w);
        Pixels pixels = draw(s.x1, s.y1, s.x2, s.y2, s.w);
        double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
        double length = std::hypot(dx, dy);
        double ux = dx / length, uy = dy / length;
        int w = std::min(s.w, CIRCLE_MAX_RADIUS);
        for (int y = 0; y < 336; ++y)
            for (int x = 0; x < 640; ++x) {
                double along = (x - s.x1) * ux + (y - s.y1) * uy;
                double across = std::abs((x - s.x1) * uy - (y - s.y1) * ux);
                bool drawn = pixels.count({x, y});
                if (drawn) {
                    ASSERT_LE(across, w + 1.5) << x << "," << y;
                    ASSERT_GE(along, -2.0) << x << "," << y;
                    ASSERT_LE(along, length + 2.0) << x << "," << y;
                } else if (across <= w - 1.5 && along >= 2.0 && along <= length - 2.0) {
                    FAIL() << "missing " << x << "," << y;
                }
            }
    }
}

TEST_F(ThickSegments, ZeroWidth) {
    // Shallow: the thin line.
    Pixels thin;
    for (const Seg& s : {Seg{10, 20, 300, 150, 0}, Seg{10, 200, 300, 150, 0}, Seg{0, 0, 4, 2, 0}}) {
        fresh();
        bool rising = s.y2 > s.y1;
        draw_thin_line(s16(s.x1), s16(s.y1), s16(s.x2), s16(std::abs(s.y2 - s.y1)), s16(s.x2 - s.x1), rising);
        thin = drawn_pixels();
        EXPECT_EQ(draw(s.x1, s.y1, s.x2, s.y2, 0), thin);
    }
    EXPECT_EQ(thin, (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    // Steep: one short run a row.
    EXPECT_EQ(draw(10, 10, 12, 15, 0), (Pixels{{10, 10}, {10, 11}, {11, 12}, {11, 13}, {12, 14}, {12, 15}}));
    EXPECT_EQ(draw(10, 15, 12, 10, 0), (Pixels{{12, 10}, {12, 11}, {11, 12}, {11, 13}, {10, 14}, {10, 15}}));
    Pixels steep = draw(100, 20, 140, 300, 0);
    for (int y = 20; y <= 300; ++y) {
        int count = 0;
        for (int x = 0; x < 640; ++x) count += steep.count({x, y});
        ASSERT_EQ(count, 1) << y;
    }
    EXPECT_TRUE(steep.count({100, 20}));
    EXPECT_TRUE(steep.count({140, 300}));
}

TEST_F(ThickSegments, DiagonalWithSquareEnds) {
    EXPECT_EQ(find_perpendicular_offset(10, 10, 1).p, 1);
    EXPECT_EQ(find_perpendicular_offset(10, 10, 1).q, 1);
    Pixels expected = {{101, 99}};
    for (int x = 100; x <= 102; ++x) expected.insert({x, 100});
    for (int y = 101; y <= 109; ++y)
        for (int x = y - 2; x <= y + 2; ++x) expected.insert({x, y});
    for (int x = 108; x <= 110; ++x) expected.insert({x, 110});
    expected.insert({109, 111});
    EXPECT_EQ(draw(100, 100, 110, 110, 1), expected);
    // Falling: the mirror image.
    Pixels mirrored;
    for (auto [x, y] : expected) mirrored.insert({x, 210 - y});
    EXPECT_EQ(draw(100, 110, 110, 100, 1), mirrored);
}

// The parallelogram fill with its square ends, row by row: shallow and
// steep, rising and falling.
TEST_F(ThickSegments, ParallelogramRows) {
    struct Row {
        int y, x1, x2;
    };
    struct Case {
        Seg s;
        std::vector<Row> rows;
    } cases[] = {
        // Offset (1, 2): V0 (101, 98), VL (99, 102), VR (111, 102), VT (109, 106).
        {{100, 100, 110, 104, 2},
         {{98, 101, 102}, {99, 100, 105}, {100, 100, 107}, {101, 99, 110}, {102, 99, 111},
          {103, 100, 110}, {104, 103, 110}, {105, 105, 109}, {106, 108, 109}}},
        // Offset (2, 1).
        {{100, 100, 104, 110, 2},
         {{99, 101, 102}, {100, 99, 103}, {101, 98, 103}, {102, 99, 103}, {103, 99, 104},
          {104, 99, 104}, {105, 100, 105}, {106, 100, 105}, {107, 101, 105}, {108, 101, 106},
          {109, 101, 106}, {110, 102, 105}, {111, 102, 103}}},
        // Falling: V0 (109, 98), VL (99, 102), VR (111, 102), VT (101, 106).
        {{100, 104, 110, 100, 2},
         {{98, 108, 109}, {99, 105, 110}, {100, 103, 110}, {101, 100, 111}, {102, 99, 111},
          {103, 100, 110}, {104, 100, 107}, {105, 101, 105}, {106, 101, 102}}},
    };
    for (const Case& c : cases) {
        const Seg& s = c.s;
        SCOPED_TRACE(::testing::Message() << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2);
        Pixels expected;
        for (const Row& r : c.rows)
            for (auto p : rect_pixels(r.x1, r.x2, r.y, r.y)) expected.insert(p);
        EXPECT_EQ(draw(s.x1, s.y1, s.x2, s.y2, s.w), expected);
    }
}

TEST_F(ThickSegments, PerpendicularOffsets) {
    struct Case {
        int dx, h, w, p, q;
    } cases[] = {
        {10, 10, 1, 1, 1}, {100, 1, 0, 0, 0}, {1, 100, 0, 0, 0}, {100, 1, 2, 0, 2},
        {1, 100, 2, 2, 0}, {50, 50, 10, 7, 7},
        // A long segment: the 16-bit error term wraps and decides the offset.
        {27976, 2027, 10, 1, 10},
    };
    for (auto c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << " " << c.h << " w " << c.w);
        PerpendicularOffset o = find_perpendicular_offset(s16(c.dx), s16(c.h), s16(c.w));
        EXPECT_EQ(o.p, c.p);
        EXPECT_EQ(o.q, c.q);
        // Within the pen's squared limit.
        EXPECT_LE(o.p * o.p + o.q * o.q, c.w * (c.w + 1));
    }
}

TEST_F(ThickSegments, ClippingRewritesTheEndPoints) {
    struct Case {
        Seg in;
        int x1, y1, x2, y2;
    } cases[] = {
        // Rising from below left: moved to start at x = -2 by the left clip.
        {{-50, -50, 100, 100, 2}, -2, -2, 100, 100},
        // Ends exactly on the widened edges: not clipped.
        {{100, 100, 642, 200, 3}, 100, 100, 642, 200},
        {{100, 100, 300, 338, 3}, 100, 100, 300, 338},
        {{-3, 300, 200, -3, 3}, -3, 300, 200, -3},
        // One beyond them: clipped.
        {{100, 100, 643, 200, 3}, 100, 100, 642, 200},
        {{100, 100, 300, 339, 3}, 100, 100, 299, 338},
        // Ordered left to right first.
        {{300, 20, 10, 40, 1}, 10, 40, 300, 20},
    };
    for (auto c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x1 << "," << c.in.y1 << " " << c.in.x2 << "," << c.in.y2);
        draw(c.in.x1, c.in.y1, c.in.x2, c.in.y2, c.in.w);
        EXPECT_EQ(display.seg_x1, c.x1);
        EXPECT_EQ(display.seg_y1, c.y1);
        EXPECT_EQ(display.seg_x2, c.x2);
        EXPECT_EQ(display.seg_y2, c.y2);
    }
}

TEST_F(ThickSegments, RejectedSegmentsDrawNothing) {
    const Seg cases[] = {
        {-100, 10, -3, 100, 2},    // left of the widened area
        {10, -100, 100, -3, 2},    // below it
        {642, 10, 700, 100, 2},    // right of it
        {10, 338, 100, 400, 2},    // above it
        {-200, 100, 100, 500, 1},  // passes the top-left corner outside
        {500, -100, 700, 20, 1},   // passes the bottom-right corner outside
    };
    for (const Seg& s : cases) {
        SCOPED_TRACE(::testing::Message() << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2);
        EXPECT_TRUE(draw(s.x1, s.y1, s.x2, s.y2, s.w).empty());
    }
}

TEST_F(ThickSegments, ClipOverflowAbandonsTheSegment) {
    // Each of these crosses the drawing area, but a clip shift leaves the
    // signed 16-bit range, so nothing of it is drawn.
    const Seg cases[] = {
        {-1000, -32700, 5, 300, 0},   // left clip of a rising segment
        {-1000, -32700, 5, 300, 1},
        {630, 335, 2832, -32700, 0},  // right clip of a falling segment
        {2832, -32700, 630, 335, 2},
    };
    for (const Seg& s : cases) {
        SCOPED_TRACE(::testing::Message() << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2);
        EXPECT_TRUE(draw(s.x1, s.y1, s.x2, s.y2, s.w).empty());
    }
    // The same geometry a little shorter is drawn.
    EXPECT_FALSE(draw(-1000, -32000, 5, 300, 0).empty());
    EXPECT_FALSE(draw(630, 335, 2832, -32000, 0).empty());

    // The rounding 1 can be the overflow: a shift of 32766.85 rounds to
    // 32767 and is drawn, one of 32767.84 would round to 32768.
    EXPECT_FALSE(draw(-1100, -32768, 4, 118, 0).empty());
    EXPECT_EQ(display.seg_x1, 0);
    EXPECT_EQ(display.seg_y1, 0);
    EXPECT_TRUE(draw(-1100, -32768, 4, 119, 0).empty());
}

TEST_F(ThickSegments, HalfWidthIsLimitedToTheTables) {
    Pixels largest = draw(100, 50, 500, 250, 131);
    for (int w : {132, 500, 32767, -1}) {
        SCOPED_TRACE(w);
        EXPECT_EQ(draw(100, 50, 500, 250, w), largest);
    }
    // Axis-parallel segments and their rectangles too.
    EXPECT_EQ(draw(300, 10, 300, 300, 200), rect_pixels(169, 431, 10, 300));
    EXPECT_EQ(draw(10, 100, 600, 100, 1000), rect_pixels(10, 600, 0, 231));
}

TEST_F(ThickSegments, ExtremeCoordinatesStaySafe) {
    // No crash, no endless loop, nothing outside the area; what is drawn
    // is the clipped segment.
    // 45 degrees across the whole area, clipped to (-131, -131) .. (466,
    // 466): every row from y - 185 to y + 185.  Falling, the line x + y = -1
    // clipped to (-131, 130) .. (130, -131): the corner where x + y <= 184.
    Pixels rising_band, falling_band;
    for (int y = 0; y < 336; ++y)
        for (int x = 0; x < 640; ++x) {
            if (std::abs(x - y) <= 185) rising_band.insert({x, y});
            if (x + y <= 184) falling_band.insert({x, y});
        }
    struct Case {
        Seg s;
        Pixels expected;
    } cases[] = {
        {{-32768, -32768, 32767, 32767, 131}, rising_band},
        {{-32768, 32767, 32767, -32768, 131}, falling_band},
        // Nearly horizontal over 65535 pixels: clipped to the row y = 1.
        {{-32768, 0, 32767, 1, 0}, rect_pixels(0, 639, 1, 1)},
        // Nearly vertical: clipped to the column x = 1.
        {{0, -32768, 1, 32767, 0}, rect_pixels(1, 1, 0, 335)},
        // Wholly right of the area.
        {{32700, 100, 32767, 200, 100}, {}},
        // The left clip's shift does not fit in 16 bits.
        {{-32768, -32768, -32767, 32767, 5}, {}},
    };
    for (const Case& c : cases) {
        const Seg& s = c.s;
        SCOPED_TRACE(::testing::Message() << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2);
        fresh();
        for (int p = 0; p < 4; ++p)
            for (int i = 26880; i < 28000; ++i) pc::ega.plane(p)[i] = 0xA5;
        segment(s.x1, s.y1, s.x2, s.y2, s.w);
        EXPECT_EQ(drawn_pixels(), c.expected);
        for (int p = 0; p < 4; ++p)
            for (int i = 26880; i < 28000; ++i) ASSERT_EQ(pc::ega.plane(p)[i], 0xA5) << i;
    }
}

TEST_F(ThickSegments, EndsNearThe16BitLimitsAreNotRejected) {
    // x1 - w and x2 + w lie beyond the 16-bit range here; the segments
    // still cross the area and are drawn, clipped to the widened area.
    for (const Seg& s : {Seg{-32700, 0, 500, 200, 131}, Seg{32767, 300, 100, 10, 50}}) {
        SCOPED_TRACE(::testing::Message() << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2);
        EXPECT_FALSE(draw(s.x1, s.y1, s.x2, s.y2, s.w).empty());
    }
    EXPECT_EQ(display.seg_x2, 639 + 50);
}

// Many segments of every slope and width, some far off the area, each
// toggled onto the screen by XOR (so every pixel of every segment counts,
// an overlap included), pinned down by a hash of the planes, the number of
// register writes and the rewritten end points.  The values were taken
// from the plain row-by-row edge stepping: the faster stepping must give
// the same rows.
TEST_F(ThickSegments, ScatteredSegmentsKeepTheirRows) {
    uint32_t rng = 2024;
    auto next = [&rng](int n) {
        rng = rng * 1103515245u + 12345u;
        return int((rng >> 8) % uint32_t(n));
    };
    set_xor_mode();
    set_draw_colour(5);
    const uint64_t writes_before = pc::ega.register_writes;
    uint64_t ends = 1469598103934665603ull;
    for (int k = 0; k < 3000; ++k) {
        const int x1 = next(900) - 130, y1 = next(600) - 130;
        // Mostly short segments (as at high zooms), some long ones.
        const int reach = k % 5 == 0 ? 700 : 40;
        const int x2 = x1 + next(2 * reach + 1) - reach, y2 = y1 + next(2 * reach + 1) - reach;
        const int w = k % 3 == 0 ? 0 : k % 7 == 0 ? next(40) : next(6);
        segment(x1, y1, x2, y2, w);
        for (int16_t v : {display.seg_x1, display.seg_y1, display.seg_x2, display.seg_y2})
            ends = (ends ^ uint16_t(v)) * 1099511628211ull;
    }
    uint64_t planes = 1469598103934665603ull;
    for (uint8_t b : ega_snapshot()) planes = (planes ^ b) * 1099511628211ull;
    EXPECT_EQ(planes, 0xa224dbd839950153ull);
    EXPECT_EQ(ends, 0xaa70419941c629f5ull);
    EXPECT_EQ(pc::ega.register_writes - writes_before, 2821u);
}

} // namespace
