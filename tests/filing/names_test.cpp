// Names and extensions, the design name prompt, and Set Path.
#include "filing/filing_fixture.h"

namespace {

struct ExtensionCase {
    const char* name;
    bool schematic;
    bool accepted;
    const char* result;
};

const ExtensionCase extension_cases[] = {
    {"ABCDEFGH.PCB", false, true, "ABCDEFGH.PCB"},
    {"BOARD.OLD", false, true, "BOARD.PCB"},
    {"BOARD.OLD", true, true, "BOARD.SCH"},
    {"BOARD", false, true, "BOARD.PCB"},
    {"C:\\DESIGNS\\ABCDEFGH", false, true, "C:\\DESIGNS\\ABCDEFGH.PCB"},
    // The extension's '.' is taken in the last component only.
    {"C:\\A.B\\C", false, true, "C:\\A.B\\C.PCB"},
    {"..\\BOARD", false, true, "..\\BOARD.PCB"},
    {"..\\BOARD.X", false, true, "..\\BOARD.PCB"},
    {"A:B.C", false, true, "A:B.PCB"},
    {"DIR/SUB.D/NAME.E", false, true, "DIR/SUB.D/NAME.PCB"},
    {"NAME.", false, true, "NAME.PCB"},
    {"", false, false, ""},
    // 57 characters without a '.' get the extension, 58 do not.
    {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false, true,
     "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.PCB"},
    {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false, false, ""},
    // With a '.', at most 58 characters before it.
    {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.X", false, true,
     "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.PCB"},
    {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.X", false, false, ""},
};

} // namespace

TEST_F(FilingTest, ExtensionRuleTable) {
    for (const ExtensionCase& c : extension_cases) {
        SCOPED_TRACE(c.name);
        set_file_masks(c.schematic);
        set_design_file_name(c.name);
        const std::string before = filing.design_file_name;
        const uint8_t last_error = ui.last_error_number = 6;
        EXPECT_EQ(apply_design_extension(), c.accepted);
        if (c.accepted) {
            EXPECT_STREQ(filing.design_file_name, c.result);
            EXPECT_EQ(filing.design_file_name_length, std::strlen(c.result));
        } else {
            EXPECT_EQ(filing.design_file_name, before);
            // An empty name is refused without a message, a long one with 74.
            EXPECT_EQ(ui.last_error_number, before.empty() ? last_error : 74);
        }
    }
}

TEST_F(FilingTest, LibraryAndSaveExtensionsFollowTheMode) {
    filing.library_file_name_length = uint8_t(std::strlen(filing.library_file_name));
    set_file_masks(true);
    ASSERT_TRUE(apply_library_extension());
    EXPECT_STREQ(filing.library_file_name, "SYMB.SLB");
    set_design_file_name("WORK\\PLAN.SCH");
    ASSERT_TRUE(apply_backup_extension());
    EXPECT_STREQ(filing.design_file_name, "WORK\\PLAN.BK2");
    ASSERT_TRUE(apply_temporary_extension());
    EXPECT_STREQ(filing.design_file_name, "WORK\\PLAN.$$$");
    ASSERT_TRUE(apply_alternate_temporary_extension());
    EXPECT_STREQ(filing.design_file_name, "WORK\\PLAN.###");
    set_file_masks(false);
    ASSERT_TRUE(apply_backup_extension());
    EXPECT_STREQ(filing.design_file_name, "WORK\\PLAN.BK1");
}

TEST_F(FilingTest, BaseNameCheckUsesTheLastComponent) {
    struct Case {
        const char* name;
        bool fits;
    } cases[] = {
        {"ABCDEFGH.PCB", true},   {"ABCDEFGHI.PCB", false},    {"C:\\DESIGNS\\ABCDEFGH.PCB", true},
        {"C:ABCDEFGH.PCB", true}, {"C:\\A.B\\ABCDEFGHI.PCB", false}, {"X.LONGDIRNAME\\AB.PCB", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base_name_fits(c.name, std::strlen(c.name)), c.fits) << c.name;
}

TEST_F(FilingTest, PromptStoresTheTypedNameWithItsExtension) {
    shell.active_editor = 6;
    clear_name_for_prompt();
    type("c:\\work\\board.old");
    press("Return");
    ASSERT_TRUE(prompt_design_file_name());
    EXPECT_STREQ(filing.design_file_name, "c:\\work\\board.PCB");
}

TEST_F(FilingTest, PromptTakesTheSameCharactersOutsideTheFilingLoop) {
    // The backup prompt asks with no loop active, Load from the filing loop:
    // the same keys give the same name.
    for (uint8_t editor : {0, 6}) {
        shell.active_editor = editor;
        clear_name_for_prompt();
        type("A'B *?");
        press("Return");
        ASSERT_TRUE(prompt_design_file_name()) << int(editor);
        EXPECT_STREQ(filing.design_file_name, "AB.PCB") << int(editor);
    }
}

TEST_F(FilingTest, PromptRefusesALongBaseNameAndKeepsItStored) {
    shell.active_editor = 6;
    clear_name_for_prompt();
    type("abcdefghi");
    press("Return");
    EXPECT_FALSE(prompt_design_file_name());
    EXPECT_STREQ(filing.design_file_name, "abcdefghi.PCB");
    EXPECT_EQ(ui.last_error_number, 74);
}

TEST_F(FilingTest, CancelledPromptPutsTheNameBack) {
    shell.active_editor = 6;
    for (const char* key : {"Esc", "Return"}) {
        SCOPED_TRACE(key);
        set_design_file_name("KEEP.PCB");
        clear_name_for_prompt();
        press(key);
        EXPECT_FALSE(prompt_design_file_name());
        EXPECT_EQ(filing.design_file_name_length, 8);
        EXPECT_STREQ(filing.design_file_name, "KEEP.PCB");
    }
}

TEST_F(FilingTest, PromptWithoutClearingOffersTheCurrentName) {
    shell.active_editor = 6;
    set_design_file_name("OLD.PCB");
    press("Backspace");
    press("Return");
    // The cursor starts at the first character: Backspace there beeps and
    // the name stays as offered.
    ASSERT_TRUE(prompt_design_file_name());
    EXPECT_STREQ(filing.design_file_name, "OLD.PCB");
}

// -- Set Path ----------------------------------------------------------------

class SetPathTest : public FilingTest {
protected:
    void SetUp() override {
        FilingTest::SetUp();
        fs::create_directories(file("WORK/PCB"));
        shell.active_editor = 6;
    }
    std::string current() {
        char d[pc::DOS_MAX_DIRECTORY] = {};
        pc::dos.current_directory(0, d);
        return std::string(1, char('A' + pc::dos.current_drive())) + ":" + d;
    }
    // Replaces the offered answer by text.
    void answer(const std::string& text) {
        for (int i = 0; i < 70; ++i) press("Del");
        type(text);
        press("Return");
    }
};

TEST_F(SetPathTest, ChangesToADirectoryFromTheRootOfTheDrive) {
    ASSERT_TRUE(pc::dos.change_directory("\\WORK").ok);
    answer("c:WORK\\PCB");
    set_path();
    EXPECT_EQ(current(), "C:WORK\\PCB");
    answer("c:");
    set_path();
    EXPECT_EQ(current(), "C:");
}

TEST_F(SetPathTest, FailuresShowMessage80) {
    struct Case {
        const char* text;
        const char* after;
    } cases[] = {
        {"C:NOWHERE", "C:WORK"},   // a missing directory: the drive stays selected
        {"Q:WORK", "C:WORK"},      // a drive that does not exist: nothing changes
        {"CWORK", "C:WORK"},       // no colon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(pc::dos.change_directory("\\WORK").ok);
        answer(c.text);
        set_path();
        EXPECT_NE(message_row().find("Not a valid directory name."), std::string::npos) << message_row();
        EXPECT_EQ(current(), c.after);
        update_status_line();
    }
}

TEST_F(SetPathTest, EscChangesNothing) {
    ASSERT_TRUE(pc::dos.change_directory("\\WORK").ok);
    press("Esc");
    set_path();
    EXPECT_EQ(current(), "C:WORK");
}
