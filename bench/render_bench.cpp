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

// 5000 tracks in the 12300 point slots (2300 of three points, 2700 of two),
// 4000 pads of every variant and size, 1000 texts of 6 characters at every
// size and angle.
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
