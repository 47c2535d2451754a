// Circle span tables and filled discs.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/display_test_util.h"
#include "pc/machine.h"

using namespace display_test;

namespace {

class Circles : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_ega_screen();
        set_draw_colour(1);
    }
};

int list_length(int r) {
    int end = r == CIRCLE_MAX_RADIUS ? CIRCLE_SPAN_BYTES_SIZE : display.circle_list_offsets[r + 1];
    return end - display.circle_list_offsets[r];
}

TEST_F(Circles, Tables) {
    EXPECT_EQ(display.circle_list_offsets[CIRCLE_MAX_RADIUS] + list_length(CIRCLE_MAX_RADIUS),
              CIRCLE_SPAN_BYTES_SIZE);
    EXPECT_EQ(display.circle_radius_limits[10], 110);
    const uint8_t* r10 = display.circle_span_bytes + display.circle_list_offsets[10];
    EXPECT_EQ(std::vector<int>(r10, r10 + 4), (std::vector<int>{3, 5, 6, 7}));
    EXPECT_EQ(display.circle_span_bytes[0], 0);
    struct { int r, entries; } lengths[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {10, 4}, {11, 4}, {50, 16}, {100, 30}, {131, 40}};
    for (auto l : lengths) EXPECT_EQ(list_length(l.r), l.entries) << l.r;

    // Every entry is the largest b within the limit, down to the 45-degree point.
    for (int r = 1; r <= CIRCLE_MAX_RADIUS; ++r) {
        int limit = r * (r + 1);
        ASSERT_EQ(display.circle_radius_limits[r], limit);
        const uint8_t* list = display.circle_span_bytes + display.circle_list_offsets[r];
        int n = list_length(r);
        for (int i = 0; i < n; ++i) {
            int a = r - i, b = list[i];
            ASSERT_LE(a * a + b * b, limit) << r << " " << a;
            ASSERT_GT(a * a + (b + 1) * (b + 1), limit) << r << " " << a;
            ASSERT_EQ(a - 1 < b, i == n - 1) << r << " " << a;
        }
    }
}

TEST_F(Circles, SmallBuildMatchesTheFullOne) {
    DisplayState full = display;
    reset_display_state();
    build_circle_tables_small();
    for (int r = 0; r < CIRCLE_SMALL_RADIUS_COUNT; ++r) {
        ASSERT_EQ(display.circle_radius_limits[r], full.circle_radius_limits[r]);
        ASSERT_EQ(display.circle_list_offsets[r], full.circle_list_offsets[r]);
    }
    int small_bytes = display.circle_list_offsets[11] + list_length(11);
    EXPECT_EQ(0, std::memcmp(display.circle_span_bytes, full.circle_span_bytes, small_bytes));
    // A rebuild changes nothing.
    build_circle_tables();
    EXPECT_EQ(0, std::memcmp(display.circle_span_bytes, full.circle_span_bytes, CIRCLE_SPAN_BYTES_SIZE));
    EXPECT_EQ(0, std::memcmp(display.circle_list_offsets, full.circle_list_offsets, sizeof full.circle_list_offsets));
}

// Every disc, drawn in XOR mode (so that a row drawn twice would vanish),
// is exactly the set of pixels within r(r+1) of its centre.
TEST_F(Circles, EveryRadiusIsTheExactDiscWithEachRowOnce) {
    const int xc = 320, yc = 168;
    for (int r = 0; r <= CIRCLE_MAX_RADIUS; ++r) {
        clear_drawing_area();
        set_xor_mode();
        set_draw_colour(2);
        disc(xc, yc, r);
        set_replace_mode();
        int limit = r * (r + 1);
        for (int y = yc - r - 2; y <= yc + r + 2; ++y)
            for (int x = xc - r - 2; x <= xc + r + 2; ++x) {
                int dx = x - xc, dy = y - yc;
                ASSERT_EQ(ega_pixel(x, y), dx * dx + dy * dy <= limit ? 2 : 0)
                    << "r " << r << " at " << dx << "," << dy;
            }
        EXPECT_EQ(display.seg_x1, xc);
        EXPECT_EQ(display.seg_y1, yc);
    }
}

TEST_F(Circles, RadiusTenRows) {
    disc(100, 100, 10);
    const int half_width[11] = {10, 10, 10, 10, 9, 9, 8, 7, 6, 5, 3};
    for (int dy = -12; dy <= 12; ++dy) {
        int expected = std::abs(dy) <= 10 ? half_width[std::abs(dy)] : -1;
        for (int x = 80; x <= 120; ++x)
            ASSERT_EQ(ega_pixel(x, 100 + dy), std::abs(x - 100) <= expected ? 1 : 0) << x << "," << dy;
    }
}

TEST_F(Circles, SmallDiscs) {
    disc(5, 6, 0);
    auto pixels = ega_drawing_pixels();
    int count = 0;
    for (uint8_t p : pixels) count += p != 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ega_pixel(5, 6), 1);

    clear_drawing_area();
    set_draw_colour(1);
    disc(50, 50, 1);
    count = 0;
    for (int y = 45; y <= 55; ++y)
        for (int x = 45; x <= 55; ++x) {
            bool inside = std::abs(x - 50) <= 1 && std::abs(y - 50) <= 1;
            EXPECT_EQ(ega_pixel(x, y), inside ? 1 : 0);
        }
}

TEST_F(Circles, ClippedAndRejectedDiscs) {
    struct Case {
        int x, y, r;
    } cases[] = {{-5, 100, 10}, {100, -9, 10}, {645, 300, 8}, {300, 340, 6}, {0, 0, 131}, {639, 335, 50}};
    for (auto c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " r " << c.r);
        clear_drawing_area();
        set_draw_colour(1);
        disc(c.x, c.y, c.r);
        int limit = c.r * (c.r + 1);
        for (int y = 0; y < 336; ++y)
            for (int x = 0; x < 640; ++x) {
                int dx = x - c.x, dy = y - c.y;
                ASSERT_EQ(ega_pixel(x, y), dx * dx + dy * dy <= limit ? 1 : 0) << x << "," << y;
            }
    }
    // Farther off than the radius: nothing, and nothing of the message row.
    clear_drawing_area();
    set_draw_colour(1);
    auto before = ega_snapshot();
    for (auto c : {std::array<int, 3>{-11, 100, 10}, {100, -11, 10}, {650, 100, 10}, {100, 346, 10}, {100, 400, 60}}) {
        disc(c[0], c[1], c[2]);
    }
    EXPECT_EQ(ega_snapshot(), before);
}

TEST_F(Circles, RadiusIsLimitedToTheTables) {
    disc(320, 168, 131);
    auto largest = ega_drawing_pixels();
    for (int r : {132, 200, 1000, 32767, -1}) {
        SCOPED_TRACE(r);
        clear_drawing_area();
        set_draw_colour(1);
        disc(320, 168, r);
        EXPECT_EQ(ega_drawing_pixels(), largest);
        EXPECT_EQ(display.pen_half_width, r);
    }
}

} // namespace
