// Runs of the real programs, headless: a fixture with a directory of its
// own for each test, the run of a program there from a script, and readers
// for what the run leaves behind (text dumps, screenshots, files).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/screen.h"

namespace e2e {

namespace fs = std::filesystem;

// Layout mode, then a track of two points drawn with the track editor.
inline const char* const START_AND_DRAW =
    "wait 3s\n"
    "tap 1\n"
    "wait 2s\n"
    "tap F2\n"
    "wait 500ms\n"
    "hold Right 800ms\n"
    "wait 300ms\n"
    "tap Return\n"
    "wait 300ms\n"
    "tap Esc\n"
    "wait 500ms\n";

inline std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string line;
    while (std::getline(ss, line)) out.push_back(line);
    return out;
}

// A screenshot as 0xRRGGBB pixels, row by row.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(w) + size_t(x)]; }
};

class ProgramRun : public ::testing::Test {
  protected:
    void SetUp() override {
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("vortel-e2e-" + std::to_string(::getpid()) + "-" +
                                           t->test_suite_name() + "-" + t->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program (a file name in the build directory) headless in
    // dir with the script and the options; its stderr goes to stderr.txt.
    // Returns the exit status, or -1 when it did not exit.
    int run(const char* program, const std::string& script, const std::string& options = "") {
        std::ofstream(dir / "script.txt") << script;
        return run_command("'" VORTEL_BINARY_DIR "/" + std::string(program) +
                           "' --headless --script script.txt " + options);
    }
    // Any command line, run in dir with its stderr to stderr.txt.
    int run_command(const std::string& command) {
        const std::string cmd = "cd '" + dir.string() + "' && " + command + " 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string text(const char* name) const { return read_text(dir / name); }
    std::vector<uint8_t> bytes(const char* name) const { return read_bytes(dir / name); }
    std::string errors() const { return text("stderr.txt"); }
    // A text dump's rows.
    std::vector<std::string> dump(const char* name) const { return lines_of(text(name)); }
    // A text dump's bottom row (the message row).
    std::string message_row(const char* name) const {
        const std::vector<std::string> rows = dump(name);
        return rows.size() == 25 ? rows[24] : std::string("(no dump)");
    }
    bool screenshot(const char* name, Picture* p) const {
        return host::read_png((dir / name).c_str(), &p->w, &p->h, &p->rgb);
    }

    fs::path dir;
};

}  // namespace e2e
