// The EGA program headless from power-on: the main menu's layout mode, a
// pad and a text placed with the function keys, read back from the
// screenshots and the text dump.
#include <cstdint>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

class EditorSession : public e2e::ProgramRun {
protected:
    std::vector<uint32_t> picture(const char* name) {
        e2e::Picture p;
        EXPECT_TRUE(screenshot(name, &p)) << name;
        EXPECT_EQ(p.w, width);
        EXPECT_EQ(p.h, height);
        p.rgb.resize(size_t(width) * size_t(height));
        return p.rgb;
    }
    // Pixels that differ within columns x0..x1 of the drawing area's rows.
    int differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int x1) const {
        int n = 0;
        for (int y = 0; y < drawing_rows; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                n += a[i] != b[i];
            }
        return n;
    }
    void session(const std::string& program);

    int width = 640, height = 350, drawing_rows = 336;
};

// A pad and a text placed from the keyboard appear on the screen.
void EditorSession::session(const std::string& program) {
    const std::string script =
        "wait 3s\n"
        "tap 1\n"         // main menu: design a layout
        "wait 2s\n"
        "tap 1\n"         // zoom 0 around the cursor
        "wait 2s\n"
        "screenshot empty.png\n"
        "tap F4\n"        // New Pad at the cursor
        "wait 1s\n"
        "tap Esc\n"
        "wait 1s\n"
        "screenshot pad.png\n"
        "tap F6\n"        // New Text, straight into typing
        "wait 1s\n"
        "type \"VORTEL\"\n"
        "wait 1s\n"
        "textdump typing.txt\n"
        "tap Return\n"
        "wait 1s\n"
        "type \"s4\"\n"   // size 4
        "wait 1s\n"
        "tap Esc\n"
        "wait 1s\n"
        "screenshot text.png\n"
        "textdump left.txt\n";
    ASSERT_EQ(run(program.c_str(), script), 0) << errors();

    const std::vector<std::string> typing = dump("typing.txt");
    ASSERT_EQ(typing.size(), 25u);
    EXPECT_EQ(typing[24].substr(0, 21), "Editing text : VORTEL");
    const std::vector<std::string> left = dump("left.txt");
    ASSERT_EQ(left.size(), 25u);
    EXPECT_EQ(left[24].find("Editing text"), std::string::npos);

    const std::vector<uint32_t> empty = picture("empty.png");
    const std::vector<uint32_t> pad = picture("pad.png");
    const std::vector<uint32_t> text = picture("text.png");
    // The pad at the centre of the screen; the text of size 4 from its
    // origin there to the right (its first cell reaches a little to the
    // left), drawn normally once the editor has left.
    const int centre = width / 2;
    EXPECT_GT(differences(empty, pad, 0, width - 1), 100);
    EXPECT_GT(differences(pad, text, centre, width - 1), 200);
    EXPECT_EQ(differences(pad, text, 0, centre / 4), 0);
}

TEST_F(EditorSession, EgaProgram) { session("designer-ega"); }

TEST_F(EditorSession, CgaProgram) {
    width = 320;
    height = 200;
    drawing_rows = 192;
    session("designer-cga");
}

} // namespace
