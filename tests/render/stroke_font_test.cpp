// The stroke font's packed tables: coverage, the three glyphs given exactly,
// the well-formed point lists, their extents and boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "render/stroke_font.h"

namespace {

// Codes 0x21 to 0xAF make 143 and 0xE0 to 0xFE make 31, so the font holds 174 glyphs; widening a
// range here also means changing STROKE_FONT_GLYPH_COUNT.
bool covered(int code) { return (code >= 0x21 && code <= 0xAF) || (code >= 0xE0 && code <= 0xFE); }

struct Point {
    int x, y;
    bool lifted;  // a pen lift stands before this point
};

// The points of a glyph, read by its segment count the way the drawer
// reads them; `bytes` gets the count of bytes consumed.
std::vector<Point> glyph_points(int code, size_t* bytes = nullptr) {
    // The table stores no list length: the segment count alone says where a glyph ends, so a wrong
    // count makes the walk stop short or run into the next glyph.
    const uint8_t* start = stroke_font.glyph_points + stroke_font.glyph_offsets[code];
    const uint8_t* p = start;
    std::vector<Point> out;
    int n = stroke_font.glyph_segment_counts[code];
    // A code without a glyph returns before `bytes` is written, so callers must set their count to
    // 0 beforehand.
    if (n == 0) return out;
    // Coordinates are signed bytes: 0xFA is -6.
    out.push_back({int8_t(p[0]), int8_t(p[1]), false});
    p += 2;
    for (int k = 0; k < n; ++k) {
        bool lifted = false;
        // The marker is compared as a raw byte in the x position. It cannot be mistaken for a
        // coordinate, because x stays within -6..6. A lift adds three bytes and a start point but
        // no segment: 'A' has 6 segments and one lift, so 2 + 6 * 2 + 3 = 17 bytes.
        if (p[0] == GLYPH_PEN_UP) {
            out.push_back({int8_t(p[1]), int8_t(p[2]), true});
            p += 3;
            lifted = true;
        }
        (void)lifted;
        out.push_back({int8_t(p[0]), int8_t(p[1]), false});
        p += 2;
    }
    if (bytes) *bytes = size_t(p - start);
    return out;
}

// Walks the glyph once for its length, then copies the raw bytes, pen lifts included. A code
// without a glyph gives an empty vector.
std::vector<uint8_t> glyph_bytes(int code) {
    size_t n = 0;
    glyph_points(code, &n);
    const uint8_t* p = stroke_font.glyph_points + stroke_font.glyph_offsets[code];
    return std::vector<uint8_t>(p, p + n);
}

TEST(StrokeFont, CoversExactlyTheListedCodes) {
    int glyphs = 0;
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(stroke_font.glyph_segment_counts[c] != 0, covered(c));
        glyphs += stroke_font.glyph_segment_counts[c] != 0;
    }
    EXPECT_EQ(glyphs, STROKE_FONT_GLYPH_COUNT);
    // These four codes lie just outside the two covered ranges, and has_glyph must agree with the
    // segment counts there.
    EXPECT_FALSE(has_glyph(0x20));
    EXPECT_FALSE(has_glyph(0xB0));
    EXPECT_FALSE(has_glyph(0xDF));
    EXPECT_FALSE(has_glyph(0xFF));
}

TEST(StrokeFont, TheCapitalAIsStoredAsGiven) {
    const std::vector<uint8_t> expected = {0xFC, 0xFA, 0xFC, 0x04, 0xFE, 0x06, 0x02, 0x06, 0x04,
                                           0x04, 0x04, 0xFA, 0x80, 0xFC, 0x00, 0x04, 0x00};
    EXPECT_EQ(stroke_font.glyph_segment_counts['A'], 6);
    EXPECT_EQ(glyph_bytes('A'), expected);
}

TEST(StrokeFont, TheCapitalIAndTheFullStopAreStoredAsGiven) {
    const std::vector<uint8_t> capital_i = {0xFE, 6, 2, 6, 0x80, 0, 6, 0, 0xFA, 0x80, 0xFE, 0xFA, 2, 0xFA};
    EXPECT_EQ(stroke_font.glyph_segment_counts['I'], 3);
    EXPECT_EQ(glyph_bytes('I'), capital_i);
    // The dot is one segment of zero length at (0, -6); it still needs a count of 1, since a count
    // of 0 means no glyph.
    const std::vector<uint8_t> full_stop = {0, 0xFA, 0, 0xFA};
    EXPECT_EQ(stroke_font.glyph_segment_counts['.'], 1);
    EXPECT_EQ(glyph_bytes('.'), full_stop);
}

TEST(StrokeFont, PointListsAreContiguousInCodeOrderAndFillTheTable) {
    size_t next = 0;
    for (int c = 0; c < 256; ++c) {
        if (!has_glyph(uint8_t(c))) continue;
        SCOPED_TRACE(c);
        // Each offset must equal the bytes used by all earlier glyphs, so lengthening one glyph
        // moves the offsets of those after it.
        EXPECT_EQ(stroke_font.glyph_offsets[c], next);
        size_t n = 0;
        glyph_points(c, &n);
        next += n;
        // A list never ends in a pen lift and never has two lifts together.
        const uint8_t* p = stroke_font.glyph_points + stroke_font.glyph_offsets[c];
        // The last two bytes are the end point of the final segment, so this one is its x.
        EXPECT_NE(p[n - 2], GLYPH_PEN_UP);
    }
    EXPECT_EQ(next, size_t(STROKE_FONT_POINT_BYTES));
}

TEST(StrokeFont, PointsStayInsideTheExtents) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        for (const Point& p : glyph_points(c)) {
            EXPECT_GE(p.x, -6);
            EXPECT_LE(p.x, 6);
            EXPECT_GE(p.y, -10);
            EXPECT_LE(p.y, 10);
        }
    }
    // Capitals and digits keep to x -4..4 and y -6..6, and sit on the baseline.
    std::string plain = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char ch : plain) {
        SCOPED_TRACE(ch);
        int low = 99, high = -99;
        for (const Point& p : glyph_points(uint8_t(ch))) {
            EXPECT_GE(p.x, -4);
            EXPECT_LE(p.x, 4);
            EXPECT_GE(p.y, -6);
            EXPECT_LE(p.y, 6);
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
        // Equality, not just a bound: every capital and digit must touch both the baseline at -6
        // and the cap height at 6.
        EXPECT_EQ(low, -6);
        EXPECT_EQ(high, 6);
    }
    // Lower case without ascenders keeps to the x-height and the descenders.
    for (char ch : std::string("acemnorsuvwxz")) {
        SCOPED_TRACE(ch);
        for (const Point& p : glyph_points(uint8_t(ch))) {
            EXPECT_LE(p.y, 2);
            EXPECT_GE(p.y, -6);
        }
    }
    for (char ch : std::string("gjpqy")) {
        SCOPED_TRACE(ch);
        int low = 99;
        for (const Point& p : glyph_points(uint8_t(ch))) low = std::min(low, p.y);
        // Descenders reach exactly 4 units below the baseline.
        EXPECT_EQ(low, -10);
    }
}

TEST(StrokeFont, BoxesEncloseEveryPointTightly) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        std::vector<Point> pts = glyph_points(c);
        const GlyphBox& b = stroke_font.glyph_boxes[c];
        if (pts.empty()) {
            // The OR is 0 only when all four sides are 0.
            EXPECT_EQ(b.x1 | b.y1 | b.x2 | b.y2, 0);
            continue;
        }
        int x1 = 99, y1 = 99, x2 = -99, y2 = -99;
        for (const Point& p : pts) {
            x1 = std::min(x1, p.x);
            y1 = std::min(y1, p.y);
            x2 = std::max(x2, p.x);
            y2 = std::max(y2, p.y);
        }
        EXPECT_EQ(b.x1, x1);
        EXPECT_EQ(b.y1, y1);
        EXPECT_EQ(b.x2, x2);
        EXPECT_EQ(b.y2, y2);
    }
}

// Shapes are compared as whole byte lists; building the string from iterators keeps the zero bytes
// that coordinates contain.
TEST(StrokeFont, NoTwoCharactersShareAShape) {
    std::set<std::string> seen;
    for (int c = 0; c < 256; ++c) {
        if (!has_glyph(uint8_t(c))) continue;
        SCOPED_TRACE(c);
        std::vector<uint8_t> b = glyph_bytes(c);
        EXPECT_TRUE(seen.insert(std::string(b.begin(), b.end())).second);
    }
}

// Changing a base letter's strokes means changing its accented forms too, because they hold their
// own copy of its bytes.
TEST(StrokeFont, AccentedLettersKeepTheirBaseLetter) {
    // An accented letter starts with its base letter's strokes.
    const std::pair<uint8_t, char> pairs[] = {
        {0x80, 'C'}, {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x86, 'a'},
        {0x87, 'c'}, {0x88, 'e'}, {0x89, 'e'}, {0x8A, 'e'}, {0x8E, 'A'}, {0x8F, 'A'}, {0x90, 'E'},
        {0x93, 'o'}, {0x94, 'o'}, {0x95, 'o'}, {0x96, 'u'}, {0x97, 'u'}, {0x98, 'y'}, {0x99, 'O'},
        {0x9A, 'U'}, {0xA0, 'a'}, {0xA2, 'o'}, {0xA3, 'u'}, {0xA4, 'n'}, {0xA5, 'N'},
    };
    for (auto [accented, base] : pairs) {
        SCOPED_TRACE(int(accented));
        std::vector<uint8_t> a = glyph_bytes(accented), b = glyph_bytes(uint8_t(base));
        // Stops the test here if the accented list is not longer, which keeps the reads of `a`
        // below in bounds.
        ASSERT_GT(a.size(), b.size());
        for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
        // The accent must begin with a lift, or a line would join it to the letter's last point.
        EXPECT_EQ(a[b.size()], GLYPH_PEN_UP);
    }
}

} // namespace
