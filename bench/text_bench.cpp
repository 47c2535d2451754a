// Drawing every text of a design whose text areas are full: 1000 texts
// holding the 6000 characters, at every size, angle and mirror, spread over
// the whole design area; the view at the board's centre at each zoom.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "common/bench_machine.h"
#include "common/design_hash.h"
#include "database/database.h"
#include "display/display.h"
#include "pc/machine.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"

namespace {

// The fingerprint of the design the timings have been taken on.
constexpr uint64_t TEXT_DESIGN_HASH = 0xa9bc20e46d2eab14ull;

// 1000 texts of 6 characters through the database's own appends, on the
// layers 0 to 9, placed on a 40 x 25 raster over the design area.
void fill_texts() {
    reset_design_database();
    const char* words[] = {"VORTEL", "R12 4k", "IC7 74", "GND +5", "Cq@j_y", "\x80\x8E\x9B\xE0\xE8\xFB"};
    for (int i = 0; i < 1000; ++i) {
        const int col = i % 40, row = i / 40;
        const uint16_t x = uint16_t(100 + col * 200);
        const uint16_t y = uint16_t(150 + row * 320);
        const uint8_t attr = text_attribute(uint8_t(i % 8), uint8_t((i / 8) % 4), (i / 32) % 2 != 0, uint8_t((i / 3) % 4));
        if (!append_text(x, y, attr, 6)) return;
        TextRecord t = current_text();
        t.set_layer(uint8_t(i % 10));
        std::memcpy(text_chars(t), words[i % 6], 6);
        t.set_length(6);
    }
}

void centre_view(uint16_t zoom) {
    view.zoom_shift = zoom;
    view.view_origin_x = int16_t(4080 - (display_params.screen_width / 2) * (1 << zoom));
    view.view_origin_y = int16_t(4080 - (display.drawing_height / 2) * (1 << zoom));
}

void BM_DrawAllText(benchmark::State& state) {
    bench::fresh_drawing_screen();
    fill_texts();
    if (bench::design_hash() != TEXT_DESIGN_HASH) state.SkipWithError("not the design timed before");
    for (int l = 0; l < 10; ++l) settings.layer_display[l] = uint8_t(1 + l % 3);
    centre_view(uint16_t(state.range(0)));
    for (auto _ : state) {
        draw_all_text();
        benchmark::ClobberMemory();
    }
    state.counters["texts"] = db.text_count;
    state.counters["chars"] = db.text_chars_used;
}
BENCHMARK(BM_DrawAllText)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
