// The 9-pin and 24-pin byte streams of small blocks against streams worked
// out from the needle tables: start and end sequences, line headers, the
// pass interleave, the 24-pin row and column drops, bold strikes and the
// frame.
#include <functional>
#include <set>
#include <utility>

#include "print_fixture.h"

using namespace print_test;

namespace {

using Dots = std::set<std::pair<int, int>>;  // (block row, block pixel column)

constexpr int16_t X1 = 1000, Y1 = 2000;

// (code, row) of each needle, top first, in passes 0, 1 and 2.
constexpr int NEEDLE_CODES[3][6] = {{0, 3, 6, 10, 13, 16}, {1, 4, 7, 11, 14, 17}, {2, 5, 8, 12, 15, 18}};

// One 9-pin column byte of block column col in pass p of a band whose first
// row is top and whose last block row is band_rows (relative).
uint8_t model_9pin(const Dots& dots, int top, int col, int p, int band_rows, uint8_t quality, bool frame) {
    uint8_t byte = 0;
    for (int k = 0; k < 6; ++k) {
        const int code = NEEDLE_CODES[p][k];
        // Two codes share a row and the low bit marks the lower half step: codes 2 and 3 are both
        // row 1. The even codes 0 to 18 occur once each over the three passes, so together they
        // cover rows 0 to 9.
        const int row = code >> 1;
        const uint8_t bit = uint8_t(0x80 >> k);
        // Quality 1 leaves the half steps empty, which prints each row once; quality 2 strikes
        // them too, as a repeat of the same row.
        const bool blank = quality == 1 && (code & 1);
        // Quality 0 stops three rows early: with band_rows 5 the needle of row 3 already ends the
        // column (3 + 3 > 5), while a needle that is not blank in the other qualities still prints
        // row 5.
        const bool ends = blank ? row > band_rows : (quality == 0 ? row + 3 > band_rows : row > band_rows);
        // The first needle past the end carries the frame's bottom dot, and the needles below it
        // stay clear.
        if (ends) return frame ? uint8_t(byte | bit) : byte;
        if (!blank && dots.count({top + row, col})) byte |= bit;
    }
    // Reached only if all six needles lie inside the band. The edge then falls to a seventh
    // needle, three codes further down: pass 0 gives (16 + 3) >> 1 = 9, passes 1 and 2 give 10.
    if (frame && ((NEEDLE_CODES[p][5] + 3) >> 1) == band_rows) byte |= 0x02;
    return byte;
}

// Builds the stream from the dots alone. The frame's top is a line of its own, but its bottom has
// no line: model_9pin puts it into the band's columns.
Bytes expected_9pin(const Dots& dots, int width, int height, uint8_t quality, bool frame, uint8_t type) {
    Bytes b = dot_matrix_start();
    // The frame adds one column on each side, and the count in each line header must include both.
    const int n = width + (frame ? 2 : 0);
    if (frame) {
        put(b, {0x1B, 'L', uint8_t(n & 0xFF), uint8_t(n >> 8)});
        put_n(b, size_t(n), 0x80);
        feed(b, 1);
    }
    for (int top = 0;; top += 10) {
        // The cap of 15 lies beyond every needle test (at most 8 + 3 = 11), so a band with more
        // rows below it never ends a column early.
        const int band_rows = std::min(height - top, 15);
        const int passes = quality == 0 ? 1 : 3;
        for (int p = 0; p < passes; ++p) {
            put(b, {0x1B, 'L', uint8_t(n & 0xFF), uint8_t(n >> 8)});
            // The six upper bits, one for each needle in use: the side of the frame runs down the
            // whole line, whatever the band's height.
            if (frame) b.push_back(0xFC);
            for (int c = 0; c < width; ++c) b.push_back(model_9pin(dots, top, c, p, band_rows, quality, frame));
            if (frame) b.push_back(0xFC);
            // The printer type also serves as the band's feed length. Three passes feed 1, 1 and
            // type - 2, which adds up to the single feed of quality 0.
            if (quality == 0) feed(b, type);
            else feed(b, p < 2 ? 1 : uint8_t(type - 2));
        }
        // Another band follows only if its top row lies above the block's bottom row: height 10
        // takes one band, height 11 two. Height 0 still prints one.
        if (top + 10 + 1 > height) break;
    }
    dot_matrix_end(b);
    return b;
}

// The 24-pin column of printer column i: its pixel column within the block.
int pixel_of_column_24pin(int i) { return (i / 240) * 320 + (i % 240) / 3 * 4 + (i % 240) % 3; }

void strike_24pin(Bytes& b, const std::function<bool(int, int)>& dot, int width, int band_rows, bool frame) {
    const int n = width + (frame ? 2 : 0);
    put(b, {0x1B, '*', 39, uint8_t(n & 0xFF), uint8_t(n >> 8)});
    auto side = [&] {
        for (int byte = 0; byte < 3; ++byte) {
            uint8_t v = 0;
            // The side stops before band_rows, while the columns below include that row: band_rows
            // 2 gives 0xC0, needles 0 and 1.
            for (int j = 0; j < 8; ++j)
                if (byte * 8 + j < band_rows) v |= uint8_t(0x80 >> j);
            b.push_back(v);
        }
    };
    if (frame) side();
    for (int i = 0; i < width; ++i) {
        // Three of every four pixels are printed: columns 0 to 5 take pixels 0, 1, 2, 4, 5, 6, and
        // column 240 starts at pixel 320.
        const int x = pixel_of_column_24pin(i);
        bool edge = false;
        uint8_t bytes[3] = {};
        for (int k = 0; k < 24; ++k) {
            // Every fourth row is dropped: needle 2 is row 2, needle 3 is row 4 and needle 23 is
            // row 30.
            const int row = k + k / 3;
            if (row <= band_rows) {
                // Only the first needle past band_rows takes the frame's bottom dot; the edge flag
                // keeps the ones after it clear.
                if (dot(row, x)) bytes[k / 8] |= uint8_t(0x80 >> (k % 8));
            } else if (frame && !edge) {
                bytes[k / 8] |= uint8_t(0x80 >> (k % 8));
                edge = true;
            }
        }
        put(b, {bytes[0], bytes[1], bytes[2]});
    }
    if (frame) side();
}

Bytes expected_24pin(const Dots& dots, int width, int height, bool bold, bool frame) {
    Bytes b = dot_matrix_start();
    const int n = width + (frame ? 2 : 0);
    auto frame_line = [&] {
        put(b, {0x1B, '*', 39, uint8_t(n & 0xFF), uint8_t(n >> 8)});
        for (int i = 0; i < n; ++i) put(b, {0x80, 0, 0});
        feed(b, 1);
    };
    if (frame) frame_line();
    // Declared outside the loop because the closing frame line depends on the height of the last
    // band.
    int band_rows = 0;
    for (int top = 0;; top += 32) {
        band_rows = std::min(height - top, 40);
        // Strike offsets of the window: (0, 0), (0, +1), (-1, +1), (-1, 0).
        const int shifts[4][2] = {{0, 0}, {0, 1}, {-1, 1}, {-1, 0}};
        for (int s = 0; s < (bold ? 4 : 1); ++s) {
            const int dx = shifts[s][0], dy = shifts[s][1];
            // The lookup goes back by the strike's offset, so a design dot at (r, c) prints at r
            // and r + 1 in columns c and c + 1 over the four strikes.
            strike_24pin(b, [&](int row, int x) { return dots.count({top + row - dy, x + dx}) > 0; }, width,
                         band_rows, frame);
            // A carriage return without a feed lets the next strike fall on the same line. The
            // last strike needs none, since the feed follows.
            if (bold && s < 3) b.push_back(0x0D);
        }
        feed(b, 24);
        if (top + 32 + 1 > height) break;
    }
    // The lowest needle is row 30, so from band_rows 30 on no needle is left to carry the bottom
    // edge and it gets its own line. Height 31 takes this path, height 20 does not.
    if (frame && band_rows >= 30) frame_line();
    dot_matrix_end(b);
    return b;
}

// A design of lines whose dots are known at print scale 0: horizontal
// lines across the block at the given rows, vertical lines down it at the
// given columns (also past the block's bottom, which must not print).
Dots make_design(int width, int height, std::initializer_list<int> rows, std::initializer_list<int> cols) {
    Dots dots;
    const int y2 = Y1 + height;
    for (int r : rows) {
        // Design y grows upwards while block rows count down from the top edge, hence y2 - r.
        add_hline(uint16_t(X1), uint16_t(X1 + width), uint16_t(y2 - r));
        for (int c = 0; c <= width; ++c) dots.insert({r, c});
    }
    for (int c : cols) {
        // Columns past the block's width also go into the set. The models ask only for columns
        // inside the block, so such a line shows up as a mismatch if the print fails to clip it.
        add_vline(uint16_t(X1 + c), uint16_t(Y1 - 40), uint16_t(y2));
        for (int r = 0; r <= height + 40; ++r) dots.insert({r, c});
    }
    return dots;
}

class DotMatrixTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_print(); }
};

TEST_F(DotMatrixTest, BandPixelsShowTheBlockFromItsTopRow) {
    add_hline(X1, X1 + 20, Y1 + 15 - 3);
    select_block(X1, Y1, X1 + 40, Y1 + 15);
    block.block_box_shown = 0;
    make_band_surface_9pin();
    view.zoom_shift = 0;
    print.band_step_x = 320;
    // The view's origin is its bottom edge: putting it 11 below the block's top makes row 0 the
    // top and row 11 the last one checked.
    view.view_origin_y = int16_t(Y1 + 15 - 11);
    render_band_tile(0);
    for (int r = 0; r < 12; ++r)
        for (int x : {0, 20, 21})
            EXPECT_EQ(band_pixel_prints(int16_t(x), int16_t(r)), r == 3 && x <= 20) << r << "," << x;
    restore_screen_surface();
}

struct NinePinCase {
    uint8_t quality;
    uint8_t frame;
    uint8_t type;
    int height;
};

TEST_F(DotMatrixTest, NinePinStreamsMatchTheNeedleTables) {
    // Height 9 with a frame puts the bottom edge on the seventh needle in pass 0; height 10 is the
    // tallest single band, 19 and 24 need two and three, and 0 leaves just the top row.
    const NinePinCase cases[] = {
        {0, 1, PRINTER_9PIN_LF216, 15}, {1, 1, PRINTER_9PIN_LF216, 15}, {2, 1, PRINTER_9PIN_LF216, 15},
        {0, 0, PRINTER_9PIN_LF180, 15}, {1, 0, PRINTER_9PIN_LF180, 24}, {2, 1, PRINTER_9PIN_LF180, 9},
        {1, 1, PRINTER_9PIN_LF216, 0},  {0, 1, PRINTER_9PIN_LF216, 19}, {2, 0, PRINTER_9PIN_LF216, 10},
    };
    for (const NinePinCase& c : cases) {
        fresh_print();
        const int width = 40;
        const Dots dots = make_design(width, c.height, {0, 1, 2, 4, 7, 9, 12, 15}, {5, 39});
        select_block(X1, Y1, int16_t(X1 + width), int16_t(Y1 + c.height));
        block.print_quality = c.quality;
        settings.print_frame = c.frame;
        settings.user_defaults.printer_type = c.type;
        print_block_9pin();
        EXPECT_TRUE(same_stream(expected_9pin(dots, width, c.height, c.quality, c.frame, c.type), printed()))
            << "quality " << int(c.quality) << " frame " << int(c.frame) << " height " << c.height;
    }
}

TEST_F(DotMatrixTest, NinePinNormalSecondBandCarriesTheFrameBottom) {
    select_block(X1, Y1, X1 + 4, Y1 + 15);
    block.print_quality = 1;
    print_block_9pin();
    const Bytes got = printed();
    // Start, top line (6 columns and a feed), then band 1's three lines of
    // 4 + 1 + 4 + 1 + 4 bytes, then band 2's: its last row is 5.
    const size_t top_line = 4 + 6 + 4;
    // The + 5 used below skips the header and the left side byte, to reach the first block column.
    const size_t line = 4 + 1 + 4 + 1 + 4;
    const size_t band2 = dot_matrix_start().size() + top_line + 3 * line;
    ASSERT_GT(got.size(), band2 + 3 * line);
    // Pass 0 rows 0, 1, 3, 5, then row 6 > 5: the edge on needle 0x08.
    EXPECT_EQ(got[band2 + 5], 0x08);
    // Pass 1: rows 0, 2, 3, 5 then 7: 0x08; pass 2: rows 1, 2, 4 then 6: 0x10.
    EXPECT_EQ(got[band2 + line + 5], 0x08);
    EXPECT_EQ(got[band2 + 2 * line + 5], 0x10);
    // Band 1's columns carry no frame dot.
    const size_t band1 = dot_matrix_start().size() + top_line;
    // Band 1 has 15 rows below its top, which none of its needles passes, so the empty block gives
    // an empty byte.
    EXPECT_EQ(got[band1 + 5], 0x00);
}

TEST_F(DotMatrixTest, NinePinWideBlockRendersEveryTileInEveryPass) {
    const int width = 700;
    // 319 and 320 lie on either side of the first tile boundary, 641 and 699 in the third tile.
    const Dots dots = make_design(width, 9, {0, 5}, {0, 319, 320, 641, 699});
    select_block(X1, Y1, X1 + width, Y1 + 9);
    block.print_quality = 2;
    settings.print_frame = 0;
    print_block_9pin();
    EXPECT_TRUE(same_stream(expected_9pin(dots, width, 9, 2, false, PRINTER_9PIN_LF216), printed()));
}

struct TwentyFourPinCase {
    int width;  // design units at scale 0
    int height;
    bool bold;
    uint8_t frame;
};

TEST_F(DotMatrixTest, TwentyFourPinStreamsDropRowsAndColumns) {
    const TwentyFourPinCase cases[] = {
        {40, 20, false, 1},  {322, 2, false, 1}, {40, 31, false, 1}, {40, 30, false, 0},
        {40, 70, false, 1},  {40, 12, true, 1},  {322, 40, true, 0}, {40, 0, false, 1},
    };
    for (const TwentyFourPinCase& c : cases) {
        fresh_print();
        // Rows 3, 7, 11 and 31 and columns 3, 7 and 319 fall on dropped positions and must vanish;
        // row 33 is row 1 of the second band.
        const Dots dots = make_design(c.width, c.height, {0, 1, 3, 4, 7, 11, 30, 31, 33},
                                      {0, 2, 3, 4, 7, 318, 319, 320});
        select_block(X1, Y1, int16_t(X1 + c.width), int16_t(Y1 + c.height));
        block.print_quality = c.bold ? 2 : 1;
        settings.print_frame = c.frame;
        settings.user_defaults.printer_type = PRINTER_24PIN;
        print_block_24pin();
        // Rounds down: 322 units give 241 columns, the last of them pixel 320, the first pixel of
        // the second tile.
        const int width = c.width * 3 / 4;
        EXPECT_TRUE(same_stream(expected_24pin(dots, width, c.height, c.bold, c.frame), printed()))
            << "width " << c.width << " height " << c.height << " bold " << c.bold;
        EXPECT_EQ(block.block_x1, X1);
    }
}

TEST_F(DotMatrixTest, TwentyFourPinFrameBottomEdges) {
    settings.user_defaults.printer_type = PRINTER_24PIN;
    // band_rows 2: row 3 is dropped, the edge is on the needle of row 4
    // (needle 3, bit 0x10 of the first byte).
    select_block(X1, Y1, X1 + 4, Y1 + 2);
    print_block_24pin();
    Bytes got = printed();
    const size_t top_line = 5 + 5 * 3 + 4;
    const size_t band = dot_matrix_start().size() + top_line;
    EXPECT_EQ(got[band + 5], 0xC0);  // left side: the top two needles
    EXPECT_EQ(got[band + 8], 0x10);  // the first column: the edge only
    EXPECT_EQ(got.size(), band + 5 + 3 + 3 * 3 + 3 + 4 + 3);
}

TEST_F(DotMatrixTest, TwentyFourPinBoldRestoresTheBlockAfterEsc) {
    settings.user_defaults.printer_type = PRINTER_24PIN;
    select_block(X1, Y1, X1 + 40, Y1 + 80);
    block.print_quality = 2;
    // Esc waits in the key ring: the print is abandoned after the first
    // strike, without message.
    push_key_front_raw(KEY_ESC);
    // A marker value: finding it unchanged afterwards proves that the abandoned print set no
    // message.
    ui.last_error_number = 6;
    print_block_24pin();
    EXPECT_EQ(block.block_x1, X1);
    EXPECT_EQ(block.block_x2, X1 + 40);
    EXPECT_EQ(ui.last_error_number, 6);
    const Bytes got = printed();
    const size_t n = 30 + 2;
    // The start, the frame's top line with its feed, one full strike with neither carriage return
    // nor feed, and the three end bytes. The form feed checked below is the first of these three.
    const size_t expected = dot_matrix_start().size() + (5 + 3 * n + 4) + (5 + 3 + 3 * 30 + 3) + 3;
    EXPECT_EQ(got.size(), expected);
    EXPECT_EQ(got[got.size() - 3], 0x0C);
}

TEST_F(DotMatrixTest, EscBetweenLinesEndsTheNinePinPrint) {
    select_block(X1, Y1, X1 + 40, Y1 + 100);
    block.print_quality = 1;
    push_key_front_raw('x');
    push_key_front_raw(KEY_ESC);
    print_block_9pin();
    // Esc takes effect after a whole line body: the first pass is complete, but its feed is
    // missing and the end sequence follows at once. The empty key ring shows that the other key is
    // gone too.
    Bytes want = dot_matrix_start();
    put(want, {0x1B, 'L', 42, 0});
    put_n(want, 42, 0x80);
    feed(want, 1);
    put(want, {0x1B, 'L', 42, 0, 0xFC});
    put_n(want, 40, 0);
    want.push_back(0xFC);
    dot_matrix_end(want);
    EXPECT_TRUE(same_stream(want, printed()));
    EXPECT_EQ(key_ring_count(), 0);
}

struct WidthCase {
    uint8_t type;
    uint16_t paper;
    uint8_t scale;
    int16_t units;
    bool refused;
};

TEST_F(DotMatrixTest, PaperWidthRefusesAtTheLimit) {
    // The dot count is units >> scale, times 3/4 for 24 pins, and reaching the limit is already
    // too wide: 6528 >> 2 = 1632 is refused, 6527 >> 2 = 1631 prints.
    const WidthCase cases[] = {
        {PRINTER_9PIN_LF216, PAPER_WIDTH_NARROW, 0, 960, true},
        {PRINTER_9PIN_LF216, PAPER_WIDTH_NARROW, 0, 959, false},
        {PRINTER_9PIN_LF180, PAPER_WIDTH_WIDE, 2, 1632 * 4, true},
        {PRINTER_9PIN_LF180, PAPER_WIDTH_WIDE, 2, 1632 * 4 - 1, false},
        {PRINTER_24PIN, PAPER_WIDTH_NARROW, 0, 1920, true},   // 1440 columns
        {PRINTER_24PIN, PAPER_WIDTH_NARROW, 0, 1919, false},  // 1439
        {PRINTER_24PIN, PAPER_WIDTH_WIDE, 1, 6528, true},     // 2448
        {PRINTER_24PIN, PAPER_WIDTH_WIDE, 1, 6527, false},    // 3263 >> 1 x 3 / 4 = 2447
    };
    for (const WidthCase& c : cases) {
        fresh_print();
        settings.user_defaults.printer_type = c.type;
        settings.user_defaults.paper_width = c.paper;
        settings.user_defaults.print_scale = c.scale;
        select_block(100, 100, int16_t(100 + c.units), 101);
        ui.last_error_number = 6;
        print_block_dot_matrix();
        if (c.refused) {
            // A refused print sends nothing at all, not even the start sequence. The view and the
            // block box must be back in either case.
            EXPECT_EQ(pc::printer.memory_count, 0u) << c.units;
        } else {
            EXPECT_GT(pc::printer.memory_count, 0u) << c.units;
        }
        EXPECT_EQ(view.zoom_shift, 6);
        EXPECT_EQ(block.block_box_shown, 1);
    }
}

TEST_F(DotMatrixTest, StateAfterAPrint) {
    settings.user_defaults.display_flags = DISPLAY_FLAG_GRID | DISPLAY_FLAG_BORDER | DISPLAY_FLAG_MM;
    settings.user_defaults.print_scale = 1;
    settings.user_defaults.pickup_distance = 3;
    recompute_pickup_range();
    // Taken after the recompute, so that it belongs to the distance set above; the print must
    // leave this derived value as it was.
    const uint32_t pickup = settings.pickup_range_squared;
    ui.menu_manager_state = MENU_BUTTONS_SHOWN;
    select_block(X1, Y1, X1 + 200, Y1 + 30);
    print_block_9pin();
    // The grid flag stays off after the print, while the other two display flags survive.
    EXPECT_EQ(settings.user_defaults.display_flags, DISPLAY_FLAG_BORDER | DISPLAY_FLAG_MM);
    EXPECT_EQ(settings.user_defaults.print_scale, 1);
    EXPECT_EQ(settings.pickup_range_squared, pickup);
    EXPECT_EQ(view.view_origin_x, -16320);
    EXPECT_EQ(view.view_origin_y, -6656);
    EXPECT_EQ(view.zoom_shift, 6);
    EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN);
    EXPECT_EQ(block.block_box_shown, 1);
    EXPECT_EQ(display.band_mode, 0);
    EXPECT_EQ(display.drawing_height, display_params.screen_drawing_height);
}

TEST_F(DotMatrixTest, PrinterOffGivesMessage61AndRestores) {
    for (uint8_t type : {PRINTER_9PIN_LF216, PRINTER_24PIN}) {
        fresh_print();
        settings.user_defaults.printer_type = type;
        ui.menu_manager_state = MENU_BUTTONS_SHOWN;
        select_block(X1, Y1, X1 + 40, Y1 + 20);
        pc::printer.state = pc::PrinterState::Off;
        const uint64_t start = pc::now_ns();
        print_block_dot_matrix();
        const double seconds = double(pc::now_ns() - start) / 1e9;
        EXPECT_EQ(ui.last_error_number, MESSAGE_PRINTER_PROBLEM);
        EXPECT_EQ(pc::printer.memory_count, 0u);
        // The time-out (about 3 s) is waited by ESC and '@', by the first
        // byte of each of the 20 unchecked feeds (a feed stops at its first
        // failed byte), by the first checked byte and by the 3 end bytes,
        // after the start's two waits of 80 ticks (8.8 s).
        EXPECT_GT(seconds, 26 * 2.95 + 8.7);
        // The 26 time-outs are 2 + 20 + 1 + 3 from the list above. The bounds come to about 85.4
        // and 94.2 seconds.
        EXPECT_LT(seconds, 26 * 3.05 + 8.9 + 6);
        EXPECT_EQ(view.zoom_shift, 6);
        EXPECT_EQ(block.block_box_shown, 1);
        EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN);
    }
}

TEST_F(DotMatrixTest, PrinterFailingMidPrintStopsAtTheFailedByte) {
    select_block(X1, Y1, X1 + 40, Y1 + 30);
    block.print_quality = 1;
    const size_t start = dot_matrix_start().size();
    // Lets the whole start sequence through and ten bytes of the frame's top line. The count
    // checked below shows that nothing is stored after the failure, not even the end bytes.
    pc::printer.fail_after_bytes = int64_t(start + 10);
    print_block_9pin();
    EXPECT_EQ(ui.last_error_number, MESSAGE_PRINTER_PROBLEM);
    EXPECT_EQ(pc::printer.memory_count, start + 10);
}

TEST_F(DotMatrixTest, BorderColumnMask) {
    // The byte holds up to eight set bits from the top, and rest is what remains for the next
    // byte: 9 gives 0xFF and rest 1, and a count of 1 gives 0x80.
    const struct {
        int16_t count;
        uint8_t byte;
        int16_t rest;
    } cases[] = {{0, 0x00, 0}, {1, 0x80, 0}, {2, 0xC0, 0}, {7, 0xFE, 0}, {8, 0xFF, 0}, {9, 0xFF, 1}, {40, 0xFF, 32}};
    for (const auto& c : cases) {
        const BorderMask m = border_column_mask(c.count);
        EXPECT_EQ(m.byte, c.byte) << c.count;
        EXPECT_EQ(m.rest, c.rest) << c.count;
    }
}

}  // namespace
