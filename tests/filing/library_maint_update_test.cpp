// Update Def: the symbols of a definition moved to a fresh copy from a
// library, and every way it ends without one.
#include "filing/library_maint_fixture.h"
#include "shell/command_loop.h"

namespace {

const Bytes OLD_BUF = small_body(10);
const Bytes NEW_BUF = BodyBuilder().track({{0, 0, 1}, {30, 30, 1}}).pin(5, 5, 0x02).pin(25, 25, 0x02).build();
const Bytes X_BODY = small_body(20);
const Bytes Z_BODY = BodyBuilder().text(0, 0, 0, "Z").build();

// The definitions and symbols as they stand.
struct Snapshot {
    std::vector<std::string> names;
    Bytes area;
    std::vector<uint16_t> numbers;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot() {
    Snapshot s;
    for (uint16_t n = 1; n <= db.definition_count; ++n)
        s.names.emplace_back(reinterpret_cast<const char*>(definition_row(n).name), SYMBOL_NAME_LENGTH);
    s.area.assign(db.definition_area, db.definition_area + db.definition_area_used);
    for (uint16_t i = 1; i <= db.symbol_count; ++i) s.numbers.push_back(symbol_record(i).definition());
    return s;
}

std::string name_of(uint16_t n) { return std::string(reinterpret_cast<const char*>(definition_row(n).name), 12); }

} // namespace

class LibraryUpdate : public LibraryMaintTest {
protected:
    void SetUp() override {
        LibraryMaintTest::SetUp();
        shell.symbol_creation_mode = 0;
        shell.active_editor = EDITOR_LIBRARY;
        write_file("PARTS.LLB", LibraryBuilder().entry("X", X_BODY).entry("BUF", NEW_BUF).build());
        set_library("PARTS.LLB");
    }
    // X used once, BUF twice, Z once; UNUSED by none.
    static void layout() {
        const uint16_t x = design::add_definition("X", X_BODY);
        const uint16_t buf = design::add_definition("BUF", OLD_BUF);
        design::add_definition("UNUSED", small_body(5));
        const uint16_t z = design::add_definition("Z", Z_BODY);
        design::add_symbol(100, 100, buf);
        design::add_symbol(200, 200, x);
        design::add_symbol(300, 300, buf);
        design::add_symbol(400, 400, z);
    }
};

TEST_F(LibraryUpdate, EverySymbolOfTheNameTakesTheFreshCopy) {
    layout();
    keys_from_now();
    type("buf");
    press("Return");
    snap_before_next_input();
    press("Return");  // the library offered
    update_symbol_definition();
    // The old row is gone, the fresh one is the last row.
    ASSERT_EQ(db.definition_count, 3);
    EXPECT_EQ(name_of(1), "X           ");
    EXPECT_EQ(name_of(2), "Z           ");
    EXPECT_EQ(name_of(3), "BUF         ");
    EXPECT_EQ(loaded_body(1), X_BODY);
    EXPECT_EQ(loaded_body(2), Z_BODY);
    EXPECT_EQ(loaded_body(3), NEW_BUF);
    EXPECT_EQ(definition_row(1).start, 0);
    EXPECT_EQ(db.definition_area_used, X_BODY.size() + Z_BODY.size() + NEW_BUF.size());
    EXPECT_EQ(snapshot().numbers, (std::vector<uint16_t>{3, 1, 3, 2}));
    EXPECT_EQ(library_maintenance.replaced_definition_index, 2);
    EXPECT_EQ(snapped_row().substr(0, 25), "Enter library file name :");
    EXPECT_EQ(ui.last_error_number, NO_ERROR_SHOWN);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(beeps(), 1);
}

TEST_F(LibraryUpdate, EndingsWithoutAFreshCopy) {
    struct Case {
        const char* what;
        void (*design)();
        std::vector<const char*> keys;  // key names, or text to type
        uint8_t message;
        int beeps;
    };
    const Case cases[] = {
        {"no placed symbols", [] { design::add_definition("BUF", OLD_BUF); }, {}, 16, 3},
        {"a name in the library that no symbol uses", layout, {"x2", "Return"}, 16, 3},
        {"a name the design does not have", layout, {"Q", "Return"}, 16, 3},
        {"Esc at the symbol name", layout, {"Esc"}, NO_ERROR_SHOWN, 0},
        {"an empty symbol name", layout, {"Return"}, NO_ERROR_SHOWN, 0},
        {"Esc at the library name", layout, {"BUF", "Return", "Esc"}, NO_ERROR_SHOWN, 0},
    };
    for (const Case& c : cases) {
        reset_design_database();
        reset_ui_state();
        pc::speaker.clear_log();
        shell.active_editor = EDITOR_LIBRARY;
        c.design();
        keys_from_now();
        for (const char* k : c.keys) {
            if (std::string(k) == "Esc" || std::string(k) == "Return") press(k);
            else type(k);
        }
        // What the purge leaves is all that changes.
        purge_orphan_definitions();
        const Snapshot purged = snapshot();
        update_symbol_definition();
        EXPECT_EQ(snapshot(), purged) << c.what;
        EXPECT_EQ(ui.last_error_number, c.message) << c.what;
        EXPECT_EQ(shell.active_editor, EDITOR_NONE) << c.what;
        // An error's two beeps and the closing beep.
        EXPECT_EQ(beeps(), c.beeps) << c.what;
    }
}

TEST_F(LibraryUpdate, FullTableGivesMessage47) {
    // 100 rows, each used by a symbol.
    for (int i = 0; i < MAX_DEFINITIONS; ++i) {
        const std::string name = i == 50 ? "BUF" : "D" + std::to_string(i);
        design::add_symbol(uint16_t(100 + i), 100, design::add_definition(name, OLD_BUF));
    }
    ASSERT_EQ(db.definition_count, MAX_DEFINITIONS);
    const Snapshot before = snapshot();
    for (const char* name : {"BUF", "NEW"}) {
        reset_ui_state();
        keys_from_now();
        type(name);
        press("Return");
        update_symbol_definition();
        EXPECT_EQ(ui.last_error_number, 47) << name;
        EXPECT_EQ(snapshot(), before) << name;
    }
}

TEST_F(LibraryUpdate, LibraryWithoutTheNameIsAskedAgain) {
    layout();
    write_file("OTHER.LLB", LibraryBuilder().entry("X", X_BODY).build());
    purge_orphan_definitions();
    const Snapshot purged = snapshot();
    keys_from_now();
    type("BUF");
    press("Return");
    set_library("OTHER.LLB");
    press("Return");  // OTHER.LLB lacks BUF: message 16, a key, the prompt again
    at += 2000 * MS;
    press("Return");  // the key after message 16
    at += 200 * MS;
    press("Esc");
    update_symbol_definition();
    EXPECT_EQ(ui.last_error_number, 16);
    EXPECT_EQ(snapshot(), purged);
    EXPECT_EQ(db.definition_count, 3);
}
