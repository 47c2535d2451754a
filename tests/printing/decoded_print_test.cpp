// Prints decoded by the print decoder against the screen rendering of the
// same block at the print scale: every dot on paper is a pixel of the
// picture that prints (colours 1 and 3), and no other.
#include "print_decoder/print_decoder.h"
#include "print_fixture.h"

using namespace print_test;

namespace {

// The block's corners: x1 and the band origins (y2 - 49 - 40b) fall on
// multiples of 8 units, where positions are whole dots, so that the bands'
// rounding and the screen's agree.
constexpr int16_t X1 = 1000, Y2 = 2401, Y1 = 2401 - 280;

void build_design() {
    add_hline(X1 + 16, X1 + 120, Y2 - 40);
    add_hline(X1 - 32, X1 + 200, Y2 - 96, 8);  // lower colour: not printed
    add_vline(X1 + 64, Y1 - 40, Y2 + 40);
    render_test::add_track({{X1 + 8, Y1 + 16, 1, 5}, {X1 + 8, Y2 - 120, 1, 5}, {X1 + 400, Y2 - 120, 1, 3}});
    render_test::add_pad(X1 + 96, Y1 + 64, 1, 12);  // drilled round pad
    render_test::add_pad(X1 + 40, Y2 - 200, 6, 10, 1);
}

// Whether the EGA screen pixel prints: the low bit of its colour.
bool screen_prints(int x, int y) { return render_test::ega_pixel(x, y) & 1; }

TEST(DecodedPrint, PagePrintIsTheScreenPictureAtThePrintScale) {
    fresh_print();
    build_design();
    select_block(X1, Y1, int16_t(X1 + 250), Y2);
    settings.print_frame = 0;
    print_block_raster();
    std::vector<print_decoder::PrintPage> pages;
    print_decoder::DecodeError error;
    ASSERT_TRUE(print_decoder::decode_print_stream(pc::printer.memory, pc::printer.memory_count, {}, &pages, &error))
        << error.message;
    ASSERT_EQ(pages.size(), 1u);
    const print_decoder::PrintPage& page = pages[0];
    const int width = (253 * 5 + 4) / 8, height = (281 * 5 + 4) / 8;
    ASSERT_EQ(page.height, height);
    ASSERT_GE(page.width, width);

    // The same view on the screen: the block's top row on pixel row
    // 31 + 25 x 10.
    block.block_box_shown = 0;
    ui.menu_manager_state = 0;
    view.zoom_shift = ZOOM_FRACTIONAL;
    view.view_origin_x = X1;
    view.view_origin_y = int16_t(Y2 - 49 - 40 * 10);
    redraw_all();
    const int top = 31 + 25 * 10;
    int differences = 0, dots = 0;
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < page.width; ++x) {
            const bool want = x < width && screen_prints(x, top - r);
            dots += want;
            if (page.dot(x, r) != want && ++differences <= 5) ADD_FAILURE() << "dot " << x << ", row " << r;
        }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(dots, 1000);
}

}  // namespace
