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

TEST_F(EndToEnd, EgaProgramShowsItsStartScreenAndEndsOnAKey) {
    const std::string script =
        "wait 1s\n"
        "screenshot before.png\n"
        "tap Space\n"
        "wait 1s\n";
    ASSERT_EQ(run("designer-ega", script, "--screenshot end.png --text-dump end.txt --tone-log tones.txt"), 0)
        << read_text(dir / "stderr.txt");
    std::vector<std::string> text = lines_of(read_text(dir / "end.txt"));
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text[1], "  VORTEL");
    EXPECT_EQ(text[3], "  The editor's start-up is not built yet.");
    EXPECT_EQ(text[5], "  Press any key to return to DOS.");
    EXPECT_EQ(text[0], "");
    EXPECT_EQ(text[24], "");

    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    ASSERT_TRUE(host::read_png((dir / "end.png").c_str(), &w, &h, &rgb));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 350);
    // "VORTEL" in bright white in the cells of row 1 from column 2; the
    // rest of the screen is black except the other two lines and the cursor.
    int lit = 0, other = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = rgb[y * w + x];
            if (y >= 14 && y < 28 && x >= 16 && x < 64) lit += p == 0xFFFFFF;
            else if (y < 42 || y >= 84) other += p != 0;
        }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(other, 0);
    // The screenshot taken by the script shows the same screen.
    int w2 = 0, h2 = 0;
    std::vector<uint32_t> rgb2;
    ASSERT_TRUE(host::read_png((dir / "before.png").c_str(), &w2, &h2, &rgb2));
    EXPECT_EQ(rgb2, rgb);
    EXPECT_EQ(read_text(dir / "tones.txt"), "# start_us divisor frequency_hz duration_us\n");
}

TEST_F(EndToEnd, CgaProgramRunsTheSameStartScreen) {
    ASSERT_EQ(run("designer-cga", "tap Return\n", "--screenshot end.png --text-dump end.txt"), 0)
        << read_text(dir / "stderr.txt");
    std::vector<std::string> text = lines_of(read_text(dir / "end.txt"));
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text[1], "  VORTEL");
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
