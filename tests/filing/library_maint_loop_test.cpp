// The library commands from the keys: Shift+F5, then a, e and U through
// the command loop while a symbol is being created.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "filing/filing.h"
#include "filing/library.h"
#include "filing/library_maintenance.h"
#include "shell/loop_fixture.h"

namespace {

namespace fs = std::filesystem;

class LibraryLoopCommands : public loop_test::LoopTest {
protected:
    void configure() override {
        reset_filing_state();
        shell.symbol_creation_mode = 1;
    }
    void SetUp() override {
        char templ[] = "/tmp/vortel-library-loop-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        LoopTest::SetUp();
        ASSERT_TRUE(pc::dos.map_drive(2, dir.c_str()));
    }
    void TearDown() override {
        LoopTest::TearDown();
        fs::remove_all(dir);
    }
    std::vector<uint8_t> library() const {
        std::ifstream f(fs::path(dir) / "SYMB.LLB", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    static uint16_t word(const std::vector<uint8_t>& b, size_t at) { return load_le16(&b[at]); }
    std::string dir;
};

TEST_F(LibraryLoopCommands, AddEraseAndUpdateFromTheKeys) {
    // A track of two segments, drawn with the track editor.
    cursor_at(4096, 4096);
    tap("F2");
    cursor_at(4416, 4096);
    tap("Return");
    cursor_at(4416, 4416);
    tap("Return");
    tap("Esc");
    ASSERT_EQ(db.track_count, 1);
    const uint32_t size = symbol_body_size();
    ASSERT_EQ(size, 8u + 2 + 5 * 3);

    shifted("F5");
    ASSERT_EQ(shell.active_editor, EDITOR_LIBRARY);
    tap("a");
    EXPECT_TRUE(message_shown(52)) << message_row();
    tap("Return");  // SYMB.LLB, offered
    type("tr1");
    tap("Return");
    EXPECT_TRUE(message_shown(48)) << message_row();
    type("y");
    std::vector<uint8_t> lib = library();
    ASSERT_EQ(lib.size(), LIBRARY_DATA_START + size);
    EXPECT_EQ(word(lib, 4), 1);
    EXPECT_EQ(std::string(lib.begin() + 8, lib.begin() + 20), "TR1         ");
    // The first point relative to the user origin.
    const TrackPoint first = track_point(track_entry(1), 0);
    EXPECT_EQ(int16_t(word(lib, LIBRARY_DATA_START + 10)), first.x() - shell.origin_x);
    EXPECT_EQ(int16_t(word(lib, LIBRARY_DATA_START + 12)), first.y() - shell.origin_y);
    EXPECT_EQ(shell.active_editor, EDITOR_LIBRARY);

    // The same name again is refused.
    tap("a");
    tap("Return");
    type("TR1");
    tap("Return");
    EXPECT_EQ(ui.last_error_number, 53);
    EXPECT_EQ(library(), lib);

    tap("e");
    tap("Return");
    type("tr1");
    tap("Return");
    EXPECT_TRUE(message_shown(82)) << message_row();
    type("y");
    lib = library();
    EXPECT_EQ(word(lib, 4), 0);
    EXPECT_EQ(word(lib, 6), LIBRARY_DATA_START);
    EXPECT_EQ(shell.active_editor, EDITOR_LIBRARY);

    // Update Def without placed symbols: message 16, and the loop ends.
    shifted("U");
    runner.run_for(10000);  // the error's wait and the closing wait
    EXPECT_EQ(ui.last_error_number, 16);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(loop_test::record.quits, 0);
}

} // namespace
