// A headless session: symbols placed from a library file, turned, given a
// text and copied, the design saved through the filing loop and loaded
// back.
#include <filesystem>

#include "editors/symbol_editor_fixture.h"

namespace symbol_test {
namespace {

class SymbolSession : public SymbolEditorTest {};

TEST_F(SymbolSession, PlaceSaveAndLoadBack) {
    place(3000, 3000, "dip");
    type("a1");
    type("l3");
    type("t");
    type("IC4");
    tap("Return");
    cursor_at(5000, 3000);
    type("r");
    type("f");
    tap("Esc");
    place(2000, 5000, "r12");
    tap("Esc");
    ASSERT_EQ(db.symbol_count, 3);
    ASSERT_EQ(db.definition_count, 2);

    struct Placed {
        uint16_t x_word, y_word, definition;
        uint8_t orientation;
        std::string text;
    };
    std::vector<Placed> before;
    for (uint16_t n = 1; n <= db.symbol_count; ++n) {
        const SymbolRecord s = symbol_record(n);
        before.push_back({s.x_word(), s.y_word(), s.definition(), s.orientation(), symbol_text(n)});
    }
    EXPECT_EQ(before[0].orientation, 1);
    EXPECT_EQ(before[1].orientation, 5);
    EXPECT_EQ(before[0].text, "IC4");
    EXPECT_EQ(before[1].text, "IC4");
    EXPECT_EQ(top_bits_of(before[1].x_word), 2);

    tap("F9");
    tap("s");
    tap("Return");
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "NEWBOARD.PCB"));
    EXPECT_EQ(shell.design_modified, 0);
    // The library goes away: the loaded design brings its own definitions.
    std::filesystem::remove(std::filesystem::path(dir) / "SYMB.LLB");
    // Clear All from the filing loop: the loop leaves first; the key marks
    // the design modified, so both questions come.
    shifted("F3");
    type("y");
    type("y");
    tap("F9");
    ASSERT_EQ(db.symbol_count, 0);
    tap("l");
    type("NEWBOARD");
    tap("Return");
    tap("Esc");

    ASSERT_EQ(db.symbol_count, 3);
    ASSERT_EQ(db.definition_count, 2);
    for (uint16_t n = 1; n <= db.symbol_count; ++n) {
        SCOPED_TRACE(n);
        const SymbolRecord s = symbol_record(n);
        EXPECT_EQ(s.x_word(), before[n - 1].x_word);
        EXPECT_EQ(s.y_word(), before[n - 1].y_word);
        EXPECT_EQ(s.orientation(), before[n - 1].orientation);
        EXPECT_EQ(symbol_text(n), before[n - 1].text);
        const uint16_t row = s.definition();
        ASSERT_GE(row, 1);
        ASSERT_LE(row, db.definition_count);
    }
    const Bytes dip = part_body();
    const uint16_t dip_row = symbol_record(1).definition();
    ASSERT_EQ(definition_body_length(dip_row), dip.size());
    EXPECT_EQ(0, std::memcmp(definition_body(dip_row), dip.data(), dip.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(definition_row(dip_row).name), 12), "DIP         ");

    // The loaded symbols are edited as placed ones: Edit Symbol finds the
    // copy, and New Symbol takes the name from memory without a library.
    cursor_at(5000, 3000);
    tap("F7");
    EXPECT_EQ(db.current_item_number, 2);
    tap("Esc");
    place(6000, 6000, "DIP", false);
    EXPECT_EQ(db.symbol_count, 4);
    EXPECT_EQ(symbol_record(4).definition(), dip_row);
    tap("Esc");
}

} // namespace
} // namespace symbol_test
