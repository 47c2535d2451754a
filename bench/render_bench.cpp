// The full redraw of a design filled to capacity, at every zoom from 0 to
// the one where the whole board shows, with the view at the board's centre.
// Besides the time, each run reports the interrupt windows of one redraw
// (port accesses and pc service calls, each one window quantum of virtual
// time).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "block/block.h"
#include "database/database.h"
#include "database/definitions.h"
#include "display/display.h"
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/machine.h"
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

// A part outline: a frame and a notch on the upper silk, a reference text
// on the lower silk, and 14 pins on a 100-unit pitch (pin 1 square, one
// pin marked C and so not drawn).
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
    const char* ref = "IC";
    *p++ = 2;
    store_le16(p, uint16_t(-40));
    store_le16(p + 2, uint16_t(half_length + 50));
    p[4] = 0x41;
    p[5] = 1;
    std::memcpy(p + 6, ref, 2);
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

// 20 definitions and 1500 placed symbols in all eight orientations on every
// copper layer, each with a symbol text of 3 characters: the symbol record
// area full.
void add_symbols() {
    uint8_t body[400];
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "PART%d", i);
        set_symbol_name_key(name, std::strlen(name));
        uint16_t row = 0;
        if (!find_or_add_definition_name(row)) std::abort();
        ++db.definition_count;
        const uint16_t length = build_body(body, int16_t(320 + 20 * i));
        if (load_definition_body(row, body, length) != BodyLoad::loaded) std::abort();
    }
    for (int s = 0; s < 1500; ++s) {
        const uint16_t x_word = with_top_bits(coordinate(), uint8_t(s % 8));
        if (!append_symbol(x_word, coordinate(), uint16_t(1 + s % 20), uint8_t(s % 8), 3)) std::abort();
        std::memcpy(symbol_text_chars(current_symbol()), "U17", 3);
        current_symbol().set_length(3);
    }
    if (db.symbol_records_used != symbol_records_limit) std::abort();
}

// 5000 tracks in the 12300 point slots (2300 of three points, 2700 of two),
// 4000 pads of every variant and size, 1000 texts of 6 characters at every
// size and angle, and the placed symbols of add_symbols.
void fill_design() {
    reset_design_database();
    rng = 12345;
    for (int k = 0; k < 5000; k++) {
        const uint8_t points = k < 2300 ? 3 : 2;
        if (!append_track(points)) std::abort();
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
        if (!append_pad(coordinate(), coordinate(), 0)) std::abort();
        PadRecord p = current_pad();
        p.set_variant(uint8_t(k % PAD_VARIANT_COUNT));
        p.set_width_index(uint8_t((k / PAD_VARIANT_COUNT) % 16));
        p.set_copper_layer(uint8_t(k % 3 == 0 ? 0 : 1 + next() % 8));
    }
    for (int k = 0; k < 1000; k++) {
        if (!append_text(coordinate(), coordinate(), text_attribute(uint8_t(k % 8), uint8_t(k / 8 % 4),
                                                                     k % 5 == 0, uint8_t(k / 32 % 4)),
                         6))
            std::abort();
        TextRecord t = current_text();
        t.set_layer(uint8_t(k % 10));
        std::memcpy(text_chars(t), k % 2 ? "R12 C3" : "IC7.8A", 6);
        t.set_length(6);
    }
    add_symbols();
    if (db.track_points_used != 61500 || db.pads_used != 20000 || db.text_chars_used != 6000) std::abort();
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

void BM_RedrawAll(benchmark::State& state) {
    fresh_machine();
    cursor.cursor_x = 4080;
    cursor.cursor_y = 4080;
    view.zoom_shift = uint16_t(state.range(0));
    centre_view_on_cursor();
    const uint64_t t0 = pc::now_ns();
    redraw_all();
    state.counters["windows"] = double((pc::now_ns() - t0) / pc::WINDOW_QUANTUM_NS);
    for (auto _ : state) {
        redraw_all();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedrawAll)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
