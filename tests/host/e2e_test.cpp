// The real programs, headless: a script in, the PNG, the text dump, the
// saved files and the exit status out. The CGA program against the EGA
// program on the same keys (a session that draws a track, places a pad and
// a text and saves leaves the same file in both), and the CGA program's
// own ways in a real run: a pop-up closed gives back every pixel, zoom 7
// with its cursor bound, the solid buttons of symbol creation.
#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using e2e::Picture;

using EndToEnd = e2e::ProgramRun;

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
        << errors();
    std::vector<std::string> text = dump("menu.txt");
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text[5], std::string(30, ' ') + "\u2551VORTEL - MAINMENU\u2551");
    EXPECT_EQ(text[10], std::string(27, ' ') + "1. Design layout.");
    EXPECT_EQ(text[14], std::string(27, ' ') + "5. Exit to DOS.");
    EXPECT_EQ(text[19], std::string(27, ' ') + "Enter function number :");
    EXPECT_EQ(text[0], "");
    EXPECT_EQ(text[24], "");

    // The title: the frame at the screen's edge and the name, on black.
    Picture p;
    ASSERT_TRUE(screenshot("title.png", &p));
    ASSERT_EQ(p.w, 640);
    ASSERT_EQ(p.h, 350);
    EXPECT_NE(p.at(0, 0), 0u);
    EXPECT_EQ(p.at(2, 2), 0u);
    // The menu: white on blue text.
    ASSERT_TRUE(screenshot("menu.png", &p));
    ASSERT_EQ(p.w, 640);
    EXPECT_EQ(p.at(0, 0), 0x0000AAu);
    // After the exit: text mode, cleared.
    text = dump("end.txt");
    ASSERT_EQ(text.size(), 25u);
    for (const std::string& line : text) EXPECT_EQ(line, "");
    EXPECT_EQ(e2e::read_text(dir / "tones.txt"), "# start_us divisor frequency_hz duration_us\n");
}

// In the layout mode: the track editor, a track of one segment drawn with
// the mouse, and back to the top level.
const char* const MOUSE_TRACK =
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
    "wait 1s\n";

// The keys of a session in the layout mode: a two-point track, then the
// functions menu opened by moving the mouse onto its button, closed with
// Esc, and Quit with its two confirmations.
std::string layout_session_script(bool open_menu) {
    // The cursor follows the mouse by its mickeys, whatever the time a pass
    // of the command loop takes in either program.
    std::string s =
        "wait 1s\n"
        "screenshot title.png\n"
        "wait 3s\n"
        "textdump menu.txt\n"
        "tap 1\n"
        "wait 2s\n"
        "textdump start.txt\n" +
        std::string(MOUSE_TRACK) +
        "textdump track.txt\n"
        "screenshot track.png\n";
    if (open_menu) {
        // Up to the button row at the left edge, then right a pixel at a
        // time: the first button touched opens its menu, which then keeps
        // the cursor inside it.
        s += "mouse move -1000 -1000\n"
             "wait 1s\n"
             "textdump before.txt\n";
        for (int i = 0; i < 100; ++i) s += "mouse move 6 0\nwait 50ms\n";
        s += "wait 1s\n"
             "textdump popup.txt\n"
             "tap Esc\n"
             "wait 1s\n"
             "textdump closed.txt\n";
    }
    s += "press LShift\n"
         "tap F10\n"
         "release LShift\n"
         "wait 1s\n"
         "tap Y\n"
         "wait 1s\n"
         "tap Y\n"
         "wait 1s\n"
         "textdump menu2.txt\n"
         "tap 5\n"
         "wait 1s\n";
    return s;
}

TEST_F(EndToEnd, CgaProgramRunsTheEditorWithItsMenus) {
    ASSERT_EQ(run("designer-cga", layout_session_script(true), "--screenshot end.png --text-dump end.txt"), 0)
        << errors();
    // The title: the frame at the screen's edge and the name, on black.
    Picture p;
    ASSERT_TRUE(screenshot("title.png", &p));
    ASSERT_EQ(p.w, 320);
    ASSERT_EQ(p.h, 200);
    EXPECT_NE(p.at(0, 0), 0u);
    EXPECT_EQ(p.at(2, 2), 0u);
    EXPECT_NE(p.at(319, 191), 0u);
    EXPECT_EQ(p.at(100, 195), 0u);  // the message row stays black

    std::vector<std::string> text = dump("menu.txt");
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text[10], std::string(27, ' ') + "1. Design layout.");
    EXPECT_EQ(text[19], std::string(27, ' ') + "Enter function number :");

    // The drawing: the three buttons on the top row, the status line on
    // the message row of the 40-column grid.
    text = dump("start.txt");
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text[24], "A  8.534,  8.534IN \u2666 GRID \u2666 45FIX \u2666 Zm7");
    ASSERT_TRUE(screenshot("track.png", &p));
    ASSERT_EQ(p.w, 320);
    for (int x : {76, 83, 156, 163, 236, 243}) EXPECT_NE(p.at(x, 0), 0u) << x;
    for (int x : {75, 84, 155, 164, 235, 244}) EXPECT_EQ(p.at(x, 0), 0u) << x;
    EXPECT_EQ(p.at(76, 7), p.at(76, 1)) << "the checker repeats every two rows";
    EXPECT_NE(p.at(76, 0), p.at(77, 0));
    text = dump("track.txt");
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text[24], "A 11.000, 10.400IN \u2666 GRID \u2666 45FIX \u2666 Zm7");

    // The functions menu at text column 1, its rows below the button row.
    text = dump("popup.txt");
    ASSERT_EQ(text.size(), 25u);
    const char* rows[] = {"New  Track   F2  ", "Edit Pad     F3  ", "New  Pad     F4  ", "Filing Sys   F9  ",
                          "Block Mode   F10 "};
    const int at[] = {2, 3, 4, 9, 10};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(text[at[i]].substr(2, 17), rows[i]) << at[i];
    // Closed again: the picture under it is back.
    const std::vector<std::string> closed = dump("closed.txt");
    ASSERT_EQ(closed.size(), 25u);
    const std::vector<std::string> before = dump("before.txt");
    ASSERT_EQ(before.size(), 25u);
    EXPECT_NE(before[10], text[10]);
    for (int r = 3; r <= 23; ++r) EXPECT_EQ(closed[r], before[r]) << r;

    // Quit with its two confirmations, the main menu, and the exit to DOS
    // in text mode.
    text = dump("menu2.txt");
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text[10], std::string(27, ' ') + "1. Design layout.");
    text = dump("end.txt");
    ASSERT_EQ(text.size(), 25u);
    for (const std::string& line : text) EXPECT_EQ(line, "");
    ASSERT_TRUE(screenshot("end.png", &p));
    EXPECT_EQ(p.w, 640);
    EXPECT_EQ(p.h, 200);
}

TEST_F(EndToEnd, BothProgramsShowTheSameStatusForTheSameKeys) {
    // Design positions do not depend on the display: at zoom 6 a cursor
    // step is 64 design units in both programs.
    ASSERT_EQ(run("designer-ega", layout_session_script(false), ""), 0) << errors();
    const std::vector<std::string> ega = dump("track.txt");
    ASSERT_EQ(run("designer-cga", layout_session_script(false), ""), 0) << errors();
    const std::vector<std::string> cga = dump("track.txt");
    ASSERT_EQ(ega.size(), 25u);
    ASSERT_EQ(cga.size(), 25u);
    EXPECT_EQ(cga[24], ega[24]);
}

// The CGA program against the EGA program on the same keys.
using CgaSession = e2e::ProgramRun;

// From power-on to the layout mode.
const char* const LAYOUT_MODE =
    "wait 3s\n"
    "tap 1\n"
    "wait 2s\n";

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
    return std::string(LAYOUT_MODE) + MOUSE_TRACK +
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
           "type \"" +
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
    std::string script = std::string(LAYOUT_MODE) + MOUSE_TRACK +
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
    const std::string script = std::string(LAYOUT_MODE) +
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

TEST_F(EndToEnd, BadScriptsAndOptionsFailWithStatusTwo) {
    EXPECT_EQ(run("designer-ega", "wait 1s\nfly away\n", ""), 2);
    EXPECT_NE(errors().find("line 2: unknown command 'fly'"), std::string::npos);
    EXPECT_EQ(run("designer-ega", "", "--aspect 16:9"), 2);
    EXPECT_EQ(run("designer-ega", "", "--drive C=/no/such/directory"), 2);
    EXPECT_EQ(run("designer-ega", "", "--screenshot /no/such/directory/x.png"), 2);
    EXPECT_EQ(run("designer-ega", "", "--time 10:30 --drive C=."), 0);
    EXPECT_EQ(run("designer-ega", "wait 1844674407 s\n", ""), 2);
    EXPECT_NE(errors().find("line 1: a duration is at most 24 hours"), std::string::npos);
    // A directory as the script.
    fs::create_directories(dir / "scripts");
    EXPECT_EQ(run_command("'" VORTEL_BINARY_DIR "/designer-ega' --headless --script scripts"), 2);
    EXPECT_NE(errors().find("cannot read the script scripts"), std::string::npos);
}

} // namespace
