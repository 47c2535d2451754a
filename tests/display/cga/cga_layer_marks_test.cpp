// The CGA program's colour marks of the USER DEFAULTS layer table.
#include <gtest/gtest.h>

#include "display/display.h"
#include "display/display_test_util.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "settings/defaults_screens.h"
#include "settings/settings.h"
#include "ui/text_screens.h"

using namespace display_test;

namespace {

// Draws the layer marks under several colour schemes and reads their attributes back from text
// memory, where each cell of the 80-column rows takes two bytes, the character and then its
// attribute.
uint8_t attribute_at(int row, int column) { return pc::b800[2 * (row * 80 + column) + 1]; }

TEST(CgaLayerMarks, UseTheCgaColumnOfTheTable) {
    fresh_display(pc::Adapter::Cga);
    reset_settings();
    clear_text_screen();
    const struct {
        uint8_t scheme, upper, lower, silk;
    } cases[] = {{0, 0x02, 0x04, 0x06}, {1, 0x0A, 0x0C, 0x0E}, {2, 0x03, 0x05, 0x07},
                 {3, 0x0B, 0x0D, 0x0F}, {4, 0x09, 0x0C, 0x0F}, {7, 0x09, 0x0C, 0x0F}};
    for (const auto& c : cases) {
        display.colour_scheme = c.scheme;
        show_layer_marks();  // start display: 3 1 0 0 0 0 0 0 2 3
        // The table value is the foreground in the low four bits, so silk in scheme 0 reads 0x96.
        // Scheme 7 expects the same marks as scheme 4, and the last two checks do not depend on
        // the scheme.
        EXPECT_EQ(attribute_at(21, 18), 0x90 | c.silk) << int(c.scheme);
        EXPECT_EQ(attribute_at(21, 22), 0x90 | c.upper) << int(c.scheme);
        EXPECT_EQ(attribute_at(22, 50), 0x90 | c.lower) << int(c.scheme);
        EXPECT_EQ(attribute_at(21, 54), 0x90 | c.silk) << int(c.scheme);
        EXPECT_EQ(attribute_at(20, 26), 0x71) << int(c.scheme);
        EXPECT_EQ(attribute_at(20, 22), 0x1F) << int(c.scheme);
    }
}

}  // namespace
