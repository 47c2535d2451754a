// Print-stream decoder: one pass over the bytes, a small printer model per
// page (head position, paper position, the struck dots).
#include "print_decoder/print_decoder.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace print_decoder {

namespace {

// Control bytes that run and escape dispatch on. There is no entry for line feed, so a 0x0A met
// between sequences is refused, while the same value inside a counted data block is read as dots.
constexpr uint8_t ESC = 0x1B;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t FF = 0x0C;
constexpr uint8_t ESCP_BIT_IMAGE_24PIN = 39; // ESC * 39: 180 x 180 dpi, 3 bytes a column
constexpr int PCL_RESOLUTION = 300;
constexpr int PCL_MAX_DIGITS = 4;            // the program sends counts of 0 to 9999

// Four characters and the terminator fit text with room to spare, since a byte needs two hex
// digits at most.
std::string hex_byte(uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// Printable form of a byte for messages: 'J' or 0x4A.
std::string show_byte(uint8_t b) {
    // A space (0x20) fails this test on purpose of the bounds and is shown as 0x20, because a
    // quoted blank would be hard to see in a message.
    if (b > 0x20 && b < 0x7F) {
        std::string s = "'";
        s += char(b);
        s += "' (" + hex_byte(b) + ")";
        return s;
    }
    return hex_byte(b);
}

// One pass over one stream. run takes a byte and escape picks a handler, which first checks its
// byte count, then settles the page kind, grows the extent and strikes dots. Each handler gets
// `at`, the offset of its ESC byte, so that errors point to the start of the sequence and not to
// where reading stopped. A false return from any of them ends the decoding at once, so state left
// half changed by a failure is not used again.
class Decoder {
public:
    // The data, pages and error pointers are borrowed and must outlive run; only the options are
    // copied. run dereferences pages and error without a test, so neither may be null.
    Decoder(const uint8_t* data, size_t size, const DecodeOptions& options, std::vector<PrintPage>* pages,
            DecodeError* error)
        : data_(data), size_(size), options_(options), pages_(pages), error_(error) {}

    bool run();

private:
    // Unlike the public PrintKind this has Unknown, because feeds, resets and carriage returns can
    // come before the first sequence that tells which printer the page is for.
    enum class PageKind : uint8_t { Unknown, Dot9Pin, Dot24Pin, PageRaster };

    const uint8_t* data_;
    size_t size_;
    DecodeOptions options_;
    std::vector<PrintPage>* pages_;
    DecodeError* error_;
    // Next unread byte. It stays at or below size_, which is what lets need subtract the two
    // unsigned values without wrapping.
    size_t pos_ = 0;

    // The page being printed.
    PageKind kind_ = PageKind::Unknown;
    int pending_feed_units_ = 0;  // feeds before the page's kind is known
    // Column the next dot-matrix graphics start at. Raster rows do not use it: they start at
    // column 0.
    int head_x_ = 0;
    // Grid row of the top needle, or of the next raster row.
    int head_y_ = 0;
    // Width and height of the page so far, as exclusive ends. They also cover blank columns and
    // fed paper, so they can exceed what rows_ holds.
    int extent_x_ = 0;
    int extent_y_ = 0;
    // Set by a graphics sequence even if it struck no dot. end_page drops a page without it,
    // however far the paper was fed.
    bool printed_ = false;
    // Strike counts by row, as ragged rows that reach only to their last struck column. end_page
    // pads them to the full rectangle.
    std::vector<std::vector<uint8_t>> rows_;
    // Page-printer state.
    bool pcl_resolution_set_ = false;
    // Raster graphics may be on for one span per page: pcl_raster_ended_ remembers that the span
    // is over and blocks a second start until start_page clears it.
    bool pcl_raster_on_ = false;
    bool pcl_raster_ended_ = false;

    // Returns false so that callers can write `return fail(...)`, recording the error and leaving
    // in one step.
    bool fail(size_t at, const std::string& message) {
        error_->offset = at;
        error_->message = "byte " + std::to_string(at) + ": " + message;
        return false;
    }
    // Tests the bytes left from pos_, while `at` serves only for the message. Call it before
    // reading, as the reads that follow index data_ directly.
    bool need(size_t at, size_t count, const char* what) {
        if (size_ - pos_ >= count) return true;
        return fail(at, std::string("the stream ends inside ") + what);
    }
    static const char* kind_text(PageKind k) {
        switch (k) {
        case PageKind::Dot9Pin:
            return "9-pin graphics (ESC L)";
        case PageKind::Dot24Pin:
            return "24-pin graphics (ESC * 39)";
        case PageKind::PageRaster:
            return "page-printer raster graphics";
        case PageKind::Unknown:
            break;
        }
        return "nothing";
    }
    // Needles are 1/72 inch apart: 216 / 72 = 3 rows on the 1/216 inch grid and 360 / 72 = 5 on
    // the 1/360 inch grid. A 1/180 inch grid would give 2.5, hence the finer one for printers that
    // feed in 1/180 inch.
    int needle_pitch() const { return options_.feed_9pin == FeedUnit9Pin::Inch216 ? 3 : 5; }
    // Depends on kind_, so set_kind must store the kind before it converts the pending feeds. On
    // the 1/360 inch grid one 1/180 inch feed is two rows.
    int feed_rows() const {
        if (kind_ == PageKind::Dot9Pin) return options_.feed_9pin == FeedUnit9Pin::Inch216 ? 1 : 2;
        return 1;
    }

    bool set_kind(size_t at, PageKind k);
    bool grow_extent(size_t at, int x_end, int y_end);
    bool check_extent(size_t at, int x_end, int y_end);
    void strike(int x, int y);
    void end_page(bool ejected);
    void start_page();

    bool escape();
    bool paper_feed(size_t at);
    bool bit_image_9pin(size_t at);
    bool bit_image_24pin(size_t at);
    bool pcl_command(size_t at);
    bool pcl_number(size_t at, int* value, uint8_t* terminator);
    bool pcl_row(size_t at, int count);
};

// Resets everything that belongs to a page, but not pos_. The raster flags go too, so each page
// needs its own ESC *t300R and ESC *r0A.
void Decoder::start_page() {
    kind_ = PageKind::Unknown;
    pending_feed_units_ = 0;
    head_x_ = head_y_ = extent_x_ = extent_y_ = 0;
    printed_ = false;
    rows_.clear();
    pcl_resolution_set_ = pcl_raster_on_ = pcl_raster_ended_ = false;
}

bool Decoder::set_kind(size_t at, PageKind k) {
    // Later sequences of the same kind leave here, so the pending feeds are turned into rows once
    // per page.
    if (kind_ == k) return true;
    if (kind_ != PageKind::Unknown) {
        return fail(at, std::string(kind_text(k)) + " on a page of " + kind_text(kind_) +
                            ": one page holds one printer's stream");
    }
    if (k == PageKind::PageRaster && pending_feed_units_ != 0) {
        return fail(at, "page-printer raster graphics after dot-matrix paper feeds on the same page");
    }
    kind_ = k;
    // With 1/180 inch feeds on a 9-pin page, 30 pending units put the head on row 60; with 1/216
    // inch feeds, on row 30.
    head_y_ = pending_feed_units_ * feed_rows();
    pending_feed_units_ = 0;
    // Counts the paper fed before the first graphics as page height, which keeps the top margin.
    return grow_extent(at, 0, head_y_);
}

// Extents only grow, and stay as they were if the check fails. The ends are exclusive: a dot in
// column 9 needs x_end of 10.
bool Decoder::grow_extent(size_t at, int x_end, int y_end) {
    if (!check_extent(at, x_end, y_end)) return false;
    extent_x_ = std::max(extent_x_, x_end);
    extent_y_ = std::max(extent_y_, y_end);
    return true;
}

// Whether the page may grow to x_end columns and y_end rows.
bool Decoder::check_extent(size_t at, int x_end, int y_end) {
    if (x_end > MAX_PAGE_WIDTH) {
        return fail(at, "the page grows wider than " + std::to_string(MAX_PAGE_WIDTH) + " dots");
    }
    if (y_end > MAX_PAGE_HEIGHT) {
        return fail(at, "the page grows longer than " + std::to_string(MAX_PAGE_HEIGHT) + " rows");
    }
    // Tests the rectangle the page would have after growing, not the new part alone. At the full
    // width of 32768 dots the cell limit allows 4096 rows, far fewer than MAX_PAGE_HEIGHT. The
    // casts keep the product out of int, where it could overflow.
    if (size_t(std::max(extent_x_, x_end)) * size_t(std::max(extent_y_, y_end)) > MAX_PAGE_CELLS) {
        return fail(at, "the page grows larger than " + std::to_string(MAX_PAGE_CELLS) + " dots");
    }
    return true;
}

// Callers have grown the extent over (x, y) first.
void Decoder::strike(int x, int y) {
    // Storage follows the dots, so a long feed over blank paper costs nothing until something is
    // struck below it.
    if (size_t(y) >= rows_.size()) rows_.resize(size_t(y) + 1);
    std::vector<uint8_t>& row = rows_[size_t(y)];
    if (size_t(x) >= row.size()) row.resize(size_t(x) + 1, 0);
    // Stops at 255; wrapping to 0 would turn a heavily overprinted dot back into blank paper.
    if (row[size_t(x)] != 0xFF) ++row[size_t(x)];
}

// Closes the current page, hands it to pages_ if something was printed, and clears the state for
// the next one in either case. A second form feed in a row therefore adds no empty page.
void Decoder::end_page(bool ejected) {
    if (kind_ != PageKind::Unknown && printed_) {
        PrintPage page;
        switch (kind_) {
        case PageKind::Dot9Pin:
            page.kind = PrintKind::Dot9Pin;
            page.dpi_x = 120;
            page.dpi_y = options_.feed_9pin == FeedUnit9Pin::Inch216 ? 216 : 360;
            page.needle_pitch = needle_pitch();
            break;
        case PageKind::Dot24Pin:
            page.kind = PrintKind::Dot24Pin;
            page.dpi_x = page.dpi_y = 180;
            break;
        case PageKind::PageRaster:
        // Cannot occur here, as the test above excludes it; it is listed to make the switch
        // complete.
        case PageKind::Unknown:
            page.kind = PrintKind::PageRaster;
            page.dpi_x = page.dpi_y = PCL_RESOLUTION;
            break;
        }
        page.feed_rows = feed_rows();
        page.ejected = ejected;
        page.width = extent_x_;
        page.height = extent_y_;
        // Zeroing the whole rectangle first fills the cells that the short or absent rows in rows_
        // do not cover. The copies stay inside because the extent was grown before each strike.
        page.strikes.assign(size_t(page.width) * size_t(page.height), 0);
        for (size_t y = 0; y < rows_.size(); ++y) {
            std::copy(rows_[y].begin(), rows_[y].end(), page.strikes.begin() + std::ptrdiff_t(y * size_t(page.width)));
        }
        pages_->push_back(std::move(page));
    }
    start_page();
}

bool Decoder::run() {
    pages_->clear();
    *error_ = DecodeError{};
    start_page();
    while (pos_ < size_) {
        const size_t at = pos_;
        const uint8_t b = data_[pos_++];
        if (b == ESC) {
            if (!escape()) return false;
        } else if (b == CR) {
            if (kind_ == PageKind::PageRaster) return fail(at, "carriage return on a page-printer page");
            // Paper does not move on a carriage return, so graphics sent after it strike the same
            // rows again and raise the counts. That is how a double-struck line ends up with 2 in
            // its cells.
            head_x_ = 0;
        } else if (b == FF) {
            // Tested before the page is closed, since end_page would clear the flag and hide the
            // missing end sequence.
            if (pcl_raster_on_) return fail(at, "form feed inside raster graphics (no ESC *rB before it)");
            end_page(true);
        } else {
            return fail(at, "byte " + show_byte(b) + " outside any printer sequence");
        }
    }
    // Keeps a last page that no form feed followed, marked as not ejected. If only a reset or
    // feeds came after the last form feed, nothing is added.
    end_page(false);
    if (pages_->empty()) return fail(size_, "the stream holds no printed page");
    return true;
}

bool Decoder::escape() {
    // pos_ is already past the ESC byte, so this steps back to it for messages.
    const size_t at = pos_ - 1;
    if (!need(at, 1, "an escape sequence")) return false;
    const uint8_t c = data_[pos_++];
    switch (c) {
    case '@':
        if (kind_ == PageKind::PageRaster) return fail(at, "ESC @ on a page-printer page");
        return true; // printer reset: neither head nor paper moves
    case 'J':
        return paper_feed(at);
    case 'L':
        return bit_image_9pin(at);
    case '*':
        if (!need(at, 1, "an ESC * sequence")) return false;
        // Only looks at the byte. Both printer families use ESC *, and pcl_command must still be
        // able to read this byte as its group letter.
        if (data_[pos_] == ESCP_BIT_IMAGE_24PIN) {
            ++pos_;
            return bit_image_24pin(at);
        }
        return pcl_command(at);
    default:
        return fail(at, "ESC " + show_byte(c) + " is not a sequence these prints use");
    }
}

// Feeds n units, 0 to 255. While the page kind is unknown a unit has no size in rows yet, so the
// units are summed and set_kind converts them later.
bool Decoder::paper_feed(size_t at) {
    if (!need(at, 1, "ESC J")) return false;
    const int n = data_[pos_++];
    if (kind_ == PageKind::PageRaster) return fail(at, "ESC J on a page-printer page");
    if (kind_ == PageKind::Unknown) {
        // Checked at every feed against the larger unit, so the sum stays small enough for int
        // however many feeds the stream holds.
        pending_feed_units_ += n;
        // The largest feed unit is two grid rows (9-pin at 1/180 inch).
        return check_extent(at, 0, pending_feed_units_ * 2);
    }
    head_y_ += n * feed_rows();
    return grow_extent(at, 0, head_y_);
}

bool Decoder::bit_image_9pin(size_t at) {
    if (!need(at, 2, "the ESC L header")) return false;
    // Low byte first: 0x40 0x01 announces 64 + 256 = 320 columns.
    const int n = data_[pos_] | (data_[pos_ + 1] << 8);
    pos_ += 2;
    if (!set_kind(at, PageKind::Dot9Pin)) return false;
    const int pitch = needle_pitch();
    // The page reaches at least as far down as the head passed over it.
    if (!grow_extent(at, head_x_ + n, head_y_ + 7 * pitch + 1)) return false;
    // One check for the whole block, which lets the loop below read without testing each byte.
    if (size_ - pos_ < size_t(n)) {
        return fail(at, "ESC L announces " + std::to_string(n) + " columns, the stream ends after " +
                            std::to_string(size_ - pos_));
    }
    for (int col = 0; col < n; ++col) {
        const uint8_t bits = data_[pos_++];
        for (int needle = 0; needle < 8; ++needle) {
            // Bit 0x80 is needle 0. With a pitch of 3, the byte 0xA0 strikes rows head_y_ and
            // head_y_ + 6. The rows between are reached by feeding the paper a unit or two and
            // printing again.
            if (bits & (0x80 >> needle)) strike(head_x_ + col, head_y_ + needle * pitch);
        }
    }
    // The head stays at the right end of the block, so a further block without a carriage return
    // continues the line.
    head_x_ += n;
    printed_ = true;
    return true;
}

// Same order of steps as bit_image_9pin, but the needles are one grid row apart, so a block covers
// 24 adjacent rows.
bool Decoder::bit_image_24pin(size_t at) {
    if (!need(at, 2, "the ESC * 39 header")) return false;
    const int n = data_[pos_] | (data_[pos_ + 1] << 8);
    pos_ += 2;
    if (!set_kind(at, PageKind::Dot24Pin)) return false;
    if (!grow_extent(at, head_x_ + n, head_y_ + 24)) return false;
    // Counts whole columns left: 10 remaining bytes hold 3 columns, and an announced 4 is refused.
    if ((size_ - pos_) / 3 < size_t(n)) {
        return fail(at, "ESC * 39 announces " + std::to_string(n) + " columns of 3 bytes, the stream ends after " +
                            std::to_string(size_ - pos_) + " bytes");
    }
    for (int col = 0; col < n; ++col) {
        for (int byte = 0; byte < 3; ++byte) {
            const uint8_t bits = data_[pos_++];
            for (int bit = 0; bit < 8; ++bit) {
                // Byte 1, bit 0 is needle 8, directly below the last needle of byte 0.
                if (bits & (0x80 >> bit)) strike(head_x_ + col, head_y_ + byte * 8 + bit);
            }
        }
    }
    head_x_ += n;
    printed_ = true;
    return true;
}

// Reads the decimal value of a PCL parameter and its terminator. No digits
// is a value of 0, as a printer takes it (the program sends a count of 0 as
// no digits at all).
bool Decoder::pcl_number(size_t at, int* value, uint8_t* terminator) {
    int v = 0;
    int digits = 0;
    while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9') {
        v = v * 10 + (data_[pos_++] - '0');
        // Checked after each digit, so v is at most 99999 when this fails and cannot overflow.
        if (++digits > PCL_MAX_DIGITS) return fail(at, "a PCL value of more than four digits");
    }
    // Digits that run to the end of the stream have no terminator, which counts as a cut-off
    // command.
    if (!need(at, 1, "a PCL command")) return false;
    *value = v;
    *terminator = data_[pos_++];
    return true;
}

// escape has made sure that the group byte is there but has not consumed it. The kind is set
// before the parameters are read, so any of the three groups on a dot-matrix page is refused as a
// mix of printers.
bool Decoder::pcl_command(size_t at) {
    const uint8_t group = data_[pos_++];
    if (group != 't' && group != 'r' && group != 'b') {
        return fail(at, "ESC * " + show_byte(group) + " is not a sequence these prints use");
    }
    if (!set_kind(at, PageKind::PageRaster)) return false;
    int value = 0;
    uint8_t term = 0;
    // Handled before pcl_number because the end sequence has no value. With a digit, as in ESC
    // *r0B, it goes on to the number and is refused for not ending in 'A'.
    if (group == 'r' && pos_ < size_ && data_[pos_] == 'B') {
        ++pos_;
        if (!pcl_raster_on_) return fail(at, "ESC *rB (end raster graphics) without ESC *r0A before it");
        pcl_raster_on_ = false;
        pcl_raster_ended_ = true;
        return true;
    }
    if (!pcl_number(at, &value, &term)) return false;
    // Goes into a message only after the terminator has been checked, so no unprintable byte gets
    // there. An omitted value appears as 0.
    const std::string seq = std::string("ESC *") + char(group) + std::to_string(value) + char(term);
    switch (group) {
    case 't':
        if (term != 'R') return fail(at, "ESC *t" + std::to_string(value) + " ends in " + show_byte(term) + ", not 'R'");
        if (value != PCL_RESOLUTION) {
            return fail(at, "raster resolution " + std::to_string(value) + " dpi: only 300 dpi is decoded");
        }
        if (pcl_raster_on_) return fail(at, seq + " inside raster graphics");
        pcl_resolution_set_ = true;
        return true;
    case 'r':
        if (term != 'A') return fail(at, "ESC *r" + std::to_string(value) + " ends in " + show_byte(term) + ", not 'A'");
        if (value != 0) return fail(at, seq + ": only ESC *r0A (start at the left margin) is decoded");
        // The order on a page is ESC *t300R, ESC *r0A, rows, ESC *rB. The flags enforce it here
        // and in pcl_row.
        if (!pcl_resolution_set_) return fail(at, "ESC *r0A without ESC *t300R before it");
        if (pcl_raster_on_ || pcl_raster_ended_) return fail(at, "raster graphics started twice on one page");
        pcl_raster_on_ = true;
        head_x_ = 0;
        return true;
    default:
        if (term != 'W') return fail(at, "ESC *b" + std::to_string(value) + " ends in " + show_byte(term) + ", not 'W'");
        return pcl_row(at, value);
    }
}

bool Decoder::pcl_row(size_t at, int count) {
    if (!pcl_raster_on_) return fail(at, "a raster row (ESC *b...W) outside raster graphics");
    // Eight dots a byte: 4096 bytes make exactly the 32768 dots allowed, so a longer row fails
    // here although four digits could announce up to 9999.
    if (!grow_extent(at, count * 8, head_y_ + 1)) return false;
    if (size_ - pos_ < size_t(count)) {
        return fail(at, "a raster row of " + std::to_string(count) + " bytes, the stream ends after " +
                            std::to_string(size_ - pos_));
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t bits = data_[pos_++];
        for (int bit = 0; bit < 8; ++bit) {
            if (bits & (0x80 >> bit)) strike(i * 8 + bit, head_y_);
        }
    }
    // A row of 0 bytes also moves down one, which is how blank raster lines keep their height.
    ++head_y_;
    printed_ = true;
    return true;
}

} // namespace

bool decode_print_stream(const uint8_t* data, size_t size, const DecodeOptions& options,
                         std::vector<PrintPage>* pages, DecodeError* error) {
    // A fresh Decoder for each call, as run does not set pos_ back. On success *error is left
    // empty.
    Decoder decoder(data, size, options, pages, error);
    return decoder.run();
}

const char* kind_name(PrintKind kind) {
    switch (kind) {
    case PrintKind::Dot9Pin:
        return "9-pin";
    case PrintKind::Dot24Pin:
        return "24-pin";
    case PrintKind::PageRaster:
        return "page printer";
    }
    // Reached only by a value that is not one of the enumerators.
    return "?";
}

namespace {

// Cell c of a source grid of src dots an inch covers [c * dpi / src,
// (c + 1) * dpi / src) of a grid of dpi, and at least the one pixel it
// starts in.
int first_pixel(int c, int src, int dpi) { return int(int64_t(c) * dpi / src); }
int end_pixel(int c, int src, int dpi) {
    const int start = first_pixel(c, src, dpi);
    const int end = int((int64_t(c + 1) * dpi + src - 1) / src); // exclusive
    return std::max(start + 1, end);
}

bool check_grid(int dpi) { return dpi >= 1 && dpi <= MAX_RESAMPLE_DPI; }
std::string grid_refused(int dpi) {
    return "a grid of " + std::to_string(dpi) + " dpi: 1 to " + std::to_string(MAX_RESAMPLE_DPI) + " is drawn";
}

// An empty page of the same print on a square grid of dpi: as many pixels
// as the last cell reaches. Fails when it would hold more than
// MAX_PAGE_CELLS.
bool square_grid_page(const PrintPage& page, int dpi, PrintPage* out, std::string* error) {
    const int width = page.width == 0 ? 0 : end_pixel(page.width - 1, page.dpi_x, dpi);
    const int height = page.height == 0 ? 0 : end_pixel(page.height - 1, page.dpi_y, dpi);
    if (size_t(width) * size_t(height) > MAX_PAGE_CELLS) {
        *error = "the page at " + std::to_string(dpi) + " dpi would be " + std::to_string(width) + " x " +
                 std::to_string(height) + " pixels, more than " + std::to_string(MAX_PAGE_CELLS);
        return false;
    }
    out->kind = page.kind;
    out->ejected = page.ejected;
    out->width = width;
    out->height = height;
    out->dpi_x = out->dpi_y = dpi;
    out->needle_pitch = std::max(1, int(int64_t(page.needle_pitch) * dpi / page.dpi_y));
    out->feed_rows = std::max(1, int(int64_t(page.feed_rows) * dpi / page.dpi_y));
    out->strikes.assign(size_t(width) * size_t(height), 0);
    return true;
}

} // namespace

bool resample_page(const PrintPage& page, int dpi, PrintPage* result, std::string* error) {
    if (!check_grid(dpi)) {
        *error = grid_refused(dpi);
        return false;
    }
    PrintPage out;
    if (!square_grid_page(page, dpi, &out, error)) return false;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const uint8_t s = page.strikes_at(x, y);
            if (s == 0) continue;
            for (int oy = first_pixel(y, page.dpi_y, dpi); oy < end_pixel(y, page.dpi_y, dpi); ++oy) {
                for (int ox = first_pixel(x, page.dpi_x, dpi); ox < end_pixel(x, page.dpi_x, dpi); ++ox) {
                    uint8_t& cell = out.strikes[size_t(oy) * size_t(out.width) + size_t(ox)];
                    cell = std::max(cell, s);
                }
            }
        }
    }
    *result = std::move(out);
    return true;
}

int dot_diameter_denominator(PrintKind kind) {
    switch (kind) {
    case PrintKind::Dot9Pin:
        return 72;
    case PrintKind::Dot24Pin:
        return 120;
    case PrintKind::PageRaster:
        break;
    }
    return 0;
}

int default_grid(PrintKind kind, DotForm form) {
    return form == DotForm::Round && dot_diameter_denominator(kind) != 0 ? ROUND_DOT_DPI : 0;
}

namespace {

// The pixels a dot's disc covers, worked out once a page. Positions are in
// half pixels: pixel p spans [2p, 2p + 2), its centre at 2p + 1. A dot
// whose centre lies at half-pixel position h (the nearest to its place on
// paper) is drawn from base pixel h >> 1; whether h is odd (the centre of
// that pixel) or even (its left or top edge) chooses one of four stamps.
class DotStamps {
public:
    // A disc of diameter 1/n inch on a grid of dpi_x by dpi_y pixels an inch.
    DotStamps(int n, int dpi_x, int dpi_y) {
        // Pixel centres u half pixels across and v down from the dot's
        // centre lie inside it when (u / 2dx)^2 + (v / 2dy)^2 <= (1 / 2n)^2,
        // that is (u dy n)^2 + (v dx n)^2 <= (dx dy)^2.
        const int64_t limit = int64_t(dpi_x) * dpi_y * (int64_t(dpi_x) * dpi_y);
        int reach_u[MAX_HALF_REACH + 1]; // the largest |u| inside on row |v|, -1 for none
        for (int v = 0; v <= MAX_HALF_REACH; ++v) {
            const int64_t dv = int64_t(v) * dpi_x * n;
            reach_u[v] = -1;
            if (dv * dv > limit) continue;
            int u = 0;
            while (u < MAX_HALF_REACH) {
                const int64_t du = int64_t(u + 1) * dpi_y * n;
                if (du * du + dv * dv > limit) break;
                ++u;
            }
            reach_u[v] = u;
        }
        for (int odd_y = 0; odd_y < 2; ++odd_y) {
            for (int odd_x = 0; odd_x < 2; ++odd_x) {
                Stamp& stamp = stamps_[odd_y][odd_x];
                // Row base + j has its centre v = 2j + 1 - odd_y half pixels
                // below the dot's; column base + k is u = 2k + 1 - odd_x.
                for (int j = -MAX_PIXEL_REACH; j <= MAX_PIXEL_REACH; ++j) {
                    const int v = std::abs(2 * j + 1 - odd_y);
                    if (v > MAX_HALF_REACH || reach_u[v] < 0) continue;
                    const int u = reach_u[v];
                    // |2k + 1 - odd_x| <= u.
                    const int k_first = -((u + 1 - odd_x) / 2);
                    const int k_last = u - 1 + odd_x < 0 ? -1 : (u - 1 + odd_x) / 2;
                    if (k_first > k_last) continue;
                    // A disc's rows are contiguous: none is skipped between two.
                    if (stamp.rows == 0) stamp.first_row = j;
                    stamp.rows = j - stamp.first_row + 1;
                    stamp.k_first[stamp.rows - 1] = k_first;
                    stamp.k_last[stamp.rows - 1] = k_last;
                }
                // With no pixel centre inside, stamp() draws the pixel
                // under the dot's centre.
            }
        }
    }

    // Adds strikes to every pixel of page that the dot centred at
    // half-pixel position (hx, hy) covers, or when it covers none to
    // (under_x, under_y), the pixel under its centre.
    void stamp(PrintPage* page, int64_t hx, int64_t hy, int under_x, int under_y, uint8_t strikes) const {
        const Stamp& s = stamps_[hy & 1][hx & 1];
        if (s.rows == 0) {
            uint8_t& cell = page->strikes[size_t(under_y) * size_t(page->width) + size_t(under_x)];
            cell = uint8_t(std::min(255, cell + strikes));
            return;
        }
        const int64_t base_x = hx >> 1;
        const int64_t base_y = hy >> 1;
        for (int r = 0; r < s.rows; ++r) {
            const int64_t y = base_y + s.first_row + r;
            if (y < 0 || y >= page->height) continue;
            const int64_t x0 = std::max<int64_t>(0, base_x + s.k_first[r]);
            const int64_t x1 = std::min<int64_t>(page->width - 1, base_x + s.k_last[r]);
            uint8_t* row = page->strikes.data() + size_t(y) * size_t(page->width);
            for (int64_t x = x0; x <= x1; ++x) row[x] = uint8_t(std::min(255, row[x] + strikes));
        }
    }

private:
    // A disc of 1/n inch reaches dpi / n half pixels from its centre: the
    // largest, 1/72 inch at 1200 dpi, under 17.
    static constexpr int MAX_HALF_REACH = 18;
    static constexpr int MAX_PIXEL_REACH = MAX_HALF_REACH / 2 + 1;
    static_assert(MAX_RESAMPLE_DPI / 72 < MAX_HALF_REACH, "a dot reaches farther than its stamp");

    struct Stamp {
        int first_row = 0; // relative to the base row
        int rows = 0;      // rows first_row onwards
        int k_first[2 * MAX_PIXEL_REACH + 1] = {};
        int k_last[2 * MAX_PIXEL_REACH + 1] = {};
    };
    Stamp stamps_[2][2];
};

} // namespace

bool draw_round_dots(const PrintPage& page, int dpi, PrintPage* result, std::string* error) {
    const int n = dot_diameter_denominator(page.kind);
    if (n == 0) {
        if (dpi == 0) {
            *result = page;
            return true;
        }
        return resample_page(page, dpi, result, error);
    }
    PrintPage out;
    if (dpi == 0) {
        out = page;
        std::fill(out.strikes.begin(), out.strikes.end(), uint8_t(0));
    } else {
        if (!check_grid(dpi)) {
            *error = grid_refused(dpi);
            return false;
        }
        if (!square_grid_page(page, dpi, &out, error)) return false;
    }
    const DotStamps stamps(n, out.dpi_x, out.dpi_y);
    for (int y = 0; y < page.height; ++y) {
        // The centre of row y, (y + 1/2) / dpi_y inch down, to the nearest
        // half pixel of the output grid.
        const int64_t hy = ((2 * int64_t(y) + 1) * out.dpi_y * 2 + page.dpi_y) / (2 * int64_t(page.dpi_y));
        const int py = int((2 * int64_t(y) + 1) * out.dpi_y / (2 * int64_t(page.dpi_y)));
        const uint8_t* cells = page.strikes.data() + size_t(y) * size_t(page.width);
        for (int x = 0; x < page.width; ++x) {
            if (cells[x] == 0) continue;
            const int64_t hx = ((2 * int64_t(x) + 1) * out.dpi_x * 2 + page.dpi_x) / (2 * int64_t(page.dpi_x));
            const int px = int((2 * int64_t(x) + 1) * out.dpi_x / (2 * int64_t(page.dpi_x)));
            stamps.stamp(&out, hx, hy, px, py, cells[x]);
        }
    }
    *result = std::move(out);
    return true;
}

namespace {

// Lives in write_page_png's frame, outside the function that calls setjmp, so the message is still
// valid after the jump.
struct PngWriteState {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[256] = {};
};

// libpng requires that an error handler does not return. This one saves the text, cut to the
// buffer if need be, and jumps to the setjmp in write_png_rows.
void png_error_handler(png_structp png, png_const_charp msg) {
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", msg);
    png_longjmp(png, 1);
}

// Replaces libpng's default, which prints warnings to stderr.
void png_warning_handler(png_structp, png_const_charp) {}

// Kept free of objects with destructors: libpng leaves it by longjmp.
bool write_png_rows(PngWriteState* state, const PrintPage& page, png_bytep row) {
    // Must come before the libpng calls below, since an error in any of them lands here. The row
    // buffer comes from the caller so that its vector is destroyed normally.
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_init_io(state->png, state->file);
    png_set_IHDR(state->png, state->info, png_uint_32(page.width), png_uint_32(page.height), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The chunk counts pixels per metre: 216 dpi / 0.0254 = 8503.9, stored as 8504. The two axes
    // are written separately because a 9-pin page has different resolutions across and down.
    png_set_pHYs(state->png, state->info, png_uint_32(std::lround(page.dpi_x / 0.0254)),
                 png_uint_32(std::lround(page.dpi_y / 0.0254)), PNG_RESOLUTION_METER);
    png_write_info(state->png, state->info);
    const size_t row_bytes = (size_t(page.width) + 7) / 8;
    for (int y = 0; y < page.height; ++y) {
        // In 1-bit greyscale 1 is white, so each row starts white and struck dots clear their bit.
        // The unused bits at the end of the last byte stay 1.
        std::memset(row, 0xFF, row_bytes);
        for (int x = 0; x < page.width; ++x) {
            // The leftmost pixel is the top bit: x = 10 clears bit 0x20 of row[1].
            if (page.dot(x, y)) row[x >> 3] &= png_byte(~(0x80 >> (x & 7)));
        }
        png_write_row(state->png, row);
    }
    png_write_end(state->png, state->info);
    return true;
}

} // namespace

bool write_page_png(const PrintPage& page, const char* path, std::string* error) {
    if (page.width <= 0 || page.height <= 0) {
        *error = "the page has no dots to write";
        return false;
    }
    std::vector<png_byte> row((size_t(page.width) + 7) / 8);
    PngWriteState state;
    // Opening for writing empties a file already at path, and a failure later on removes it, so
    // the old content is lost either way.
    state.file = std::fopen(path, "wb");
    if (!state.file) {
        *error = std::string("cannot create ") + path + ": " + std::strerror(errno);
        return false;
    }
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, png_error_handler, png_warning_handler);
    if (state.png) state.info = png_create_info_struct(state.png);
    bool ok = state.png && state.info && write_png_rows(&state, page, row.data());
    // No message means that libpng's error handler was not reached, as when one of the two
    // structures could not be created.
    if (!ok && state.message[0] == 0) std::snprintf(state.message, sizeof state.message, "out of memory");
    png_destroy_write_struct(state.png ? &state.png : nullptr, state.info ? &state.info : nullptr);
    // The file is closed whether or not writing worked. Buffered data may fail to reach the disk
    // only now, so a close error counts as a failed write, but it does not replace an earlier
    // message.
    if (std::fclose(state.file) != 0 && ok) {
        ok = false;
        std::snprintf(state.message, sizeof state.message, "%s", std::strerror(errno));
    }
    if (!ok) {
        *error = std::string("cannot write ") + path + ": " + state.message;
        // Comes after the close, because some platforms refuse to delete an open file. It keeps a
        // partial PNG from being left behind.
        std::remove(path);
    }
    return ok;
}

} // namespace print_decoder
