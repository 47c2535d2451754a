// The EGA program headless: the mouse opens the view menu from its button,
// moves to "Border" and clicks; the design border goes.
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "ui/menu.h"

namespace {

using MenuEndToEnd = e2e::ProgramRun;

TEST_F(MenuEndToEnd, ViewMenuOpensOnItsButtonAndItsBorderRowTurnsTheBorderOff) {
    // Layout mode; the mouse (speed 6: 3 mickeys a pixel) to the view
    // button, which opens the menu; 12 rows down to "Border"; a click.
    const std::string script = "wait 3s\n"
                               "tap 1\n"
                               "wait 2s\n"
                               "textdump before.txt\n"
                               "mouse move 490 -600\n"
                               "wait 500ms\n"
                               "textdump open.txt\n"
                               "mouse move 0 505\n"
                               "wait 300ms\n"
                               "mouse click left\n"
                               "wait 1s\n"
                               "textdump after.txt\n";
    ASSERT_EQ(run("designer-ega", script), 0) << errors();

    const std::vector<std::string> before = dump("before.txt");
    const std::vector<std::string> open = dump("open.txt");
    const std::vector<std::string> after = dump("after.txt");
    ASSERT_EQ(before.size(), 25u);
    ASSERT_EQ(open.size(), 25u);
    ASSERT_EQ(after.size(), 25u);
    // The border of the empty design is drawn; the menu is not.
    EXPECT_NE(before[7].find("?????????"), std::string::npos);
    EXPECT_EQ(before[2].size(), 0u);
    // The labels of rows 2 to 15 at column 52 (row 1 has the cursor on it).
    for (int r = 2; r <= VIEW_MENU_ROWS; ++r) {
        const std::string label(view_menu[r - 1].text + 1, 10);
        ASSERT_GE(open[r].size(), 62u) << r;
        EXPECT_EQ(open[r].substr(52, 10), label) << r;
    }
    // Border off, the pop-up gone (only the cursor is left there, as
    // unmatched cells), the buttons still there.
    for (int r = 7; r <= 16; ++r) {
        const std::string cells = after[r].size() > 31 ? after[r].substr(31, 17) : "";
        EXPECT_EQ(cells.find_first_not_of(' '), std::string::npos) << r << ": " << after[r];
    }
    for (int r = 1; r <= 16; ++r) {
        const std::string cells = after[r].size() > 50 ? after[r].substr(50) : "";
        EXPECT_EQ(cells.find_first_not_of(" ?"), std::string::npos) << r << ": " << after[r];
    }
    EXPECT_EQ(after[0], before[0]);
}

}  // namespace
