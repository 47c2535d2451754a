// The symbol name prompt.
#include <string>

#include "filing/library_fixture.h"

namespace {

std::string key() { return std::string(reinterpret_cast<const char*>(db.symbol_name_key), SYMBOL_NAME_LENGTH); }

} // namespace

class SymbolNamePrompt : public LibraryTest {};

TEST_F(SymbolNamePrompt, AnswersBecomeTheKey) {
    struct Case {
        const char* typed;
        bool esc;
        bool result;
        const char* key;
    };
    const Case cases[] = {
        {"r12", false, true, "R12         "},
        {"ic-7400/a", false, true, "IC-7400/A   "},
        {"abcdefghijklmn", false, true, "ABCDEFGHIJKL"},  // the line takes 12
        {"", false, false, "            "},
        {"xyz", true, false, "OLD KEY     "},             // Esc keeps the key
    };
    for (const Case& c : cases) {
        set_symbol_name_key("old key", 7);
        type(c.typed);
        press(c.esc ? "Esc" : "Return");
        EXPECT_EQ(prompt_symbol_name(), c.result) << c.typed;
        EXPECT_EQ(key(), c.key) << c.typed;
    }
}

TEST_F(SymbolNamePrompt, ShowsMessage64AndEditsAfterIt) {
    snap_before_next_input();
    type("Q");
    press("Return");
    EXPECT_TRUE(prompt_symbol_name());
    // The editor's underline stands in the answer column.
    EXPECT_EQ(snapped_row().substr(0, 20), "Enter symbol name : ");
    EXPECT_EQ(ui.answer_column, 20);
    EXPECT_EQ(ui.line_edit.line_edit_max, SYMBOL_NAME_LENGTH);
}

class LibraryNamePrompt : public LibraryTest {
protected:
    static std::string name() { return filing.library_file_name; }
};

TEST_F(LibraryNamePrompt, AnswersBecomeTheLibraryNameWithItsExtension) {
    struct Case {
        bool start_empty;
        std::string typed;
        const char* end_key;
        bool result;
        std::string name;
        uint8_t length;
    };
    const std::string long57(57, 'A'), long58(58, 'B');
    const Case cases[] = {
        {false, "", "Return", true, "SYMB.LLB", 8},            // the offered name
        {true, "parts", "Return", true, "parts.LLB", 9},
        {true, "BOARD.OLD", "Return", true, "BOARD.LLB", 9},
        {true, "lib\\cap.x", "Return", true, "lib\\cap.LLB", 11},
        {true, long57, "Return", true, long57 + ".LLB", 61},
        {false, "xyz", "Esc", false, "SYMB.LLB", 8},           // Esc keeps the name
        {true, "", "Return", false, "SYMB.LLB", 0},            // characters stay, length 0
    };
    for (const Case& c : cases) {
        reset_filing_state();
        reset_ui_state();
        if (c.start_empty) filing.library_file_name_length = 0;
        type(c.typed);
        press(c.end_key);
        EXPECT_EQ(prompt_library_name(), c.result) << c.typed;
        EXPECT_EQ(name(), c.name) << c.typed;
        EXPECT_EQ(filing.library_file_name_length, c.length) << c.typed;
        EXPECT_EQ(ui.last_error_number, 6) << c.typed;
    }
    // 58 characters without a '.' leave no room for the extension.
    reset_filing_state();
    filing.library_file_name_length = 0;
    type(long58);
    press("Return");
    EXPECT_FALSE(prompt_library_name());
    EXPECT_EQ(ui.last_error_number, 74);
    EXPECT_EQ(name(), long58);
}

TEST_F(LibraryNamePrompt, OffersTheCurrentNameAndEmptyAfterAnEmptyAnswer) {
    snap_before_next_input();
    press("Return");
    EXPECT_TRUE(prompt_library_name());
    // The editor's underline covers the first character.
    EXPECT_EQ(snapped_row().substr(0, 26), "Enter library file name : ");
    EXPECT_EQ(snapped_row().substr(27), "YMB.LLB");

    filing.library_file_name_length = 0;
    press("Return");
    EXPECT_FALSE(prompt_library_name());
    snap_before_next_input();
    press("Esc");
    EXPECT_FALSE(prompt_library_name());
    EXPECT_EQ(snapped_row().substr(0, 26), "Enter library file name : ");
    EXPECT_LE(snapped_row().size(), 27u);  // nothing offered after the underline
}

class FetchDefinition : public LibraryTest {};

TEST_F(FetchDefinition, GoodLibraryGivesTheBody) {
    const Bytes body = small_body(30);
    write_file("SYMB.LLB", LibraryBuilder().entry("R1", small_body()).entry("U7", body).build());
    enter_name("u7");
    press("Return");
    ASSERT_TRUE(fetch_definition());
    EXPECT_EQ(loaded_body(1), body);
    EXPECT_EQ(ui.last_error_number, 6);
}

TEST_F(FetchDefinition, SymbolNotFoundAsksForAnotherLibrary) {
    write_file("SYMB.LLB", LibraryBuilder().entry("R1", small_body()).build());
    write_file("GOOD.LLB", LibraryBuilder().entry("U7", small_body(50)).build());
    enter_name("U7");
    press("Return");          // SYMB.LLB lacks U7
    at += 3000 * MS;          // past both pauses and the message's beeps
    snap_before_next_input();
    press("x");               // ends message 16's wait and is its key
    for (int i = 0; i < 8; ++i) press("Del");
    type("GOOD");
    press("Return");
    const uint64_t t0 = fe->now;
    ASSERT_TRUE(fetch_definition());
    EXPECT_EQ(snapped_row(), "Symbol not found. Press any key.");
    EXPECT_EQ(ui.last_error_number, 16);
    EXPECT_EQ(std::string(filing.library_file_name), "GOOD.LLB");
    EXPECT_EQ(loaded_body(1), small_body(50));
    EXPECT_GT(ticks_since(t0), 16.0);
}

TEST_F(FetchDefinition, EscOrAnEmptyNameGivesUp) {
    write_file("SYMB.LLB", LibraryBuilder().entry("R1", small_body()).build());
    for (const char* way : {"Esc", "empty"}) {
        reset_design_database();
        enter_name("U7");
        const uint16_t used = db.definition_area_used;
        press("Return");  // not found
        at += 3000 * MS;
        press("x");
        if (std::string(way) == "Esc") {
            press("Esc");
        } else {
            for (int i = 0; i < 8; ++i) press("Del");
            press("Return");
        }
        EXPECT_FALSE(fetch_definition()) << way;
        EXPECT_EQ(db.definition_area_used, used) << way;
        EXPECT_EQ(definition_row(1).start, DEFINITION_NOT_LOADED) << way;
        reset_filing_state();
    }
}
