// A machine whose drive C: is a fresh host directory, the program's state
// reset, and helpers that build designs and read and write host files.
#pragma once
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/definitions.h"
#include "filing/design_invariants.h"
#include "filing/filing.h"
#include "filing/shared_operations.h"
#include "support/design_items.h"
#include "support/temp_directory.h"
#include "ui/ui_fixture.h"

namespace fs = std::filesystem;

// A body with one track of `segments` segments and `pins` pins.
inline std::vector<uint8_t> make_body(uint8_t segments, uint16_t pins, uint8_t seed = 0) {
    // The header is four little-endian words. The last one is the offset of the first pin, which
    // is the header size plus the size of the single track.
    std::vector<uint8_t> b(DEFINITION_HEADER_SIZE, 0);
    const size_t track = definition_track_size(segments);
    store_le16(b.data(), 1);
    store_le16(b.data() + 2, 0);
    store_le16(b.data() + 4, pins);
    store_le16(b.data() + 6, uint16_t(DEFINITION_HEADER_SIZE + track));
    // The track is a segment count, a zero byte and one point more than there are segments: 2
    // segments give 3 points of 5 bytes, 17 bytes in all. This must agree with
    // definition_track_size(), or the pin offset above misses the pins.
    b.push_back(segments);
    b.push_back(0);
    for (unsigned k = 0; k <= segments; ++k) {
        // `seed` shifts the first byte of each point, so bodies with equal counts can still
        // differ: seed 7 with one segment gives 7 and 17.
        const uint8_t p[5] = {uint8_t(10 * k + seed), 0, uint8_t(k), 0, 3};
        b.insert(b.end(), p, p + 5);
    }
    for (uint16_t p = 0; p < pins; ++p) {
        // The first byte wraps after 13 pins (13 * 20 = 260 becomes 4), and the fifth starts again
        // from 0 at the thirteenth pin.
        const uint8_t pin[7] = {uint8_t(p * 20), 0, 0, 0, uint8_t(p % 12), 12, 5};
        b.insert(b.end(), pin, pin + 7);
    }
    return b;
}

class FilingTest : public UiTest {
protected:
    void SetUp() override {
        dir = make_temp_directory("filing");
        // A fatal failure here leaves SetUp before the machine starts, and the test body is then
        // skipped.
        ASSERT_FALSE(dir.empty());
        start(drive_c_on(dir));
        reset_design_database();
        reset_filing_state();
    }
    void TearDown() override { EXPECT_TRUE(remove_temp_directory(dir)); }

    fs::path file(const std::string& name) const { return fs::path(dir) / name; }
    void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream f(file(name), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> read_file(const std::string& name) const {
        std::ifstream f(file(name), std::ios::binary);
        // A missing file gives an empty vector, just as an empty file does; exists() tells them
        // apart.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    bool exists(const std::string& name) const { return fs::exists(file(name)); }

    // -- building a design ---------------------------------------------------

    static void add_track(std::initializer_list<std::array<uint16_t, 3>> points, uint8_t extra = 0) {
        design_items::add_track(points, extra);
    }
    static void add_pad(uint16_t x, uint16_t y, uint8_t flags) { design_items::add_pad(x, y, flags); }
    static void add_text(uint16_t x, uint16_t y, uint8_t attr, const std::string& chars, uint8_t extra = 0) {
        design_items::add_text(x, y, attr, chars, extra);
    }
    static uint16_t add_definition(const std::string& name, const std::vector<uint8_t>& body) {
        return design_items::add_definition(name, body);
    }
    static void add_symbol(uint16_t x, uint16_t y, uint16_t row, uint8_t orient, const std::string& text) {
        // An empty text still asks for a capacity of 1, the least the design rules accept, and its
        // length is then set to 0. The size is passed as a byte, so `text` may have at most 255
        // characters.
        ASSERT_TRUE(append_symbol(x, y, row, orient, uint8_t(text.empty() ? 1 : text.size())));
        SymbolRecord s = current_symbol();
        std::memcpy(symbol_text_chars(s), text.data(), text.size());
        s.set_length(uint8_t(text.size()));
    }

    // Two tracks, three pads, two texts, three symbols of two definitions.
    static void build_sample_design() {
        add_track({{100, 200, 0x13}, {300, 200, 0x25}, {300, 400, 0x13}}, 4);
        add_track({{1000, 1000, 0x80}});
        add_pad(500, 500, 0x01);
        // Coordinates up to 8160 fit in the low 13 bits. The values ORed in here set bits above
        // them, so losing those bits in a save or load shows.
        add_pad(0x2000 | 600, 0x4000 | 700, 0x53);
        add_pad(8160, 8160, 0x9B);
        add_text(0x6000 | 50, 0x8000 | 60, 0x5A, "HELLO", 3);
        add_text(70, 80, 0x00, "");
        const uint16_t a = add_definition("RES", make_body(2, 2));
        const uint16_t b = add_definition("CAP", make_body(1, 3, 7));
        // Two symbols share the first definition, and the middle one has no text.
        add_symbol(0x2000 | 2000, 2100, a, 0x05, "R1");
        add_symbol(3000, 3100, b, 0x02, "");
        add_symbol(4000, 4100, a, 0x00, "R2 10K");
        // The widths become 10 to 17, and one pad size takes 127, the highest value the design
        // rules allow.
        for (int i = 0; i < 8; ++i) settings.user_defaults.drawing_defaults.track_widths[i] = uint8_t(10 + i);
        settings.user_defaults.drawing_defaults.pad_sizes[3] = 127;
        filing.design_header_word5 = 0xBEEF;
    }

    std::string dir;
};
