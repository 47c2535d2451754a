// The page printer's 300-dpi print of the widest block the paper takes
// (3900 design units, 2439 dots) over the whole height of a design filled
// to capacity (the redraw benchmark's tracks, pads and texts, and 1500
// placed symbols of 20 definitions), to a file sink.  Each run reports the
// bytes sent; the stream must not change with any speed-up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "block/block.h"
#include "database/database.h"
#include "database/definitions.h"
#include "display/display.h"
#include "common/bench_machine.h"
#include "common/full_design.h"
#include "pc/machine.h"
#include "pc/printer.h"
#include "printing/printing.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

// 20 definitions of a dual-in-line outline with its reference and value
// texts and 16 pins, and 1500 symbols of them in rows.
void add_symbols() {
    static const bench::BodyText texts[] = {{-40, 450, 0x41, 0, "U1"}, {-40, -480, 0x41, 0, "7400"}};
    uint8_t body[600];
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

void prepare() {
    bench::fresh_drawing_screen();
    reset_ui_state();
    reset_print_state();
    shell = ShellState{};
    block = BlockState{};
    settings.layer_display[2] = 1;
    settings.layer_display[5] = 2;
    settings.user_defaults.display_flags = 0x40;  // the design border
    bench::build_scattered_items();
    if (db.track_points_used != 61500 || db.pads_used != 20000 || db.text_chars_used != 6000) std::abort();
    add_symbols();
    view.zoom_shift = 6;
    view.view_origin_x = -16320;
    view.view_origin_y = -6656;
}

// FNV-1a of the bytes the printer took, to see that a change of the
// renderer leaves the print as it was.
uint64_t stream_hash() {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t i = 0; i < pc::printer.memory_count; ++i) h = (h ^ pc::printer.memory[i]) * 1099511628211ull;
    return h;
}

void BM_RasterPrintWidestBlock(benchmark::State& state) {
    prepare();
    char path[] = "/tmp/vortel_print_benchXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    uint32_t bytes = 0;
    for (auto _ : state) {
        pc::printer.reset();
        if (!pc::printer.open_file_sink(path)) {
            state.SkipWithError("no file sink");
            break;
        }
        block.block_x1 = 100;
        block.block_y1 = 0;
        block.block_x2 = 100 + 3900;
        block.block_y2 = 8160;
        block.block_box_shown = 1;
        print_block_raster();
        pc::printer.close_sinks();
        bytes = pc::printer.memory_count;
    }
    if (print.print_width != 2439 || ui.last_error_number != 6) state.SkipWithError("the print was refused");
    state.counters["bytes"] = double(bytes);
    char label[32];
    std::snprintf(label, sizeof label, "stream %016llx", static_cast<unsigned long long>(stream_hash()));
    state.SetLabel(label);
    std::remove(path);
}
BENCHMARK(BM_RasterPrintWidestBlock)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
