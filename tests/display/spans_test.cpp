// Spans, vertical lines, rectangles, outlines, thin lines and clearing on
// the EGA screen.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "display/display.h"
#include "display/display_test_util.h"
#include "pc/machine.h"

using namespace display_test;

namespace {

// The message row (pixel rows 336 to 349) is filled with a pattern that no
// primitive may touch.
void fill_message_row() {
    // Offsets 26880 (80 * 336) to 27999 are the 14 rows. The plane number is added so that a
    // mix-up of planes shows: byte 26880 holds 0 in plane 0 and 1 in plane 1.
    for (int p = 0; p < 4; ++p)
        for (int i = 26880; i < 28000; ++i) pc::ega.plane(p)[i] = static_cast<uint8_t>(i * 7 + p);
}

// Recomputes the pattern of fill_message_row, so the two formulas have to change together.
bool message_row_intact() {
    for (int p = 0; p < 4; ++p)
        for (int i = 26880; i < 28000; ++i)
            if (pc::ega.plane(p)[i] != static_cast<uint8_t>(i * 7 + p)) return false;
    return true;
}

// Each test starts on a blank screen with colour 15, which sets all four planes, and ends with a
// check of the message row. fresh_ega_screen wipes the pattern, so a test that calls it again must
// also call fill_message_row, or TearDown fails.
class Spans : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_ega_screen();
        fill_message_row();
        set_draw_colour(15);
    }
    void TearDown() override { EXPECT_TRUE(message_row_intact()); }
};

TEST_F(Spans, SpanBytesAndClipping) {
    struct Case {
        int x1, x2, y;
        int first, last;  // drawn x range, first > last: nothing
    } cases[] = {
        {3, 5, 100, 3, 5},          // inside one byte
        {9, 9, 100, 9, 9},          // one pixel
        {0, 7, 100, 0, 7},          // one whole byte
        {6, 17, 100, 6, 17},        // partial, whole, partial
        {8, 31, 100, 8, 31},        // whole bytes only
        {-100, 1000, 0, 0, 639},    // clipped both ends, bottom row
        {630, 700, 335, 630, 639},  // top row
        {-5, -1, 50, 1, 0},         // left of the area
        {640, 700, 50, 1, 0},       // right of the area
        {10, 20, 336, 1, 0},        // the message row is never touched
        {10, 20, -1, 1, 0},
        {10, 9, 50, 1, 0},          // empty span
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << ".." << c.x2 << " @" << c.y);
        fresh_ega_screen();
        fill_message_row();
        set_draw_colour(15);
        span(c.x1, c.x2, c.y);
        // The bounds are inclusive and y counts upwards from raster row 335, so y 335 is raster
        // row 0.
        Pixels expected = c.first <= c.last ? rect_pixels(c.first, c.last, c.y, c.y) : Pixels{};
        EXPECT_EQ(drawn_pixels(), expected);
        // The span leaves its arguments as they were.
        EXPECT_EQ(display.span_x1, c.x1);
        EXPECT_EQ(display.span_x2, c.x2);
        EXPECT_EQ(display.span_y, c.y);
    }
}

// The leftmost pixel of a byte is bit 7, so pixels 3 to 5 are 0x10, 0x08 and 0x04, together 0x1C.
// The register keeps the mask of the last partial byte: after 6 to 17 that is 0xC0, for pixels 16
// and 17.
TEST_F(Spans, SpanWithinOneByteUsesItsMask) {
    span(3, 5, 0);
    EXPECT_EQ(pc::ega.gc[pc::GC_BIT_MASK], 0x1C);
    EXPECT_EQ(pc::ega.plane(0)[80 * 335], 0x1C);
    span(6, 17, 1);
    // First partial byte, one whole byte, last partial byte.
    EXPECT_EQ(pc::ega.plane(2)[80 * 334 + 0], 0x03);
    EXPECT_EQ(pc::ega.plane(2)[80 * 334 + 1], 0xFF);
    EXPECT_EQ(pc::ega.plane(2)[80 * 334 + 2], 0xC0);
    EXPECT_EQ(pc::ega.gc[pc::GC_BIT_MASK], 0xC0);
}

TEST_F(Spans, WriteSpanPixelsIsUnclipped) {
    // The line editor's cursor writes on the message row directly.
    set_draw_colour(1);
    // The row here is a raster row from the top, unlike the y of span: 349 is the last message
    // row. Eight pixels from x 8 fill byte 1.
    write_span_pixels(349, 8, 8);
    EXPECT_EQ(pc::ega.plane(0)[80 * 349 + 1], 0xFF);
    // Colour 1 changes plane 0 only, so putting back this one pattern byte is enough for the check
    // in TearDown.
    pc::ega.plane(0)[80 * 349 + 1] = static_cast<uint8_t>((80 * 349 + 1) * 7);
}

TEST_F(Spans, VerticalLines) {
    // Pixel 7 is the last of its byte, hence the mask 0x01; the ends -5 and 400 are clipped to 0
    // and 335.
    draw_vertical_line(7, -5, 400);
    EXPECT_EQ(drawn_pixels(), rect_pixels(7, 7, 0, 335));
    EXPECT_EQ(pc::ega.gc[pc::GC_BIT_MASK], 0x01);
    for (int row = 0; row < 336; ++row) ASSERT_EQ(pc::ega.plane(1)[80 * row], 0x01);

    struct Case {
        int x, y1, y2;
        int from, to;  // drawn rows at x
    } cases[] = {
        {100, 10, 10, 10, 10}, {639, 0, 5, 0, 5}, {0, 330, 500, 330, 335},
        {-1, 0, 10, 1, 0},     {640, 0, 10, 1, 0}, {20, -10, -1, 1, 0}, {20, 336, 340, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ": " << c.y1 << ".." << c.y2);
        fresh_ega_screen();
        fill_message_row();
        set_draw_colour(15);
        draw_vertical_line(s16(c.x), s16(c.y1), s16(c.y2));
        EXPECT_EQ(drawn_pixels(), c.from <= c.to ? rect_pixels(c.x, c.x, c.from, c.to) : Pixels{});
    }
}

TEST_F(Spans, Rectangles) {
    struct Case {
        int x1, x2, y1, y2;
        Pixels expected;
    } cases[] = {
        {5, 5, 300, 1000, rect_pixels(5, 5, 300, 335)},  // column up to the top row
        {0, 9, -3, 2, rect_pixels(0, 9, 0, 2)},
        {0, 9, -3, -1, {}},
        {600, 700, 330, 340, rect_pixels(600, 639, 330, 335)},
        {640, 700, 0, 10, {}},
        {-20, -1, 0, 10, {}},
        {10, 20, 336, 340, {}},
        {-10, 3, 100, 101, rect_pixels(0, 3, 100, 101)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << ".." << c.x2 << " x " << c.y1 << ".." << c.y2);
        fresh_ega_screen();
        fill_message_row();
        set_draw_colour(15);
        fill_rect(s16(c.x1), s16(c.x2), s16(c.y1), s16(c.y2));
        EXPECT_EQ(drawn_pixels(), c.expected);
    }
}

TEST_F(Spans, RectangleWithHugeTopStopsAtTheTopRow) {
    // 32767 is the largest 16-bit value: a 16-bit row counter running up to it would wrap to
    // -32768 instead of passing it, so the top has to be clipped before the loop.
    fill_rect(100, 110, 330, 32767);
    EXPECT_EQ(drawn_pixels(), rect_pixels(100, 110, 330, 335));
    // The row loop ended at the area's top row, not at y2.
    EXPECT_EQ(display.span_y, 335);
    fill_rect(0, 1, -32768, 32767);
    EXPECT_EQ(display.span_y, 335);
}

TEST_F(Spans, RectangleOutline) {
    // draw_rect_outline takes no arguments; it reads its two corners from these fields, which must
    // be set first.
    display.seg_x1 = 10, display.seg_y1 = 20, display.seg_x2 = 30, display.seg_y2 = 25;
    draw_rect_outline();
    Pixels expected = rect_pixels(10, 30, 20, 20);
    for (auto p : rect_pixels(10, 30, 25, 25)) expected.insert(p);
    for (auto p : rect_pixels(10, 10, 20, 25)) expected.insert(p);
    for (auto p : rect_pixels(30, 30, 20, 25)) expected.insert(p);
    EXPECT_EQ(drawn_pixels(), expected);

    // The screen edge frame of the title: clipped nowhere.
    fresh_ega_screen();
    fill_message_row();
    set_draw_colour(3);
    display.seg_x1 = 0, display.seg_y1 = 0, display.seg_x2 = 639, display.seg_y2 = 335;
    draw_rect_outline();
    // The sides add 334 rows each, not 336, because their corner pixels already belong to the top
    // and bottom lines.
    EXPECT_EQ(drawn_pixels().size(), 2u * 640 + 2u * 334);
}

// dy is a size without sign; rising gives the direction. A tie stays on the row the line is
// leaving: with dy 1 and dx 6 from (10,3), x 13 lies at exactly 3.5 and stays on 3, and x 14 is
// the first pixel on 4.
TEST_F(Spans, ThinLines) {
    struct Case {
        int x0, y0, x_end, dy, dx;
        bool rising;
        Pixels expected;
    } cases[] = {
        {0, 0, 4, 2, 4, true, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 10, 4, 2, 4, false, {{0, 10}, {1, 10}, {2, 9}, {3, 9}, {4, 8}}},
        {5, 5, 9, 0, 4, true, rect_pixels(5, 9, 5, 5)},
        {0, 0, 3, 3, 3, true, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 1, 1, 1, true, {{0, 0}, {1, 1}}},
        {10, 3, 16, 1, 6, true, {{10, 3}, {11, 3}, {12, 3}, {13, 3}, {14, 4}, {15, 4}, {16, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x0 << "," << c.y0 << ") to " << c.x_end);
        fresh_ega_screen();
        fill_message_row();
        set_draw_colour(15);
        draw_thin_line(s16(c.x0), s16(c.y0), s16(c.x_end), s16(c.dy), s16(c.dx), c.rising);
        EXPECT_EQ(drawn_pixels(), c.expected);
    }
}

TEST_F(Spans, ClearDrawingAreaInAnyState) {
    std::function<void()> states[] = {
        [] { set_draw_colour(5); },
        [] { set_erase_colour(3); },
        [] { set_xor_mode(); set_draw_colour(9); },
        [] { set_xor_mode(); set_erase_colour(15); },
        [] { draw_char_cell_ega('A', 0x0F, 3, 3); },
    };
    for (auto& state : states) {
        fresh_ega_screen();
        fill_message_row();
        set_draw_colour(15);
        // Colour 15 sets every plane of the area, so a plane the clear leaves out would show.
        fill_rect(0, 639, 0, 335);
        // The state is set after the fill, so that it is what clear_drawing_area meets.
        state();
        clear_drawing_area();
        EXPECT_TRUE(drawn_pixels().empty());
        // Checked in each round, since the next fresh_ega_screen would wipe the evidence.
        EXPECT_TRUE(message_row_intact());
        // Ends the XOR mode that two of the states set, so it does not carry over into the next
        // round's fill.
        set_replace_mode();
    }
}

} // namespace
