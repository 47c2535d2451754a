// The window's picture made in our own code (the software renderer's path)
// at the default window size of 1280 x 960: a whole picture of a changed
// mode 10h screen, and a blink of the text cursor (a few rows).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "host/picture.h"
#include "pc/machine.h"

namespace {

struct Output {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Output(int w, int h) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Output() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

uint32_t next_random(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

void BM_WholeGraphicsPicture(benchmark::State& state) {
    pc::MachineConfig config;
    pc::reset_machine(config);
    pc::video_bios.set_mode(0x10);
    Output out(1280, 960);
    host::Picture picture(out.renderer, false);
    uint32_t r = 1;
    for (auto _ : state) {
        // Every row changed, as after a zoom.
        state.PauseTiming();
        for (uint32_t i = 0; i < 80 * 350; ++i) pc::ega.cells[i] = next_random(r) ^ next_random(r) << 8;
        ++pc::ega.generation;
        state.ResumeTiming();
        benchmark::DoNotOptimize(picture.draw(true, false));
    }
}
BENCHMARK(BM_WholeGraphicsPicture)->Unit(benchmark::kMicrosecond);

void BM_TextCursorBlink(benchmark::State& state) {
    pc::MachineConfig config;
    pc::reset_machine(config);
    pc::video_bios.set_mode(3);
    for (int i = 0; i < 80 * 25; ++i) {
        pc::b800[2 * i] = uint8_t('A' + i % 26);
        pc::b800[2 * i + 1] = 0x07;
    }
    pc::video_bios.set_cursor(12, 30);
    Output out(1280, 960);
    host::Picture picture(out.renderer, false);
    picture.draw(true, true);
    bool on = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(picture.draw(on, false));
        on = !on;
    }
}
BENCHMARK(BM_TextCursorBlink)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
