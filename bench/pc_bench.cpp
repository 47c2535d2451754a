// Costs of the emulated PC on the paths a redraw, a print and a design
// load take: interrupt windows, port writes, the EGA's latched writes, the
// span and clear primitives, colour selections of items that draw nothing,
// the printer's file sink and the DOS file services.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "common/bench_machine.h"
#include "display/display.h"
#include "pc/machine.h"

namespace {

// Long benchmark runs pass the hung-test limit.
void fresh_machine() { bench::fresh_machine(true); }
void fresh_screen() { bench::fresh_screen(true); }

void BM_WindowNothingDue(benchmark::State& state) {
    fresh_machine();
    for (auto _ : state) pc::cpu.window();
}
BENCHMARK(BM_WindowNothingDue);

void BM_PortWrite(benchmark::State& state) {
    fresh_screen();
    uint8_t v = 0;
    for (auto _ : state) {
        pc::cpu.out(0x3CE, pc::GC_BIT_MASK);
        pc::cpu.out(0x3CF, v++);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PortWrite);

void BM_LatchedByteWrite(benchmark::State& state) {
    fresh_screen();
    set_draw_colour(5);
    pc::cpu.out(0x3CE, pc::GC_BIT_MASK);
    pc::cpu.out(0x3CF, 0x3C);
    uint16_t offset = 0;
    for (auto _ : state) {
        pc::ega.read(offset);
        pc::ega.write(offset, 0xFF);
        offset = static_cast<uint16_t>((offset + 1) % EGA_DRAWING_AREA_BYTES);
    }
    benchmark::ClobberMemory();
}
BENCHMARK(BM_LatchedByteWrite);

void BM_FillSpan(benchmark::State& state) {
    fresh_screen();
    set_draw_colour(3);
    const int n = static_cast<int>(state.range(0));
    int y = 0;
    for (auto _ : state) {
        display.span_x1 = 3;
        display.span_x2 = static_cast<int16_t>(3 + n - 1);
        display.span_y = static_cast<int16_t>(y);
        fill_span();
        y = (y + 1) % EGA_DRAWING_ROWS;
    }
    benchmark::ClobberMemory();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FillSpan)->Arg(8)->Arg(640);

void BM_ClearDrawingArea(benchmark::State& state) {
    fresh_screen();
    for (auto _ : state) {
        clear_drawing_area();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearDrawingArea);

void BM_ThickSegment(benchmark::State& state) {
    fresh_screen();
    set_draw_colour(6);
    for (auto _ : state) {
        display.seg_x1 = 40;
        display.seg_y1 = 30;
        display.seg_x2 = 600;
        display.seg_y2 = 300;
        display.pen_half_width = 6;
        draw_thick_segment();
    }
    benchmark::ClobberMemory();
}
BENCHMARK(BM_ThickSegment);

void BM_Disc(benchmark::State& state) {
    fresh_screen();
    set_draw_colour(2);
    for (auto _ : state) {
        display.seg_x1 = 320;
        display.seg_y1 = 168;
        display.pen_half_width = 20;
        fill_disc();
    }
    benchmark::ClobberMemory();
}
BENCHMARK(BM_Disc);

// The walk of a full design that lies off the screen: each item selects its
// layer's colour and then draws a span that clips to nothing.  Items come
// layer by layer, so the colour changes every few hundred items.
void BM_OffScreenColourLoop(benchmark::State& state) {
    fresh_screen();
    constexpr int ITEMS = 400000;
    static const PlaneMask layer_colours[] = {1, 2, 4, 3, 6};
    for (auto _ : state) {
        for (int run = 0; run < ITEMS / 500; ++run) {
            const PlaneMask colour = layer_colours[run % 5];
            for (int i = 0; i < 500; ++i) {
                set_draw_colour(colour);
                display.span_x1 = 10;
                display.span_x2 = 20;
                display.span_y = -5;
                fill_span();
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}
BENCHMARK(BM_OffScreenColourLoop)->Unit(benchmark::kMillisecond);

std::string temp_dir() {
    char templ[] = "/tmp/vortel-bench-XXXXXX";
    const char* d = mkdtemp(templ);
    return d ? d : "/tmp";
}

// One 300 dpi page of printer bytes into the file sink.
void BM_PrinterFileSink(benchmark::State& state) {
    constexpr uint32_t PAGE_BYTES = 3300000;
    const std::string dir = temp_dir();
    const std::string path = dir + "/page.prn";
    for (auto _ : state) {
        state.PauseTiming();
        fresh_machine();
        std::remove(path.c_str());
        pc::printer.open_file_sink(path.c_str());
        state.ResumeTiming();
        for (uint32_t i = 0; i < PAGE_BYTES; ++i) pc::printer.print(0, static_cast<uint8_t>(i * 7));
        pc::printer.close_sinks();
    }
    state.SetBytesProcessed(state.iterations() * PAGE_BYTES);
    std::remove(path.c_str());
    rmdir(dir.c_str());
}
BENCHMARK(BM_PrinterFileSink)->Unit(benchmark::kMillisecond);

// A design file of about 190 KB written and read back as a design load
// does it: for each item kind one count, then its records one call each.
struct ItemKind {
    uint16_t count;
    uint16_t record_size;
};
constexpr ItemKind DESIGN_KINDS[] = {{3000, 32}, {2000, 24}, {1000, 20}, {1500, 18}};

void BM_DosDesignRoundTrip(benchmark::State& state) {
    const std::string dir = temp_dir();
    uint8_t record[64];
    std::memset(record, 0x5A, sizeof record);
    uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pc::MachineConfig config;
        config.mouse_installed = false;
        config.drive_c = dir.c_str();
        pc::VirtualFrontEnd& v = pc::reset_machine(config);
        v.budget_ns = ~0ull;
        state.ResumeTiming();
        pc::DosResult f = pc::dos.create("C:\\BOARD.PCB", 0);
        if (!f.ok) {
            state.SkipWithError("create failed");
            break;
        }
        bytes = 0;
        for (const ItemKind& k : DESIGN_KINDS) {
            uint16_t count = k.count;
            pc::dos.write(f.ax, &count, sizeof count);
            for (uint16_t i = 0; i < k.count; ++i) pc::dos.write(f.ax, record, k.record_size);
            bytes += sizeof count + uint64_t(k.count) * k.record_size;
        }
        pc::dos.close(f.ax);
        pc::DosResult r = pc::dos.open("C:\\BOARD.PCB", pc::DOS_OPEN_READ);
        for (const ItemKind& k : DESIGN_KINDS) {
            uint16_t count = 0;
            pc::dos.read(r.ax, &count, sizeof count);
            for (uint16_t i = 0; i < count; ++i) pc::dos.read(r.ax, record, k.record_size);
        }
        pc::dos.close(r.ax);
    }
    state.SetBytesProcessed(state.iterations() * bytes * 2);
    std::string file = dir + "/BOARD.PCB";
    std::remove(file.c_str());
    rmdir(dir.c_str());
}
BENCHMARK(BM_DosDesignRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace


BENCHMARK_MAIN();
