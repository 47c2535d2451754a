// Writes the seed inputs of the design loader's fuzz target: designs of
// several shapes saved by the design file writer.  Usage:
//   fuzz_write_seeds <directory>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "database/definitions.h"
#include "filing/filing.h"
#include "filing/shared_operations.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

void definition(const char* name, uint8_t segments, uint8_t texts, uint8_t pins, uint16_t x) {
    uint8_t body[2000] = {};
    size_t at = DEFINITION_HEADER_SIZE;
    store_le16(body, 1);
    store_le16(body + 2, texts);
    store_le16(body + 4, pins);
    body[at] = segments;
    body[at + 1] = 1;
    for (unsigned k = 0; k <= segments; ++k) {
        store_le16(body + at + 2 + 5 * k, uint16_t(k * 40));
        store_le16(body + at + 4 + 5 * k, uint16_t(k * 20));
        body[at + 6 + 5 * k] = uint8_t(k % 8);
    }
    at += definition_track_size(segments);
    for (unsigned t = 0; t < texts; ++t) {
        body[at] = 3;
        body[at + 5] = 0x49;
        std::memcpy(body + at + 7, "U1A", 3);
        at += definition_text_size(3);
    }
    store_le16(body + 6, uint16_t(at));
    for (unsigned p = 0; p < pins; ++p) {
        store_le16(body + at, uint16_t(p * 100));
        body[at + 4] = uint8_t(0x40 | (p % 12));
        body[at + 5] = 20;
        body[at + 6] = 8;
        at += DEFINITION_PAD_SIZE;
    }
    set_symbol_name_key(name, std::strlen(name));
    uint16_t row = 0;
    find_or_add_definition_name(row);
    load_definition_body(row, body, uint16_t(at));
    ++db.definition_count;
    append_symbol(uint16_t(0x2000 | x), 300, row, 0x06, 4);
    std::memcpy(symbol_text_chars(current_symbol()), "SYM1", 4);
    current_symbol().set_length(uint8_t(std::strlen(name) % 5));
}

void tracks(unsigned n, uint8_t points) {
    for (unsigned t = 0; t < n; ++t) {
        append_track(points);
        for (unsigned i = 0; i < points; ++i) {
            TrackPoint p = current_track_point(i);
            p.set_x(uint16_t((t * 13 + i * 7) % 8160));
            p.set_y(uint16_t((t * 5 + i * 11) % 8160));
            p.bytes()[4] = uint8_t(0x10 * (1 + t % 8) | (i % 8));
        }
        current_track().set_count(points);
    }
}

void texts(unsigned n, uint8_t length) {
    for (unsigned t = 0; t < n; ++t) {
        append_text(uint16_t(0x4000 | (t * 17 % 8160)), uint16_t(0x8000 | 90), uint8_t(t * 37), length);
        std::memset(text_chars(current_text()), 'A' + int(t % 26), length);
        current_text().set_length(length);
    }
}

void pads(unsigned n) {
    for (unsigned p = 0; p < n; ++p)
        append_pad(uint16_t(0x2000 * (p % 8) | (p * 3 % 8160)), uint16_t(0x2000 * (p % 7) | 400),
                   uint8_t((p % 12) | (p & 1 ? 0x40 : 0) | (p & 2 ? 0x80 : 0) | (p & 4 ? 0x20 : 0)));
}

void write(const std::string& dir, const char* name) {
    purge_orphan_definitions();
    compact_design_areas();
    const FileResult r = write_design_file(name);
    if (r != FILE_OK) std::fprintf(stderr, "%s: message %u\n", name, r);
    reset_design_database();
    filing.design_header_word5 = 0;
    settings.user_defaults.drawing_defaults = DRAWING_DEFAULTS_START;
    (void)dir;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    static pc::MachineConfig config;
    config.drive_c = argv[1];
    pc::reset_machine(config);
    reset_platform();
    reset_settings();
    reset_filing_state();
    install_interrupt_vectors();
    reset_design_database();
    const std::string dir = argv[1];

    write(dir, "EMPTY.PCB");

    tracks(3, 4);
    pads(5);
    texts(2, 6);
    definition("RES", 2, 1, 2, 100);
    definition("CAP", 1, 0, 3, 200);
    filing.design_header_word5 = 0x5A5A;
    write(dir, "SMALL.PCB");

    tracks(2, 0);
    tracks(2, 1);
    texts(2, 0);
    definition("EMPTYTEXT", 0, 0, 0, 10);
    write(dir, "EDGES.PCB");

    texts(3, 250);
    definition("LONG", 40, 3, 12, 500);
    definition("RES", 1, 0, 1, 600);
    append_symbol(700, 700, 1, 0, 250);
    std::memset(symbol_text_chars(current_symbol()), 'Z', 250);
    current_symbol().set_length(250);
    for (int i = 0; i < 40; ++i) settings.user_defaults.drawing_defaults.track_widths[i % 8] = uint8_t(127 - i);
    write(dir, "LONG.PCB");

    tracks(40, 25);
    pads(60);
    texts(20, 12);
    for (int i = 0; i < 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "PART%02d", i);
        definition(name, uint8_t(i + 1), uint8_t(i % 3), uint8_t(i % 5), uint16_t(50 * i));
    }
    write(dir, "MIXED.PCB");
    return 0;
}
