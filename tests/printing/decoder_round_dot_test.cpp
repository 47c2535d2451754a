// The decoder's round-dot form: every needle strike drawn as the disc its
// dot covers on paper, checked against discs worked out in inches; the
// page-printer and exact forms are left as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "printing/decoder_stream.h"

using print_decoder::DecodeOptions;
using print_decoder::FeedUnit9Pin;
using print_decoder::PrintKind;
using print_decoder::PrintPage;

namespace {

// The dots' diameters on paper: the 9-pin needles' 1/72-inch pitch, and one
// and a half times the 24-pin needles' 1/180-inch pitch.
constexpr double DOT_9PIN = 1.0 / 72;
constexpr double DOT_24PIN = 1.0 / 120;

using Cells = std::map<std::pair<int, int>, int>; // (x, y) -> strikes

Cells cells_of(const PrintPage& page) {
    Cells cells;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (page.strikes_at(x, y) != 0) cells[{x, y}] = page.strikes_at(x, y);
        }
    }
    return cells;
}

// What the struck cells of a printer's page put on paper, on a grid of
// out_dpi_x by out_dpi_y pixels an inch and of the given size: every pixel
// whose centre lies within diameter / 2 inch of a struck cell's centre,
// with the strikes of every dot that reaches it.
Cells discs(const PrintPage& exact, double diameter, int out_dpi_x, int out_dpi_y, int width, int height) {
    Cells cells;
    const double r = diameter / 2;
    for (const auto& [cell, strikes] : cells_of(exact)) {
        const double cx = (cell.first + 0.5) / exact.dpi_x, cy = (cell.second + 0.5) / exact.dpi_y;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double dx = (x + 0.5) / out_dpi_x - cx, dy = (y + 0.5) / out_dpi_y - cy;
                if (dx * dx + dy * dy <= r * r * (1 + 1e-9)) cells[{x, y}] += strikes;
            }
        }
    }
    return cells;
}

PrintPage round_dots(const PrintPage& page, int dpi) {
    PrintPage out;
    std::string error;
    EXPECT_TRUE(print_decoder::draw_round_dots(page, dpi, &out, &error)) << error;
    return out;
}

TEST(DecoderRoundDots, NinePinDotsCoverTheRowsUpToTheNextNeedleOnThePrintersGrid) {
    // The head 10 rows down; needle 0 in column 0, needle 1 in column 3,
    // needle 7 (the page's last row) in column 5, needles 0 and 1 in 7.
    const Decoded d = decode(PrintStream().feed(10).line_9pin({0x80, 0, 0, 0x40, 0, 0x01, 0, 0xC0}).data);
    ASSERT_TRUE(d.ok) << d.error.message;
    const PrintPage& exact = d.pages[0];
    ASSERT_EQ(dots_of(exact), (std::set<std::pair<int, int>>{{0, 10}, {3, 13}, {5, 31}, {7, 10}, {7, 13}}));

    const PrintPage round = round_dots(exact, 0);
    EXPECT_EQ(round.kind, PrintKind::Dot9Pin);
    EXPECT_EQ(round.width, exact.width);
    EXPECT_EQ(round.height, exact.height);
    EXPECT_EQ(round.dpi_x, 120);
    EXPECT_EQ(round.dpi_y, 216);
    // A 1/72-inch dot is 1.7 columns of 1/120 inch and 3 rows of 1/216:
    // its own cell and the rows above and below; the last row's dot is cut
    // off at the page's edge; neighbouring needles' dots meet.
    const Cells expected = {
        {{0, 9}, 1},  {{0, 10}, 1}, {{0, 11}, 1}, {{3, 12}, 1}, {{3, 13}, 1}, {{3, 14}, 1}, {{5, 30}, 1},
        {{5, 31}, 1}, {{7, 9}, 1},  {{7, 10}, 1}, {{7, 11}, 1}, {{7, 12}, 1}, {{7, 13}, 1}, {{7, 14}, 1},
    };
    EXPECT_EQ(cells_of(round), expected);
    EXPECT_EQ(cells_of(round), discs(exact, DOT_9PIN, 120, 216, exact.width, exact.height));
    // The exact form is what the stream addresses, untouched.
    EXPECT_EQ(dots_of(exact), (std::set<std::pair<int, int>>{{0, 10}, {3, 13}, {5, 31}, {7, 10}, {7, 13}}));
}

struct DiscCase {
    const char* what;
    bool pins24;
    std::vector<uint8_t> columns; // one line's, after a feed of 5 units
    size_t lone_bytes;            // the first ones: a lone dot away from the page's edges
    DecodeOptions options;
    int dpi;           // 0: the printer's grid
    double diameter;   // inch
    size_t dot_pixels; // of one whole dot
};

DecodeOptions lf180() {
    DecodeOptions o;
    o.feed_9pin = FeedUnit9Pin::Inch180;
    return o;
}

std::vector<uint8_t> stream(bool pins24, const std::vector<uint8_t>& columns) {
    PrintStream s;
    s.feed(5);
    if (pins24) return s.line_24pin(columns).data;
    return s.line_9pin(columns).data;
}

TEST(DecoderRoundDots, EachPrintersDotsAreDiscsOfItsDiameter) {
    // Grids on which every cell's centre falls on a pixel's centre or
    // corner, so that the discs lie exactly where they lie on paper. Each
    // line holds a lone dot, two neighbouring needles and a dot on the
    // page's bottom row.
    const DiscCase cases[] = {
        // 1/72 inch is 0.8 columns and 5 rows of 1/360 inch: 5 rows, and
        // the needles 5 rows apart meet.
        {"9-pin, 1/180-inch feed", false, {0x80, 0, 0, 0xC0, 0x01}, 3, lf180(), 0, DOT_9PIN, 5},
        // 15 pixels across: 177 inside.
        {"9-pin at 1080 dpi", false, {0, 0, 0x80, 0, 0, 0xC0, 0x01}, 5, {}, 1080, DOT_9PIN, 177},
        // 1/120 inch is 1.5 cells of 1/180: no neighbour's centre.
        {"24-pin", true, {0x80, 0, 0, 0, 0, 0, 0xC0, 0, 0x01}, 3, {}, 0, DOT_24PIN, 1},
        // Six pixels across, centred on a corner: 32 inside.
        {"24-pin at 720 dpi", true, {0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0x60, 0, 0x01}, 12, {}, 720, DOT_24PIN, 32},
        // The preview's grid, 360 dpi. 1/72 inch is 5 pixels, centred on a
        // pixel: 5 x 5 but the corners, 21.
        {"9-pin, 1/180-inch feed, at 360 dpi", false, {0, 0x80, 0, 0, 0, 0xC0, 0x01}, 3, lf180(), 360, DOT_9PIN, 21},
        // 1/120 inch is 3 pixels, centred on a corner: the 2 x 2 around it.
        {"24-pin at 360 dpi", true, {0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0x60, 0, 0x01}, 12, {}, 360, DOT_24PIN, 4},
    };
    for (const DiscCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decode(stream(c.pins24, c.columns), c.options);
        ASSERT_TRUE(d.ok) << d.error.message;
        const PrintPage& exact = d.pages[0];
        const PrintPage round = round_dots(exact, c.dpi);
        const int out_x = c.dpi == 0 ? exact.dpi_x : c.dpi, out_y = c.dpi == 0 ? exact.dpi_y : c.dpi;
        EXPECT_EQ(round.dpi_x, out_x);
        EXPECT_EQ(round.dpi_y, out_y);
        if (c.dpi == 0) {
            EXPECT_EQ(round.width, exact.width);
            EXPECT_EQ(round.height, exact.height);
        } else {
            PrintPage resampled;
            std::string error;
            ASSERT_TRUE(print_decoder::resample_page(exact, c.dpi, &resampled, &error)) << error;
            EXPECT_EQ(round.width, resampled.width);
            EXPECT_EQ(round.height, resampled.height);
        }
        EXPECT_EQ(cells_of(round), discs(exact, c.diameter, out_x, out_y, round.width, round.height));

        // The lone dot alone.
        const std::vector<uint8_t> lone(c.columns.begin(), c.columns.begin() + std::ptrdiff_t(c.lone_bytes));
        const Decoded one = decode(stream(c.pins24, lone), c.options);
        ASSERT_TRUE(one.ok) << one.error.message;
        EXPECT_EQ(cells_of(round_dots(one.pages[0], c.dpi)).size(), c.dot_pixels);
    }
}

TEST(DecoderRoundDots, NinePinDotsAreFivePixelsAcrossOnThe360DpiGrid) {
    // A row of 1/216 inch is 5/3 pixels of 1/360: the dots' centres fall
    // between the pixels' centres and corners. Each is drawn at the nearest
    // half pixel, a quarter pixel at most from its place on paper, as the
    // pixels whose centres lie within 2.5 pixels of it: 5 across in every
    // row through its middle, 5 rows or 6 (the outer two one pixel each,
    // on the disc's edge) down.
    struct Case {
        int feed;            // units of 1/216 inch before the line: needle 0's row
        double centre_y;     // pixels, on the half-pixel grid
        size_t pixels;
    };
    const Case cases[] = {
        {10, 17.5, 21},      // 10.5 * 5/3 = 17.5, a pixel's centre
        {11, 19.0, 22},      // 19.17, nearest a pixel's edge
        {12, 21.0, 22},      // 20.83
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed);
        const Decoded d = decode(PrintStream().feed(uint8_t(c.feed)).line_9pin({0, 0x80, 0, 0}).data);
        ASSERT_TRUE(d.ok) << d.error.message;
        const PrintPage round = round_dots(d.pages[0], print_decoder::ROUND_DOT_DPI);
        EXPECT_EQ(round.dpi_x, 360);
        EXPECT_EQ(round.dpi_y, 360);
        const double on_paper = (c.feed + 0.5) * 360 / 216;
        EXPECT_LE(std::abs(c.centre_y - on_paper), 0.25);
        Cells expected;
        for (int y = 0; y < round.height; ++y) {
            for (int x = 0; x < round.width; ++x) {
                const double dx = x + 0.5 - 4.5, dy = y + 0.5 - c.centre_y; // column 1: 4.5 pixels across
                if (dx * dx + dy * dy <= 2.5 * 2.5) expected[{x, y}] = 1;
            }
        }
        const Cells drawn = cells_of(round);
        EXPECT_EQ(drawn, expected);
        EXPECT_EQ(drawn.size(), c.pixels);
        int left = round.width, right = -1;
        for (const auto& [cell, strikes] : drawn) {
            left = std::min(left, cell.first);
            right = std::max(right, cell.first);
        }
        EXPECT_EQ(right - left + 1, 5);
    }
}

TEST(DecoderRoundDots, OverlappingDotsAddTheirStrikes) {
    // One needle struck in two passes a feed unit apart, then the second
    // pass again on the same cell (a bold print's double strike).
    PrintStream s;
    s.feed(10).line_9pin({0x80}).cr().feed(1).line_9pin({0x80}).cr().line_9pin({0x80});
    const Decoded d = decode(s.data);
    ASSERT_TRUE(d.ok) << d.error.message;
    ASSERT_EQ(d.pages[0].strikes_at(0, 10), 1);
    ASSERT_EQ(d.pages[0].strikes_at(0, 11), 2);
    const PrintPage round = round_dots(d.pages[0], 0);
    const Cells expected = {{{0, 9}, 1}, {{0, 10}, 3}, {{0, 11}, 3}, {{0, 12}, 2}};
    EXPECT_EQ(cells_of(round), expected);
}

TEST(DecoderRoundDots, ADotSmallerThanAPixelKeepsThePixelUnderItsCentre) {
    // At 30 dpi a 1/72-inch dot is 0.4 pixels across: no pixel centre lies
    // inside, and the dot is drawn as the pixel its centre is in. Dots at
    // (0, 0), struck twice, and (3, 21): centres 0.875 pixels across and
    // 2.99 down.
    const Decoded d = decode(PrintStream().line_9pin({0x80, 0x00, 0x00, 0x01}).cr().line_9pin({0x80}).data);
    ASSERT_TRUE(d.ok) << d.error.message;
    const PrintPage round = round_dots(d.pages[0], 30);
    EXPECT_EQ(round.width, 1);
    EXPECT_EQ(round.height, 4);
    EXPECT_EQ(cells_of(round), (Cells{{{0, 0}, 2}, {{0, 2}, 1}}));
}

TEST(DecoderRoundDots, PagePrinterPagesAreDrawnAsTheyAre) {
    PrintStream s;
    s.raster_start().raster_row({0xAA, 0x55}).raster_row({0xFF, 0x00}).raster_end();
    const Decoded d = decode(s.data);
    ASSERT_TRUE(d.ok) << d.error.message;
    const PrintPage& page = d.pages[0];
    const PrintPage same = round_dots(page, 0);
    EXPECT_EQ(same.width, page.width);
    EXPECT_EQ(same.height, page.height);
    EXPECT_EQ(same.dpi_x, 300);
    EXPECT_EQ(same.strikes, page.strikes);

    PrintPage resampled;
    std::string error;
    ASSERT_TRUE(print_decoder::resample_page(page, 600, &resampled, &error)) << error;
    const PrintPage fine = round_dots(page, 600);
    EXPECT_EQ(fine.width, resampled.width);
    EXPECT_EQ(fine.height, resampled.height);
    EXPECT_EQ(fine.strikes, resampled.strikes);
}

TEST(DecoderRoundDots, GridsOutsideTheLimitsAreRefused) {
    // The 9-pin page of 1000 columns and 4000 rows that is too large at
    // 1200 dpi.
    PrintStream s;
    s.line_9pin(std::vector<uint8_t>(1000, 0x80));
    for (int i = 0; i < 16; ++i) s.feed(250);
    const Decoded d = decode(s.data);
    ASSERT_TRUE(d.ok) << d.error.message;
    PrintPage out;
    std::string error;
    EXPECT_FALSE(print_decoder::draw_round_dots(d.pages[0], 1200, &out, &error));
    EXPECT_NE(error.find("would be 10000 x 22223 pixels"), std::string::npos) << error;
    EXPECT_FALSE(print_decoder::draw_round_dots(d.pages[0], 1201, &out, &error));
    EXPECT_NE(error.find("1 to 1200"), std::string::npos) << error;
    EXPECT_FALSE(print_decoder::draw_round_dots(d.pages[0], -1, &out, &error));
}

} // namespace
