// designer-ega headless from a script: Shift+F2 and Shift+F1 open the two
// settings screens from the command loop, their changes outlive Esc, option
// A keeps them in USER.DEF across the next mode entry and the others do not.
#include <cstring>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "settings/settings.h"

namespace {

std::string spaces(size_t n) { return std::string(n, ' '); }

constexpr const char* OPEN_USER_DEFAULTS = "press LShift\ntap F2\nrelease LShift\nwait 1s\n";
constexpr const char* OPEN_DRAWING_DEFAULTS = "press LShift\ntap F1\nrelease LShift\nwait 1s\n";
// The full block (code 0xDB) in UTF-8.
constexpr const char* BLOCK = "\u2588";

class SettingsScreensRun : public e2e::ProgramRun {
protected:
    int run(const std::string& script) { return ProgramRun::run("designer-ega", script); }
    // The 25 rows of a text dump (empty ones where it is short).
    std::vector<std::string> dump(const char* name) const {
        std::vector<std::string> rows = ProgramRun::dump(name);
        rows.resize(25);
        return rows;
    }
    std::vector<uint8_t> user_def() const { return bytes("USER.DEF"); }
};

TEST_F(SettingsScreensRun, UserDefaultsChangesStayAfterEscAndOnlySavedOnesOutliveAModeEntry) {
    const std::string script = std::string("wait 3s\ntap 1\nwait 1s\n") + OPEN_USER_DEFAULTS +
                               "textdump first.txt\n"
                               "tap c\ntap e\ntap g\n"
                               "tap Esc\nwait 1s\n"
                               "textdump view.txt\n" +
                               OPEN_USER_DEFAULTS +
                               "textdump again.txt\n"
                               "tap a\nwait 500ms\n"
                               "textdump saved.txt\n"
                               "tap c\ntap Return\nwait 1s\n"
                               // Quit to the main menu and enter layout design again.
                               "press LShift\ntap F10\nrelease LShift\nwait 1s\n"
                               "tap y\nwait 1s\n"
                               "textdump menu.txt\n"
                               "tap 1\nwait 1s\n" +
                               OPEN_USER_DEFAULTS + "textdump reloaded.txt\n";
    ASSERT_EQ(run(script), 0) << errors();

    const std::vector<std::string> first = dump("first.txt");
    EXPECT_EQ(first[1], spaces(26) + "\u2551USER DEFAULTS SCREEN\u2551");
    EXPECT_EQ(first[5], spaces(21) + "C.Select pickup distance : 2\"");
    EXPECT_EQ(first[7], spaces(21) + "E.Select printer type    : WIDE   (LF=1/216) 9  PIN");
    EXPECT_EQ(first[9], spaces(21) + "G.Select cursor size     : 5");
    EXPECT_EQ(first[24], "Select option or <RETURN> to continue.");

    // Back in the graphics view.
    EXPECT_EQ(dump("view.txt")[1].find("USER DEFAULTS"), std::string::npos);

    // Esc undid nothing.
    const std::vector<std::string> again = dump("again.txt");
    EXPECT_EQ(again[5], spaces(21) + "C.Select pickup distance : 3\"");
    EXPECT_EQ(again[7], spaces(21) + "E.Select printer type    : NARROW (LF=1/216) 9  PIN");
    EXPECT_EQ(again[9], spaces(21) + "G.Select cursor size     : 8");
    EXPECT_EQ(dump("saved.txt")[24], "Select option or <RETURN> to continue.");

    const std::vector<uint8_t> f = user_def();
    ASSERT_EQ(f.size(), USER_DEFAULTS_FILE_SIZE);
    EXPECT_EQ(std::memcmp(f.data(), "TARV", 4), 0);
    UserDefaults u;
    std::memcpy(&u, f.data() + 4, sizeof u);
    EXPECT_EQ(u.pickup_distance, 3);
    EXPECT_EQ(u.paper_width, PAPER_WIDTH_NARROW);
    EXPECT_EQ(u.cursor_size_default, 8);
    EXPECT_EQ(u.cursor_size, 8);

    EXPECT_EQ(dump("menu.txt")[10], spaces(27) + "1. Design layout.");
    // The mode entry read USER.DEF: the unsaved fourth inch is gone.
    const std::vector<std::string> reloaded = dump("reloaded.txt");
    EXPECT_EQ(reloaded[5], spaces(21) + "C.Select pickup distance : 3\"");
    EXPECT_EQ(reloaded[9], spaces(21) + "G.Select cursor size     : 8");
}

TEST_F(SettingsScreensRun, DrawingDefaultsMarkerAndValuesOutliveLeaving) {
    const std::string script = std::string("wait 3s\ntap 1\nwait 1s\n") + OPEN_DRAWING_DEFAULTS +
                               "textdump first.txt\n"
                               "tap Right\n"
                               "press KpPlus\nwait 30 ticks\nrelease KpPlus\nwait 500ms\n"
                               "tap Down\nwait 500ms\n"
                               "press KpMinus\nwait 30 ticks\nrelease KpMinus\n"
                               "tap Esc\nwait 1s\n"
                               "textdump view.txt\n" +
                               OPEN_DRAWING_DEFAULTS + "textdump again.txt\n";
    ASSERT_EQ(run(script), 0) << errors();

    const std::vector<std::string> first = dump("first.txt");
    EXPECT_EQ(first[1], spaces(28) + "\u2551DRAWING DEFAULTS SCREEN\u2551");
    EXPECT_EQ(first[3], spaces(22) + "Track widths   Pad widths  (THOU)");
    // The marker at the first track width from program start.
    EXPECT_EQ(first[5], spaces(24) + " 1." + BLOCK + "  2" + BLOCK + "     1.  10      1.   6");
    EXPECT_EQ(first[20], spaces(25) + "Auto via : 16.  35     16.  19");
    EXPECT_EQ(first[24], "Use arrows to move, +/- to modify or press RETURN to resume.");

    EXPECT_EQ(dump("view.txt")[1].find("DRAWING DEFAULTS"), std::string::npos);

    // Outside size 1 went up from 2 by about seven paces, outside size 2
    // down from 3 to one above its hole (1): 2, shown as 10 thou.
    const std::vector<std::string> again = dump("again.txt");
    ASSERT_GE(again[5].size(), 43u);
    EXPECT_EQ(again[5].substr(0, 40), spaces(24) + " 1.   2      1. ");
    const int thou = std::stoi(again[5].substr(40, 3));
    EXPECT_GE(thou, 35);  // v 8
    EXPECT_LE(thou, 44);  // v 10
    EXPECT_EQ(again[6], spaces(24) + " 2.  10      2." + BLOCK + " 10" + BLOCK + "     2.   6");
}

}  // namespace
