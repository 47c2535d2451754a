// designer-ega itself, headless from a script: the backup prompt across
// midnight by the script's clock, the STATUS INFORMATION screen, Quit back
// to the main menu, and the exit to DOS.
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "settings/settings.h"

namespace {

constexpr const char* SAVE_PROMPT = "Save new version? Please confirm (Y/N).";

// Binds the e2e fixture of the same name to designer-ega, so a test supplies only its script and
// options. The qualified call in run() reaches the base version, which this class hides.
class ProgramRun : public e2e::ProgramRun {
protected:
    int run(const std::string& script, const std::string& options = "") {
        return e2e::ProgramRun::run("designer-ega", script, options);
    }
    // rfind with start position 0 can match only at the beginning of the row, so text after the
    // prompt is ignored and a prompt further right does not count.
    bool prompted(const char* name) const { return message_row(name).rfind(SAVE_PROMPT, 0) == 0; }

    // Must come before run(), so that the program finds the file. The file is the 4-byte magic
    // followed by the raw bytes of UserDefaults, so it follows that struct's layout; the stream is
    // closed on return.
    void write_user_def(uint8_t backup_minutes) {
        UserDefaults u = USER_DEFAULTS_START;
        u.backup_minutes = backup_minutes;
        std::ofstream f(dir / "USER.DEF", std::ios::binary);
        f.write(reinterpret_cast<const char*>(USER_DEFAULTS_MAGIC), 4);
        f.write(reinterpret_cast<const char*>(&u), sizeof u);
    }
    // Alarm tones (divisor 0A00h) in the tone log.
    int alarm_tones() const {
        // 0A00h is 2560 in decimal. The blanks on both sides keep a number such as 12560 or 25600
        // from matching. The run must have been given --tone-log tones.txt.
        int n = 0;
        for (const std::string& line : dump("tones.txt"))
            if (line.find(" 2560 ") != std::string::npos) ++n;
        return n;
    }
};

// Layout work begins at 23:58 with a 5-minute interval, so the prompt is due at 00:03. At 23:59
// the time of day is numerically later than 00:03, and a plain comparison would prompt at once;
// a.txt catches that.
TEST_F(ProgramRun, BackupPromptAcrossMidnightByTheScriptsClock) {
    write_user_def(5);
    const std::string script =
        "time 23:58\n"
        "wait 3s\n"
        "tap 1\n"
        "wait 2s\n"
        "time 23:59\n"
        "wait 2s\n"
        "textdump a.txt\n"
        "time 00:01\n"
        "wait 2s\n"
        "textdump b.txt\n"
        "time 00:03\n"
        "wait 2s\n"
        "textdump c.txt\n"
        "tap n\n"
        "wait 1s\n"
        "textdump d.txt\n";
    ASSERT_EQ(run(script, "--tone-log tones.txt"), 0) << errors();
    EXPECT_FALSE(prompted("a.txt")) << message_row("a.txt");
    EXPECT_FALSE(prompted("b.txt")) << message_row("b.txt");
    // Reaching the due minute is enough: the clock was set to 00:03 exactly.
    EXPECT_TRUE(prompted("c.txt")) << message_row("c.txt");
    EXPECT_FALSE(prompted("d.txt")) << message_row("d.txt");
    // The log covers the whole run, so an alarm at one of the earlier checks would push the count
    // above five.
    EXPECT_EQ(alarm_tones(), 5);
}

// The program never sees a time between 23:55 and midnight. Since 00:10 is numerically smaller
// than 23:55, a test for "now is at or after due" alone would miss the prompt.
TEST_F(ProgramRun, ADueTimeThatPassedBeforeMidnightPromptsAtTheFirstCheckAfterIt) {
    write_user_def(5);
    // Due at 23:55; the clock jumps from 23:54 to 00:10 of the next day.
    const std::string script =
        "time 23:50\n"
        "wait 3s\n"
        "tap 1\n"
        "wait 2s\n"
        "time 23:54\n"
        "wait 2s\n"
        "textdump a.txt\n"
        "time 00:10\n"
        "wait 2s\n"
        "textdump b.txt\n"
        "tap y\n"
        "tap Return\n"
        "wait 2s\n";
    ASSERT_EQ(run(script, "--tone-log tones.txt"), 0) << errors();
    EXPECT_FALSE(prompted("a.txt")) << message_row("a.txt");
    // The script then answers y, and the Return accepts the file name that Save offers.
    EXPECT_TRUE(prompted("b.txt")) << message_row("b.txt");
    // Yes ran Save with the design's name.
    EXPECT_TRUE(std::filesystem::exists(dir / "NEWBOARD.PCB"));
}

// The prompt is due at 10:05, so at 10:07 it is overdue but held back. After Esc it appears
// although the script does not move the clock again.
TEST_F(ProgramRun, ADuePromptWaitsWhileAnEditorRuns) {
    write_user_def(5);
    const std::string script =
        "time 10:00\n"
        "wait 3s\n"
        "tap 1\n"
        "wait 2s\n"
        "tap F2\n"          // New Track: the track editor runs
        "wait 1s\n"
        "time 10:07\n"
        "wait 2s\n"
        "textdump editing.txt\n"
        "tap Esc\n"         // back at the top level
        "wait 2s\n"
        "textdump top.txt\n";
    ASSERT_EQ(run(script, "--tone-log tones.txt"), 0) << errors();
    EXPECT_FALSE(prompted("editing.txt")) << message_row("editing.txt");
    EXPECT_TRUE(prompted("top.txt")) << message_row("top.txt");
    // Five tones are one alarm, so the held-back check in the editor made no sound of its own.
    EXPECT_EQ(alarm_tones(), 5);
}

TEST_F(ProgramRun, ANameSavedFromTheBackupPromptLoadsByTheSameKeys) {
    write_user_def(5);
    // The same keys at both prompts: an apostrophe, which no file name of
    // the filing loop can hold.
    const std::string name_keys =
        "type \"A'B\"\n"
        "tap Return\n"
        "wait 1s\n";
    const std::string script = std::string("time 10:00\n") +
        // A track of two points, to know the design again.
        e2e::START_AND_DRAW +
        "time 10:06\n"
        "wait 2s\n"
        "textdump prompt.txt\n"
        // Yes: the name prompt offers the design's name; replace it.
        "tap y\n"
        "wait 500ms\n"
        "hold Del 3s\n"
        "wait 3s\n" +
        name_keys +
        "textdump saved.txt\n"
        // Load in the filing loop (F9 marks the design modified: two
        // confirmations), the name typed as before.
        "tap F9\n"
        "wait 300ms\n"
        "tap l\n"
        "wait 300ms\n"
        "tap y\n"
        "wait 300ms\n"
        "tap y\n"
        "wait 300ms\n" +
        name_keys +
        "textdump loaded.txt\n"
        "tap Esc\n"
        "wait 500ms\n"
        "press LShift\n"
        "tap F4\n"
        "release LShift\n"
        "wait 1s\n"
        "textdump status.txt\n"
        "tap Space\n"
        "wait 1s\n";
    ASSERT_EQ(run(script), 0) << errors();
    EXPECT_TRUE(prompted("prompt.txt")) << message_row("prompt.txt");
    // The save took the name without its apostrophe, and Load found it.
    std::vector<std::string> designs;
    for (const auto& f : std::filesystem::directory_iterator(dir))
        if (f.path().extension() == ".PCB") designs.push_back(f.path().filename().string());
    EXPECT_EQ(designs, std::vector<std::string>{"AB.PCB"});
    EXPECT_EQ(message_row("loaded.txt").rfind("Select filing system function.", 0), 0u)
        << message_row("loaded.txt");
    const std::vector<std::string> s = dump("status.txt");
    ASSERT_EQ(s.size(), 25u);
    EXPECT_EQ(s[11].substr(0, 43), std::string(25, ' ') + "Tracks           1") << s[11];
    EXPECT_EQ(s[20], std::string(25, ' ') + "Current data file : AB.PCB");
}

TEST_F(ProgramRun, StatusScreenShowsTheDesignAndReturnsOnAKey) {
    const std::string script =
        "wait 3s\n"
        "tap 2\n"
        "wait 1s\n"
        "press LShift\n"
        "tap F4\n"
        "release LShift\n"
        "wait 1s\n"
        "textdump status.txt\n"
        "tap Space\n"
        "wait 1s\n"
        "textdump back.txt\n";
    ASSERT_EQ(run(script), 0) << errors();
    const std::vector<std::string> s = dump("status.txt");
    // The size is asserted first because the rows below are indexed up to 24.
    ASSERT_EQ(s.size(), 25u);
    // The boxed title: U+2551 (three bytes in UTF-8) at column 30.
    EXPECT_EQ(s[1], std::string(30, ' ') + "\u2551STATUS INFORMATION\u2551");
    EXPECT_EQ(s[4], std::string(32, ' ') + "Mode : Schematic");
    EXPECT_EQ(s[5], std::string(32, ' ') + "Last error number : 6");
    EXPECT_EQ(s[11], std::string(25, ' ') + "Tracks           0           0");
    EXPECT_EQ(s[15], std::string(25, ' ') + "Definitions      0           0");
    EXPECT_EQ(s[20], std::string(25, ' ') + "Current data file : NEWBOARD.SCH");
    EXPECT_EQ(s[21], std::string(25, ' ') + "Current library   : SYMB.SLB");
    EXPECT_EQ(s[24], "Press any key to continue.");
    const std::vector<std::string> b = dump("back.txt");
    ASSERT_EQ(b.size(), 25u);
    EXPECT_EQ(b[1].find("STATUS INFORMATION"), std::string::npos);
}

// The script gives no answer between Shift+F10 and the menu dump, so a confirmation question for
// an empty design would make the menu checks fail.
TEST_F(ProgramRun, QuitWithAnEmptyDesignGoesBackToTheMenuAndFiveEndsTheProgram) {
    const std::string script =
        "wait 3s\n"
        "tap 3\n"
        "wait 1s\n"
        "press LShift\n"
        "tap F10\n"
        "release LShift\n"
        "wait 1s\n"
        "textdump menu.txt\n"
        "tap 5\n"
        "wait 1s\n";
    ASSERT_EQ(run(script, "--text-dump end.txt"), 0) << errors();
    const std::vector<std::string> m = dump("menu.txt");
    ASSERT_EQ(m.size(), 25u);
    EXPECT_EQ(m[10], std::string(27, ' ') + "1. Design layout.");
    EXPECT_EQ(m[19], std::string(27, ' ') + "Enter function number :");
    for (const std::string& line : dump("end.txt")) EXPECT_EQ(line, "");
}

}  // namespace
