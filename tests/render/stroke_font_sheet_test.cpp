// Every glyph of the stroke font drawn at size code 3 through the text
// drawer, one tile each, written as a picture for looking at the font:
// <build>/stroke_font_sheet.png, 16 glyphs a row from code 0x21.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/golden_png.h"
#include "render/render.h"
#include "render/render_fixture.h"
#include "render/text.h"

using namespace render_test;

namespace {

// At zoom 2 a font unit of size code 3 (16 design units) is 4 pixels: the
// extents x -6..6, y -10..10 fit a tile of 56 x 88 pixels.
constexpr int TILE_W = 56, TILE_H = 88, COLUMNS = 16;
constexpr int ORIGIN_PX_X = 28, ORIGIN_PX_Y = 44;

TEST(StrokeFontSheet, EveryGlyphDrawsInsideItsCell) {
    std::vector<uint8_t> codes;
    for (int c = 0; c < 256; ++c)
        if (has_glyph(uint8_t(c))) codes.push_back(uint8_t(c));
    const int rows = int(codes.size() + COLUMNS - 1) / COLUMNS;
    std::vector<uint8_t> sheet(size_t(TILE_W * COLUMNS) * TILE_H * rows, 0);

    for (size_t i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(int(codes[i]));
        fresh_render();
        reset_text_state();
        unit_view(0, 0, 2);
        set_draw_colour(3);
        text_draw.text_chars = &codes[i];
        text_draw.text_length = 1;
        text_draw.text_origin_x = int16_t(ORIGIN_PX_X * 4);
        text_draw.text_origin_y = int16_t(ORIGIN_PX_Y * 4);
        text_draw.text_attribute = text_attribute(3, 0, false, 3);
        text_draw.text_size_shift = 4;
        display.pen_half_width = scale_size(6);
        draw_stroke_text();
        Pixels px = drawn_pixels();
        EXPECT_FALSE(px.empty());
        const int tx = int(i % COLUMNS) * TILE_W, ty = int(i / COLUMNS) * TILE_H;
        for (auto [x, y] : px) {
            ASSERT_LT(x, TILE_W);
            ASSERT_LT(y, TILE_H);
            // Tile rows from the top of the picture.
            sheet[size_t(ty + TILE_H - 1 - y) * (TILE_W * COLUMNS) + size_t(tx + x)] = 15;
        }
        // The baseline and the cap height as faint marks.
        for (int x = 0; x < TILE_W; x += 4) {
            for (int y : {ORIGIN_PX_Y - 24, ORIGIN_PX_Y + 24, ORIGIN_PX_Y + 8}) {
                uint8_t& v = sheet[size_t(ty + TILE_H - 1 - y) * (TILE_W * COLUMNS) + size_t(tx + x)];
                if (v == 0) v = 8;
            }
        }
    }
    const std::string path = std::string(VORTEL_BINARY_DIR) + "/stroke_font_sheet.png";
    EXPECT_TRUE(display_test::write_indexed_png(path, TILE_W * COLUMNS, TILE_H * rows, sheet));
}

} // namespace
