// designer-ega itself, headless from a script: a track drawn, saved,
// loaded and merged through the filing loop; the save-then-load round trip
// byte for byte; a damaged file; Save on a full and on a write-protected
// disk.
#include <cstdint>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

uint16_t word_at(const std::vector<uint8_t>& b, size_t at) {
    return at + 1 < b.size() ? uint16_t(b[at] | (b[at + 1] << 8)) : 0xFFFF;
}

class ProgramFiling : public e2e::ProgramRun {
protected:
    int run(const std::string& script) { return e2e::ProgramRun::run("designer-ega", script); }
};

TEST_F(ProgramFiling, SaveLoadMergeAndTheRoundTrip) {
    const std::string script = std::string(e2e::START_AND_DRAW) +
        // Save under the offered name.
        "tap F9\n"
        "wait 300ms\n"
        "textdump filing.txt\n"
        "tap s\n"
        "wait 300ms\n"
        "tap Return\n"
        "wait 1s\n"
        // Load it back (saved in this visit: no question), then save the
        // loaded design under another name.
        "tap l\n"
        "wait 300ms\n"
        "type \"newboard\"\n"
        "tap Return\n"
        "wait 1s\n"
        "tap s\n"
        "wait 300ms\n"
        "hold Del 3s\n"
        "type \"again\"\n"
        "tap Return\n"
        "wait 1s\n"
        // Merge the first file: two tracks, saved as a third file.
        "type \"M\"\n"
        "wait 300ms\n"
        "type \"newboard\"\n"
        "tap Return\n"
        "wait 1s\n"
        "tap s\n"
        "wait 300ms\n"
        "hold Del 3s\n"
        "type \"merged\"\n"
        "tap Return\n"
        "wait 1s\n"
        "tap Esc\n"
        "wait 1s\n";
    ASSERT_EQ(run(script), 0) << errors();
    EXPECT_EQ(message_row("filing.txt").rfind("Select filing system function.", 0), 0u)
        << message_row("filing.txt");
    const std::vector<uint8_t> first = bytes("NEWBOARD.PCB");
    ASSERT_GE(first.size(), 56u);
    EXPECT_EQ(word_at(first, 4), 1);  // one track
    EXPECT_EQ(first, bytes("AGAIN.PCB"));
    const std::vector<uint8_t> merged = bytes("MERGED.PCB");
    EXPECT_EQ(word_at(merged, 4), 2);
    EXPECT_EQ(merged.size(), first.size() + 1 + 5 * size_t(first[16]));
}

TEST_F(ProgramFiling, DamagedFileFullAndWriteProtectedDisk) {
    std::ofstream(dir / "BAD.PCB", std::ios::binary) << "VRTD\x01";
    const std::string script = std::string(e2e::START_AND_DRAW) +
        "tap F9\n"
        "wait 300ms\n"
        "tap s\n"
        "wait 300ms\n"
        "tap Return\n"
        "wait 1s\n"
        // Merge a damaged file.
        "type \"M\"\n"
        "wait 300ms\n"
        "type \"bad\"\n"
        "tap Return\n"
        "wait 1s\n"
        "textdump damaged.txt\n"
        "wait 5s\n"
        // Save again on a full disk, then on a write-protected one.
        "disk-full 10\n"
        "tap s\n"
        "wait 300ms\n"
        "hold Del 3s\n"
        "type \"newboard\"\n"
        "tap Return\n"
        "wait 20s\n"
        "disk-full off\n"
        "fault C write-protect\n"
        "tap s\n"
        "wait 300ms\n"
        "tap Return\n"
        "wait 1s\n"
        "textdump protected.txt\n"
        "wait 5s\n"
        "fault C none\n"
        "tap Esc\n"
        "wait 1s\n";
    ASSERT_EQ(run(script), 0) << errors();
    EXPECT_EQ(message_row("damaged.txt").rfind("The file was not a valid VORTEL file.", 0), 0u)
        << message_row("damaged.txt");
    EXPECT_EQ(message_row("protected.txt").rfind("Drive and/or disk problem. Abandoned.", 0), 0u)
        << message_row("protected.txt");
    // The file saved first survived both failed saves, and no temporary
    // file is left.
    const std::vector<uint8_t> saved = bytes("NEWBOARD.PCB");
    ASSERT_GE(saved.size(), 56u);
    EXPECT_EQ(word_at(saved, 4), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "NEWBOARD.$$$"));
}

} // namespace
