// Long sessions in the pad and text editors: each entry returns to the
// command loop's top, so the stack stays as deep as the first round left
// it, however many items are placed and edited.
#include "editor_fixture.h"

namespace editor_test {
namespace {

class EditorLoops : public EditorTest {};

TEST_F(EditorLoops, ThousandsOfEditsLeaveTheStackDepthUnchanged) {
    free_snap();
    cursor_at(2000, 2000);
    // New Pad, a variant, a move, leave; Edit Pad, leave; New Text typed,
    // leave; Edit Text, its size, leave; Return at the top level (New Text
    // again), typing cancelled, leave (the empty text goes).
    const char* round[] = {"F4", "v", "c", "Return", "Esc", "F3", "Esc", "F6", "A", "Return", "Esc",
                           "F5", "s", "2", "Esc", "Return", "Esc", "Esc"};
    constexpr int EDITORS[] = {EDITOR_NONE, EDITOR_PAD, EDITOR_TEXT};
    uintptr_t first_lowest[3] = {}, first_highest[3] = {};
    for (int rounds = 1; rounds <= 1500; ++rounds) {
        for (const char* k : round) ASSERT_TRUE(runner.tap(k));
        if (rounds == 1) {
            settle();
            for (int i = 0; i < 3; ++i) {
                first_lowest[i] = loop_test::record.lowest_frame[EDITORS[i]];
                first_highest[i] = loop_test::record.highest_frame[EDITORS[i]];
            }
            ASSERT_EQ(db.pad_count, 1);
            ASSERT_EQ(db.text_count, 1);
            EXPECT_EQ(pad_record(1).variant(), 2);
            EXPECT_EQ(text_record(1).size_code(), 1);
        }
        if (rounds % 25 == 0) settle();
        if (rounds % 100 == 0) {
            settle();
            // Keep the design from filling up.
            shifted("F3");
            type("y");
            type("y");
        }
    }
    settle();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(EDITORS[i]);
        EXPECT_NE(first_lowest[i], 0u);
        EXPECT_EQ(loop_test::record.lowest_frame[EDITORS[i]], first_lowest[i]);
        EXPECT_EQ(loop_test::record.highest_frame[EDITORS[i]], first_highest[i]);
    }
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
}

} // namespace
} // namespace editor_test
