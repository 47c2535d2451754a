// The decoder's PNG output and the print-decoder tool on print files.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "printing/decoder_stream.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// PNG stores its integers high byte first. The cast to uint8_t comes before widening because a
// plain char may be signed, and a byte such as 0xAF would otherwise smear ones over the upper
// bits. The bytes 00 00 1B AF give 7087. The caller has to make sure that at + 3 is inside the
// string.
uint32_t be32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

// The header fields can be filled while ok is still false; only a finished pixel read sets ok, so
// tests assert it before they index grey.
struct PngFile {
    bool ok = false;
    uint32_t width = 0, height = 0;
    // The colour type starts at -1 because 0 is a real PNG value, greyscale.
    int bit_depth = 0, colour_type = -1;
    // Pixels per metre, as PNG records them; both stay 0 when the file has no pHYs chunk.
    uint32_t ppm_x = 0, ppm_y = 0;
    std::vector<uint8_t> grey; // 8-bit, row by row
};

// The header and resolution from the file's chunks, the pixels through
// libpng's reader.
PngFile read_png_file(const fs::path& path) {
    PngFile f;
    const std::string bytes = read_text(path);
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data, 4 of checksum. The type therefore sits at 8 + 4 = 12 and the data begins at 16, which
    // fixes the offsets of width, height, depth and colour type below.
    if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0) return f;
    f.width = be32(bytes, 16);
    f.height = be32(bytes, 20);
    f.bit_depth = uint8_t(bytes[24]);
    f.colour_type = uint8_t(bytes[25]);
    // A plain byte search for the chunk's type. The two resolutions follow it, 4 bytes each, so
    // the last byte read is phys + 11, which the bound covers.
    const size_t phys = bytes.find("pHYs");
    if (phys != std::string::npos && phys + 12 < bytes.size()) {
        f.ppm_x = be32(bytes, phys + 4);
        f.ppm_y = be32(bytes, phys + 8);
    }
    png_image image;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return f;
    // Asking for 8-bit grey makes libpng expand the one-bit pixels to 0 and 255. The format has to
    // be set before PNG_IMAGE_SIZE, which computes the buffer from it. The row stride of 0 below
    // means rows packed without padding, so pixel (x, y) is grey[y * width + x].
    image.format = PNG_FORMAT_GRAY;
    f.grey.resize(PNG_IMAGE_SIZE(image));
    f.ok = png_image_finish_read(&image, nullptr, f.grey.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return f;
}

class DecoderTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes running side by side out of each
        // other's files.
        dir = fs::temp_directory_path() / ("vortel-decoder-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void write_file(const char* name, const std::vector<uint8_t>& data) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    int run(const std::string& args) {
        // The cd happens in the child shell, so the test's own working directory stays put and the
        // tool sees bare file names, which its messages repeat. The arguments are pasted in
        // unquoted and the shell splits them at spaces.
        const std::string cmd = "cd '" + dir.string() + "' && '" VORTEL_BINARY_DIR "/print-decoder' " + args +
                                " > stdout.txt 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        // A tool that a signal killed gives -1, which cannot be confused with the exit codes 0, 1
        // and 2 expected below.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
};

TEST_F(DecoderTool, PageIsWrittenAsOneBitPngBlackDotsOnWhite) {
    // Three bytes make a column, the top needle in the high bit of the first. 0x80 is row 0 of
    // column 0; 0x01, the third byte of column 1, is row 23.
    const Decoded d = decode(PrintStream().line_24pin({0x80, 0, 0, 0, 0, 0x01, 0, 0, 0}).data);
    ASSERT_TRUE(d.ok) << d.error.message;
    std::string error;
    ASSERT_TRUE(print_decoder::write_page_png(d.pages[0], (dir / "page.png").c_str(), &error)) << error;
    const PngFile png = read_png_file(dir / "page.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 24u);
    EXPECT_EQ(png.bit_depth, 1);
    EXPECT_EQ(png.colour_type, 0) << "greyscale";
    // 180 / 0.0254 = 7086.6 dots per metre, rounded to the nearest whole number.
    EXPECT_EQ(png.ppm_x, 7087u) << "180 dpi";
    EXPECT_EQ(png.ppm_y, 7087u);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 3; ++x) {
            const bool dot = (x == 0 && y == 0) || (x == 1 && y == 23);
            EXPECT_EQ(png.grey[size_t(y) * 3 + size_t(x)], dot ? 0 : 255) << x << "," << y;
        }
    }
}

TEST_F(DecoderTool, NineDotPngKeepsTheUnequalResolutions) {
    const Decoded d = decode(PrintStream().line_9pin({0x80}).data);
    ASSERT_TRUE(d.ok) << d.error.message;
    std::string error;
    ASSERT_TRUE(print_decoder::write_page_png(d.pages[0], (dir / "page.png").c_str(), &error)) << error;
    const PngFile png = read_png_file(dir / "page.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.ppm_x, 4724u) << "120 dpi";
    EXPECT_EQ(png.ppm_y, 8504u) << "216 dpi";
}

TEST_F(DecoderTool, UnwritablePathIsReported) {
    const Decoded d = decode(PrintStream().line_9pin({0x80}).data);
    ASSERT_TRUE(d.ok);
    std::string error;
    // The directory "missing" is not created, so the file cannot be opened for writing.
    EXPECT_FALSE(print_decoder::write_page_png(d.pages[0], (dir / "missing" / "page.png").c_str(), &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST_F(DecoderTool, PreviewsAPrintFilePageByPage) {
    PrintStream s;
    s.reset().line_9pin({0x80, 0x00, 0x80}).feed(18).form_feed().reset();
    s.raster_start().raster_row({0xAA, 0x55}).raster_row({0xFF, 0x00}).raster_end();
    write_file("print.prn", s.data);

    ASSERT_EQ(run("--exact print.prn first.png"), 0) << read_text(dir / "stderr.txt");
    // Eight needles three rows apart span 7 * 3 + 1 = 22 rows, though only the top one strikes.
    EXPECT_EQ(read_text(dir / "stdout.txt"), "page 1 of 2: 9-pin, 3 x 22 dots at 120 x 216 dpi\n");
    PngFile png = read_png_file(dir / "first.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 22u);
    EXPECT_EQ(png.grey[0], 0);
    EXPECT_EQ(png.grey[1], 255);
    EXPECT_EQ(png.grey[2], 0);
    // Without --exact the same page on the square 360-dpi grid.
    ASSERT_EQ(run("print.prn preview.png"), 0) << read_text(dir / "stderr.txt");
    // 3 columns * 360 / 120 = 9; 22 rows * 360 / 216 = 36.7, rounded up to 37 so that the last row
    // is not cut.
    EXPECT_EQ(read_text(dir / "stdout.txt"), "page 1 of 2: 9-pin, 9 x 37 dots at 360 x 360 dpi\n");

    // The page printer's dots are drawn as they are, on its own grid,
    // without --exact too.
    ASSERT_EQ(run("--page 2 print.prn second.png"), 0) << read_text(dir / "stderr.txt");
    EXPECT_EQ(read_text(dir / "stdout.txt"), "page 2 of 2: page printer, 16 x 2 dots at 300 x 300 dpi\n");
    png = read_png_file(dir / "second.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.ppm_x, 11811u) << "300 dpi";
    EXPECT_EQ(png.ppm_y, 11811u);
    ASSERT_EQ(png.grey.size(), 32u);
    for (int x = 0; x < 16; ++x) {
        // The leftmost dot is the high bit: 0xAA blackens the even columns and 0x55 the odd ones,
        // so the parity flips at x = 8.
        const bool top = x < 8 ? (x & 1) == 0 : (x & 1) == 1; // 0xAA 0x55
        EXPECT_EQ(png.grey[size_t(x)], top ? 0 : 255) << x;
        EXPECT_EQ(png.grey[16 + size_t(x)], x < 8 ? 0 : 255) << x;
    }

    EXPECT_EQ(run("--page 3 print.prn third.png"), 1);
    EXPECT_NE(read_text(dir / "stderr.txt").find("holds 2 pages, not 3"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "third.png"));
}

TEST_F(DecoderTool, OptionsForTheFeedUnitAndASquareGrid) {
    // 0x40 is needle 1, the second from the top.
    write_file("print.prn", PrintStream().line_9pin({0x40}).data);
    ASSERT_EQ(run("--exact --lf180 print.prn a.png"), 0) << read_text(dir / "stderr.txt");
    // On 360 rows per inch both the needle pitch, 1/72 inch, and a feed unit of 1/180 inch are
    // whole numbers of rows, 5 and 2. The eight needles span 7 * 5 + 1 = 36 rows.
    EXPECT_EQ(read_text(dir / "stdout.txt"),
              "page 1 of 1: 9-pin, 1 x 36 dots at 120 x 360 dpi (the stream ends without a form feed)\n");
    PngFile png = read_png_file(dir / "a.png");
    ASSERT_TRUE(png.ok);
    // The page is one column wide, so the row number alone is the index.
    for (int y = 0; y < 36; ++y) EXPECT_EQ(png.grey[size_t(y)], y == 5 ? 0 : 255) << y;

    ASSERT_EQ(run("--dpi 360 --exact print.prn b.png"), 0) << read_text(dir / "stderr.txt");
    png = read_png_file(dir / "b.png");
    ASSERT_TRUE(png.ok);
    // One column of 1/120 inch is 3 pixels at 360 dpi.
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.ppm_x, png.ppm_y);
    // Needle 1 at 3/216 inch = 5/360 inch, one 1/216 inch cell = rows 5 and 6.
    for (int y = 0; y < int(png.height); ++y) EXPECT_EQ(png.grey[size_t(y) * 3], (y == 5 || y == 6) ? 0 : 255) << y;
}

// The PNG's pixels against a page the library drew.
void expect_png_is_page(const PngFile& png, const print_decoder::PrintPage& page) {
    // A failed ASSERT leaves only this helper, not the calling test. The two size checks keep the
    // index below inside grey.
    ASSERT_EQ(png.width, uint32_t(page.width));
    ASSERT_EQ(png.height, uint32_t(page.height));
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            EXPECT_EQ(png.grey[size_t(y) * png.width + size_t(x)], page.dot(x, y) ? 0 : 255) << x << "," << y;
        }
    }
}

// The black pixels of a PNG, row by row: the first and last column of each
// row that has any, or -1, -1.
std::vector<std::pair<int, int>> black_spans(const PngFile& png) {
    std::vector<std::pair<int, int>> spans(png.height, {-1, -1});
    for (uint32_t y = 0; y < png.height; ++y) {
        for (uint32_t x = 0; x < png.width; ++x) {
            if (png.grey[size_t(y) * png.width + x] != 0) continue;
            if (spans[y].first < 0) spans[y].first = int(x);
            spans[y].second = int(x);
        }
    }
    return spans;
}

TEST_F(DecoderTool, DrawsRoundDotsOnASquare360DpiGridUnlessToldExact) {
    // Needle 1 after a feed of one unit: row 4 of the 1/216-inch grid,
    // column 2 of five, 4.5 / 216 and 2.5 / 120 inch from the corner.
    const std::vector<uint8_t> stream = PrintStream().feed(1).line_9pin({0, 0, 0x40, 0, 0}).data;
    write_file("print.prn", stream);
    ASSERT_EQ(run("print.prn round.png"), 0) << read_text(dir / "stderr.txt");
    EXPECT_EQ(read_text(dir / "stdout.txt"),
              "page 1 of 1: 9-pin, 15 x 39 dots at 360 x 360 dpi (the stream ends without a form feed)\n");
    ASSERT_EQ(run("--exact print.prn exact.png"), 0) << read_text(dir / "stderr.txt");
    EXPECT_EQ(read_text(dir / "stdout.txt"),
              "page 1 of 1: 9-pin, 5 x 23 dots at 120 x 216 dpi (the stream ends without a form feed)\n");
    const PngFile round = read_png_file(dir / "round.png");
    const PngFile exact = read_png_file(dir / "exact.png");
    ASSERT_TRUE(round.ok && exact.ok);
    // The exact form: the one cell, on the printer's grid.
    ASSERT_EQ(exact.width, 5u);
    ASSERT_EQ(exact.height, 23u);
    EXPECT_EQ(exact.ppm_x, 4724u) << "120 dpi";
    EXPECT_EQ(exact.ppm_y, 8504u) << "216 dpi";
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(exact.grey[size_t(y) * 5 + size_t(x)], x == 2 && y == 4 ? 0 : 255) << x << "," << y;
        }
    }
    // The preview: square pixels, and the 1/72-inch dot 5 pixels across
    // and down, centred on pixel (7, 7) where its centre lies on paper
    // (7.5 / 360 inch each way): the pixels whose centres lie within 2.5
    // pixels of it.
    EXPECT_EQ(round.ppm_x, 14173u) << "360 dpi";
    EXPECT_EQ(round.ppm_y, 14173u);
    std::vector<std::pair<int, int>> spans(39, {-1, -1});
    // Two rows from the centre, a pixel one column aside is at distance 2.24 and counts, while one
    // two columns aside is at 2.83 and does not. That gives three rows of 5 and two of 3, 21
    // pixels in all.
    spans[5] = spans[9] = {6, 8};
    spans[6] = spans[7] = spans[8] = {5, 9};
    EXPECT_EQ(black_spans(round), spans);
    // And the page the library draws.
    const Decoded d = decode(stream);
    ASSERT_TRUE(d.ok);
    print_decoder::PrintPage drawn;
    std::string error;
    ASSERT_TRUE(print_decoder::draw_round_dots(d.pages[0], print_decoder::ROUND_DOT_DPI, &drawn, &error)) << error;
    expect_png_is_page(round, drawn);
    // --dpi 360 asks for the same grid.
    ASSERT_EQ(run("--dpi 360 print.prn same.png"), 0) << read_text(dir / "stderr.txt");
    EXPECT_EQ(read_text(dir / "same.png"), read_text(dir / "round.png"));

    // Another grid with --dpi: the disc the library draws there.
    ASSERT_EQ(run("--dpi 720 print.prn fine.png"), 0) << read_text(dir / "stderr.txt");
    const PngFile fine = read_png_file(dir / "fine.png");
    ASSERT_TRUE(fine.ok);
    EXPECT_EQ(fine.ppm_x, 28346u) << "720 dpi";
    EXPECT_EQ(fine.ppm_y, 28346u);
    ASSERT_TRUE(print_decoder::draw_round_dots(d.pages[0], 720, &drawn, &error)) << error;
    expect_png_is_page(fine, drawn);
    int black = 0;
    for (const uint8_t g : fine.grey) black += g == 0;
    // 21 is the pixel count of the 360-dpi dot. A disc 10 pixels across covers about 78, so three
    // times 21 leaves room for the rounding at its edge.
    EXPECT_GT(black, 21 * 3) << "the 10-pixel disc, more than the 360-dpi dot";
}

TEST_F(DecoderTool, TwentyFourPinDotsOnThe360DpiGrid) {
    // A lone needle (the third of column 1) and a column of all 24.
    const std::vector<uint8_t> stream =
        PrintStream().line_24pin({0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0}).data;
    write_file("print.prn", stream);
    ASSERT_EQ(run("print.prn round.png"), 0) << read_text(dir / "stderr.txt");
    EXPECT_EQ(read_text(dir / "stdout.txt"),
              "page 1 of 1: 24-pin, 10 x 48 dots at 360 x 360 dpi (the stream ends without a form feed)\n");
    const PngFile round = read_png_file(dir / "round.png");
    ASSERT_TRUE(round.ok);
    EXPECT_EQ(round.ppm_x, 14173u);
    EXPECT_EQ(round.ppm_y, 14173u);
    // A 1/120-inch dot is 3 pixels across; its centre, at (1.5 / 180,
    // 2.5 / 180) inch, is the corner of four pixels, the ones whose centres
    // lie inside it. The column of needles 1/180 inch apart prints as an
    // unbroken line two pixels wide.
    std::vector<std::pair<int, int>> spans(48, {-1, -1});
    // Column 3 has its centre at 3.5 / 180 inch, the border between pixels 6 and 7. Each needle
    // covers two rows, and 24 of them fill all 48.
    for (int y = 0; y < 48; ++y) spans[size_t(y)] = {6, 7};
    // The lone dot is columns 2 and 3 only; the span runs on to 7 because the line crosses the
    // same rows.
    spans[4] = spans[5] = {2, 7};
    EXPECT_EQ(black_spans(round), spans);
    // Between the lone dot and the line, paper.
    for (int y : {4, 5}) {
        for (int x = 4; x < 6; ++x) EXPECT_EQ(round.grey[size_t(y) * 10 + size_t(x)], 255) << x << "," << y;
    }
    const Decoded d = decode(stream);
    ASSERT_TRUE(d.ok);
    print_decoder::PrintPage drawn;
    std::string error;
    ASSERT_TRUE(print_decoder::draw_round_dots(d.pages[0], 360, &drawn, &error)) << error;
    expect_png_is_page(round, drawn);

    // --exact: the cells of the printer's 180-dpi grid.
    ASSERT_EQ(run("--exact print.prn exact.png"), 0) << read_text(dir / "stderr.txt");
    EXPECT_EQ(read_text(dir / "stdout.txt"),
              "page 1 of 1: 24-pin, 5 x 24 dots at 180 x 180 dpi (the stream ends without a form feed)\n");
    const PngFile exact = read_png_file(dir / "exact.png");
    ASSERT_TRUE(exact.ok);
    EXPECT_EQ(exact.ppm_x, 7087u);
    expect_png_is_page(exact, d.pages[0]);
}

TEST_F(DecoderTool, PagePrinterPrintsAreTheSameWithAndWithoutExact) {
    PrintStream raster;
    raster.raster_start().raster_row({0xAA, 0x55}).raster_row({0xFF, 0x00}).raster_end();
    write_file("raster.prn", raster.data);
    ASSERT_EQ(run("raster.prn r1.png"), 0);
    // Kept in a variable because the next run overwrites stdout.txt.
    const std::string summary = read_text(dir / "stdout.txt");
    EXPECT_EQ(summary, "page 1 of 1: page printer, 16 x 2 dots at 300 x 300 dpi\n");
    ASSERT_EQ(run("--exact raster.prn r2.png"), 0);
    EXPECT_EQ(read_text(dir / "stdout.txt"), summary);
    EXPECT_EQ(read_text(dir / "r1.png"), read_text(dir / "r2.png"));
    const Decoded d = decode(raster.data);
    ASSERT_TRUE(d.ok);
    const PngFile png = read_png_file(dir / "r1.png");
    ASSERT_TRUE(png.ok);
    // The page is compared as decoded, without draw_round_dots, since page-printer dots are not
    // redrawn as discs.
    expect_png_is_page(png, d.pages[0]);
    // And on another grid, the same either way.
    ASSERT_EQ(run("--dpi 600 raster.prn r3.png"), 0);
    ASSERT_EQ(run("--dpi 600 --exact raster.prn r4.png"), 0);
    EXPECT_EQ(read_text(dir / "r3.png"), read_text(dir / "r4.png"));
    // 16 dots * 600 / 300 = 32.
    EXPECT_EQ(read_png_file(dir / "r3.png").width, 32u);
}

TEST_F(DecoderTool, APageTooLargeForThe360DpiGridIsRefusedWithAHint) {
    // A line across 32768 columns and 1000 rows of paper fed, 1/216 inch
    // each: 33 million cells, 98304 x 1667 pixels at 360 dpi, more than the
    // 2^27 a page may hold.
    PrintStream s;
    s.line_9pin(std::vector<uint8_t>(32768, 0x80)).cr();
    for (int i = 0; i < 5; ++i) s.feed(200);
    write_file("long.prn", s.data);
    // 98304 * 1667 is about 164 million pixels, over the limit of 134217728.
    EXPECT_EQ(run("long.prn out.png"), 1);
    EXPECT_EQ(read_text(dir / "stderr.txt"),
              "print-decoder: the page at 360 dpi would be 98304 x 1667 pixels, more than 134217728 (a smaller "
              "--dpi, or --exact for the printer's grid, draws it)\n");
    EXPECT_FALSE(fs::exists(dir / "out.png"));
    // Asked for, the grid is refused without the hint.
    EXPECT_EQ(run("--dpi 360 long.prn out.png"), 1);
    EXPECT_EQ(read_text(dir / "stderr.txt"),
              "print-decoder: the page at 360 dpi would be 98304 x 1667 pixels, more than 134217728\n");
    // At 120 dpi the same page is 32768 columns by about 556 rows, some 18 million pixels, and
    // fits.
    EXPECT_EQ(run("--dpi 120 long.prn out.png"), 0) << read_text(dir / "stderr.txt");
}

TEST_F(DecoderTool, RefusedStreamAndBadUsageExitWithAMessage) {
    // ESC L with the count low byte first, 02 00 for two columns, followed by one data byte.
    write_file("bad.prn", {0x1B, 0x4C, 0x02, 0x00, 0x80});
    EXPECT_EQ(run("bad.prn out.png"), 1);
    EXPECT_EQ(read_text(dir / "stderr.txt"), "print-decoder: bad.prn: byte 0: ESC L announces 2 columns, the stream ends after 1\n");
    EXPECT_FALSE(fs::exists(dir / "out.png"));

    EXPECT_EQ(run("missing.prn out.png"), 1);
    EXPECT_NE(read_text(dir / "stderr.txt").find("cannot read missing.prn"), std::string::npos);

    // Exit code 2 is for bad usage, 1 for a file that cannot be read or decoded. bad.prn would
    // itself give 1, so the 2 in these cases shows that the arguments were what got refused.
    EXPECT_EQ(run("bad.prn"), 2);
    EXPECT_NE(read_text(dir / "stderr.txt").find("usage: print-decoder"), std::string::npos);
    EXPECT_EQ(run("--page 0 bad.prn out.png"), 2);
    EXPECT_EQ(run("--dpi x bad.prn out.png"), 2);
    EXPECT_EQ(run("--colour bad.prn out.png"), 2);
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(read_text(dir / "stdout.txt").find("--lf180"), std::string::npos);
    EXPECT_NE(read_text(dir / "stdout.txt").find("--exact"), std::string::npos);
}

} // namespace
