// The whole display layer against golden pictures: the EGA screen and a
// 2-bit surface in memory drawn through the EGA program's band mode.
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "display/display_test_util.h"
#include "display/golden_png.h"
#include "display/test_picture.h"
#include "pc/machine.h"

using namespace display_test;

namespace {

void compare_with_golden(const char* name, int width, int height, const std::vector<uint8_t>& indices) {
    compare_with_golden_file(golden_path(name), width, height, indices);
}

pc::Frame frame;

TEST(Picture, EgaScreen) {
    fresh_ega_screen();
    draw_test_picture(display.drawing_height);
    draw_test_picture_cells();
    pc::render_frame(frame, false);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 350);
    std::vector<uint8_t> indices(frame.index, frame.index + 640 * 350);
    compare_with_golden("ega_primitives.png", 640, 350, indices);
}

TEST(Picture, TwoBitBandSurface) {
    fresh_ega_screen();
    std::vector<uint8_t> memory(0x4000, 0);
    set_drawing_surface(make_drawing_surface(memory.data(), memory.size(), 0x2000, 192));
    display.band_mode = 1;
    draw_test_picture(display.drawing_height);
    // The EGA screen is not drawn on while the band is the target.
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 28000; ++i) ASSERT_EQ(pc::ega.plane(p)[i], 0);
    compare_with_golden("band_primitives.png", 320, 192, surface_pixels());
    restore_screen_surface();
}

} // namespace
