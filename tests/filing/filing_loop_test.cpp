// The filing loops driven through the command loop, headless: F9 and
// Shift+F5 from the top level, their commands by key, and the leave code.
#include <unistd.h>

#include <filesystem>

#include "filing/filing.h"
#include "shell/loop_fixture.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

class FilingLoop : public loop_test::LoopTest {
protected:
    void configure() override { reset_filing_state(); }
    void SetUp() override {
        dir = make_temp_directory("filing-loop");
        ASSERT_FALSE(dir.empty());
        LoopTest::SetUp();
        ASSERT_TRUE(pc::dos.map_drive(2, dir.c_str()));
    }
    void TearDown() override {
        LoopTest::TearDown();
        EXPECT_TRUE(remove_temp_directory(dir));
    }
    // A track of two segments drawn with the track editor.
    void draw_track(int16_t x) {
        cursor_at(x, 4096);
        tap("F2");
        cursor_at(int16_t(x + 320), 4096);
        tap("Return");
        cursor_at(int16_t(x + 320), 4416);
        tap("Return");
        tap("Esc");
    }
    bool exists(const char* name) const { return fs::exists(fs::path(dir) / name); }
    std::string dir;
};

TEST_F(FilingLoop, SaveLoadAndMergeFromTheKeys) {
    draw_track(4096);
    ASSERT_EQ(db.track_count, 1);
    tap("F9");
    EXPECT_EQ(shell.active_editor, EDITOR_FILING);
    EXPECT_TRUE(message_shown(75)) << message_row();
    // Save offers the current name; Return takes it.
    tap("s");
    tap("Return");
    EXPECT_TRUE(exists("NEWBOARD.PCB"));
    EXPECT_EQ(shell.design_modified, 0);
    // Load straight after the save clears without asking, the prompt
    // starts empty.
    tap("l");
    type("newboard");
    tap("Return");
    EXPECT_EQ(db.track_count, 1);
    EXPECT_STREQ(filing.design_file_name, "newboard.PCB");
    // Merge appends the file's items.
    shifted("M");
    type("newboard");
    tap("Return");
    EXPECT_EQ(db.track_count, 2);
    EXPECT_EQ(shell.active_editor, EDITOR_FILING);
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(loop_test::record.quits, 0);
}

TEST_F(FilingLoop, LoadOfAModifiedDesignAsksBothQuestions) {
    draw_track(4096);
    tap("F9");
    tap("s");
    tap("Return");
    tap("Esc");
    draw_track(2000);
    ASSERT_EQ(db.track_count, 2);
    // F9 sets design_modified again: Load asks 57, then 73.
    tap("F9");
    tap("l");
    EXPECT_TRUE(message_shown(57)) << message_row();
    type("y");
    EXPECT_TRUE(message_shown(73)) << message_row();
    type("y");
    type("NEWBOARD");
    tap("Return");
    EXPECT_EQ(db.track_count, 1);
    tap("Esc");
}

TEST_F(FilingLoop, FunctionKeyLeavesTheLoopAndRunsAtTheTopLevel) {
    tap("F9");
    ASSERT_EQ(shell.active_editor, EDITOR_FILING);
    cursor_at(4096, 4096);
    tap("F2");
    // The loop left, and F2 started New Track at the top level.
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    tap("Esc");
}

TEST_F(FilingLoop, LibraryLoopChecksTheMode) {
    shifted("F5");
    EXPECT_EQ(shell.active_editor, EDITOR_LIBRARY);
    EXPECT_TRUE(message_shown(76)) << message_row();
    tap("a");
    EXPECT_EQ(ui.last_error_number, 56);
    tap("e");
    EXPECT_EQ(ui.last_error_number, 50);
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
}

TEST_F(FilingLoop, StackStaysFlatAcrossManyVisits) {
    for (int i = 0; i < 50; ++i) {
        tap("F9");
        shifted("P");
        tap("Esc");
        tap("Esc");
    }
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(loop_test::record.lowest_frame[EDITOR_NONE], loop_test::record.highest_frame[EDITOR_NONE]);
}

} // namespace
