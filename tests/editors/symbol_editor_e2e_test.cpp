// designer-ega itself, headless from a script: a symbol placed from a
// library file that the test writes, turned and given a text, the design
// saved, loaded back and saved again under another name.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editors/symbol_editor_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SymbolProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vortel-symbol-run-" + std::to_string(::getpid()));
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
    fs::path dir;
};

TEST_F(SymbolProgramRun, PlacedSymbolSurvivesSaveAndLoad) {
    const Bytes body = symbol_test::part_body();
    const Bytes library = symbol_test::library_bytes({{"R12", small_body()}, {"DIP14", body}});
    std::ofstream(dir / "SYMB.LLB", std::ios::binary)
        .write(reinterpret_cast<const char*>(library.data()), std::streamsize(library.size()));
    std::string del12;
    for (int i = 0; i < 12; ++i) del12 += "tap Del\n";
    const std::string script =
        "wait 3s\n"
        "tap 1\n"
        "wait 2s\n"
        "tap F8\n"
        "type \"dip14\\n\"\n"
        "tap Return\n"
        "type \"a3ft\"\n"
        "type \"U7\\n\"\n"
        "tap Esc\n"
        "wait 1s\n"
        "tap F9\n"
        "type \"s\"\n"
        "tap Return\n"
        "wait 2s\n"
        "type \"l\"\n"
        "type \"NEWBOARD\\n\"\n"
        "wait 2s\n"
        "type \"s\"\n" +
        del12 +
        "type \"COPY\\n\"\n"
        "wait 2s\n"
        "tap Esc\n"
        "wait 1s\n"
        "textdump screen.txt\n";
    ASSERT_EQ(run(script), 0) << read_file(dir / "stderr.txt");
    const std::string saved = read_file(dir / "NEWBOARD.PCB");
    const std::string again = read_file(dir / "COPY.PCB");
    ASSERT_FALSE(saved.empty());
    // The design file holds the symbol's definition: its name and body.
    EXPECT_NE(saved.find("DIP14       "), std::string::npos);
    EXPECT_NE(saved.find(std::string(body.begin(), body.end())), std::string::npos);
    // The symbol record: at the snapped start cursor, turned three times and
    // mirrored, with its text.
    const std::string record = {'\xF0', '\x0F', '\xF0', '\x0F', 1, 0, 2, 7, 'U', '7'};
    EXPECT_NE(saved.find(record), std::string::npos);
    // Loaded and saved again, the design is the same, byte for byte.
    EXPECT_EQ(saved, again);
}

} // namespace
