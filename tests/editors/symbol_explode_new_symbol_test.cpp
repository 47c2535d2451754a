// New Symbol in symbol-creation mode: the library symbol becomes plain
// items at the cursor and block mode waits at its function prompt.
#include "editors/symbol_editor_fixture.h"

namespace symbol_test {
namespace {

class ExplodeFromNewSymbol : public SymbolEditorTest {
protected:
    void configure() override {
        SymbolEditorTest::configure();
        shell.symbol_creation_mode = 1;
    }
};

TEST_F(ExplodeFromNewSymbol, LibrarySymbolBecomesTheBlock) {
    place(3000, 3000, "DIP");
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    EXPECT_EQ(db.symbol_count, 0);
    EXPECT_EQ(db.definition_count, 0);
    ASSERT_EQ(db.track_count, 2);
    ASSERT_EQ(db.text_count, 1);
    ASSERT_EQ(db.pad_count, 3);
    EXPECT_EQ(track_entry(1).count(), 5);
    EXPECT_EQ(track_point(track_entry(1), 0).x(), 2900);
    EXPECT_EQ(track_point(track_entry(2), 0).attribute() >> 4, 9);
    EXPECT_EQ(pad_record(1).x(), 2850);
    EXPECT_EQ(pad_record(3).y(), 2850);
    EXPECT_EQ(block.block_x1, 2850);
    EXPECT_EQ(block.block_y1, 2850);
    EXPECT_EQ(block.block_x2, 3150);
    EXPECT_EQ(block.block_y2, 3120);
    // Turned at once about the cursor, which waits on the box's corner.
    type("a");
    EXPECT_EQ(pad_record(1).x(), 2700);
    EXPECT_EQ(pad_record(1).y(), 2850);
    EXPECT_EQ(pad_record(1).variant(), 1);  // B stays B
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
}

} // namespace
} // namespace symbol_test
