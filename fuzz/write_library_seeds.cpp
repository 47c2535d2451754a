// Writes the seed inputs of the library reader's fuzz target: libraries
// made by the library maintenance itself, driven by keys as the library
// loop drives it (create an empty library, Add to Lib of symbols built
// from design items, Erase Item of a middle entry).  Usage:
//   fuzz_write_library_seeds <directory>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "database/definitions.h"
#include "display/display.h"
#include "filing/filing.h"
#include "filing/library_maintenance.h"
#include "filing/shared_operations.h"
#include "host/keys.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr uint64_t MS = 1000000ull;

pc::VirtualFrontEnd* fe = nullptr;
uint64_t at = 0;
std::filesystem::path drive;
bool failed = false;

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_write_library_seeds: %s\n", what.c_str());
    failed = true;
}

// -- keys, scheduled from the virtual time now on ---------------------------

void keys_from_now() {
    if (at < fe->now + 20 * MS) at = fe->now + 20 * MS;
}
void scan(uint8_t byte) { fe->at(at, pc::VirtualFrontEnd::Event::KeyByte, byte); }
void press(std::string_view name) {
    host::PcKey k;
    if (!host::key_by_name(name, &k)) return fail(std::string("no key ") + std::string(name));
    if (k.extended) scan(0xE0);
    scan(k.scan);
    at += 10 * MS;
    if (k.extended) scan(0xE0);
    scan(uint8_t(k.scan | 0x80));
    at += 30 * MS;
}
void type(std::string_view text) {
    for (char c : text) {
        host::PcKey k;
        bool shifted = false;
        if (!host::key_for_char(c, &k, &shifted)) return fail(std::string("no key for ") + c);
        if (shifted) scan(host::SCAN_LSHIFT);
        scan(k.scan);
        at += 5 * MS;
        scan(uint8_t(k.scan | 0x80));
        if (shifted) scan(uint8_t(host::SCAN_LSHIFT | 0x80));
        at += 30 * MS;
    }
}

// The library named for the next command; its prompt is answered with
// Return on the name offered, the symbol prompt with `symbol`.
void set_library(const char* name) {
    std::strcpy(filing.library_file_name, name);
    filing.library_file_name_length = uint8_t(std::strlen(name));
}
void answer_names(const char* symbol) {
    keys_from_now();
    press("Return");
    type(symbol);
    press("Return");
}

// -- the symbol being created: design items relative to the origin --------

void track(std::initializer_list<std::array<int, 3>> points) {
    if (!append_track(uint8_t(points.size()))) return fail("track");
    TrackIndexEntry e = current_track();
    unsigned i = 0;
    for (const auto& p : points) {
        TrackPoint tp = track_point(e, i++);
        tp.set_x(uint16_t(shell.origin_x + p[0]));
        tp.set_y(uint16_t(shell.origin_y + p[1]));
        tp.bytes()[4] = uint8_t(p[2]);
    }
    e.set_count(uint8_t(points.size()));
}
void text(int x, int y, uint8_t attribute, const char* chars) {
    const uint8_t n = uint8_t(std::strlen(chars));
    if (!append_text(uint16_t(shell.origin_x + x), uint16_t(shell.origin_y + y), attribute, n))
        return fail("text");
    std::memcpy(text_chars(current_text()), chars, n);
    current_text().set_length(n);
}
void pad(int x, int y, uint8_t flags) {
    if (!append_pad(uint16_t(shell.origin_x + x), uint16_t(shell.origin_y + y), flags)) fail("pad");
}

// A resistor: a body outline, its value text and two pins.
void resistor() {
    track({{-60, -20, 0x01}, {60, -20, 0x01}, {60, 20, 0x01}, {-60, 20, 0x01}, {-60, -20, 0x01}});
    text(-40, 30, 0x41, "R?");
    pad(-100, 0, 0x03);
    pad(100, 0, 0x03);
}
void capacitor() {
    track({{-10, -40, 0x02}, {-10, 40, 0x02}});
    track({{10, -40, 0x02}, {10, 40, 0x02}});
    pad(-50, 0, 0x45);
    pad(50, 0, 0x45);
}
// Eight pins in two rows, a notch and two texts; the last pin a via.
void dual_in_line() {
    track({{-90, -70, 0x03}, {90, -70, 0x03}, {90, 70, 0x03}, {-90, 70, 0x03}, {-90, -70, 0x03}});
    track({{-20, -70, 0x00}, {0, -50, 0x00}, {20, -70, 0x00}});
    text(-80, 80, 0x49, "IC?");
    text(-80, -100, 0x08, "");
    for (int p = 0; p < 4; ++p) pad(-75 + 50 * p, 100, uint8_t(0x40 | 0x06));
    for (int p = 0; p < 3; ++p) pad(75 - 50 * p, -100, uint8_t(0x06));
    pad(-75, -100, 0xFF);
}
void pins_only() {
    for (int p = 0; p < 6; ++p) pad(40 * p, 0, uint8_t(p % 12));
}
// Many tracks and points: a body of some kilobytes.
void large() {
    for (int t = 0; t < 12; ++t) {
        if (!append_track(40)) return fail("track");
        TrackIndexEntry e = current_track();
        for (unsigned i = 0; i < 40; ++i) {
            TrackPoint tp = track_point(e, i);
            tp.set_x(uint16_t(shell.origin_x + int(i) * 7 - 100));
            tp.set_y(uint16_t(shell.origin_y + t * 11 - 60));
            tp.bytes()[4] = uint8_t(t % 8);
        }
        e.set_count(40);
    }
    text(0, 0, 0x30, "A LONG TEXT OF THIRTY CHARACTERS");
    for (int p = 0; p < 20; ++p) pad(p * 30, -200, uint8_t(0x80 | p % 16));
}
void one_point() { track({{0, 0, 0x07}}); }

// Add to Lib of the design built by `items` under `name`.
void add(const char* name, void (*items)()) {
    reset_design_database();
    items();
    answer_names(name);
    if (!add_symbol_to_library()) fail(std::string("add ") + name + ": message " + std::to_string(ui.last_error_number));
}

void copy(const char* from, const char* to) {
    std::error_code e;
    std::filesystem::copy_file(drive / from, drive / to, std::filesystem::copy_options::overwrite_existing, e);
    if (e) fail(std::string("copy ") + from);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    drive = argv[1];
    static pc::MachineConfig config;
    config.drive_c = argv[1];
    fe = &pc::reset_machine(config);
    reset_platform();
    reset_display_state();
    reset_ui_state();
    reset_settings();
    reset_filing_state();
    shell = ShellState{};
    install_interrupt_vectors();
    set_graphics_mode();
    reset_design_database();
    shell.symbol_creation_mode = 1;
    shell.origin_x = 2000;
    shell.origin_y = 1500;

    set_library("EMPTY.LLB");
    if (!create_library_file()) fail("create EMPTY.LLB");

    set_library("PARTS.LLB");
    if (!create_library_file()) fail("create PARTS.LLB");
    add("RES", resistor);
    copy("PARTS.LLB", "ONE.LLB");
    add("CAP", capacitor);
    add("ic8", dual_in_line);
    add("PINS", pins_only);
    add("DOT", one_point);
    add("NOTHING", [] {});
    add("RES-12345678", resistor);

    copy("PARTS.LLB", "ERASED.LLB");
    set_library("ERASED.LLB");
    answer_names("CAP");
    type("y");
    erase_library_entry();

    set_library("LARGE.LLB");
    if (!create_library_file()) fail("create LARGE.LLB");
    add("BIG", large);
    add("RES", capacitor);

    std::filesystem::remove(drive / "PARTS.$$$");
    return failed ? 1 : 0;
}
