// The full redraw of a design filled to capacity (tracks, pads, texts and
// placed symbols in every layer, width, variant and orientation), pinned
// down by a hash of the four EGA planes at every zoom from 0 to the one
// where the whole board shows, in the draw, erase and XOR forms.  The
// hashes were taken from the plain byte-by-byte drawing code: faster paths
// in the display layer and the emulated adapter must give the same planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "block/block.h"
#include "database/database.h"
#include "database/definitions.h"
#include "display/display.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

uint32_t rng = 12345;
uint32_t next() {
    rng = rng * 1103515245u + 12345u;
    return (rng >> 8) & 0xFFFF;
}
uint16_t coordinate() { return uint16_t(next() % 8161); }

// A part outline: a frame and a notch on the upper silk, a reference text,
// and 14 pins (pin 1 square, one pin marked C and so not drawn).
uint16_t build_body(uint8_t* b, int16_t half_length) {
    uint8_t* p = b + DEFINITION_HEADER_SIZE;
    auto track = [&](uint8_t layer_flag, std::initializer_list<std::pair<int16_t, int16_t>> points) {
        *p++ = uint8_t(points.size() - 1);
        *p++ = layer_flag;
        for (auto [x, y] : points) {
            store_le16(p, uint16_t(x));
            store_le16(p + 2, uint16_t(y));
            p[4] = 4;
            p += 5;
        }
    };
    track(0, {{-60, int16_t(-half_length)}, {60, int16_t(-half_length)}, {60, half_length},
              {-60, half_length}, {-60, int16_t(-half_length)}});
    track(0, {{-20, half_length}, {0, int16_t(half_length - 20)}, {20, half_length}});
    *p++ = 2;
    store_le16(p, uint16_t(-40));
    store_le16(p + 2, uint16_t(half_length + 50));
    p[4] = 0x41;
    p[5] = 1;
    std::memcpy(p + 6, "IC", 2);
    p += 8;
    const uint16_t pins_at = uint16_t(p - b);
    for (int k = 0; k < 14; ++k) {
        store_le16(p, uint16_t(k < 7 ? -150 : 150));
        store_le16(p + 2, uint16_t(-300 + 100 * (k % 7)));
        p[4] = uint8_t(k == 0 ? 0x03 : k == 13 ? 0x11 : 0x01);
        p[5] = 25;
        p[6] = 10;
        p += 7;
    }
    store_le16(b, 2);
    store_le16(b + 2, 1);
    store_le16(b + 4, 14);
    store_le16(b + 6, pins_at);
    return uint16_t(p - b);
}

void add_symbols() {
    uint8_t body[400];
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "PART%d", i);
        set_symbol_name_key(name, std::strlen(name));
        uint16_t row = 0;
        ASSERT_TRUE(find_or_add_definition_name(row));
        ++db.definition_count;
        const uint16_t length = build_body(body, int16_t(320 + 20 * i));
        ASSERT_EQ(load_definition_body(row, body, length), BodyLoad::loaded);
    }
    for (int s = 0; s < 1500; ++s) {
        const uint16_t x_word = with_top_bits(coordinate(), uint8_t(s % 8));
        ASSERT_TRUE(append_symbol(x_word, coordinate(), uint16_t(1 + s % 20), uint8_t(s % 8), 3));
        std::memcpy(symbol_text_chars(current_symbol()), "U17", 3);
        current_symbol().set_length(3);
    }
    ASSERT_EQ(db.symbol_records_used, symbol_records_limit);
}

void fill_design() {
    reset_design_database();
    rng = 12345;
    for (int k = 0; k < 5000; k++) {
        const uint8_t points = k < 2300 ? 3 : 2;
        ASSERT_TRUE(append_track(points));
        uint16_t x = coordinate(), y = coordinate();
        for (uint8_t i = 0; i < points; i++) {
            TrackPoint p = current_track_point(i);
            p.set_x_word(x);
            p.set_y_word(y);
            const uint8_t layer = uint8_t(next() % 10);
            p.set_attribute(track_attribute(layer, uint8_t((k + i) % 8)));
            x = uint16_t(std::min<int>(8160, std::max<int>(0, x + int(next() % 801) - 400)));
            y = uint16_t(std::min<int>(8160, std::max<int>(0, y + int(next() % 801) - 400)));
        }
        current_track().set_count(points);
    }
    for (int k = 0; k < 4000; k++) {
        ASSERT_TRUE(append_pad(coordinate(), coordinate(), 0));
        PadRecord p = current_pad();
        p.set_variant(uint8_t(k % PAD_VARIANT_COUNT));
        p.set_width_index(uint8_t((k / PAD_VARIANT_COUNT) % 16));
        p.set_copper_layer(uint8_t(k % 3 == 0 ? 0 : 1 + next() % 8));
    }
    for (int k = 0; k < 1000; k++) {
        ASSERT_TRUE(append_text(coordinate(), coordinate(),
                                text_attribute(uint8_t(k % 8), uint8_t(k / 8 % 4), k % 5 == 0, uint8_t(k / 32 % 4)),
                                6));
        TextRecord t = current_text();
        t.set_layer(uint8_t(k % 10));
        std::memcpy(text_chars(t), k % 2 ? "R12 C3" : "IC7.8A", 6);
        t.set_length(6);
    }
    add_symbols();
    ASSERT_EQ(db.track_points_used, 61500);
    ASSERT_EQ(db.pads_used, 20000);
    ASSERT_EQ(db.text_chars_used, 6000);
}

void fresh_machine() {
    pc::MachineConfig config;
    config.mouse_installed = false;
    pc::reset_machine(config);
    reset_display_state();
    restore_screen_surface();
    build_circle_tables();
    set_graphics_mode();
    reset_write_state();
    reset_settings();
    reset_ui_state();
    reset_text_state();
    shell = ShellState{};
    block = BlockState{};
    render = RenderState{};
    settings.layer_display[2] = 1;
    settings.layer_display[5] = 2;
    settings.user_defaults.display_flags = 0x40;  // the design border
    fill_design();
}

// FNV-1a over the four planes, plane 0 first.
uint64_t planes_hash() {
    uint64_t h = 14695981039346656037ull;
    for (int p = 0; p < 4; ++p)
        for (uint32_t i = 0; i < pc::EGA_PLANE_SIZE; ++i) {
            h ^= pc::ega.plane(p)[i];
            h *= 1099511628211ull;
        }
    return h;
}

struct Pictures {
    uint64_t draw, erase, xor_form;
};

// Expected planes by zoom: the redraw, then the whole design erased over
// it, then the whole design XOR-drawn over that.
const Pictures EXPECTED[6] = {
    {0xe4d0be0ccbb1f58aull, 0xd262fcfbba5fd489ull, 0xfaedc0512db4f6adull},
    {0x5c112e881af32c06ull, 0x520bd4455c1f4dc6ull, 0x8b8036b78bbc17ebull},
    {0x3a6062a576d62e1cull, 0xfcacd973b807d4d1ull, 0x1525e78290e5a3feull},
    {0x25d32b191913af88ull, 0x15603e5bceb448d6ull, 0x16520d5c05b54fcfull},
    {0xf835ac1edde238c3ull, 0x764e76c620d473baull, 0xf403b10592aecb42ull},
    {0xe9695e09c825fdbbull, 0x322e942c7b942dd8ull, 0x315b5fee60fa0815ull},
};

class FullRedrawPlanes : public ::testing::Test {
  protected:
    void SetUp() override { fresh_machine(); }
};

TEST_F(FullRedrawPlanes, EveryZoomInEveryForm) {
    for (uint16_t zoom = 0; zoom <= 5; ++zoom) {
        SCOPED_TRACE(zoom);
        cursor.cursor_x = 4080;
        cursor.cursor_y = 4080;
        view.zoom_shift = zoom;
        centre_view_on_cursor();
        render.draw_mode = DRAW_MODE_DRAW;
        redraw_all();
        const uint64_t drawn = planes_hash();

        set_xor_mode();
        render.draw_mode = DRAW_MODE_ERASE;
        draw_design();
        render.draw_mode = DRAW_MODE_DRAW;
        set_replace_mode();
        const uint64_t erased = planes_hash();

        set_xor_mode();
        render.draw_mode = DRAW_MODE_XOR;
        draw_design();
        render.draw_mode = DRAW_MODE_DRAW;
        set_replace_mode();
        const uint64_t xored = planes_hash();

        EXPECT_EQ(drawn, EXPECTED[zoom].draw);
        EXPECT_EQ(erased, EXPECTED[zoom].erase);
        EXPECT_EQ(xored, EXPECTED[zoom].xor_form);
        // Each form leaves something on the screen to compare.
        EXPECT_NE(drawn, erased);
        EXPECT_NE(erased, xored);
    }
}

} // namespace
