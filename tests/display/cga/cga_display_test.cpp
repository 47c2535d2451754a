// The CGA program's display: its parameters, graphics mode and colour
// ports, and the 2-bit primitives on its screen with XOR drawing.
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "display/display_test_util.h"
#include "display/golden_png.h"
#include "display/test_picture.h"
#include "pc/machine.h"

using namespace display_test;

namespace {

// Runs the drawing primitives on the CGA screen memory and checks the resulting bytes or pixels,
// along with the mode and the colour port values. Each test begins with a fresh display in
// graphics mode. Drawing depends on shared state, the colour and the replace or XOR mode, so a
// test that turns XOR on sets replace mode again before it finishes. The last test draws a whole
// picture and compares it with a stored image.
class CgaDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_display(pc::Adapter::Cga);
        set_graphics_mode();
    }
};

std::vector<uint8_t> screen_bytes() { return std::vector<uint8_t>(pc::b800, pc::b800 + 0x4000); }

TEST_F(CgaDisplay, Parameters) {
    EXPECT_EQ(display_params.screen_width, 320);
    EXPECT_EQ(display_params.zoom_max, 7);
    reset_display_state();
    EXPECT_EQ(display.colour_scheme, 4);
    display.band_mode = 1;
    display.drawing_height = 12;
    restore_screen_surface();
    EXPECT_EQ(display.drawing_height, 192);
    EXPECT_EQ(display.band_mode, 0);
    EXPECT_EQ(display.surface.memory, pc::b800);
}

TEST_F(CgaDisplay, GraphicsModeFollowsTheScheme) {
    // Scheme 4 (the start): BIOS mode 5, colour burst off.
    EXPECT_EQ(pc::video_bios.get_mode().mode, 5);
    // Bit 2 of the mode control turns the colour burst off, which is the difference between 0x0E
    // here and 0x0A for schemes 0 to 3.
    EXPECT_EQ(pc::cga.mode_control, 0x0E);
    EXPECT_EQ(pc::cga.colour_select, 0x10);
    // Stepping the scheme writes the ports without a new mode set.
    display.colour_scheme = 0;
    apply_colour_scheme();
    EXPECT_EQ(pc::cga.mode_control, 0x0A);
    EXPECT_EQ(pc::cga.colour_select, 0x00);
    // The mode is still 5 although scheme 0 is now set, which shows that only the ports were
    // written.
    EXPECT_EQ(pc::video_bios.get_mode().mode, 5);
    for (int scheme = 1; scheme < 4; ++scheme) {
        display.colour_scheme = static_cast<uint8_t>(scheme);
        set_graphics_mode();
        EXPECT_EQ(pc::video_bios.get_mode().mode, 4);
        EXPECT_EQ(pc::cga.colour_select, scheme << 4);
        EXPECT_EQ(pc::cga.mode_control, 0x0A);
    }
}

// y counts up from the bottom of the 192-row drawing area, so y 191 is the top row at offset 0,
// and y 190 the next one, in the odd bank. The last pixel of y 0 is in byte 0x2000 + 95 * 80 + 79
// = 0x3DFF.
TEST_F(CgaDisplay, ScreenLayout) {
    set_draw_colour(3);
    span(0, 0, 191);
    span(0, 0, 190);
    span(319, 319, 0);
    EXPECT_EQ(pc::b800[0], 0xC0);
    EXPECT_EQ(pc::b800[0x2000], 0xC0);
    EXPECT_EQ(pc::b800[0x3DFF], 0x03);
    set_draw_colour(1);
    span(1, 8, 189);
    // The leftmost pixel has the highest two bits. Pixels 1 to 3 in colour 1 give 0x15, pixels 4
    // to 7 give 0x55, and pixel 8 alone gives 0x40.
    EXPECT_EQ(pc::b800[80], 0x15);
    EXPECT_EQ(pc::b800[81], 0x55);
    EXPECT_EQ(pc::b800[82], 0x40);
}

TEST_F(CgaDisplay, XorDrawingTwiceRestoresThePicture) {
    set_draw_colour(1);
    fill_rect(10, 300, 10, 180);
    set_draw_colour(2);
    disc(160, 96, 50);
    auto before = screen_bytes();
    auto draw_everything = [] {
        set_draw_colour(3);
        for (int i = 0; i < 12; ++i) span(3 + i, 40 + 17 * i, 20 + i);
        fill_rect(100, 219, 30, 60);
        draw_vertical_line(77, -4, 300);
        disc(200, 100, 23);
        segment(0, 0, 319, 191, 4);
        segment(30, 170, 50, 10, 0);
        display.seg_x1 = 20, display.seg_y1 = 30, display.seg_x2 = 290, display.seg_y2 = 150;
        draw_rect_outline();
    };
    set_xor_mode();
    draw_everything();
    // Without this check the test would also pass if XOR mode drew nothing.
    EXPECT_NE(screen_bytes(), before);
    draw_everything();
    set_replace_mode();
    EXPECT_EQ(screen_bytes(), before);
}

TEST_F(CgaDisplay, XorTogglesEachPixelOnce) {
    std::vector<uint8_t> pattern(0x4000);
    for (int i = 0; i < 0x4000; ++i) pc::b800[i] = pattern[i] = static_cast<uint8_t>(i * 29 + 5);
    set_xor_mode();
    set_draw_colour(2);
    for (int x1 : {0, 1, 2, 3, 5, 9}) span(x1, x1 + 20 + x1, 100 + x1);
    draw_vertical_line(33, 0, 191);
    set_replace_mode();
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 320; ++x) {
            int offset = raster_byte_offset(x, y, 0x2000);
            int shift = 6 - 2 * (x & 3);
            int old = (pattern[offset] >> shift) & 3;
            bool in_span = false;
            for (int x1 : {0, 1, 2, 3, 5, 9})
                if (y == 100 + x1 && x >= x1 && x <= x1 + 20 + x1) in_span = true;
            // The span from x 9 to 38 on y 109 crosses the line at x 33, so that pixel is toggled
            // twice and must keep its old value.
            int toggles = (in_span ? 1 : 0) + (x == 33 ? 1 : 0);
            ASSERT_EQ(surface_pixel(x, y), toggles % 2 ? old ^ 2 : old) << x << "," << y;
        }
}

TEST_F(CgaDisplay, EraseInXorModeClears) {
    set_draw_colour(3);
    fill_rect(0, 319, 50, 60);
    set_xor_mode();
    set_erase_colour(1);
    // Erasing colour 1 clears the low bit, so colour 3 becomes 2. The repeated fill must leave 2,
    // where an XOR would bring 3 back.
    fill_rect(0, 319, 50, 60);
    fill_rect(0, 319, 50, 60);
    draw_vertical_line(5, 0, 191);
    set_replace_mode();
    for (int x = 0; x < 320; ++x) ASSERT_EQ(surface_pixel(x, 55), 2);
    EXPECT_EQ(surface_pixel(5, 10), 0);
}

TEST_F(CgaDisplay, ColourWithoutPlanesChangesNothing) {
    for (int i = 0; i < 0x4000; ++i) pc::b800[i] = static_cast<uint8_t>(i * 29 + 5);
    auto before = screen_bytes();
    set_erase_colour(2);
    for (bool xor_mode : {false, true}) {
        if (xor_mode) set_xor_mode();
        // Colour 4 has neither of the two pixel bits, so nothing may be drawn, and the erase
        // colour set before must not act either.
        set_draw_colour(4);
        span(0, 319, 40);
        fill_rect(5, 300, 60, 70);
        draw_vertical_line(9, 0, 191);
        disc(100, 100, 30);
        set_replace_mode();
    }
    EXPECT_EQ(screen_bytes(), before);
}

TEST_F(CgaDisplay, ClearKeepsTheMessageRow) {
    for (int i = 0; i < 0x4000; ++i) pc::b800[i] = 0x77;
    clear_drawing_area();
    // Each bank holds 96 drawing rows, 96 * 80 = 7680 bytes; the message row and the unused tail
    // of the bank stay 0x77.
    for (int i = 0; i < 0x4000; ++i) ASSERT_EQ(pc::b800[i], (i & 0x1FFF) < 7680 ? 0 : 0x77) << i;
}

TEST_F(CgaDisplay, ClippingUsesTheCgaArea) {
    set_draw_colour(1);
    segment(100, 100, 322, 150, 3);  // ends on the widened right edge
    EXPECT_EQ(display.seg_x2, 322);
    EXPECT_EQ(display.seg_y2, 150);
    segment(100, 50, 400, 150, 3);  // beyond it: clipped there
    EXPECT_EQ(display.seg_x2, 322);
    // At x 322 the line has run 222 of its 300 columns and risen 74 of its 100 rows, from 50 to
    // 124.
    EXPECT_EQ(display.seg_y2, 124);
    // A disc is exact up to the edges.
    clear_drawing_area();
    set_draw_colour(2);
    disc(315, 188, 12);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 320; ++x) {
            int dx = x - 315, dy = y - 188;
            // The disc takes pixels up to r * (r + 1) = 156: offset (-12, 3) gives 153 and is
            // drawn, (-12, -4) gives 160 and is not.
            ASSERT_EQ(surface_pixel(x, y), dx * dx + dy * dy <= 12 * 13 ? 2 : 0) << x << "," << y;
        }
}

pc::Frame frame;

TEST_F(CgaDisplay, Picture) {
    draw_test_picture(display.drawing_height);
    pc::render_frame(frame, false);
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    std::vector<uint8_t> indices(frame.index, frame.index + 320 * 200);
    compare_with_golden_file(golden_path("cga_primitives.png"), 320, 200, indices);
}

} // namespace
