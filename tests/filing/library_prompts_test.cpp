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
