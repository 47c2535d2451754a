// Fuzz target of the design loader: each input is a design file, read into
// either an empty design or a design with items and symbol definitions
// (by the parity of its length).  A read either succeeds with every rule of
// the design in memory holding, or fails with the design's used areas,
// counts, definition rows and drawing defaults exactly as before.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input_file.h"
#include "database/definitions.h"
#include "filing/design_invariants.h"
#include "filing/filing.h"
#include "filing/shared_operations.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

DesignDatabase base_design;
DesignDatabase empty_design;
SettingsState base_settings;
uint16_t base_word5 = 0;

using fuzz_input::broken;

void add_definition(const char* name, uint8_t segments, uint8_t pins) {
    uint8_t body[200] = {};
    const size_t track = definition_track_size(segments);
    store_le16(body, 1);
    store_le16(body + 4, pins);
    store_le16(body + 6, uint16_t(DEFINITION_HEADER_SIZE + track));
    body[DEFINITION_HEADER_SIZE] = segments;
    const size_t length = DEFINITION_HEADER_SIZE + track + size_t(DEFINITION_PAD_SIZE) * pins;
    set_symbol_name_key(name, std::strlen(name));
    uint16_t row = 0;
    if (!find_or_add_definition_name(row) ||
        load_definition_body(row, body, uint16_t(length)) != BodyLoad::loaded)
        broken("setup", "definition");
    ++db.definition_count;
    append_symbol(uint16_t(100 * row), 200, row, 0, 3);
    current_symbol().set_length(2);
}

// A design with items of every kind, purged and packed as the loader
// leaves the design before it reads.
void build_base_design() {
    reset_design_database();
    append_track(3);
    current_track().set_count(2);
    append_pad(10, 20, 0x03);
    append_text(30, 40, 0x41, 5);
    current_text().set_length(5);
    add_definition("RES", 2, 2);
    add_definition("CAP", 1, 3);
    purge_orphan_definitions();
    compact_design_areas();
    base_design = db;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static pc::MachineConfig config;
    config.drive_c = fuzz_input::make_folder("design loader", "F.PCB");
    pc::reset_machine(config);
    reset_platform();
    reset_settings();
    reset_filing_state();
    install_interrupt_vectors();
    reset_design_database();
    empty_design = db;
    build_base_design();
    base_settings = settings;
    base_word5 = 0x1234;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_input::write_input(data, size);

    db = (size & 1) ? empty_design : base_design;
    settings = base_settings;
    filing.design_header_word5 = base_word5;
    const DesignSnapshot before = DesignSnapshot::take();

    const FileResult r = read_design_file("F.PCB");
    if (r == FILE_OK) {
        const std::string failure = design_invariant_failure(true);
        if (!failure.empty()) broken("accepted a file that breaks a rule", failure);
    } else {
        if (r != 8 && r != 27 && r != 43 && r != 47) broken("unexpected message", std::to_string(r));
        if (!(DesignSnapshot::take() == before)) broken("failed read changed the design", std::to_string(r));
        const std::string failure = design_invariant_failure(false);
        if (!failure.empty()) broken("failed read left a broken design", failure);
    }
    return 0;
}
