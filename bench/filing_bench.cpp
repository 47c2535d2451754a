// Loading and saving a design filled to its capacity through the emulated
// DOS file services: 5000 tracks on 12300 point slots, 4000 pads, 1000
// texts with 6000 characters, 1500 symbols with 5000 bytes of symbol text
// and 20 definitions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "database/definitions.h"
#include "filing/filing.h"
#include "filing/shared_operations.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

std::string directory;

void add_definition(int i) {
    uint8_t body[2400] = {};
    const uint8_t segments = 200;
    const size_t track = definition_track_size(segments);
    store_le16(body, 1);
    store_le16(body + 4, 100);
    store_le16(body + 6, uint16_t(DEFINITION_HEADER_SIZE + track));
    body[DEFINITION_HEADER_SIZE] = segments;
    char name[16];
    std::snprintf(name, sizeof name, "PART%d", i);
    set_symbol_name_key(name, std::strlen(name));
    uint16_t row = 0;
    find_or_add_definition_name(row);
    load_definition_body(row, body, uint16_t(DEFINITION_HEADER_SIZE + track + 7 * 100));
    ++db.definition_count;
}

void build_full_design() {
    reset_design_database();
    for (int i = 0; i < 20; ++i) add_definition(i);
    for (int t = 0; t < 5000; ++t) {
        const uint8_t n = t < 2300 ? 3 : 2;
        append_track(n);
        for (unsigned k = 0; k < n; ++k) {
            TrackPoint p = current_track_point(k);
            p.set_x(uint16_t((t * 7 + k * 50) % 8160));
            p.set_y(uint16_t((t * 3) % 8160));
            p.bytes()[4] = 0x12;
        }
        current_track().set_count(n);
    }
    for (int p = 0; p < 4000; ++p) append_pad(uint16_t(p * 2 % 8160), uint16_t(p % 8160), uint8_t(p % 12));
    for (int t = 0; t < 1000; ++t) {
        append_text(uint16_t(t * 8), 100, 0x41, 6);
        std::memcpy(text_chars(current_text()), "TEXT01", 6);
        current_text().set_length(6);
    }
    for (int s = 0; s < 1500; ++s) {
        const uint8_t n = s < 1000 ? 3 : 4;
        append_symbol(uint16_t(s * 5), 200, uint16_t(1 + s % 20), 0, n);
        std::memcpy(symbol_text_chars(current_symbol()), "U123", n);
        current_symbol().set_length(n);
    }
}

void machine() {
    static bool done = false;
    if (done) return;
    done = true;
    char templ[] = "/tmp/vortel-bench-XXXXXX";
    directory = mkdtemp(templ);
    static pc::MachineConfig config;
    config.drive_c = directory.c_str();
    config.mouse_installed = false;
    pc::reset_machine(config);
    reset_platform();
    reset_settings();
    reset_filing_state();
    install_interrupt_vectors();
    build_full_design();
    set_design_file_name("FULL.PCB");
}

void BM_SaveFullDesign(benchmark::State& state) {
    machine();
    build_full_design();
    for (auto _ : state) {
        purge_orphan_definitions();
        compact_design_areas();
        if (store_design_file() != FILE_OK) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(directory + "/FULL.PCB"));
}
BENCHMARK(BM_SaveFullDesign)->Unit(benchmark::kMillisecond);

void BM_LoadFullDesign(benchmark::State& state) {
    machine();
    build_full_design();
    if (store_design_file() != FILE_OK) state.SkipWithError("save failed");
    for (auto _ : state) {
        reset_design_database();
        if (read_design_file("FULL.PCB") != FILE_OK) state.SkipWithError("load failed");
    }
    if (db.track_count != 5000 || db.pad_count != 4000 || db.text_count != 1000 || db.symbol_count != 1500 ||
        db.track_points_used != 61500 || db.text_chars_used != 6000 || db.symbol_text_used != 5000)
        state.SkipWithError("the design read back is not the full design");
}
BENCHMARK(BM_LoadFullDesign)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
