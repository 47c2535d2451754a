// The EGA program headless: the mouse opens the view menu from its button,
// moves to "Border" and clicks; the design border goes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

}  // namespace

TEST(MenuEndToEnd, ViewMenuOpensOnItsButtonAndItsBorderRowTurnsTheBorderOff) {
    const fs::path dir = fs::temp_directory_path() / ("vortel-menu-e2e-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Layout mode; the mouse (speed 6: 3 mickeys a pixel) to the view
    // button, which opens the menu; 12 rows down to "Border"; a click.
    std::ofstream(dir / "script.txt") << "wait 3s\n"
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
    const std::string cmd = "cd '" + dir.string() + "' && '" VORTEL_BINARY_DIR
                            "/designer-ega' --headless --script script.txt 2> stderr.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::vector<std::string> before = lines_of(dir / "before.txt");
    const std::vector<std::string> open = lines_of(dir / "open.txt");
    const std::vector<std::string> after = lines_of(dir / "after.txt");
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
    fs::remove_all(dir);
}
