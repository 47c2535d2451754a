// The full redraw of a design filled to capacity, at every zoom from 0 to
// the one where the whole board shows, with the view at the board's centre.
// Besides the time, each run reports the interrupt windows of one redraw
// (port accesses and pc service calls, each one window quantum of virtual
// time).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "block/block.h"
#include "common/bench_machine.h"
#include "common/design_hash.h"
#include "common/full_design.h"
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

// The fingerprint of the design the timings have been taken on.
constexpr uint64_t SCATTERED_FULL_DESIGN_HASH = 0xae420a290c3f6ef8ull;

void fresh_machine() {
    bench::fresh_drawing_screen();
    reset_ui_state();
    shell = ShellState{};
    block = BlockState{};
    settings.layer_display[2] = 1;
    settings.layer_display[5] = 2;
    settings.user_defaults.display_flags = 0x40;  // the design border
    bench::build_scattered_full_design();
}

void BM_RedrawAll(benchmark::State& state) {
    fresh_machine();
    if (bench::design_hash() != SCATTERED_FULL_DESIGN_HASH) state.SkipWithError("not the full design timed before");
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
