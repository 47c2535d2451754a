// Fuzz target of the symbol library reader: each input is a library file.
// One name is looked up in it with load_definition_from_library_file, into
// one of three designs (empty; with items and definitions; with a nearly
// full definition area), and the file is then opened as library
// maintenance opens it, with its header and row checks.
//
// The outcome of each is worked out here from the file's bytes and must be
// what the reader gives, message and all.  A refused lookup leaves the
// design's used areas, counts and definition table exactly as before; an
// accepted one adds exactly the file's bytes of the first row of that name
// as the new row's body, changes nothing else, and every rule of the
// design in memory holds.  An opened library's directory is the file's.
// Neither reader changes a byte of the file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input_file.h"
#include "database/definitions.h"
#include "display/display.h"
#include "filing/design_invariants.h"
#include "filing/filing.h"
#include "filing/library.h"
#include "filing/library_files.h"
#include "filing/library_maintenance.h"
#include "pc/machine.h"
#include "pc/speaker.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "ui/ui.h"

namespace {

constexpr char FILE_NAME[] = "F.LLB";
// No message shown (show_message never records 0).
constexpr uint8_t NO_MESSAGE = 0;
constexpr uint8_t NOT_VALID = 27;
constexpr uint8_t TABLE_FULL = 47;
// Free bytes of the definition area in the third design.
constexpr uint16_t NEARLY_FULL_ROOM = 300;

DesignDatabase designs[3];

using fuzz_input::broken;

uint16_t word_at(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A body of no items, `length` bytes long (the bytes past the header are
// free for the pins, of which there are none).
std::vector<uint8_t> plain_body(uint16_t length, uint16_t pins = 0) {
    std::vector<uint8_t> body(length, 0);
    store_le16(body.data() + 4, pins);
    store_le16(body.data() + 6, DEFINITION_HEADER_SIZE);
    return body;
}

void add_placed_definition(const char* name, const std::vector<uint8_t>& body, uint16_t x) {
    set_symbol_name_key(name, std::strlen(name));
    uint16_t row = 0;
    if (!find_or_add_definition_name(row) ||
        load_definition_body(row, body.data(), uint16_t(body.size())) != BodyLoad::loaded)
        broken("setup", "definition");
    ++db.definition_count;
    if (!append_symbol(x, 200, row, 0, 3)) broken("setup", "symbol");
    current_symbol().set_length(2);
}

void build_designs() {
    reset_design_database();
    designs[0] = db;

    append_track(3);
    current_track().set_count(2);
    append_pad(10, 20, 0x03);
    append_text(30, 40, 0x41, 5);
    current_text().set_length(5);
    add_placed_definition("BASE-ONE", plain_body(DEFINITION_HEADER_SIZE + 2 * DEFINITION_PAD_SIZE, 2), 100);
    add_placed_definition("BASE-TWO", plain_body(40), 300);
    designs[1] = db;

    reset_design_database();
    add_placed_definition("BASE-BIG", plain_body(uint16_t(DEFINITION_AREA_SIZE - NEARLY_FULL_ROOM)), 100);
    designs[2] = db;
}

// What the lookup must do with the file's bytes.
struct Expected {
    bool accepted = false;
    uint8_t message = NO_MESSAGE;
    uint16_t first = 0;
    uint16_t length = 0;
};

Expected refused(uint8_t message) {
    Expected e;
    e.message = message;
    return e;
}

bool header_sound(const uint8_t* data, size_t size, uint16_t& entries, uint16_t& next_free) {
    if (size < LIBRARY_HEADER_SIZE || std::memcmp(data, LIBRARY_MAGIC, sizeof LIBRARY_MAGIC) != 0) return false;
    entries = word_at(data + 4);
    next_free = word_at(data + 6);
    return entries <= LIBRARY_DIRECTORY_ENTRIES && next_free >= LIBRARY_DATA_START && next_free <= size;
}

bool row_sound(const uint8_t* row, uint16_t next_free) {
    const uint16_t first = word_at(row + LIBRARY_ENTRY_FIRST);
    const uint16_t last = word_at(row + LIBRARY_ENTRY_LAST);
    return first >= LIBRARY_DATA_START && first <= last && last < next_free;
}

// The first of rows 1 to N named `key`, or 0.
uint16_t first_row_named(const uint8_t* data, uint16_t entries, const uint8_t* key) {
    for (uint16_t k = 1; k <= entries; ++k)
        if (std::memcmp(data + library_row_offset(k), key, SYMBOL_NAME_LENGTH) == 0) return k;
    return 0;
}

Expected expected_lookup(const uint8_t* data, size_t size, const uint8_t* key) {
    uint16_t entries = 0;
    uint16_t next_free = 0;
    if (!header_sound(data, size, entries, next_free)) return refused(NOT_VALID);
    if (entries == 0) return refused(NO_MESSAGE);
    const uint16_t k = first_row_named(data, entries, key);
    if (k == 0) return refused(NO_MESSAGE);
    const uint8_t* row = data + library_row_offset(k);
    if (!row_sound(row, next_free)) return refused(NOT_VALID);
    Expected e;
    e.first = word_at(row + LIBRARY_ENTRY_FIRST);
    e.length = uint16_t(word_at(row + LIBRARY_ENTRY_LAST) - e.first + 1);
    if (size_t(db.definition_area_used) + e.length > DEFINITION_AREA_SIZE) return refused(TABLE_FULL);
    if (!check_definition_body(data + e.first, e.length)) return refused(NOT_VALID);
    e.accepted = true;
    return e;
}

// The name looked up: by the input's length, the name of row 1, row 2 or
// row N of the directory, or a name of the seed libraries.
void choose_key(const uint8_t* data, size_t size, uint8_t key[SYMBOL_NAME_LENGTH]) {
    set_symbol_name_key("RES", 3);
    std::memcpy(key, db.symbol_name_key, SYMBOL_NAME_LENGTH);
    uint32_t k = 0;
    switch (size % 4) {
    case 0: k = 1; break;
    case 1: k = 2; break;
    case 2: k = size >= LIBRARY_HEADER_SIZE ? word_at(data + 4) : 0; break;
    default: break;
    }
    if (k >= 1 && k <= LIBRARY_DIRECTORY_ENTRIES && library_row_offset(uint16_t(k)) + LIBRARY_ENTRY_SIZE <= size)
        std::memcpy(key, data + library_row_offset(uint16_t(k)), SYMBOL_NAME_LENGTH);
}

void check_lookup(const uint8_t* data, size_t size) {
    db = designs[(size >> 2) % 3];
    uint8_t key[SYMBOL_NAME_LENGTH];
    choose_key(data, size, key);
    std::memcpy(db.symbol_name_key, key, SYMBOL_NAME_LENGTH);
    // As New Symbol does: a name the table lacks goes into a new last row.
    uint16_t row = 0;
    if (!find_or_add_definition_name(row) || row <= db.definition_count) return;
    ++db.definition_count;

    const Expected expected = expected_lookup(data, size, key);
    const DesignSnapshot before = DesignSnapshot::take();
    DefinitionEntry table[MAX_DEFINITIONS];
    std::memcpy(table, db.definition_table, sizeof table);
    const uint16_t used = db.definition_area_used;
    ui.last_error_number = NO_MESSAGE;

    const bool accepted = load_definition_from_library_file(FILE_NAME);
    if (accepted != expected.accepted)
        broken(accepted ? "accepted a library it should refuse" : "refused a sound library",
               "message " + std::to_string(expected.message));
    if (ui.last_error_number != expected.message)
        broken("wrong message", std::to_string(ui.last_error_number) + " for " + std::to_string(expected.message));
    if (!accepted) {
        if (!(DesignSnapshot::take() == before)) broken("a refused lookup changed the design", "");
        if (std::memcmp(table, db.definition_table, sizeof table) != 0)
            broken("a refused lookup changed the definition table", "");
        --db.definition_count;  // the caller drops the row again
        const std::string failure = design_invariant_failure(false);
        if (!failure.empty()) broken("a refused lookup left a broken design", failure);
    } else {
        DefinitionEntry& e = definition_row(row);
        if (e.start != used || definition_body_length(row) != expected.length ||
            db.definition_area_used != used + expected.length)
            broken("accepted body in the wrong place", std::to_string(e.start));
        if (std::memcmp(definition_body(row), data + expected.first, expected.length) != 0)
            broken("accepted body is not the file's bytes", std::to_string(expected.first));
        const std::string failure = design_invariant_failure(false);
        if (!failure.empty()) broken("accepted a body that breaks a rule", failure);
        // Nothing else changed: with the new body taken out again the
        // design is the one before.
        const DefinitionEntry added = e;
        e = table[row - 1];
        db.definition_area_used = used;
        if (!(DesignSnapshot::take() == before)) broken("an accepted lookup changed more than its row", "");
        e = added;
        db.definition_area_used = uint16_t(used + expected.length);
    }
    fuzz_input::check_file_unchanged(data, size, "the lookup");
}

// Library maintenance's opening: the header and every row checked.
void check_maintenance_open(const uint8_t* data, size_t size) {
    uint16_t entries = 0;
    uint16_t next_free = 0;
    bool sound = header_sound(data, size, entries, next_free);
    for (uint16_t k = 1; sound && k <= entries; ++k) sound = row_sound(data + library_row_offset(k), next_free);

    ui.last_error_number = NO_MESSAGE;
    uint16_t handle = 0;
    LibraryHeader header{};
    const LibraryOpen opened = open_current_library(true, handle, header);
    if (opened == LibraryOpen::opened) {
        if (!sound) broken("maintenance opened an unsound library", "");
        if (ui.last_error_number != NO_MESSAGE) broken("message on opening", std::to_string(ui.last_error_number));
        if (header.entry_count != entries || header.next_free != next_free) broken("header misread", "");
        if (std::memcmp(library_maintenance.directory, data + LIBRARY_HEADER_SIZE, LIBRARY_DIRECTORY_SIZE) != 0)
            broken("directory misread", "");
        std::memcpy(db.symbol_name_key, data + LIBRARY_HEADER_SIZE, SYMBOL_NAME_LENGTH);
        if (entries > 0 && find_directory_row(entries) != first_row_named(data, entries, db.symbol_name_key))
            broken("row lookup", "");
        if (!pc::dos.close(handle).ok) broken("close", "");
    } else {
        if (opened != LibraryOpen::refused) broken("maintenance lost the library", "");
        if (sound) broken("maintenance refused a sound library", std::to_string(ui.last_error_number));
        if (ui.last_error_number != NOT_VALID)
            broken("wrong message on opening", std::to_string(ui.last_error_number));
    }
    fuzz_input::check_file_unchanged(data, size, "the maintenance's opening");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static pc::MachineConfig config;
    config.drive_c = fuzz_input::make_folder("library reader", FILE_NAME);
    // Messages wait in virtual time; millions of them outlast any budget.
    pc::reset_machine(config).budget_ns = ~0ull;
    reset_platform();
    reset_display_state();
    reset_ui_state();
    reset_settings();
    reset_filing_state();
    install_interrupt_vectors();
    set_graphics_mode();
    std::strcpy(filing.library_file_name, FILE_NAME);
    filing.library_file_name_length = uint8_t(std::strlen(FILE_NAME));
    build_designs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_input::write_input(data, size);
    pc::speaker.clear_log();
    check_lookup(data, size);
    check_maintenance_open(data, size);
    return 0;
}
