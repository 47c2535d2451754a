// The 8 x 14 graphics font, its installation and character cells.
#include <gtest/gtest.h>

#include <cstring>

#include "display/display.h"
#include "display/display_test_util.h"
#include "pc/machine.h"

using namespace display_test;

namespace {

class Font : public ::testing::Test {
protected:
    void SetUp() override { fresh_ega_screen(); }
};

// The 16-pixel rows of a two-cell picture at (text row, column) in plane p.
uint16_t cell_pair_row(int row, int column, int k, int plane) {
    int offset = 1120 * row + column + 80 * k;
    return static_cast<uint16_t>(pc::ega.plane(plane)[offset] << 8 | pc::ega.plane(plane)[offset + 1]);
}

const uint16_t ROUND_PAD[14] = {0x0000, 0x03C0, 0x0FF0, 0x1FF8, 0x3FFC, 0x3FFC, 0x7FFE,
                                0x7FFE, 0x3FFC, 0x3FFC, 0x1FF8, 0x0FF0, 0x03C0, 0x0000};

TEST_F(Font, InstalledBehindTheVector) {
    const uint8_t* behind = pc::cpu.resolve_data(pc::cpu.get_vector(FONT_VECTOR));
    EXPECT_EQ(behind, font_8x14);
    // The ROM's glyphs, except the pad shapes.
    EXPECT_EQ(0, std::memcmp(font_8x14 + 14 * 0x41, pc::ROM_FONT_8X14 + 14 * 0x41, 14));
    EXPECT_EQ(0, std::memcmp(font_8x14, pc::ROM_FONT_8X14, 14 * 0xB0));
    EXPECT_EQ(0, std::memcmp(font_8x14 + 14 * 0xC8, pc::ROM_FONT_8X14 + 14 * 0xC8, 14 * 56));
    EXPECT_EQ(0, std::memcmp(font_8x14 + 14 * 0xB0, PAD_SHAPE_GLYPHS, sizeof PAD_SHAPE_GLYPHS));
    EXPECT_NE(0, std::memcmp(font_8x14 + 14 * 0xB0, pc::ROM_FONT_8X14 + 14 * 0xB0, 14));
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(PAD_SHAPE_GLYPHS[k], ROUND_PAD[k] >> 8);
        EXPECT_EQ(PAD_SHAPE_GLYPHS[14 + k], ROUND_PAD[k] & 0xFF);
    }
    // Variant L (0xC6, 0xC7), row 6: 0x7FFE.
    EXPECT_EQ(PAD_SHAPE_GLYPHS[22 * 14 + 6], 0x7F);
    EXPECT_EQ(PAD_SHAPE_GLYPHS[23 * 14 + 6], 0xFE);
    EXPECT_EQ(display_params.program_font, font_8x14);
}

TEST_F(Font, PadGlyphsAfterEveryModeSet) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        reset_write_state();
        draw_char_cell_ega(0xB0, 0x0F, 5, 10);
        draw_char_cell_ega(0xB1, 0x0F, 5, 11);
        for (int k = 0; k < 14; ++k)
            for (int p = 0; p < 4; ++p) ASSERT_EQ(cell_pair_row(5, 10, k, p), ROUND_PAD[k]) << k;
        // The mode set points the vector back at the ROM; the font is
        // installed again.
        set_graphics_mode();
        EXPECT_EQ(pc::cpu.resolve_data(pc::cpu.get_vector(FONT_VECTOR)), font_8x14);
    }
    // A ROM font behind the vector is what the cell shows.
    pc::video_bios.load_rom_8x14_font();
    reset_write_state();
    draw_char_cell_ega(0xB0, 0x01, 0, 0);
    for (int k = 0; k < 14; ++k) EXPECT_EQ(pc::ega.plane(0)[80 * k], pc::ROM_FONT_8X14[14 * 0xB0 + k]);
}

TEST_F(Font, CellColoursByPlane) {
    struct Case {
        uint8_t attribute;
    } cases[] = {{0x0F}, {0x4A}, {0x70}, {0x07}, {0xF0}, {0x12}};
    for (auto c : cases) {
        SCOPED_TRACE(int(c.attribute));
        fresh_ega_screen();
        // Something under the cell, which the cell replaces completely.
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 14; ++k) pc::ega.plane(p)[1120 * 3 + 7 + 80 * k] = static_cast<uint8_t>(0x5A ^ p * 0x11);
        draw_char_cell_ega('A', c.attribute, 3, 7);
        int fg = c.attribute & 15, bg = c.attribute >> 4;
        for (int k = 0; k < 14; ++k) {
            uint8_t glyph = font_8x14[14 * 'A' + k];
            for (int p = 0; p < 4; ++p) {
                uint8_t expected = static_cast<uint8_t>((fg >> p & 1 ? glyph : 0) | (bg >> p & 1 ? ~glyph : 0));
                ASSERT_EQ(pc::ega.plane(p)[1120 * 3 + 7 + 80 * k], expected) << "row " << k << " plane " << p;
            }
        }
        // The write state the cell leaves.
        EXPECT_EQ(pc::ega.gc[pc::GC_ENABLE_SET_RESET], 0x0F);
        EXPECT_EQ(pc::ega.gc[pc::GC_SET_RESET], bg);
        EXPECT_EQ(pc::ega.gc[pc::GC_BIT_MASK], static_cast<uint8_t>(~font_8x14[14 * 'A' + 13]));
    }
}

TEST_F(Font, CellPlacement) {
    auto before = ega_snapshot();
    draw_char_cell_ega(0xDB, 0x0F, 24, 79);  // full block
    auto after = ega_snapshot();
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 28000; ++i) {
            int row = i / 80, byte = i % 80;
            bool in_cell = row >= 336 && row <= 349 && byte == 79;
            uint8_t expected = in_cell ? font_8x14[14 * 0xDB + (row - 336)] : before[p * 28000 + i];
            ASSERT_EQ(after[p * 28000 + i], expected) << row << " " << byte;
        }
    // Pixel columns 632 to 639 of rows 336 to 349 are lit.
    EXPECT_EQ(pc::ega.plane(0)[80 * 340 + 79], 0xFF);
    // The next drawing colour programs the write state again.
    set_draw_colour(2);
    span(0, 7, 0);
    EXPECT_EQ(ega_pixel(0, 0), 2);
    EXPECT_EQ(ega_pixel(8, 0), 0);
}

} // namespace
