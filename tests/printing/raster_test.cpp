// The page printer's raster print: sizes at 0.625 dots a design unit, the
// PCL rows, the paper limit, the frame drawn whole into the bands and the
// failure paths.
#include <string>

#include "print_fixture.h"

using namespace print_test;

namespace {

constexpr int16_t X1 = 1000, Y1 = 2000;

class RasterTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_print(); }
};

void put_string_bytes(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// The stream of a print_width x print_height print whose rows are given.
Bytes raster_stream(const std::vector<Bytes>& rows, bool with_end = true) {
    Bytes b(raster_start_string, raster_start_string + sizeof raster_start_string);
    for (const Bytes& r : rows) {
        put(b, {0x1B, '*', 'b'});
        put_string_bytes(b, std::to_string(r.size()) + "W");
        b.insert(b.end(), r.begin(), r.end());
    }
    if (with_end) b.insert(b.end(), raster_end_string, raster_end_string + sizeof raster_end_string);
    return b;
}

TEST_F(RasterTest, RatioAndDecimal) {
    EXPECT_EQ(compute_print_ratio(31).whole, 49);
    EXPECT_EQ(compute_print_ratio(31).remainder, 24576);  // 0.6 of 40960
    EXPECT_EQ(compute_print_ratio(25).whole, 40);
    EXPECT_EQ(compute_print_ratio(25).remainder, 0);
    EXPECT_EQ(compute_print_ratio(320).whole, 512);
    EXPECT_EQ(compute_print_ratio(320).remainder, 0);
    for (uint16_t n : {0, 7, 13, 100, 305, 1000, 2442, 9999}) {
        pc::printer.reset();
        EXPECT_TRUE(send_decimal(n));
        const std::string want = n == 0 ? "" : std::to_string(n);
        EXPECT_EQ(std::string(pc::printer.memory, pc::printer.memory + pc::printer.memory_count), want);
    }
}

// The dot row of design row dy: the band's origin lies 49 units below the
// block's top (31 dots = 49.6 units, the fraction dropped), row 31 of the
// band is its first printed row.
int dot_row(int y2, int dy) { return 31 - ((49 - (y2 - dy)) * 5 + 4) / 8; }

TEST_F(RasterTest, FramedPrintSendsTheBoxOutlineWhole) {
    // 157 units: print_width 100 (13 bytes a row).  Height 45: 29 rows, the
    // bottom edge on row 28; height 47: 30 rows, the bottom edge falls on
    // row 30, below the last row sent.
    for (int h : {45, 47}) {
        fresh_print();
        const int y2 = Y1 + h;
        const int rows_sent = ((h + 1) * 5 + 4) / 8;
        select_block(X1, Y1, X1 + 157, int16_t(y2));
        // A line across the box's left edge, so that the outline crosses a
        // printed pixel.
        add_hline(X1 - 20, X1 + 40, Y1 + 30);
        settings.print_frame = 1;
        print_block_raster();
        std::vector<Bytes> rows(size_t(rows_sent), Bytes(13, 0));
        auto dot = [&](int r, int x) {
            if (r < rows_sent) rows[size_t(r)][size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        };
        const int bottom = dot_row(y2, Y1);
        for (int x = 0; x <= 98; ++x) {
            dot(0, x);
            dot(bottom, x);
        }
        for (int r = 0; r <= bottom; ++r) {
            dot(r, 0);
            dot(r, 98);
        }
        for (int x = 0; x <= 25; ++x) dot(dot_row(y2, Y1 + 30), x);
        EXPECT_TRUE(same_stream(raster_stream(rows), printed())) << h;
        EXPECT_EQ(view.zoom_shift, 6);
        EXPECT_EQ(block.block_box_shown, 1);
    }
}

TEST_F(RasterTest, UnframedPrintLeavesTheBoxOutAndClearsDotsPastTheWidth) {
    select_block(X1, Y1, X1 + 157, Y1 + 47);
    // A line wider than the block: its dots past dot 99 are not sent.
    add_hline(X1 - 20, X1 + 300, Y1 + 47);
    settings.print_frame = 0;
    print_block_raster();
    std::vector<Bytes> rows(30, Bytes(13, 0));
    for (int i = 0; i < 12; ++i) rows[0][size_t(i)] = 0xFF;
    rows[0][12] = 0xF0;
    EXPECT_TRUE(same_stream(raster_stream(rows), printed()));
}

TEST_F(RasterTest, WideBlockFillsEveryTile) {
    // 3840 units: 2402 dots in 8 tiles; a vertical line in the last tile.
    select_block(100, Y1, 100 + 3840, Y1 + 10);
    add_vline(100 + 3800, Y1 - 5, Y1 + 20);
    settings.print_frame = 0;
    print_block_raster();
    const int width = 2402, bytes = (width + 7) / 8;
    const int height = (11 * 5 + 4) / 8;  // 7
    const int x = (3800 * 5 + 4) / 8;      // 2375
    std::vector<Bytes> rows(size_t(height), Bytes(size_t(bytes), 0));
    for (Bytes& r : rows) r[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    EXPECT_TRUE(same_stream(raster_stream(rows), printed()));
}

TEST_F(RasterTest, PaperLimitIsMoreThan2442Dots) {
    const struct {
        int16_t units;
        bool refused;
    } cases[] = {{3904, false}, {3905, true}, {3920, true}, {3840, false}};
    for (const auto& c : cases) {
        fresh_print();
        select_block(100, Y1, int16_t(100 + c.units), Y1 + 2);
        ui.last_error_number = 6;
        print_block_raster();
        EXPECT_EQ(pc::printer.memory_count == 0, c.refused) << c.units;
        EXPECT_EQ(settings.user_defaults.paper_width, PAPER_WIDTH_WIDE);
        EXPECT_EQ(view.zoom_shift, 6);
    }
}

TEST_F(RasterTest, FailedRowEndsWithoutTheEndString) {
    select_block(X1, Y1, X1 + 157, Y1 + 47);
    pc::printer.fail_after_bytes = 12 + 3 + 2 + 1 + 5;
    print_block_raster();
    EXPECT_EQ(ui.last_error_number, MESSAGE_PRINTER_PROBLEM);
    EXPECT_EQ(pc::printer.memory_count, 23u);
    EXPECT_EQ(view.zoom_shift, 6);
    EXPECT_EQ(display.band_mode, 0);
}

TEST_F(RasterTest, PrinterOffFailsAtTheStartString) {
    select_block(X1, Y1, X1 + 157, Y1 + 47);
    pc::printer.state = pc::PrinterState::Off;
    const uint64_t start = pc::now_ns();
    print_block_raster();
    EXPECT_EQ(ui.last_error_number, MESSAGE_PRINTER_PROBLEM);
    EXPECT_LT(double(pc::now_ns() - start) / 1e9, 3.1 + 10);
    EXPECT_GT(double(pc::now_ns() - start) / 1e9, 2.9);
    EXPECT_EQ(block.block_box_shown, 1);
}

}  // namespace
