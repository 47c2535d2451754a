// The layers together: small programs draw through the graphics
// controller, the CGA memory and the video BIOS under the runner; the
// pixels, the PNG and the text dump show the result.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "host/headless.h"
#include "host/screen.h"
#include "pc/machine.h"

namespace {

void gc(uint8_t index, uint8_t value) {
    pc::cpu.out(0x3CE, index);
    pc::cpu.out(0x3CF, value);
}

void map_mask(uint8_t value) {
    pc::cpu.out(0x3C4, pc::SEQ_MAP_MASK);
    pc::cpu.out(0x3C5, value);
}

void bios_text(uint8_t row, uint8_t column, const char* text, uint8_t attribute) {
    for (; *text; ++text, ++column) {
        pc::video_bios.set_cursor(row, column);
        pc::video_bios.write_char_attr(static_cast<uint8_t>(*text), attribute, 1);
    }
}

void wait_key_and_exit() {
    pc::KeyWord k = pc::bios_keyboard.read();
    pc::dos.terminate(k.scan);
}

// Mode 10h: pixel rows 100-109 of byte columns 10-12 in colour 12 through
// set/reset on the left nibbles, then XOR with colour 5 from CPU data over
// whole bytes: 9 on the left nibbles, 5 on the right ones.  Text on row 24
// and, on row 2, a character in inverse colours.
void ega_program() {
    pc::video_bios.set_mode(0x10);
    map_mask(0x0F);
    gc(pc::GC_SET_RESET, 12);
    gc(pc::GC_ENABLE_SET_RESET, 0x0F);
    gc(pc::GC_BIT_MASK, 0xF0);
    for (int y = 100; y < 110; ++y)
        for (int b = 10; b <= 12; ++b) {
            const uint16_t off = static_cast<uint16_t>(80 * y + b);
            pc::ega.read(off);
            pc::ega.write(off, 0xFF);
        }
    gc(pc::GC_ENABLE_SET_RESET, 0);
    gc(pc::GC_DATA_ROTATE, 0x18);
    gc(pc::GC_BIT_MASK, 0xFF);
    map_mask(5);
    for (int y = 100; y < 110; ++y)
        for (int b = 10; b <= 12; ++b) {
            const uint16_t off = static_cast<uint16_t>(80 * y + b);
            pc::ega.read(off);
            pc::ega.write(off, 0xFF);
        }
    gc(pc::GC_DATA_ROTATE, 0);
    map_mask(0x0F);
    bios_text(24, 0, "HELLO EGA 10h", 0x0E);
    // A white cell with a black 'x' in it: the glyph is found the other way round.
    bios_text(2, 5, "\xDB", 0x07);
    map_mask(0x0F);
    gc(pc::GC_DATA_ROTATE, 0x18);
    map_mask(0x07);
    const uint8_t* x_glyph = pc::ROM_FONT_8X14 + 'x' * 14;
    for (int r = 0; r < 14; ++r) {
        const uint16_t off = static_cast<uint16_t>(1120 * 2 + 5 + 80 * r);
        pc::ega.read(off);
        pc::ega.write(off, x_glyph[r]);
    }
    gc(pc::GC_DATA_ROTATE, 0);
    map_mask(0x0F);
    wait_key_and_exit();
}

TEST(ScreenReadback, EgaDrawingCheckedByPixelPngAndText) {
    host::Runner r;
    r.start(ega_program, pc::MachineConfig{});
    ASSERT_TRUE(r.run_until_idle());
    const pc::Frame& f = host::render_screen();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 350);
    struct Pixel {
        int x, y;
        uint8_t index;
    };
    const Pixel pixels[] = {
        {80, 100, 9}, {83, 109, 9}, {84, 100, 5}, {87, 105, 5}, {103, 109, 5},
        {79, 100, 0}, {104, 100, 0}, {80, 99, 0}, {80, 110, 0},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(host::frame_index(f, p.x, p.y), p.index) << p.x << "," << p.y;
    // Every pixel around the block: left nibbles 9, right nibbles 5.
    for (int y = 90; y < 120; ++y)
        for (int x = 64; x < 120; ++x) {
            const bool inside = y >= 100 && y < 110 && x >= 80 && x < 104;
            const uint8_t expected = !inside ? 0 : (x & 7) < 4 ? 9 : 5;
            ASSERT_EQ(host::frame_index(f, x, y), expected) << x << "," << y;
        }
    // The default palette: colour 9 is light blue, 5 magenta.
    EXPECT_EQ(host::frame_rgb(f, 80, 100), pc::ega_colour_rgb(0x39));
    EXPECT_EQ(host::frame_rgb(f, 84, 100), pc::ega_colour_rgb(0x05));

    std::vector<std::string> rows = r.text_rows();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[24], "HELLO EGA 10h");
    EXPECT_EQ(rows[2], "     x");
    EXPECT_EQ(rows[7], "          ???");  // three colours in those cells
    EXPECT_EQ(rows[0], "");

    auto png = std::filesystem::temp_directory_path() / ("vortel-ega-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(r.screenshot(png.c_str()));
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    ASSERT_TRUE(host::read_png(png.c_str(), &w, &h, &rgb));
    std::filesystem::remove(png);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 350);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(rgb[y * w + x], host::frame_rgb(f, x, y)) << x << "," << y;

    r.tap("Esc");
    r.run_until_idle();
    EXPECT_TRUE(r.exited());
    EXPECT_EQ(r.exit_code(), 1);
}

// Mode 10h with a font of only the codes up to 'B' behind INT 43h: the
// BIOS text in it is read back, and a cell of a glyph past the table's end
// ('x' drawn straight into the planes) matches nothing.
uint8_t short_font[('B' + 1) * 14];

void short_font_program() {
    std::memcpy(short_font, pc::ROM_FONT_8X14, sizeof short_font);
    pc::video_bios.set_mode(0x10);
    pc::cpu.set_vector(0x43, pc::cpu.register_data(short_font, sizeof short_font));
    bios_text(0, 0, "AB", 0x0F);
    const uint8_t* x_glyph = pc::ROM_FONT_8X14 + 'x' * 14;
    for (int r = 0; r < 14; ++r) {
        const uint16_t off = static_cast<uint16_t>(3 + 80 * r);
        pc::ega.read(off);
        pc::ega.write(off, x_glyph[r]);
    }
    wait_key_and_exit();
}

TEST(ScreenReadback, GraphicsTextOnlyFromTheFontTable) {
    host::Runner r;
    r.start(short_font_program, pc::MachineConfig{});
    ASSERT_TRUE(r.run_until_idle());
    std::vector<std::string> rows = r.text_rows();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "AB ?");
}

// An 8 x 8 glyph of the upper font: an arrow.
const uint8_t UPPER_FONT[128 * 8] = {0x18, 0x3C, 0x7E, 0xFF, 0x18, 0x18, 0x18, 0x00};

// Mode 4: BIOS text in colour 3 and 2, one code from the upper font, and
// pixels written straight into both banks of B800h.
void cga_program() {
    pc::video_bios.set_mode(4);
    pc::cpu.set_vector(0x1F, pc::cpu.register_data(UPPER_FONT, sizeof UPPER_FONT));
    bios_text(0, 0, "CGA 40x25", 0x03);
    bios_text(3, 38, "\x80!", 0x02);
    pc::b800[80 * 25 + 5] = 0xE4;           // row 50: colours 3 2 1 0 at x 20-23
    pc::b800[0x2000 + 80 * 25 + 5] = 0x55;  // row 51: colour 1
    wait_key_and_exit();
}

TEST(ScreenReadback, CgaDrawingCheckedByPixelAndText) {
    host::Runner r;
    pc::MachineConfig config;
    config.adapter = pc::Adapter::Cga;
    r.start(cga_program, config);
    ASSERT_TRUE(r.run_until_idle());
    const pc::Frame& f = host::render_screen();
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 200);
    const uint8_t row50[] = {3, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(host::frame_index(f, 20 + i, 50), row50[i]);
        EXPECT_EQ(host::frame_index(f, 20 + i, 51), 1);
    }
    std::vector<std::string> rows = r.text_rows();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "CGA 40x25");
    EXPECT_EQ(rows[3], std::string(38, ' ') + "\x80!");
    EXPECT_EQ(rows[6], "  ?");  // cell of rows 48-55, column 2: three colours
    EXPECT_EQ(host::cp437_to_utf8(rows[3].substr(38)), "\xC3\x87!");
}

// Text mode: the characters straight from video memory, blank NULs.
void text_program() {
    pc::video_bios.set_mode(3);
    bios_text(0, 0, "\xC9\xCD\xBB ok", 0x1F);
    pc::b800[2 * (80 * 24 + 79)] = 'Z';
    wait_key_and_exit();
}

TEST(ScreenReadback, TextModeDumpAndPicture) {
    host::Runner r;
    r.start(text_program, pc::MachineConfig{});
    ASSERT_TRUE(r.run_until_idle());
    std::vector<std::string> rows = r.text_rows();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "\xC9\xCD\xBB ok");
    EXPECT_EQ(rows[24], std::string(79, ' ') + "Z");
    std::string dump = host::screen_text_dump();
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 ok");
    int lines = 0;
    for (char c : dump) lines += c == '\n';
    EXPECT_EQ(lines, 25);
    const pc::Frame& f = host::render_screen();
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 350);
}

} // namespace
