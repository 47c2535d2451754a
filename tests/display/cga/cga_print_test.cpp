// The CGA program's page print: the block box is drawn into the bands by
// setting bits, so the printed frame stays whole where it crosses printed
// pixels (on the CGA screen the same box is XOR-drawn).
#include <gtest/gtest.h>

#include <vector>

#include "block/block.h"
#include "database/database.h"
#include "display/display.h"
#include "display/display_test_util.h"
#include "pc/machine.h"
#include "pc/printer.h"
#include "platform/platform.h"
#include "printing/printing.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/menu.h"
#include "ui/ui.h"

namespace {

TEST(CgaPrint, RasterFrameIsWholeAcrossPrintedPixels) {
    display_test::fresh_display(pc::Adapter::Cga);
    set_graphics_mode();
    reset_platform();
    reset_settings();
    reset_ui_state();
    reset_menu_state();
    reset_design_database();
    reset_text_state();
    reset_print_state();
    shell = ShellState{};
    render = RenderState{};
    block = BlockState{};
    view.zoom_shift = 7;
    // A wide horizontal track on layer 1 (colour 1, printed) across the
    // whole block and past both sides.
    ASSERT_TRUE(append_track(2));
    for (unsigned i = 0; i < 2; ++i) {
        TrackPoint p = current_track_point(i);
        p.set_x_word(uint16_t(i == 0 ? 900 : 1300));
        p.set_y_word(2020);
        p.set_attribute(track_attribute(1, 4));
    }
    current_track().set_count(2);
    block.block_x1 = 1000;
    block.block_y1 = 2000;
    block.block_x2 = 1157;
    block.block_y2 = 2047;
    block.block_box_shown = 1;
    settings.print_frame = 1;
    print_block_raster();
    // 13 bytes a row after the 6-byte row header "ESC * b 1 3 W".
    const uint8_t* rows = pc::printer.memory + 12;
    const int row_size = 6 + 13;
    int rows_sent = 0;
    for (int r = 0; r < 29; ++r, ++rows_sent) {
        const uint8_t* row = rows + r * row_size + 6;
        EXPECT_TRUE(row[0] & 0x80) << "left edge, row " << r;
        EXPECT_TRUE(row[12] & 0x20) << "right edge, row " << r;
    }
    EXPECT_EQ(rows_sent, 29);
    EXPECT_EQ(display.xor_2bit, 0);
    EXPECT_EQ(display.band_mode, 0);
}

}  // namespace
