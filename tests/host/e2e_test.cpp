// The real programs, headless: a script in, the PNG, the text dump and the
// exit status out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/screen.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string line;
    while (std::getline(ss, line)) out.push_back(line);
    return out;
}

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vortel-e2e-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a program in dir with the options; returns its exit status.
    int run(const char* program, const std::string& script, const std::string& options) {
        std::ofstream(dir / "script.txt") << script;
        std::string cmd = "cd '" + dir.string() + "' && '" VORTEL_BINARY_DIR "/" + program +
                          "' --headless --script script.txt " + options + " 2> stderr.txt";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
};

TEST_F(EndToEnd, EgaProgramShowsItsTitleAndMainMenuAndExitsToDos) {
    const std::string script =
        "wait 1s\n"
        "screenshot title.png\n"
        "wait 2s\n"
        "textdump menu.txt\n"
        "screenshot menu.png\n"
        "tap 5\n"
        "wait 1s\n";
    ASSERT_EQ(run("designer-ega", script, "--screenshot end.png --text-dump end.txt --tone-log tones.txt"), 0)
        << read_text(dir / "stderr.txt");
    std::vector<std::string> text = lines_of(read_text(dir / "menu.txt"));
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text[5], std::string(30, ' ') + "\u2551VORTEL - MAINMENU\u2551");
    EXPECT_EQ(text[10], std::string(27, ' ') + "1. Design layout.");
    EXPECT_EQ(text[14], std::string(27, ' ') + "5. Exit to DOS.");
    EXPECT_EQ(text[19], std::string(27, ' ') + "Enter function number :");
    EXPECT_EQ(text[0], "");
    EXPECT_EQ(text[24], "");

    // The title: the frame at the screen's edge and the name, on black.
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    ASSERT_TRUE(host::read_png((dir / "title.png").c_str(), &w, &h, &rgb));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 350);
    EXPECT_NE(rgb[0], 0u);
    EXPECT_EQ(rgb[2 * w + 2], 0u);
    // The menu: white on blue text.
    ASSERT_TRUE(host::read_png((dir / "menu.png").c_str(), &w, &h, &rgb));
    ASSERT_EQ(w, 640);
    EXPECT_EQ(rgb[0], 0x0000AAu);
    // After the exit: text mode, cleared.
    text = lines_of(read_text(dir / "end.txt"));
    ASSERT_EQ(text.size(), 25u);
    for (const std::string& line : text) EXPECT_EQ(line, "");
    EXPECT_EQ(read_text(dir / "tones.txt"), "# start_us divisor frequency_hz duration_us\n");
}

TEST_F(EndToEnd, CgaProgramStopsAtStartUpWithAMessage) {
    ASSERT_EQ(run("designer-cga", "tap Return\n", "--screenshot end.png --text-dump end.txt"), 0)
        << read_text(dir / "stderr.txt");
    std::vector<std::string> text = lines_of(read_text(dir / "end.txt"));
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text[1], "  VORTEL");
    EXPECT_EQ(text[3], "  The CGA display back-end is not complete: the editor cannot start.");
    EXPECT_EQ(text[5], "  Press any key to return to DOS.");
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    ASSERT_TRUE(host::read_png((dir / "end.png").c_str(), &w, &h, &rgb));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 200);
}

TEST_F(EndToEnd, BadScriptsAndOptionsFailWithStatusTwo) {
    EXPECT_EQ(run("designer-ega", "wait 1s\nfly away\n", ""), 2);
    EXPECT_NE(read_text(dir / "stderr.txt").find("line 2: unknown command 'fly'"), std::string::npos);
    EXPECT_EQ(run("designer-ega", "", "--aspect 16:9"), 2);
    EXPECT_EQ(run("designer-ega", "", "--drive C=/no/such/directory"), 2);
    EXPECT_EQ(run("designer-ega", "", "--screenshot /no/such/directory/x.png"), 2);
    EXPECT_EQ(run("designer-ega", "", "--time 10:30 --drive C=."), 0);
    EXPECT_EQ(run("designer-ega", "wait 1844674407 s\n", ""), 2);
    EXPECT_NE(read_text(dir / "stderr.txt").find("line 1: a duration is at most 24 hours"), std::string::npos);
    // A directory as the script.
    fs::create_directories(dir / "scripts");
    const std::string cmd = "cd '" + dir.string() + "' && '" VORTEL_BINARY_DIR
                            "/designer-ega' --headless --script scripts 2> stderr.txt";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    EXPECT_NE(read_text(dir / "stderr.txt").find("cannot read the script scripts"), std::string::npos);
}

} // namespace
