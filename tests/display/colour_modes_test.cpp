// Graphics mode, colour schemes and draw modes on the EGA screen and in the
// 2-bit colour state.
#include <gtest/gtest.h>

#include "display/display.h"
#include "display/display_test_util.h"
#include "pc/machine.h"
#include "shell/shell.h"

using namespace display_test;

namespace {

class ColourModes : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_ega_screen();
        shell.build_flags = 0;
    }
};

// Draw a 16-pixel span in `colour` with the given mode at row 10.
void draw_block(uint8_t mode, uint8_t colour) {
    if (mode == DRAW_MODE_ERASE) {
        set_erase_colour(colour);
    } else {
        if (mode == DRAW_MODE_XOR) set_xor_mode();
        set_draw_colour(colour);
    }
    span(16, 31, 10);
    if (mode == DRAW_MODE_XOR) set_replace_mode();
}

TEST_F(ColourModes, PlaneRulesCombineColours) {
    struct Case {
        const char* what;
        uint8_t first_mode, first_colour, second_mode, second_colour;
        int expected;
    } cases[] = {
        {"colour 2 over colour 1", DRAW_MODE_DRAW, 1, DRAW_MODE_DRAW, 2, 3},
        {"erase 1 from 3", DRAW_MODE_DRAW, 3, DRAW_MODE_ERASE, 1, 2},
        {"erase 3 from 3", DRAW_MODE_DRAW, 3, DRAW_MODE_ERASE, 3, 0},
        {"xor 1 over 3", DRAW_MODE_DRAW, 3, DRAW_MODE_XOR, 1, 2},
        {"xor 2 over 1", DRAW_MODE_DRAW, 1, DRAW_MODE_XOR, 2, 3},
        {"draw 0 over 5", DRAW_MODE_DRAW, 5, DRAW_MODE_DRAW, 0, 5},
        {"erase 0 from 5", DRAW_MODE_DRAW, 5, DRAW_MODE_ERASE, 0, 5},
        {"draw 12 over 7", DRAW_MODE_DRAW, 7, DRAW_MODE_DRAW, 12, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_ega_screen();
        draw_block(c.first_mode, c.first_colour);
        draw_block(c.second_mode, c.second_colour);
        for (int x = 16; x <= 31; ++x) ASSERT_EQ(ega_pixel(x, 10), c.expected) << x;
        EXPECT_EQ(ega_pixel(15, 10), 0);
        EXPECT_EQ(ega_pixel(32, 10), 0);
    }
}

TEST_F(ColourModes, EraseBetweenXorAndReplaceClears) {
    set_draw_colour(3);
    span(0, 63, 5);
    set_xor_mode();
    set_erase_colour(1);
    span(0, 63, 5);
    set_erase_colour(1);  // a second erase does not toggle the bit back
    span(0, 63, 5);
    // The draw mode survives the erase: the next draw colour XORs again.
    set_draw_colour(1);
    span(0, 31, 5);
    set_replace_mode();
    for (int x = 0; x < 32; ++x) ASSERT_EQ(ega_pixel(x, 5), 3);
    for (int x = 32; x < 64; ++x) ASSERT_EQ(ega_pixel(x, 5), 2);
}

TEST_F(ColourModes, XorDrawingTwiceRestoresThePicture) {
    // A picture of several colours under the XOR drawing.
    set_draw_colour(1);
    fill_rect(100, 300, 50, 200);
    set_draw_colour(2);
    disc(250, 150, 40);
    set_draw_colour(12);
    span(0, 639, 120);
    auto before = ega_snapshot();

    auto draw_everything = [] {
        set_draw_colour(3);
        span(90, 410, 100);
        fill_rect(120, 180, 60, 90);
        draw_vertical_line(200, 0, 335);
        disc(260, 140, 17);
        segment(50, 40, 400, 230, 6);
        segment(300, 20, 330, 300, 2);
        segment(10, 300, 200, 299, 0);
        display.seg_x1 = 140, display.seg_y1 = 70, display.seg_x2 = 380, display.seg_y2 = 260;
        draw_rect_outline();
    };
    set_xor_mode();
    draw_everything();
    EXPECT_NE(ega_snapshot(), before);
    draw_everything();
    set_replace_mode();
    EXPECT_EQ(ega_snapshot(), before);
}

TEST_F(ColourModes, CurrentColourFollowsDrawNotErase) {
    set_draw_colour(2);
    set_erase_colour(5);
    EXPECT_EQ(display.current_colour, 2);
    set_draw_colour(7);
    EXPECT_EQ(display.current_colour, 7);
}

TEST_F(ColourModes, WriteStateRegisters) {
    set_draw_colour(6);
    EXPECT_EQ(pc::ega.seq[pc::SEQ_MAP_MASK], 6);
    EXPECT_EQ(pc::ega.gc[pc::GC_DATA_ROTATE], GC_FUNCTION_OR);  // the start value of gc_function
    EXPECT_EQ(pc::ega.gc[pc::GC_ENABLE_SET_RESET], 0);

    set_erase_colour(9);
    EXPECT_EQ(pc::ega.gc[pc::GC_DATA_ROTATE], GC_FUNCTION_AND);
    EXPECT_EQ(pc::ega.gc[pc::GC_ENABLE_SET_RESET], 9);
    EXPECT_EQ(pc::ega.gc[pc::GC_SET_RESET], 0);
    EXPECT_EQ(pc::ega.seq[pc::SEQ_MAP_MASK], 9);

    set_xor_mode();
    EXPECT_EQ(display.gc_function, GC_FUNCTION_XOR);
    set_draw_colour(1);
    EXPECT_EQ(pc::ega.gc[pc::GC_DATA_ROTATE], GC_FUNCTION_XOR);

    set_replace_mode();
    EXPECT_EQ(display.gc_function, GC_FUNCTION_REPLACE);
    EXPECT_EQ(pc::ega.seq[pc::SEQ_MAP_MASK], 0x0F);
    EXPECT_EQ(pc::ega.gc[pc::GC_DATA_ROTATE], 0);
    EXPECT_EQ(pc::ega.gc[pc::GC_ENABLE_SET_RESET], 0);
    EXPECT_EQ(pc::ega.gc[pc::GC_BIT_MASK], 0xFF);
}

TEST_F(ColourModes, TwoBitColourState) {
    struct Case {
        uint8_t colour;
        uint8_t draw_masks[4];
        uint8_t draw_fill;
        uint8_t erase_masks[4];
        uint8_t erase_fill;
    } cases[] = {
        {1, {0x40, 0x10, 0x04, 0x01}, 0x55, {0xBF, 0xEF, 0xFB, 0xFE}, 0xAA},
        {2, {0x80, 0x20, 0x08, 0x02}, 0xAA, {0x7F, 0xDF, 0xF7, 0xFD}, 0x55},
        {3, {0xC0, 0x30, 0x0C, 0x03}, 0xFF, {0x3F, 0xCF, 0xF3, 0xFC}, 0x00},
        {7, {0xC0, 0x30, 0x0C, 0x03}, 0xFF, {0x3F, 0xCF, 0xF3, 0xFC}, 0x00},
        {14, {0x80, 0x20, 0x08, 0x02}, 0xAA, {0x7F, 0xDF, 0xF7, 0xFD}, 0x55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.colour));
        set_draw_colour_2bit(c.colour);
        EXPECT_EQ(display.current_colour, c.colour & 3);
        EXPECT_EQ(display.colour_or_mode, c.colour & 3);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(display.pixel_masks[i], c.draw_masks[i]) << i;
        EXPECT_EQ(display.colour_fill_byte, c.draw_fill);
        set_erase_colour_2bit(c.colour);
        EXPECT_EQ(display.colour_or_mode, 0);
        EXPECT_EQ(display.current_colour, c.colour & 3);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(display.pixel_masks[4 + i], c.erase_masks[i]) << i;
        EXPECT_EQ(display.colour_fill_byte, c.erase_fill);
    }
}

TEST_F(ColourModes, GraphicsModeAndSchemes) {
    // The mode set resets the palette and the scheme writes entries 1 to 3.
    display.colour_scheme = 3;
    set_graphics_mode();
    EXPECT_EQ(pc::video_bios.get_mode().mode, 0x10);
    EXPECT_TRUE(pc::ega.palette_address_source());
    EXPECT_EQ(pc::ega.attr[1], 0x0B);
    EXPECT_EQ(pc::ega.attr[2], 0x24);
    EXPECT_EQ(pc::ega.attr[3], 0x3F);
    EXPECT_EQ(pc::ega.attr[4], 0x04);
    EXPECT_EQ(pc::ega.attr[6], 0x14);
    EXPECT_EQ(pc::ega.attr[15], 0x3F);

    const uint8_t expected[5][3] = {
        {0x05, 0x02, 0x36}, {0x24, 0x0B, 0x3F}, {0x3F, 0x38, 0x07}, {0x0B, 0x24, 0x3F}, {0x04, 0x03, 0x07}};
    for (int scheme = 0; scheme < 5; ++scheme) {
        SCOPED_TRACE(scheme);
        display.colour_scheme = static_cast<uint8_t>(scheme);
        // Whatever state the attribute flip-flop was left in.
        pc::ega.attr_flipflop_data = scheme & 1;
        apply_colour_scheme();
        EXPECT_EQ(pc::ega.attr[1], expected[scheme][0]);
        EXPECT_EQ(pc::ega.attr[2], expected[scheme][1]);
        EXPECT_EQ(pc::ega.attr[3], expected[scheme][2]);
        EXPECT_TRUE(pc::ega.palette_address_source());
        EXPECT_EQ(pc::ega.attr[0], 0x00);
        EXPECT_EQ(pc::ega.attr[7], 0x07);
    }
    // Applying a scheme does not touch the picture.
    set_draw_colour(3);
    fill_rect(0, 639, 0, 335);
    auto before = ega_snapshot();
    apply_colour_scheme();
    EXPECT_EQ(ega_snapshot(), before);
}

TEST_F(ColourModes, SchemeTableCgaPortValues) {
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(COLOUR_SCHEMES[s].colour_select, (s & 3) << 4);
        EXPECT_EQ(COLOUR_SCHEMES[s].mode_control, 0x0A);
    }
    EXPECT_EQ(COLOUR_SCHEMES[4].colour_select, COLOUR_SCHEMES[1].colour_select);
    EXPECT_EQ(COLOUR_SCHEMES[4].mode_control, 0x0E);
}

TEST_F(ColourModes, StartValues) {
    reset_display_state();
    EXPECT_EQ(display.colour_scheme, 1);
    EXPECT_EQ(display.gc_function, GC_FUNCTION_OR);
    EXPECT_EQ(display.band_mode, 0);
    EXPECT_EQ(display_params.screen_width, 640);
    EXPECT_EQ(display_params.screen_drawing_height, 336);
    EXPECT_EQ(display_params.zoom_max, 6);
}

TEST_F(ColourModes, RetraceWaitReadsThePortOnlyWhenSynced) {
    // A read of the status port resets the attribute flip-flop, which
    // shows whether the port was read.
    pc::ega.attr_flipflop_data = true;
    shell.build_flags = 0;
    wait_retrace_start();
    EXPECT_TRUE(pc::ega.attr_flipflop_data);

    shell.build_flags = BUILD_RETRACE_SYNC;
    for (int i = 0; i < 5; ++i) {
        pc::ega.attr_flipflop_data = true;
        wait_retrace_start();
        EXPECT_FALSE(pc::ega.attr_flipflop_data);
        EXPECT_TRUE(pc::read_display_status() & 0x08);
        // Leave this retrace before the next wait.
        pc::front_end().spend(3000000);
    }
    shell.build_flags = 0;
}

} // namespace
