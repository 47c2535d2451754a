// Drawing placed symbols: 1500 symbols of 20 definitions (each a body of
// outline tracks, two texts and 16 pins) with their symbol texts, spread
// over the design, drawn in all eight orientations at the start view
// (zoom 6, the whole design) and at zoom 2 (part of it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "database/definitions.h"
#include "display/display.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "render/render.h"
#include "render/symbol_draw.h"
#include "settings/settings.h"

namespace {

// A dual-in-line outline: a frame of 4 segments and a notch, the reference
// and value texts, and 16 pins on a 100-unit pitch.
uint16_t build_body(uint8_t* b) {
    uint8_t* p = b + DEFINITION_HEADER_SIZE;
    auto track = [&](std::initializer_list<std::pair<int16_t, int16_t>> points) {
        *p++ = uint8_t(points.size() - 1);
        *p++ = 0;
        for (auto [x, y] : points) {
            store_le16(p, uint16_t(x));
            store_le16(p + 2, uint16_t(y));
            p[4] = 4;
            p += 5;
        }
    };
    track({{-60, -400}, {60, -400}, {60, 400}, {-60, 400}, {-60, -400}});
    track({{-20, 400}, {0, 380}, {20, 400}});
    auto text = [&](int16_t x, int16_t y, const char* s) {
        const uint8_t n = uint8_t(std::strlen(s));
        *p++ = n;
        store_le16(p, uint16_t(x));
        store_le16(p + 2, uint16_t(y));
        p[4] = 0x41;
        p[5] = 0;
        std::memcpy(p + 6, s, n);
        p += 6 + n;
    };
    text(-40, 450, "U1");
    text(-40, -480, "7400");
    const uint16_t pins_at = uint16_t(p - b);
    for (int k = 0; k < 16; ++k) {
        store_le16(p, uint16_t(k < 8 ? -150 : 150));
        store_le16(p + 2, uint16_t(-350 + 100 * (k % 8)));
        p[4] = uint8_t(k == 0 ? 3 : 1);  // pin 1 square, the others round, drilled
        p[5] = 25;
        p[6] = 10;
        p += 7;
    }
    store_le16(b, 2);
    store_le16(b + 2, 2);
    store_le16(b + 4, 16);
    store_le16(b + 6, pins_at);
    return uint16_t(p - b);
}

void build_design() {
    reset_design_database();
    uint8_t body[600];
    const uint16_t length = build_body(body);
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "DIP%d", i);
        set_symbol_name_key(name, std::strlen(name));
        uint16_t row = 0;
        find_or_add_definition_name(row);
        ++db.definition_count;
        load_definition_body(row, body, length);
    }
    for (int s = 0; s < 1500; ++s) {
        const uint16_t x = uint16_t(200 + (s % 50) * 155);
        const uint16_t y = uint16_t(500 + (s / 50) * 240);
        append_symbol(x, y, uint16_t(1 + s % 20), uint8_t(s % 8), 3);
        std::memcpy(symbol_text_chars(current_symbol()), "R12", 3);
        current_symbol().set_length(3);
    }
}

void prepare(uint16_t zoom) {
    pc::MachineConfig config;
    config.mouse_installed = false;
    pc::reset_machine(config);
    reset_display_state();
    restore_screen_surface();
    build_circle_tables();
    set_graphics_mode();
    reset_write_state();
    reset_settings();
    render = RenderState{};
    build_design();
    // The cursor at the design's centre, shown at the centre pixel.
    view.zoom_shift = zoom;
    view.view_origin_x = int16_t(4096 - 320 * (1 << zoom));
    view.view_origin_y = int16_t(4096 - 168 * (1 << zoom));
}

// Pixels set in plane 0 of the drawing area: a bench that drew nothing
// would time nothing.
int lit_bytes() {
    int n = 0;
    for (int i = 0; i < EGA_DRAWING_AREA_BYTES; ++i) n += pc::ega.planes[0][i] != 0;
    return n;
}

void BM_DrawAllSymbols(benchmark::State& state) {
    prepare(uint16_t(state.range(0)));
    clear_drawing_area();
    draw_all_symbols();
    state.counters["lit_bytes"] = lit_bytes();
    if (db.definition_count != 20 || lit_bytes() == 0) state.SkipWithError("nothing drawn");
    for (auto _ : state) {
        clear_drawing_area();
        draw_all_symbols();
    }
    state.counters["symbols"] = double(db.symbol_count);
}
BENCHMARK(BM_DrawAllSymbols)->Arg(6)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_RedrawWithSymbols(benchmark::State& state) {
    prepare(6);
    for (auto _ : state) redraw_all();
}
BENCHMARK(BM_RedrawWithSymbols)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
