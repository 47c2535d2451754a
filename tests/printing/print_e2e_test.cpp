// designer-ega headless from a script: a track in a block printed through
// the block prompt (d with the USER DEFAULTS screen, L for the page
// printer), the bytes caught in a print file and decoded by print-decoder.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

class PrintProgram : public e2e::ProgramRun {
protected:
    int run(const std::string& script) { return ProgramRun::run("designer-ega", script, "--printer print.prn"); }
    std::vector<uint8_t> print_file() const { return bytes("print.prn"); }
    // The decoder's first line of output on the printed file.
    std::string decode() const {
        const std::string cmd = "cd '" + dir.string() + "' && '" VORTEL_BINARY_DIR
                                "/print-decoder' print.prn page.png > decoded.txt 2>&1";
        if (std::system(cmd.c_str()) != 0) return "(refused)";
        const std::vector<std::string> lines = dump("decoded.txt");
        return lines.empty() ? std::string() : lines[0];
    }
    std::string row(const char* name, size_t n) const {
        const std::vector<std::string> rows = dump(name);
        return n < rows.size() ? rows[n] : std::string();
    }
};

// The layout mode, a track of two points, and a box around it at the
// block prompt.
const std::string SELECTED =
    "wait 3s\n"
    "tap 1\n"
    "wait 2s\n"
    "tap F2\n"
    "wait 500ms\n"
    "mouse move 60 0\n"
    "wait 500ms\n"
    "tap Return\n"
    "wait 500ms\n"
    "tap Esc\n"
    "wait 1s\n"
    "mouse move 6 -6\n"
    "wait 500ms\n"
    "tap F10\n"
    "wait 1s\n"
    "mouse move -150 30\n"
    "wait 500ms\n"
    "tap Return\n"
    "wait 1s\n";

bool starts_with(const std::vector<uint8_t>& v, std::initializer_list<uint8_t> head) {
    return v.size() >= head.size() && std::equal(head.begin(), head.end(), v.begin());
}
bool ends_with(const std::vector<uint8_t>& v, std::initializer_list<uint8_t> tail) {
    return v.size() >= tail.size() && std::equal(tail.begin(), tail.end(), v.end() - long(tail.size()));
}

TEST_F(PrintProgram, DraftPrintAfterTheUserDefaultsScreen) {
    ASSERT_EQ(run(SELECTED +
                  "tap d\n"
                  "wait 1s\n"
                  "textdump defaults.txt\n"
                  "tap Return\n"
                  "wait 30s\n"
                  "textdump after.txt\n"),
              0);
    EXPECT_NE(row("defaults.txt", 1).find("USER DEFAULTS"), std::string::npos) << row("defaults.txt", 1);
    const std::vector<uint8_t> bytes = print_file();
    EXPECT_TRUE(starts_with(bytes, {0x1B, '@', 0x1B, 'J', 1, 0x0D}));
    EXPECT_TRUE(ends_with(bytes, {0x0C, 0x1B, '@'}));
    EXPECT_NE(decode().find("9-pin"), std::string::npos) << decode();
}

TEST_F(PrintProgram, EscOnTheUserDefaultsScreenPrintsNothing) {
    ASSERT_EQ(run(SELECTED +
                  "tap d\n"
                  "wait 1s\n"
                  "tap Esc\n"
                  "wait 20s\n"),
              0);
    EXPECT_TRUE(print_file().empty());
}

TEST_F(PrintProgram, PagePrintWithL) {
    ASSERT_EQ(run(SELECTED +
                  "press LShift\n"
                  "tap L\n"
                  "release LShift\n"
                  "wait 5s\n"),
              0);
    const std::vector<uint8_t> bytes = print_file();
    EXPECT_TRUE(starts_with(bytes, {0x1B, '*', 't', '3', '0', '0', 'R', 0x1B, '*', 'r', '0', 'A'}));
    EXPECT_TRUE(ends_with(bytes, {0x1B, '*', 'r', 'B', 0x0C}));
    EXPECT_NE(decode().find("300"), std::string::npos) << decode();
}

TEST_F(PrintProgram, PrinterOffEndsAtTheBlockPrompt) {
    ASSERT_EQ(run(SELECTED +
                  "printer off\n"
                  "tap d\n"
                  "wait 1s\n"
                  "tap Return\n"
                  "wait 200s\n"
                  "printer ready\n"
                  "press LShift\n"
                  "tap L\n"
                  "release LShift\n"
                  "wait 5s\n"),
              0);
    // Nothing of the dot-matrix print reached the paper; the prompt took
    // the page print afterwards.
    const std::vector<uint8_t> bytes = print_file();
    EXPECT_TRUE(starts_with(bytes, {0x1B, '*', 't', '3', '0', '0', 'R'}));
}

} // namespace
