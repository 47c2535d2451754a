// The page printer's 300-dpi print of the widest block the paper takes
// (3900 design units, 2439 dots) over the whole height of a design filled
// to capacity (the redraw benchmark's tracks, pads and texts, and 1500
// placed symbols of 20 definitions), to a file sink.  Each run reports the
// bytes sent; the stream must not change with any speed-up.
#include <benchmark/benchmark.h>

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

void add_symbols() {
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

void prepare() {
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
    reset_print_state();
    shell = ShellState{};
    block = BlockState{};
    render = RenderState{};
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
