// designer-ega headless from a script: a track drawn with the mouse is
// repeated through block mode, then both tracks are deleted as a block;
// the STATUS INFORMATION screen shows the counts after each step.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

class BlockProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vortel-block-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    int run(const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        const std::string cmd = "cd '" + dir.string() + "' && '" VORTEL_BINARY_DIR
                                "/designer-ega' --headless --script script.txt 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string row(const char* name, size_t n) const {
        const std::vector<std::string> rows = lines_of(dir / name);
        return rows.size() == 25 ? rows[n] : std::string("(no dump)");
    }

    fs::path dir;
};

const std::string TRACKS_ROW = "                         Tracks  ";

TEST_F(BlockProgram, RepeatThenDeleteATrack) {
    const std::string script =
        "wait 3s\n"
        "tap 1\n"
        "wait 2s\n"
        // A track of two points, left to right.
        "tap F2\n"
        "wait 500ms\n"
        "mouse move 60 0\n"
        "wait 500ms\n"
        "tap Return\n"
        "wait 500ms\n"
        "tap Esc\n"
        "wait 1s\n"
        // A box from above right of its end to below left of its start.
        "mouse move 6 -6\n"
        "wait 500ms\n"
        "tap F10\n"
        "wait 1s\n"
        "mouse move -150 30\n"
        "wait 500ms\n"
        "tap Return\n"
        "wait 300ms\n"
        "textdump selected.txt\n"
        "wait 2s\n"
        // The reference point at the cursor, the copy above it.
        "tap O\n"
        "wait 500ms\n"
        "mouse move 0 -60\n"
        "wait 500ms\n"
        "tap R\n"
        "wait 2s\n"
        "tap Esc\n"
        "wait 1s\n"
        "press LShift\n"
        "tap F4\n"
        "release LShift\n"
        "wait 1s\n"
        "textdump repeated.txt\n"
        "tap Space\n"
        "wait 1s\n"
        // A box around both tracks, then Z and Yes.
        "mouse move 220 -60\n"
        "wait 500ms\n"
        "tap F10\n"
        "wait 1s\n"
        "mouse move -200 200\n"
        "wait 500ms\n"
        "tap Return\n"
        "wait 2s\n"
        "press LShift\n"
        "tap Z\n"
        "release LShift\n"
        "wait 500ms\n"
        "textdump confirm.txt\n"
        "tap Y\n"
        "wait 2s\n"
        "press LShift\n"
        "tap F4\n"
        "release LShift\n"
        "wait 1s\n"
        "textdump deleted.txt\n";
    ASSERT_EQ(run(script), 0);
    EXPECT_EQ(row("selected.txt", 24).rfind("Select Block function.", 0), 0u) << row("selected.txt", 24);
    EXPECT_EQ(row("repeated.txt", 11), TRACKS_ROW + "         2           0");
    EXPECT_EQ(row("confirm.txt", 24).rfind("Please confirm. Type (Y)es or (N)o.", 0), 0u);
    EXPECT_EQ(row("deleted.txt", 11), TRACKS_ROW + "         0           0");
}

} // namespace
