// Drawing placed symbols: 1500 symbols of 20 definitions (each a body of
// outline tracks, two texts and 16 pins) with their symbol texts, spread
// over the design, drawn in all eight orientations at the start view
// (zoom 6, the whole design) and at zoom 2 (part of it).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/bench_machine.h"
#include "common/design_hash.h"
#include "common/full_design.h"
#include "database/definitions.h"
#include "display/display.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "render/render.h"
#include "render/symbol_draw.h"
#include "settings/settings.h"

namespace {

// The fingerprint of the design the timings have been taken on.
constexpr uint64_t SYMBOL_DESIGN_HASH = 0xd2d914e2d0ec258dull;

// 20 definitions of one outline: a frame of 4 segments and a notch, the
// reference and value texts, and 16 pins; 1500 symbols on a raster.
void build_design() {
    reset_design_database();
    uint8_t body[600];
    static const bench::BodyText texts[] = {{-40, 450, 0x41, 0, "U1"}, {-40, -480, 0x41, 0, "7400"}};
    const uint16_t length = bench::build_dip_body(body, {400, texts, 2, 16, false});
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "DIP%d", i);
        bench::add_definition(name, body, length);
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
    bench::fresh_drawing_screen();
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
    for (int i = 0; i < EGA_DRAWING_AREA_BYTES; ++i) n += pc::ega.plane(0)[i] != 0;
    return n;
}

void BM_DrawAllSymbols(benchmark::State& state) {
    prepare(uint16_t(state.range(0)));
    clear_drawing_area();
    draw_all_symbols();
    state.counters["lit_bytes"] = lit_bytes();
    if (db.definition_count != 20 || lit_bytes() == 0) state.SkipWithError("nothing drawn");
    if (bench::design_hash() != SYMBOL_DESIGN_HASH) state.SkipWithError("not the design timed before");
    for (auto _ : state) {
        clear_drawing_area();
        draw_all_symbols();
    }
    state.counters["symbols"] = double(db.symbol_count);
}
BENCHMARK(BM_DrawAllSymbols)->Arg(6)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_RedrawWithSymbols(benchmark::State& state) {
    prepare(6);
    if (bench::design_hash() != SYMBOL_DESIGN_HASH) state.SkipWithError("not the design timed before");
    for (auto _ : state) redraw_all();
}
BENCHMARK(BM_RedrawWithSymbols)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
