// The design-wide scans of the database on a design filled to capacity:
// the nearest-item searches, the nearest-point snap and the compaction.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/design_hash.h"
#include "database/database.h"
#include "database/search.h"
#include "render/render.h"
#include "settings/settings.h"

namespace {

// 12300 track points in 246 tracks of 50, 4000 pads, all in range of
// nothing but a corner, so that every candidate is tested.
void full_design() {
    reset_design_database();
    reset_search_state();
    reset_settings();
    for (int t = 0; t < 246; ++t) {
        append_track(50);
        TrackIndexEntry e = current_track();
        for (unsigned i = 0; i < 50; ++i) {
            TrackPoint p = track_point(e, i);
            p.set_x(uint16_t(100 + t * 30));
            p.set_y(uint16_t(100 + i * 150));
            p.set_attribute(track_attribute(1, 0));
        }
        e.set_count(50);
    }
    for (int n = 0; n < 4000; ++n) append_pad(uint16_t(200 + (n % 60) * 130), uint16_t(300 + (n / 60) * 110), 1);
    cursor.cursor_x = 4000;
    cursor.cursor_y = 4000;
}

// The fingerprint of the design the timings have been taken on.
constexpr uint64_t SEARCH_DESIGN_HASH = 0xcfa8a6eb5fd3f404ull;

void full_design(benchmark::State& state) {
    full_design();
    if (bench::design_hash() != SEARCH_DESIGN_HASH) state.SkipWithError("not the design timed before");
}

void BM_FindNearestTrack(benchmark::State& state) {
    full_design(state);
    for (auto _ : state) benchmark::DoNotOptimize(find_nearest_track());
}
BENCHMARK(BM_FindNearestTrack);

void BM_FindNearestPad(benchmark::State& state) {
    full_design(state);
    for (auto _ : state) benchmark::DoNotOptimize(find_nearest_pad());
}
BENCHMARK(BM_FindNearestPad);

void BM_SnapToNearestPoint(benchmark::State& state) {
    full_design(state);
    settings.user_defaults.snap_mode = SNAP_NEAR;
    for (auto _ : state) {
        cursor.cursor_x = 4000;
        cursor.cursor_y = 4000;
        benchmark::DoNotOptimize(snap_to_nearest_point());
    }
}
BENCHMARK(BM_SnapToNearestPoint);

void BM_CompactDesignAreas(benchmark::State& state) {
    full_design(state);
    for (auto _ : state) {
        compact_design_areas();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CompactDesignAreas);

} // namespace

BENCHMARK_MAIN();
