// A small design with tracks of every width, pads of every shape, texts at
// every size and angle, a placed symbol, the border, the grid and a block
// box, redrawn headless at two zooms and compared with golden pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/definitions.h"
#include "display/golden_png.h"
#include "filing/body_builder.h"
#include "pc/machine.h"
#include "render/render_fixture.h"

using namespace render_test;

namespace {

std::string render_golden_path(const char* name) {
    return std::string(VORTEL_SOURCE_DIR) + "/tests/render/golden/" + name;
}

void compare_with_golden(const char* name, const std::vector<uint8_t>& indices, int width, int height) {
    compare_with_golden_file(render_golden_path(name), width, height, indices);
}

void add_text(uint16_t x, uint16_t y, uint8_t layer, uint8_t attribute, const char* chars) {
    const uint8_t n = uint8_t(std::strlen(chars));
    ASSERT_TRUE(append_text(x, y, attribute, n));
    TextRecord t = current_text();
    t.set_layer(layer);
    std::memcpy(text_chars(t), chars, n);
    t.set_length(n);
}

void build_small_design() {
    // Tracks of every width code on the three visible layer colours, with a
    // bend and a crossing.
    for (uint8_t code = 0; code < 8; code++) {
        const uint16_t y = uint16_t(4000 + 60 * code);
        const uint8_t layer = code % 3 == 0 ? 1 : (code % 3 == 1 ? 8 : 0);
        const Pt t[] = {{3700, y, layer, code}, {3900, y, layer, code}, {4000, uint16_t(y + 100), layer, code}};
        add_track(t);
    }
    const Pt crossing[] = {{3800, 3950, 9, 3}, {3800, 4500, 9, 3}};
    add_track(crossing);
    // Every pad variant, all-layer and single-layer, two sizes.
    for (uint8_t v = 0; v < PAD_VARIANT_COUNT; v++) {
        add_pad(uint16_t(4150 + 40 * v), 4100, v, 5);
        add_pad(uint16_t(4150 + 40 * v), 4250, v, 8, v % 2 ? 1 : 8);
    }
    // Texts at every size, angle and mirror.
    add_text(3700, 3850, 0, text_attribute(2, 0, false, 0), "VORTEL 1.0");
    add_text(3700, 3780, 1, text_attribute(4, 0, false, 1), "Ag.");
    add_text(4000, 3700, 9, text_attribute(1, 1, false, 2), "IC1");
    add_text(4300, 3700, 8, text_attribute(3, 2, true, 3), "R");
    add_text(4700, 3750, 0, text_attribute(0, 3, true, 0), "0123456789");
    // A placed symbol, turned once: an outline on the silk, a text and two pins.
    const Bytes body = BodyBuilder()
                           .track({{-60, -40, 2}, {60, -40, 2}, {60, 40, 2}, {-60, 40, 2}, {-60, -40, 2}})
                           .text(-40, -20, text_attribute(1, 0, false, 0), "U1")
                           .pin(-30, 0, 1, 10, 4)
                           .pin(30, 0, 3, 10, 4)
                           .build();
    set_symbol_name_key("DIL", 3);
    uint16_t row = 0;
    ASSERT_TRUE(find_or_add_definition_name(row));
    ++db.definition_count;
    ASSERT_EQ(load_definition_body(row, body.data(), uint16_t(body.size())), BodyLoad::loaded);
    ASSERT_TRUE(append_symbol(4500, 3850, row, 1, 1));
    block.block_x1 = 4120;
    block.block_y1 = 4050;
    block.block_x2 = 4640;
    block.block_y2 = 4320;
    block.block_box_shown = 1;
}

TEST(RenderPicture, SmallDesignAtTwoZooms) {
    fresh_render();
    set_graphics_mode();
    build_small_design();
    settings.user_defaults.display_flags = DISPLAY_FLAG_BORDER | DISPLAY_FLAG_GRID;
    cursor.cursor_x = 4170;
    cursor.cursor_y = 4100;
    pc::Frame frame;
    struct Shot {
        uint16_t zoom;
        const char* name;
    } shots[] = {{1, "design_zoom2.png"}, {3, "design_zoom4.png"}};
    for (const Shot& s : shots) {
        view.zoom_shift = s.zoom;
        centre_view_on_cursor();
        pc::render_frame(frame, false);
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 350);
        compare_with_golden(s.name, std::vector<uint8_t>(frame.index, frame.index + 640 * 350), 640, 350);
    }
}

} // namespace
