// The real programs, headless: a script in, the PNG, the text dump and the
// exit status out.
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
        "textdump start.txt\n"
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
