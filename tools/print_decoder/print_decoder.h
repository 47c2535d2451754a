// Print-stream decoder: turns the bytes the program sends to its printer
// back into the dots they put on paper.
//
// It understands exactly the three streams the printing code produces and
// refuses anything else with a message that names the offending byte:
//   - 9-pin dot matrix: ESC @, ESC J n (+ CR), ESC L nL nH and n column
//     bytes (bit 0x80 the top needle, needles 1/72 inch apart, 120 columns
//     an inch), CR, FF;
//   - 24-pin dot matrix: the same with ESC * 39 nL nH and n columns of three
//     bytes (top byte first, needles 1/180 inch apart, 180 columns an inch);
//   - page printer (PCL raster at 300 dpi): ESC *t300R, ESC *r0A,
//     ESC *b<count>W and count bytes a row, ESC *rB, FF.
//
// The result is one PrintPage per form feed, each on the printer's own dot
// grid: a 9-pin page counts rows in paper-feed units (1/216 inch) or, for
// printers that feed in 1/180 inch, in 1/360 inch; a 24-pin page in
// 1/180 inch; a page-printer page in 1/300 inch. Each cell holds how many
// times a needle struck it (bold prints strike twice or four times).
// draw_round_dots redraws such a page as it looks on paper, every strike a
// round dot the size of its needle's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace print_decoder {

enum class PrintKind : uint8_t { Dot9Pin, Dot24Pin, PageRaster };

// The 9-pin printer's paper-feed unit: it is not in the stream (the
// program's printer type says which printer it was sent to).
enum class FeedUnit9Pin : uint8_t { Inch216, Inch180 };

struct DecodeOptions {
    FeedUnit9Pin feed_9pin = FeedUnit9Pin::Inch216;
};

// Limits that keep a damaged or hostile file from asking for unbounded
// memory; every print the program can make lies far inside them.
inline constexpr int MAX_PAGE_WIDTH = 32768;      // dots
inline constexpr int MAX_PAGE_HEIGHT = 262144;    // grid rows
inline constexpr size_t MAX_PAGE_CELLS = size_t(1) << 27;
inline constexpr int MAX_RESAMPLE_DPI = 1200;

struct PrintPage {
    PrintKind kind = PrintKind::Dot9Pin;
    int width = 0;  // grid columns
    int height = 0; // grid rows, top of the paper first
    int dpi_x = 0;
    int dpi_y = 0;
    // Grid rows a needle of the head is below the one above it, and grid
    // rows one paper-feed unit moves (dot-matrix pages; 1 and 1 for PCL).
    int needle_pitch = 1;
    int feed_rows = 1;
    bool ejected = false;          // ended by a form feed
    std::vector<uint8_t> strikes;  // width x height, row by row

    uint8_t strikes_at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return strikes[size_t(y) * size_t(width) + size_t(x)];
    }
    bool dot(int x, int y) const { return strikes_at(x, y) != 0; }
};

struct DecodeError {
    size_t offset = 0;   // of the first byte of the offending sequence
    std::string message; // what was found and why it is refused
};

// Decodes a whole stream. Pages on which nothing was printed (for example
// the printer reset after the last form feed) are not returned. A stream
// with no printed page at all, or any byte outside the known sequences,
// fails with *error set; *pages then holds the pages completed before it.
bool decode_print_stream(const uint8_t* data, size_t size, const DecodeOptions& options,
                         std::vector<PrintPage>* pages, DecodeError* error);

// "9-pin", "24-pin" or "page printer".
const char* kind_name(PrintKind kind);

// The page redrawn on a square grid of dpi (1 to 1200) dots an inch into
// *out: every output pixel that a struck cell of the printer's grid covers
// is struck (so no dot is lost when the grid is coarser than the
// printer's). Fails, with *error set, when the result would be larger than
// MAX_PAGE_CELLS.
bool resample_page(const PrintPage& page, int dpi, PrintPage* out, std::string* error);

// How the strikes of a dot-matrix page are drawn.
enum class DotForm : uint8_t {
    Round, // each strike as the round dot its needle leaves on paper
    Exact, // each strike as the one cell of the printer's grid it addresses
};

// The diameter of the dot a needle leaves on paper is 1/n inch, n given
// here: 72 for the 9-pin printer (its needle pitch: the dots of
// neighbouring needles touch), 120 for the 24-pin printer (one and a half
// times its 1/180-inch pitch: neighbouring dots overlap and diagonal ones
// touch, as its finer needles print); 0 for the page printer, whose dots
// are its grid's cells.
int dot_diameter_denominator(PrintKind kind);

// The square grid, in dots an inch, that a preview draws a dot-matrix page
// on when no grid is asked for: with round dots 360, on which a 9-pin dot
// is 5 pixels across and a 24-pin dot about 3, and which every viewer shows
// in the paper's proportions (the 9-pin printer's own grid, 120 x 216 or
// 120 x 360 dpi, is not square, and on it the dots cannot look round).
inline constexpr int ROUND_DOT_DPI = 360;

// The grid the preview draws a page of this kind on in this form when no
// grid is asked for: ROUND_DOT_DPI for round dot-matrix dots, 0 (the
// printer's own grid) for the exact form and for the page printer.
int default_grid(PrintKind kind, DotForm form);

// The page as it looks on paper into *out, on the printer's own grid (dpi
// 0, the page's size) or on a square grid of dpi (1 to 1200) dots an inch
// (the size resample_page gives). Every strike of a dot-matrix page is
// drawn as a disc of its dot's diameter centred on its cell: the pixels
// whose centres lie inside the disc, and at least the pixel under its
// centre; discs are cut off at the page's edges. A cell of *out holds how
// many strikes' discs cover it (at most 255). A page-printer page is
// drawn as it is (resample_page for a dpi). Fails as resample_page does.
bool draw_round_dots(const PrintPage& page, int dpi, PrintPage* out, std::string* error);

// Writes the page as a 1-bit greyscale PNG: struck cells black, paper
// white, with the grid's resolution in the file's physical-size chunk.
bool write_page_png(const PrintPage& page, const char* path, std::string* error);

} // namespace print_decoder
