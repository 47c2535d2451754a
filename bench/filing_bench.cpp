// Loading and saving a design filled to its capacity through the emulated
// DOS file services: 5000 tracks on 12300 point slots, 4000 pads, 1000
// texts with 6000 characters, 1500 symbols with 5000 bytes of symbol text
// and 20 definitions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/bench_machine.h"
#include "common/design_hash.h"
#include "common/full_design.h"
#include "database/database.h"
#include "filing/filing.h"
#include "filing/shared_operations.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

std::string directory;

// The fingerprint of the design the timings have been taken on.
constexpr uint64_t ROWS_FULL_DESIGN_HASH = 0x7c406e5e82a2dbb0ull;

void build_full_design(benchmark::State& state) {
    bench::build_rows_full_design();
    if (bench::design_hash() != ROWS_FULL_DESIGN_HASH) state.SkipWithError("not the full design timed before");
}

void machine() {
    static bool done = false;
    if (done) return;
    done = true;
    char templ[] = "/tmp/vortel-bench-XXXXXX";
    directory = mkdtemp(templ);
    bench::fresh_machine(false, directory.c_str());
    reset_platform();
    reset_settings();
    reset_filing_state();
    install_interrupt_vectors();
    bench::build_rows_full_design();
    set_design_file_name("FULL.PCB");
}

void BM_SaveFullDesign(benchmark::State& state) {
    machine();
    build_full_design(state);
    for (auto _ : state) {
        purge_orphan_definitions();
        compact_design_areas();
        if (store_design_file() != FILE_OK) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(directory + "/FULL.PCB"));
}
BENCHMARK(BM_SaveFullDesign)->Unit(benchmark::kMillisecond);

// The same with DOS verify on, as the program runs: the new file reaches
// the disk before it takes the design's name.
void BM_SaveFullDesignVerified(benchmark::State& state) {
    machine();
    build_full_design(state);
    pc::dos.set_verify(true);
    for (auto _ : state) {
        purge_orphan_definitions();
        compact_design_areas();
        if (store_design_file() != FILE_OK) state.SkipWithError("save failed");
    }
    pc::dos.set_verify(false);
}
BENCHMARK(BM_SaveFullDesignVerified)->Unit(benchmark::kMillisecond);

void BM_LoadFullDesign(benchmark::State& state) {
    machine();
    build_full_design(state);
    if (store_design_file() != FILE_OK) state.SkipWithError("save failed");
    for (auto _ : state) {
        reset_design_database();
        if (read_design_file("FULL.PCB") != FILE_OK) state.SkipWithError("load failed");
    }
    if (!bench::has_full_design_counts() || db.symbol_text_used != 5000)
        state.SkipWithError("the design read back is not the full design");
}
BENCHMARK(BM_LoadFullDesign)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
