// The ROM fonts: code page 437 glyphs in 8 x 14 and 8 x 8.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "pc/machine.h"

namespace pc {
namespace {

struct Font {
    const char* name;
    const uint8_t* data;
    int height;
    const uint8_t* glyph(int c) const { return data + c * height; }
    bool pixel(int c, int x, int y) const { return glyph(c)[y] & (0x80 >> x); }
    int ink(int c) const {
        int n = 0;
        for (int y = 0; y < height; ++y) n += std::popcount(unsigned(glyph(c)[y]));
        return n;
    }
};

const Font FONTS[] = {{"8x14", ROM_FONT_8X14, 14}, {"8x8", ROM_FONT_8X8, 8}};

TEST(RomFonts, LettersAndDigitsAreDrawnAndDistinct) {
    const std::string chars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
        "\x80\x81\x82\x9B\x9C\xA8\xAB\xAC\xE0\xE1\xE3\xE4\xEA\xF1\xF8\xFB\xFD";
    for (const Font& f : FONTS) {
        SCOPED_TRACE(f.name);
        for (size_t i = 0; i < chars.size(); ++i) {
            const int a = uint8_t(chars[i]);
            EXPECT_GT(f.ink(a), 4) << "0x" << std::hex << a;
            for (size_t j = i + 1; j < chars.size(); ++j) {
                const int b = uint8_t(chars[j]);
                EXPECT_NE(std::memcmp(f.glyph(a), f.glyph(b), size_t(f.height)), 0)
                    << std::hex << "0x" << a << " and 0x" << b;
            }
        }
    }
}

TEST(RomFonts, BlanksAndBlockElements) {
    for (const Font& f : FONTS) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.ink(0x00), 0);
        EXPECT_EQ(f.ink(0x20), 0);
        EXPECT_EQ(f.ink(0xFF), 0);
        EXPECT_EQ(f.ink(0xDB), 8 * f.height) << "full block";
        const int half = f.height / 2;
        for (int y = 0; y < f.height; ++y) {
            EXPECT_EQ(f.glyph(0xDC)[y], y >= half ? 0xFF : 0x00) << "lower half, row " << y;
            EXPECT_EQ(f.glyph(0xDF)[y], y < half ? 0xFF : 0x00) << "upper half, row " << y;
            EXPECT_EQ(f.glyph(0xDD)[y], 0xF0);
            EXPECT_EQ(f.glyph(0xDE)[y], 0x0F);
        }
        // Shades: light, medium, dark.
        EXPECT_LT(f.ink(0xB0), f.ink(0xB1));
        EXPECT_LT(f.ink(0xB1), f.ink(0xB2));
        EXPECT_EQ(f.ink(0xB1), 4 * f.height);
    }
}

TEST(RomFonts, BoxDrawingJoins) {
    for (const Font& f : FONTS) {
        SCOPED_TRACE(f.name);
        const int last = f.height - 1;
        // 0xC9: the top-left double corner: nothing in the top row or the
        // left column, two lines leaving at the right and at the bottom.
        EXPECT_EQ(f.glyph(0xC9)[0], 0);
        int right_edge = 0, bottom_edge = 0;
        for (int y = 0; y < f.height; ++y) {
            EXPECT_FALSE(f.pixel(0xC9, 0, y));
            right_edge += f.pixel(0xC9, 7, y);
        }
        for (int x = 0; x < 8; ++x) bottom_edge += f.pixel(0xC9, x, last);
        EXPECT_EQ(right_edge, 2);
        EXPECT_EQ(bottom_edge, 2);
        // The lines of neighbouring characters meet: the rows of 0xCD at the
        // right edge are those of 0xC9 and 0xBB, the columns of 0xBA those
        // of 0xC9 at the bottom; single lines likewise.
        for (int y = 0; y < f.height; ++y) {
            EXPECT_EQ(f.pixel(0xCD, 0, y), f.pixel(0xC9, 7, y)) << y;
            EXPECT_EQ(f.pixel(0xCD, 7, y), f.pixel(0xBB, 0, y)) << y;
            EXPECT_EQ(f.pixel(0xC4, 7, y), f.pixel(0xC5, 0, y)) << y;
        }
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(f.pixel(0xBA, x, 0), f.pixel(0xC9, x, last)) << x;
            EXPECT_EQ(f.pixel(0xBA, x, last), f.pixel(0xC8, x, 0)) << x;
            EXPECT_EQ(f.pixel(0xB3, x, 0), f.pixel(0xDA, x, last)) << x;
        }
        // Vertical lines run through every row.
        for (int y = 0; y < f.height; ++y) {
            EXPECT_NE(f.glyph(0xB3)[y], 0);
            EXPECT_EQ(f.glyph(0xBA)[y], f.glyph(0xBA)[0]);
        }
        EXPECT_NE(std::memcmp(f.glyph(0xC9), f.glyph(0xDA), size_t(f.height)), 0) << "double is not single";
    }
}

TEST(RomFonts, SymbolsOfTheLowPositions) {
    for (const Font& f : FONTS) {
        SCOPED_TRACE(f.name);
        for (int c = 1; c < 0x20; ++c) EXPECT_GT(f.ink(c), 2) << "0x" << std::hex << c;
        EXPECT_GT(f.ink(0x7F), 2);
        // The triangles are not the arrows.
        EXPECT_NE(std::memcmp(f.glyph(0x1E), f.glyph(0x18), size_t(f.height)), 0);
        EXPECT_NE(std::memcmp(f.glyph(0x1F), f.glyph(0x19), size_t(f.height)), 0);
    }
}

TEST(RomFonts, FarPointersResolveToTheTables) {
    reset_machine(MachineConfig{});
    EXPECT_EQ(cpu.resolve_data(rom_font_8x14_ptr()), ROM_FONT_8X14);
    EXPECT_EQ(cpu.resolve_data(rom_font_8x8_ptr()), ROM_FONT_8X8);
    EXPECT_EQ(rom_font_8x14_ptr(), rom_font_8x14_ptr()) << "stable";
    FarPtr last = rom_font_8x14_ptr();
    last.offset = uint16_t(last.offset + 256 * 14 - 1);
    EXPECT_EQ(cpu.resolve_data(last), ROM_FONT_8X14 + 256 * 14 - 1);
}

} // namespace
} // namespace pc
