// The CGA program against the EGA program on the same keys: a session that
// draws a track, places a pad and a text and saves leaves the same file in
// both; the long text scrolls the message row alike. And the CGA program's
// own ways in a real run: a pop-up menu opened and closed gives back every
// pixel under it, zoom 7 with its cursor bound, the solid buttons of
// symbol creation.
#include <cstdint>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using e2e::Picture;
using CgaSession = e2e::ProgramRun;

uint16_t word_at(const std::vector<uint8_t>& b, size_t at) {
    return at + 1 < b.size() ? uint16_t(b[at] | (b[at + 1] << 8)) : 0xFFFF;
}

// 30 characters: typed after "Editing text : " (15 columns) they pass
// column 38 of the message row, which then scrolls left by 7 cells.
constexpr const char* LONG_TEXT = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";

// Layout mode; the mouse moves the cursor by its mickeys, which at the
// start zoom are the same design distances in both programs (64 design
// units a pixel), and the grid snaps the items to the same points.
std::string session_script() {
    return std::string(
               "wait 3s\n"
               "tap 1\n"
               "wait 2s\n"
               // A track of one segment.
               "tap F2\n"
               "wait 1s\n"
               "mouse move 60 0\n"
               "wait 1s\n"
               "tap Return\n"
               "wait 1s\n"
               "mouse move 0 -45\n"
               "wait 1s\n"
               "tap Return\n"
               "wait 1s\n"
               "tap Esc\n"
               "wait 1s\n"
               "textdump track.txt\n"
               // A pad elsewhere.
               "mouse move -90 30\n"
               "wait 1s\n"
               "tap F4\n"
               "wait 1s\n"
               "tap Esc\n"
               "wait 1s\n"
               "textdump pad.txt\n"
               // A text elsewhere again, typed past the end of the row.
               "mouse move 0 60\n"
               "wait 1s\n"
               "tap F6\n"
               "wait 1s\n"
               "type \"") +
           LONG_TEXT +
           "\"\n"
           "wait 4s\n"
           "textdump typing.txt\n"
           "tap Return\n"
           "wait 1s\n"
           "tap Esc\n"
           "wait 1s\n"
           "textdump text.txt\n"
           // Save under the offered name, and leave the filing loop.
           "tap F9\n"
           "wait 300ms\n"
           "tap s\n"
           "wait 300ms\n"
           "tap Return\n"
           "wait 1s\n"
           "tap Esc\n"
           "wait 1s\n"
           "textdump saved.txt\n";
}

TEST_F(CgaSession, TrackPadAndTextSaveTheSameFileAsTheEgaProgram) {
    const char* dumps[] = {"track.txt", "pad.txt", "typing.txt", "text.txt", "saved.txt"};
    ASSERT_EQ(run("designer-ega", session_script()), 0) << errors();
    const std::vector<uint8_t> ega = bytes("NEWBOARD.PCB");
    std::vector<std::string> ega_rows;
    for (const char* d : dumps) ega_rows.push_back(message_row(d));
    std::filesystem::remove(dir / "NEWBOARD.PCB");

    ASSERT_EQ(run("designer-cga", session_script()), 0) << errors();
    const std::vector<uint8_t> cga = bytes("NEWBOARD.PCB");
    ASSERT_GE(cga.size(), 8u);
    EXPECT_EQ(word_at(cga, 4), 1) << "one track";
    EXPECT_EQ(word_at(cga, 6), 1) << "one pad";
    EXPECT_EQ(word_at(cga, 8), 1) << "one text";
    EXPECT_NE(std::string(cga.begin(), cga.end()).find(LONG_TEXT), std::string::npos);
    EXPECT_EQ(cga, ega);

    // The same message row after each step: the items stand at the same
    // design positions. (While typing, the text cursor's cell is left out:
    // the underline of an 8 x 14 cell is no character of the dump.)
    for (size_t i = 0; i < ega_rows.size(); ++i) {
        if (std::string(dumps[i]) == "typing.txt")
            EXPECT_EQ(message_row(dumps[i]).substr(0, 38), ega_rows[i].substr(0, 38));
        else
            EXPECT_EQ(message_row(dumps[i]), ega_rows[i]) << dumps[i];
    }
    EXPECT_EQ(message_row("track.txt"), "A 11.000, 10.400IN \u2666 GRID \u2666 45FIX \u2666 Zm7");
    EXPECT_EQ(message_row("text.txt"), "A  7.100,  6.700IN \u2666 GRID \u2666 45FIX \u2666 Zm7");
    // The row scrolled left once the typing reached column 38: the prompt's
    // first 7 characters have left it, the text cursor (an underline) stays
    // at column 38.
    const std::string typed = std::string("Editing text : ") + LONG_TEXT;
    EXPECT_EQ(message_row("typing.txt"), typed.substr(7) + "_");
}

// The view menu over the drawing, opened from its button and closed with
// Esc; the cursor is then taken back to where it stood for the first
// picture.
TEST_F(CgaSession, APopUpOpenedAndClosedGivesBackEveryPixel) {
    std::string script =
        "wait 3s\n"
        "tap 1\n"
        "wait 2s\n"
        "tap F2\n"
        "wait 1s\n"
        "mouse move 60 0\n"
        "wait 1s\n"
        "tap Return\n"
        "wait 1s\n"
        "mouse move 0 -45\n"
        "wait 1s\n"
        "tap Return\n"
        "wait 1s\n"
        "tap Esc\n"
        "wait 1s\n"
        "mouse move -1000 -1000\n"
        "wait 1s\n"
        "screenshot before.png\n"
        "textdump before.txt\n";
    // Right along the top row a pixel at a time up to the third button.
    for (int i = 0; i < 240; ++i) script += "mouse move 3 0\nwait 20ms\n";
    script +=
        "wait 1s\n"
        "screenshot open.png\n"
        "textdump open.txt\n"
        "tap Esc\n"
        "wait 1s\n"
        "mouse move -1000 -1000\n"
        "wait 1s\n"
        "screenshot closed.png\n"
        "textdump closed.txt\n";
    ASSERT_EQ(run("designer-cga", script), 0) << errors();
    Picture before, open, closed;
    ASSERT_TRUE(screenshot("before.png", &before));
    ASSERT_TRUE(screenshot("open.png", &open));
    ASSERT_TRUE(screenshot("closed.png", &closed));
    ASSERT_EQ(before.w, 320);
    ASSERT_EQ(before.h, 200);
    int opened = 0;
    for (size_t i = 0; i < before.rgb.size(); ++i) opened += open.rgb[i] != before.rgb[i];
    EXPECT_GT(opened, 1000) << "the menu was shown";
    EXPECT_EQ(message_row("closed.txt"), message_row("before.txt"));
    int left = 0;
    for (size_t i = 0; i < before.rgb.size(); ++i) left += closed.rgb[i] != before.rgb[i];
    EXPECT_EQ(left, 0);
}

// Zoom 7 is the CGA program's own: key "8" and "u" from zoom 6 reach it
// (the EGA program ignores "8"), and there the cursor stops at column 255:
// pushed far to the right and then 100 pixels back, it stands at column
// 155, 3456 design units from the view's left edge at -16384.
TEST_F(CgaSession, KeyEightGivesZoomSevenWhereTheCursorStopsAtColumn255) {
    const std::string script =
        "wait 3s\n"
        "tap 1\n"
        "wait 2s\n"
        "tap 8\n"
        "wait 1s\n"
        "textdump eight.txt\n"
        "mouse move 2000 0\n"
        "wait 1s\n"
        "mouse move -300 0\n"
        "wait 1s\n"
        "textdump back.txt\n"
        "tap 7\n"
        "wait 1s\n"
        "textdump seven.txt\n"
        "tap u\n"
        "wait 1s\n"
        "textdump up.txt\n";
    ASSERT_EQ(run("designer-cga", script), 0) << errors();
    EXPECT_EQ(message_row("eight.txt"), "A  8.534,  8.534IN \u2666 GRID \u2666 45FIX \u2666 Zm8");
    EXPECT_EQ(message_row("back.txt"), "A  7.200,  8.534IN \u2666 GRID \u2666 45FIX \u2666 Zm8");
    EXPECT_EQ(message_row("seven.txt"), "A  7.200,  8.534IN \u2666 GRID \u2666 45FIX \u2666 Zm7");
    EXPECT_EQ(message_row("up.txt"), "A  7.200,  8.534IN \u2666 GRID \u2666 45FIX \u2666 Zm8");

    ASSERT_EQ(run("designer-ega", script), 0) << errors();
    EXPECT_EQ(message_row("eight.txt"), "A  8.534,  8.534IN \u2666 GRID \u2666 45FIX \u2666 Zm7");
}

// In symbol-creation mode the three buttons are solid colour 3 (the
// checker of the other modes is tested with the layout session above).
TEST_F(CgaSession, ButtonsAreSolidInSymbolCreationMode) {
    const std::string script =
        "wait 3s\n"
        "tap 3\n"
        "wait 2s\n"
        "screenshot symbol.png\n";
    ASSERT_EQ(run("designer-cga", script), 0) << errors();
    Picture p;
    ASSERT_TRUE(screenshot("symbol.png", &p));
    ASSERT_EQ(p.w, 320);
    for (int x0 : {76, 156, 236}) {
        // Colour 3 of scheme 4: white.
        const uint32_t c = 0xFFFFFF;
        for (int y = 0; y < 8; ++y)
            for (int x = x0; x < x0 + 8; ++x) EXPECT_EQ(p.at(x, y), c) << x << "," << y;
        EXPECT_EQ(p.at(x0 - 1, 0), 0u) << x0;
        EXPECT_EQ(p.at(x0 + 8, 0), 0u) << x0;
    }
}

}  // namespace
