// Update Def: the definition that placed symbols use replaced by a fresh
// copy from a library.
#include "database/definitions.h"
#include "filing/filing.h"
#include "filing/library.h"
#include "filing/library_maintenance.h"
#include "filing/shared_operations.h"
#include "platform/platform.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t MESSAGE_SYMBOL_NOT_FOUND = 16;
constexpr uint8_t MESSAGE_TABLE_FULL = 47;
constexpr uint8_t MESSAGE_UPDATED = 90;
// The closing wait: up to 4 x 16 clock ticks or a key.
constexpr uint8_t CLOSING_WAIT = 4;

// Every ending but the two that change nothing: the message, a beep and a
// short wait.
void finish_update(uint8_t message) {
    show_message(message);
    shell.active_editor = EDITOR_NONE;
    beep();
    wait_ticks_or_key(CLOSING_WAIT);
}

void give_up_update() {
    shell.active_editor = EDITOR_NONE;
    update_status_line();
}

} // namespace

void update_symbol_definition() {
    purge_orphan_definitions();
    if (db.symbol_count == 0) return finish_update(MESSAGE_SYMBOL_NOT_FOUND);
    if (!prompt_symbol_name()) return give_up_update();

    uint16_t row = 0;
    if (!find_or_add_definition_name(row)) return finish_update(MESSAGE_TABLE_FULL);
    // After the purge every row is in use: a new row is a name no symbol has.
    if (row > db.definition_count) return finish_update(MESSAGE_SYMBOL_NOT_FOUND);
    library_maintenance.replaced_definition_index = row;
    if (db.definition_count >= MAX_DEFINITIONS) return finish_update(MESSAGE_TABLE_FULL);

    // A second row of the same name takes the fresh body; lookups by name
    // find the old row first until the purge removes it.
    uint16_t fresh = 0;
    ++db.definition_count;
    add_definition_name(uint16_t(db.definition_count - 1), fresh);
    if (!fetch_definition()) {
        --db.definition_count;
        return give_up_update();
    }
    for (uint16_t s = 1; s <= db.symbol_count; ++s) {
        const SymbolRecord r = symbol_record(s);
        if (r.definition() == library_maintenance.replaced_definition_index) r.set_definition(fresh);
    }
    purge_orphan_definitions();
    redraw_all();
    finish_update(MESSAGE_UPDATED);
}
