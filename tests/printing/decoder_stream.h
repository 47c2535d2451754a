// Printer byte streams built by hand, sequence by sequence, for the
// decoder's tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "print_decoder/print_decoder.h"

// Builder calls append raw bytes and return the stream itself, so that a test chains them in the
// order the printer would receive them. Neither order nor completeness is checked, which lets
// tests build faulty streams with the same calls. The finished data goes to decode, which keeps
// verdict, pages and error together; dots_of and rows_in_column then turn a page into sets that
// compare directly with expected ones.
class PrintStream {
public:
    PrintStream& bytes(std::initializer_list<uint8_t> b) {
        data.insert(data.end(), b);
        return *this;
    }
    PrintStream& text(const std::string& s) {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    PrintStream& reset() { return bytes({0x1B, 0x40}); }
    // The carriage return behind ESC J also sends the head back to the left, so a test of the feed
    // alone writes ESC J through bytes.
    PrintStream& feed(uint8_t n) { return bytes({0x1B, 0x4A, n, 0x0D}); }
    PrintStream& cr() { return bytes({0x0D}); }
    PrintStream& form_feed() { return bytes({0x0C}); }
    // ESC L with its columns.
    PrintStream& line_9pin(const std::vector<uint8_t>& columns) {
        // The count goes low byte first: 300 columns give 0x2C, 0x01.
        bytes({0x1B, 0x4C, uint8_t(columns.size()), uint8_t(columns.size() >> 8)});
        data.insert(data.end(), columns.begin(), columns.end());
        return *this;
    }
    // ESC * 39 with its columns of three bytes (given flat, top byte first).
    PrintStream& line_24pin(const std::vector<uint8_t>& column_bytes) {
        // An incomplete last column is not counted, though its bytes are still appended.
        const size_t n = column_bytes.size() / 3;
        bytes({0x1B, 0x2A, 0x27, uint8_t(n), uint8_t(n >> 8)});
        data.insert(data.end(), column_bytes.begin(), column_bytes.end());
        return *this;
    }
    PrintStream& raster_start() { return text("\x1b*t300R\x1b*r0A"); }
    PrintStream& raster_row(const std::vector<uint8_t>& row) {
        // An empty row sends no digits at all, not a 0.
        text("\x1b*b" + (row.empty() ? std::string() : std::to_string(row.size())) + "W");
        data.insert(data.end(), row.begin(), row.end());
        return *this;
    }
    PrintStream& raster_end() { return text("\x1b*rB\x0c"); }

    std::vector<uint8_t> data;
};

struct Decoded {
    bool ok = false;
    std::vector<print_decoder::PrintPage> pages;
    print_decoder::DecodeError error;
};

inline Decoded decode(const std::vector<uint8_t>& data, print_decoder::DecodeOptions options = {}) {
    Decoded d;
    d.ok = print_decoder::decode_print_stream(data.data(), data.size(), options, &d.pages, &d.error);
    return d;
}

// The struck cells of a page as (x, y) pairs.
inline std::set<std::pair<int, int>> dots_of(const print_decoder::PrintPage& page) {
    std::set<std::pair<int, int>> dots;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (page.dot(x, y)) dots.insert({x, y});
        }
    }
    return dots;
}

// The rows struck in one column.
inline std::set<int> rows_in_column(const print_decoder::PrintPage& page, int x) {
    std::set<int> rows;
    for (int y = 0; y < page.height; ++y) {
        if (page.dot(x, y)) rows.insert(y);
    }
    return rows;
}
