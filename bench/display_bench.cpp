// Throughput of the drawing primitives on the emulated EGA and on a 2-bit
// band in memory: how much of a full redraw's budget they take on the host.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/bench_machine.h"
#include "display/display.h"
#include "pc/machine.h"

namespace {

using bench::fresh_screen;

// The drawing call takes no arguments: it reads the end points and half width from the global
// `display`, so they must be stored before it runs.
void segment(int x1, int y1, int x2, int y2, int w) {
    display.seg_x1 = static_cast<int16_t>(x1);
    display.seg_y1 = static_cast<int16_t>(y1);
    display.seg_x2 = static_cast<int16_t>(x2);
    display.seg_y2 = static_cast<int16_t>(y2);
    display.pen_half_width = static_cast<int16_t>(w);
    draw_thick_segment();
}

// Setup stays outside the loop and is not timed. The clobber makes the compiler treat memory as
// observed, so the screen writes cannot be dropped.
void BM_ClearDrawingArea(benchmark::State& state) {
    fresh_screen();
    for (auto _ : state) {
        clear_drawing_area();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearDrawingArea);

// A star of thick segments across the screen, drawn and XOR-drawn.
void BM_ThickSegments(benchmark::State& state) {
    fresh_screen();
    const int w = static_cast<int>(state.range(0));
    // Under XOR a second pass over the same star takes it off again, so passes alternate between
    // drawing and erasing.
    set_xor_mode();
    set_draw_colour(3);
    for (auto _ : state) {
        // The far ends step 20 across and alternate between top and bottom: i = 3 ends at (60,
        // 335).
        for (int i = 0; i < 32; ++i) segment(320, 168, 20 * i, (i & 1) ? 0 : 335, w);
        benchmark::ClobberMemory();
    }
    set_replace_mode();
    // Counts 32 segments a pass, so the reported rate is per segment.
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_ThickSegments)->Arg(0)->Arg(4)->Arg(40);

void BM_FillDisc(benchmark::State& state) {
    fresh_screen();
    set_draw_colour(2);
    const int r = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The disc reuses the segment fields: the first end point is its centre and the pen half
        // width its radius.
        display.seg_x1 = 320;
        display.seg_y1 = 168;
        display.pen_half_width = static_cast<int16_t>(r);
        fill_disc();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillDisc)->Arg(4)->Arg(40)->Arg(131);

void BM_CharacterCells(benchmark::State& state) {
    fresh_screen();
    for (auto _ : state) {
        // The last argument runs from 0 to 79 while the letters wrap after Z, so c = 26 draws A
        // again.
        for (int c = 0; c < 80; ++c) draw_char_cell_ega(static_cast<uint8_t>('A' + c % 26), 0x07, 24, c);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_CharacterCells);

// The setup has already built the tables once, so the loop times rebuilding them.
void BM_BuildCircleTables(benchmark::State& state) {
    fresh_screen();
    for (auto _ : state) {
        build_circle_tables();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildCircleTables);

}  // namespace

BENCHMARK_MAIN();
