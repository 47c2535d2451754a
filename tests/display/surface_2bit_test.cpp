// 2-bit drawing surfaces: the CGA screen layout over B800h memory, band
// surfaces in memory, and the EGA program's hand-over while band_mode is 1.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "display/display.h"
#include "display/display_test_util.h"
#include "pc/machine.h"

using namespace display_test;

namespace {

// The CGA screen's surface over B800h (the EGA program's own screen
// surface has 336 rows; its 2-bit layout is the same).
DrawingSurface cga_layout_surface() { return make_drawing_surface(pc::b800, pc::B800_SIZE, 0x2000, 192); }

class Surface2Bit : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_display();
        set_drawing_surface(cga_layout_surface());
        // The EGA program's span, line and rectangle reach the 2-bit forms.
        display.band_mode = 1;
        std::fill(pc::b800, pc::b800 + pc::B800_SIZE, 0);
        set_draw_colour_2bit(3);
    }
};

// A plain model of the 2-bit layout: every pixel set or cleared one by one.
struct Model {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(0x4000, 0);
    void plot(int x, int y, int colour, bool erase) {
        int offset = raster_byte_offset(x, y, 0x2000);
        int shift = 6 - 2 * (x & 3);
        if (erase) bytes[offset] &= static_cast<uint8_t>(~((colour & 3) << shift));
        else bytes[offset] |= static_cast<uint8_t>((colour & 3) << shift);
    }
};

TEST_F(Surface2Bit, PixelLayout) {
    struct Case {
        int x, y;
        int offset;
        uint8_t bits;
    } cases[] = {
        {0, 191, 0x0000, 0xC0},
        {0, 190, 0x2000, 0xC0},
        {319, 0, 0x3DFF, 0x03},
        {5, 191, 0x0001, 0x30},
        {2, 189, 80, 0x0C},
        {2, 188, 0x2000 + 80, 0x0C},
        {318, 1, 80 * 95 + 79, 0x0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << "," << c.y << ")");
        std::fill(pc::b800, pc::b800 + pc::B800_SIZE, 0);
        span(c.x, c.x, c.y);
        EXPECT_EQ(pc::b800[c.offset], c.bits);
        int set_bytes = 0;
        for (uint32_t i = 0; i < pc::B800_SIZE; ++i) set_bytes += pc::b800[i] != 0;
        EXPECT_EQ(set_bytes, 1);
    }
}

TEST_F(Surface2Bit, SpanBytes) {
    set_draw_colour_2bit(1);
    span(1, 8, 191);
    EXPECT_EQ(pc::b800[0], 0x15);
    EXPECT_EQ(pc::b800[1], 0x55);
    EXPECT_EQ(pc::b800[2], 0x40);
    EXPECT_EQ(pc::b800[3], 0x00);

    // Erasing colour 1 from four pixels of colour 3 leaves colour 2.
    pc::b800[0x100] = 0xFF;
    set_erase_colour_2bit(1);
    int y = 191 - 2 * (0x100 / 80);
    span(4 * (0x100 % 80), 4 * (0x100 % 80) + 3, y);
    EXPECT_EQ(pc::b800[0x100], 0xAA);
}

TEST_F(Surface2Bit, SpansMatchThePixelModel) {
    // Every start and end phase, short and long spans, clipped ends, in
    // draw and erase state, over a background pattern.
    const int xs[] = {-7, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16, 17, 100, 301, 315, 316, 318, 319, 320, 400};
    for (int colour = 1; colour <= 3; ++colour)
        for (bool erase : {false, true}) {
            Model model;
            for (int i = 0; i < 0x4000; ++i) model.bytes[i] = pc::b800[i] = static_cast<uint8_t>(i * 37 + 11);
            if (erase) set_erase_colour_2bit(static_cast<uint8_t>(colour));
            else set_draw_colour_2bit(static_cast<uint8_t>(colour));
            int y = 0;
            for (int x1 : xs)
                for (int x2 : xs) {
                    if (x2 < x1 - 1) continue;
                    y = (y + 1) % 192;
                    span(x1, x2, y);
                    for (int x = std::max(x1, 0); x <= std::min(x2, 319); ++x) model.plot(x, y, colour, erase);
                }
            for (int i = 0; i < 0x4000; ++i)
                ASSERT_EQ(pc::b800[i], model.bytes[i]) << "byte " << i << " colour " << colour << " erase " << erase;
        }
}

TEST_F(Surface2Bit, ColourWithoutPlanesDrawsNothing) {
    // Colours whose low two bits are 0, after an erase colour was set (its
    // masks still in place) and with none set before.
    for (bool erased_before : {true, false})
        for (uint8_t colour : {0, 4, 8, 12}) {
            SCOPED_TRACE(::testing::Message() << int(colour) << (erased_before ? " after an erase" : ""));
            fresh_display();
            set_drawing_surface(cga_layout_surface());
            display.band_mode = 1;
            for (int i = 0; i < 0x4000; ++i) pc::b800[i] = static_cast<uint8_t>(i * 37 + 11);
            const std::vector<uint8_t> before(pc::b800, pc::b800 + 0x4000);
            if (erased_before) set_erase_colour(3);
            set_draw_colour(colour);
            EXPECT_EQ(display.current_colour, 0);
            span(1, 300, 100);
            fill_rect(0, 319, 20, 30);
            draw_vertical_line(13, 0, 191);
            disc(160, 96, 40);
            segment(10, 10, 300, 180, 5);
            EXPECT_EQ(std::vector<uint8_t>(pc::b800, pc::b800 + 0x4000), before);
        }
}

TEST_F(Surface2Bit, VerticalLineAlternatesBanks) {
    draw_vertical_line_2bit(5, 0, 3);
    // Raster rows 191, 190, 189 and 188: odd, even, odd, even bank.
    EXPECT_EQ(pc::b800[0x2000 + 80 * 95 + 1], 0x30);
    EXPECT_EQ(pc::b800[80 * 95 + 1], 0x30);
    EXPECT_EQ(pc::b800[0x2000 + 80 * 94 + 1], 0x30);
    EXPECT_EQ(pc::b800[80 * 94 + 1], 0x30);
    int set_bytes = 0;
    for (uint32_t i = 0; i < pc::B800_SIZE; ++i) set_bytes += pc::b800[i] != 0;
    EXPECT_EQ(set_bytes, 4);

    // Clipping: the whole column, nothing outside.
    std::fill(pc::b800, pc::b800 + pc::B800_SIZE, 0);
    draw_vertical_line_2bit(319, -50, 500);
    for (int y = 0; y < 192; ++y) ASSERT_EQ(surface_pixel(319, y), 3) << y;
    set_bytes = 0;
    for (uint32_t i = 0; i < pc::B800_SIZE; ++i) set_bytes += pc::b800[i] != 0;
    EXPECT_EQ(set_bytes, 192);
    for (int x : {-1, 320}) draw_vertical_line_2bit(s16(x), 0, 191);
    draw_vertical_line_2bit(10, 192, 200);
    draw_vertical_line_2bit(10, -9, -1);
    set_bytes = 0;
    for (uint32_t i = 0; i < pc::B800_SIZE; ++i) set_bytes += pc::b800[i] != 0;
    EXPECT_EQ(set_bytes, 192);

    // Erasing one pixel of a column.
    set_erase_colour_2bit(2);
    draw_vertical_line_2bit(319, 100, 100);
    EXPECT_EQ(surface_pixel(319, 100), 1);
    EXPECT_EQ(surface_pixel(319, 101), 3);
}

TEST_F(Surface2Bit, MessageRowIsNeverWritten) {
    for (uint32_t i = 0; i < pc::B800_SIZE; ++i) pc::b800[i] = 0x5A;
    span(-10, 400, -1);
    span(-10, 400, 192);
    draw_vertical_line_2bit(0, -10, -1);
    fill_rect(-10, 400, -10, 500);
    clear_drawing_area_2bit();
    for (uint32_t i = 0; i < pc::B800_SIZE; ++i) {
        uint32_t in_bank = i & 0x1FFF;
        bool drawing_area = i < 0x4000 && in_bank < 7680;
        ASSERT_EQ(pc::b800[i], drawing_area ? 0 : 0x5A) << i;
    }
}

TEST_F(Surface2Bit, BandSurfaces) {
    struct Case {
        uint16_t bank, rows;
        int first_raster_row;
    } cases[] = {{0x400, 12, 180}, {0x600, 34, 158}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The band's memory with guard bytes on either side.
        const uint32_t size = c.bank + 80u * (c.rows / 2);
        std::vector<uint8_t> memory(size + 64, 0xEE);
        DrawingSurface band = make_drawing_surface(memory.data() + 32, size, c.bank, c.rows);
        EXPECT_EQ(band.row_step, c.bank - 80);
        set_drawing_surface(band);
        EXPECT_EQ(display.drawing_height, c.rows);
        std::fill(memory.begin() + 32, memory.begin() + 32 + size, 0);

        set_draw_colour_2bit(1);
        span(0, 3, c.rows);  // above the band: nothing
        EXPECT_EQ(memory[32], 0);
        span(0, 3, c.rows - 1);  // the band's first raster row
        EXPECT_EQ(memory[32], 0x55);
        // The band's memory begins at its first raster row's offset.
        EXPECT_EQ(band.base, 80 * (c.first_raster_row >> 1));
        span(316, 319, 0);  // the band's last row: odd raster row 191
        EXPECT_EQ(memory[32 + c.bank + 80 * (c.rows / 2 - 1) + 79], 0x55);

        // Everything clipped to the band; the guard bytes stay.
        set_draw_colour_2bit(3);
        fill_rect(-100, 1000, -100, 1000);
        for (int i = 0; i < 32; ++i) {
            ASSERT_EQ(memory[i], 0xEE);
            ASSERT_EQ(memory[32 + size + i], 0xEE);
        }
        for (int y = 0; y < c.rows; ++y)
            for (int x = 0; x < 320; ++x) ASSERT_EQ(surface_pixel(x, y), 3);
        // The clear of the screen's two banks writes only what the band owns.
        clear_drawing_area_2bit();
        for (int i = 0; i < 32; ++i) {
            ASSERT_EQ(memory[i], 0xEE);
            ASSERT_EQ(memory[32 + size + i], 0xEE);
        }
    }
}

TEST_F(Surface2Bit, RestoreScreenSurface) {
    display.band_mode = 1;
    std::array<uint8_t, 0x600> band{};
    set_drawing_surface(make_drawing_surface(band.data(), band.size(), 0x400, 12));
    EXPECT_EQ(display.drawing_height, 12);
    restore_screen_surface();
    EXPECT_EQ(display.band_mode, 0);
    EXPECT_EQ(display.drawing_height, 336);
    EXPECT_EQ(display.surface.memory, pc::b800);
    EXPECT_EQ(display.surface.bank_offset, 0x2000);
    EXPECT_EQ(display.surface.row_step, 0x1FB0);
}

TEST_F(Surface2Bit, EgaPrimitivesHandOverInBandMode) {
    display.band_mode = 0;
    set_graphics_mode();
    reset_write_state();
    std::vector<uint8_t> memory(0x400 + 480, 0);
    set_drawing_surface(make_drawing_surface(memory.data(), memory.size(), 0x400, 12));
    display.band_mode = 1;

    // The colour goes into the 2-bit state; XOR mode does not reach the band.
    set_xor_mode();
    set_draw_colour(7);
    EXPECT_EQ(display.current_colour, 3);
    EXPECT_EQ(display.colour_fill_byte, 0xFF);
    span(0, 319, 5);
    span(0, 319, 5);
    draw_vertical_line(10, 0, 11);
    draw_vertical_line(10, 0, 11);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(surface_pixel(x, 5), 3);
    for (int y = 0; y < 12; ++y) ASSERT_EQ(surface_pixel(10, y), 3);
    set_erase_colour(1);
    span(0, 319, 5);
    EXPECT_EQ(surface_pixel(100, 5), 2);
    set_replace_mode();
    set_draw_colour(1);
    fill_rect(0, 319, 8, 9);
    disc(160, 6, 3);
    segment(0, 0, 319, 11, 1);
    // The EGA screen stayed blank.
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 28000; ++i) ASSERT_EQ(pc::ega.plane(p)[i], 0);
    clear_drawing_area();
    for (uint8_t b : memory) ASSERT_EQ(b, 0);

    // Back on the screen the EGA planes take the drawing again.
    restore_screen_surface();
    set_draw_colour(1);
    span(0, 7, 0);
    EXPECT_EQ(pc::ega.plane(0)[80 * 335], 0xFF);
}

} // namespace
