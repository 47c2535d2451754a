// The one-line editor driven through the emulated keyboard, and the
// bottom-row text routines under it.
#include <cstring>
#include <string>

#include "pc/mouse.h"
#include "ui/ui_fixture.h"

namespace {

constexpr const char* PROMPT = "Editing text :";  // message 41, answer column 15

}  // namespace

class LineEditorTest : public UiTest {
protected:
    // Message 41 and an editor state from its answer column.
    void begin(const std::string& text, uint8_t max) {
        show_message(41);
        LineEditState& s = ui.line_edit;
        s.line_edit_column = ui.answer_column;
        s.line_edit_length = uint8_t(text.size());
        s.line_edit_max = max;
        std::memcpy(s.line_edit_buffer, text.data(), text.size());
    }
    // One step of a navigation key: held briefly, then left alone for
    // longer than the editor's step pause.
    void step(const char* name, int times = 1) {
        for (int i = 0; i < times; ++i) {
            press(name, 10 * MS);
            at += 300 * MS;
        }
    }
    static std::string text() {
        return std::string(reinterpret_cast<const char*>(ui.line_edit.line_edit_buffer),
                           ui.line_edit.line_edit_length);
    }
};

TEST_F(LineEditorTest, InsertDeleteAndBackspaceInTheMiddle) {
    begin("ABCDE", 20);
    step("Right", 2);
    type("x");
    press("Del");
    press("Backspace");
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), "ABDE");
    EXPECT_EQ(ui.line_edit.line_edit_index, 2);
    EXPECT_EQ(ui.line_edit.line_edit_column, 17);
    EXPECT_EQ(message_row(), std::string(PROMPT) + " ABDE");
    EXPECT_EQ(beeps(), 0);
}

TEST_F(LineEditorTest, EscReturnsCancelledWithTheChangedText) {
    begin("abc", 20);
    type("Z");
    press("Esc");
    EXPECT_FALSE(edit_line());
    EXPECT_EQ(text(), "Zabc");
    EXPECT_EQ(message_row(), std::string(PROMPT) + " Zabc");
}

TEST_F(LineEditorTest, RefusalsBeepAndChangeNothing) {
    begin("ab", 20);
    press("Backspace");  // index 0
    step("Right", 2);
    press("Del");        // at the end of the text
    step("Right");       // nothing beyond the end
    type("c");
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(beeps(), 2);
}

TEST_F(LineEditorTest, KeypadColumnsStepLeftAndRight) {
    begin("ABCD", 20);
    step("PgDn");
    step("PgUp");   // index 2
    step("Home");   // 1
    type("X");      // AXBCD, index 2
    step("End");    // 1
    type("Y");      // AYXBCD
    step("Up");     // does nothing
    step("Down");
    type("Z");
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), "AYZXBCD");
}

TEST_F(LineEditorTest, TypingAtColumn38ScrollsTheWholeRowWithThePrompt) {
    begin("", 250);
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123";
    type(typed);
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), typed);
    EXPECT_EQ(ui.line_edit.line_edit_column, 38);
    // 23 characters fit in columns 15 to 37; the other 7 scrolled the row.
    EXPECT_EQ(message_row(), (std::string(PROMPT) + " " + typed).substr(7));
}

TEST_F(LineEditorTest, LongTextIsShownUpToColumn38AndScrollsOneCellAStep) {
    std::string t;
    for (int i = 0; i < 60; ++i) t += char('A' + i % 26);
    begin(t, 250);
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(message_row(), std::string(PROMPT) + " " + t.substr(0, 24));

    // Column 15 + 23 = 38 after 23 steps; two more steps scroll by two.
    SetUp();
    begin(t, 250);
    step("Right", 25);
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(ui.line_edit.line_edit_index, 25);
    EXPECT_EQ(ui.line_edit.line_edit_column, 38);
    EXPECT_EQ(message_row(), (std::string(PROMPT) + " " + t.substr(0, 26)).substr(2));
}

TEST_F(LineEditorTest, RemovalsBringTheTextBeyondTheRowIntoColumn38) {
    std::string t;
    for (int i = 0; i < 60; ++i) t += char('A' + i % 26);
    // Delete at the start: columns 15 to 38 show the text from index 1.
    begin(t, 250);
    press("Del");
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(message_row(), std::string(PROMPT) + " " + t.substr(1, 24));

    // Backspace in a scrolled row: the cursor moves back to column 37 and
    // column 38 takes the character after the one under the cursor.
    SetUp();
    begin(t, 250);
    step("Right", 30);  // index 30 at column 38, row scrolled by 7
    press("Backspace");
    press("Return");
    EXPECT_TRUE(edit_line());
    const std::string edited = t.substr(0, 29) + t.substr(30);
    EXPECT_EQ(text(), edited);
    EXPECT_EQ(ui.line_edit.line_edit_index, 29);
    EXPECT_EQ(ui.line_edit.line_edit_column, 37);
    EXPECT_EQ(message_row(), (std::string(PROMPT) + " " + edited).substr(7, 39));
}

TEST_F(LineEditorTest, InsertingAtColumn38InsideTheTextShowsTheNextCharacter) {
    std::string t;
    for (int i = 0; i < 30; ++i) t += char('a' + i % 26);
    begin(t, 250);
    step("Right", 23);  // index 23 at column 38
    type("#");
    press("Return");
    EXPECT_TRUE(edit_line());
    const std::string edited = t.substr(0, 23) + "#" + t.substr(23);
    EXPECT_EQ(text(), edited);
    EXPECT_EQ(ui.line_edit.line_edit_index, 24);
    EXPECT_EQ(ui.line_edit.line_edit_column, 38);
    // The row scrolled by one; column 38 shows the character under the
    // cursor.
    EXPECT_EQ(message_row(), (std::string(PROMPT) + " " + edited).substr(1, 39));
}

TEST_F(LineEditorTest, AtColumnZeroBackspaceBeepsAndStepLeftScrollsBack) {
    std::string t;
    for (int i = 0; i < 60; ++i) t += char('a' + i % 26);
    begin(t, 250);
    step("Right", 45);  // column 38, index 45
    step("Left", 38);   // column 0, index 7
    press("Backspace");
    step("Left");       // index 6 comes in at column 0
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(text(), t);
    EXPECT_EQ(ui.line_edit.line_edit_index, 6);
    EXPECT_EQ(ui.line_edit.line_edit_column, 0);
    // The row shows the text from index 6; the prompt scrolled away for good.
    EXPECT_EQ(message_row(), t.substr(6, 39));
}

TEST_F(LineEditorTest, FullTextRefusesCharactersButStillEdits) {
    begin("abcd", 4);
    type("e");           // refused: full
    step("Right");
    press("Del");        // acd
    type("x");           // axcd
    type("y");           // refused: full
    press("Backspace");  // acd
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), "acd");
    EXPECT_EQ(beeps(), 2);
}

TEST_F(LineEditorTest, OverLongInitialTextIsCutToTheMaximum) {
    // A stored text of 255 bytes given to the 250-byte buffer.
    begin("", 255);
    std::memset(ui.line_edit.line_edit_buffer, 'q', LINE_EDIT_BUFFER_SIZE);
    ui.line_edit.line_edit_length = 255;
    press("Del");  // 249 characters
    type("r");     // 250: the buffer is full
    type("s");     // refused
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(ui.line_edit.line_edit_length, LINE_EDIT_BUFFER_SIZE);
    EXPECT_EQ(ui.line_edit.line_edit_buffer[0], 'r');
    EXPECT_EQ(ui.line_edit.line_edit_buffer[1], 'q');
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(message_row(), std::string(PROMPT) + " r" + std::string(23, 'q'));

    // A length beyond a small maximum is cut to the maximum.
    SetUp();
    begin("ABCDEFGHIJKLMNOPQRST", 12);
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), "ABCDEFGHIJKL");
    EXPECT_EQ(message_row(), std::string(PROMPT) + " ABCDEFGHIJKL");
}

TEST_F(LineEditorTest, FilingLoopTakesOnlyFileNameCharacters) {
    shell.active_editor = 6;
    begin("", 62);
    type("a:\\b* ?,c.d;e+f[g]h=i/j\"k'l|m<n>o`p");
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), "a:\\bc.defghijklmnop");

    // The library loop has no such filter.
    SetUp();
    shell.active_editor = 7;
    begin("", 60);
    type("a b*");
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), "a b*");
}

TEST_F(LineEditorTest, FileNameEditTakesTheFilingCharactersInEveryLoop) {
    // None, track, symbol, filing, library: the same characters each time.
    for (uint8_t editor : {0, 1, 4, 6, 7}) {
        SetUp();
        shell.active_editor = editor;
        begin("", 62);
        type("a:\\b* ?,c.d;e+f[g]h=i/j\"k'l|m<n>o`p");
        press("Return");
        EXPECT_TRUE(edit_file_name());
        EXPECT_EQ(text(), "a:\\bc.defghijklmnop") << int(editor);
    }
    // The plain editor outside the filing loop keeps every character.
    SetUp();
    begin("", 62);
    type("a'b *");
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), "a'b *");
}

TEST_F(LineEditorTest, CodeRangesOfAcceptedCharacters) {
    struct Case {
        uint8_t editor;
        const char* expect;
    };
    const uint8_t codes[] = {0x09, 0x1F, 0x20, 0x7F, 0x80, 0xA7, 0xA8, 0xAF, 0xB0, 0xDF, 0xE0, 0xFF};
    const Case cases[] = {
        {0, "\x20\x7F\x80\xA7\xA8\xAF\xE0\xFF"},
        {6, "\x80\xA7"},
    };
    for (const Case& c : cases) {
        SetUp();
        shell.active_editor = c.editor;
        begin("", 60);
        // Codes already in the ring are read first, in order.
        push_key_front_raw(KEY_RETURN);
        for (int i = int(sizeof codes) - 1; i >= 0; --i) push_key_front_raw(codes[i]);
        EXPECT_TRUE(edit_line());
        EXPECT_EQ(text(), c.expect) << int(c.editor);
    }
}

TEST_F(LineEditorTest, LettersArriveAsTheKeyboardGivesThem) {
    caps_lock();
    begin("", 20);
    type("aB");
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), "Ab");
}

TEST_F(LineEditorTest, HeldKeyRepeatsFasterWithShift) {
    std::string t(200, 'm');
    begin(t, 250);
    press("Right", 2000 * MS);  // about 36 ticks
    press("Return");
    EXPECT_TRUE(edit_line());
    const int plain = ui.line_edit.line_edit_index;
    EXPECT_GE(plain, 8);
    EXPECT_LE(plain, 11);

    SetUp();
    begin(t, 250);
    // Shift with the keypad would give digits: the cursor block's key.
    scan(host::SCAN_LSHIFT);
    press("GreyRight", 2000 * MS);
    scan(host::SCAN_LSHIFT | 0x80);
    press("Return");
    EXPECT_TRUE(edit_line());
    const int shifted = ui.line_edit.line_edit_index;
    EXPECT_GE(shifted, 16);
    EXPECT_LE(shifted, 20);
}

TEST_F(LineEditorTest, MouseButtonsEndTheEditAndEarlierClicksDoNotCount) {
    platform.has_mouse = 1;
    begin("abc", 20);
    pc::mouse.host_button(0, true);  // a click before the editor starts
    pc::mouse.host_button(0, false);
    type("Q");
    fe->at(at, pc::VirtualFrontEnd::Event::MouseButton, 1, 1);
    fe->at(at + 20 * MS, pc::VirtualFrontEnd::Event::MouseButton, 1, 0);
    EXPECT_FALSE(edit_line());
    EXPECT_EQ(text(), "Qabc");

    SetUp();
    platform.has_mouse = 1;
    begin("abc", 20);
    fe->at(at, pc::VirtualFrontEnd::Event::MouseButton, 0, 1);
    fe->at(at + 20 * MS, pc::VirtualFrontEnd::Event::MouseButton, 0, 0);
    EXPECT_TRUE(edit_line());
}

class BottomRowTest : public UiTest {};

TEST_F(BottomRowTest, PutDecimalByteHasNoLeadingZeros) {
    set_text_cursor(MESSAGE_ROW, 0);
    for (int v : {0, 9, 10, 40, 99, 100, 205, 255}) {
        put_decimal_byte(uint8_t(v), 7);
        put_char_cell(' ', 7);
    }
    EXPECT_EQ(message_row(), "0 9 10 40 99 100 205 255");
}

TEST_F(BottomRowTest, PutStringStopsAtTheDollar) {
    set_text_cursor(3, 10);
    put_string("VORTEL$ignored", 7);
    EXPECT_EQ(row(3), std::string(10, ' ') + "VORTEL");
    EXPECT_EQ(pc::video_bios.get_cursor().column, 16);
}

TEST_F(BottomRowTest, CursorWrapsToColumnZeroOfTheSameRow) {
    set_text_cursor(MESSAGE_ROW, 79);
    put_char_cell('X', 7);
    EXPECT_EQ(pc::video_bios.get_cursor().row, MESSAGE_ROW);
    EXPECT_EQ(pc::video_bios.get_cursor().column, 0);
    put_char_cell('Y', 7);
    EXPECT_EQ(message_row(), "Y" + std::string(78, ' ') + "X");
}

TEST_F(BottomRowTest, TextModeCellsGetABlueBackground) {
    pc::video_bios.set_mode(3);
    set_text_cursor(5, 79);
    put_char_cell('A', 0x0E);
    EXPECT_EQ(pc::b800[(5 * 80 + 79) * 2], 'A');
    EXPECT_EQ(pc::b800[(5 * 80 + 79) * 2 + 1], 0x1E);
    EXPECT_EQ(pc::video_bios.get_cursor().column, 0);
}

TEST_F(BottomRowTest, CgaModesGoThroughTheBiosOnFortyColumns) {
    pc::video_bios.set_mode(4);
    show_message(41);
    EXPECT_EQ(message_row(), "Editing text :");
    set_text_cursor(MESSAGE_ROW, 39);
    put_char_cell('Q', 3);
    EXPECT_EQ(pc::video_bios.get_cursor().column, 0);
    EXPECT_EQ(message_row(), "Editing text :" + std::string(25, ' ') + "Q");
}

TEST_F(BottomRowTest, StatusSeparatorShowsTheEditorMark) {
    set_text_cursor(MESSAGE_ROW, 0);
    put_status_separator();
    shell.active_editor = 3;
    put_status_separator();
    shell.active_editor = 5;
    put_status_separator();
    EXPECT_EQ(message_row(), " \x04  T  B");
}

TEST_F(BottomRowTest, RowScrollsMoveCellsAndKeepTheFarEnd) {
    set_text_cursor(MESSAGE_ROW, 0);
    put_string("0123456789$", 7);
    scroll_row_left(5, 9);
    EXPECT_EQ(message_row(), "0123467899");
    set_text_cursor(MESSAGE_ROW, 0);
    put_string("0123456789$", 7);
    scroll_row_right(5, 9);
    EXPECT_EQ(message_row(), "0123455678");
}

TEST_F(BottomRowTest, TextCursorToggleIsUndoneBySecondToggle) {
    set_text_cursor(MESSAGE_ROW, 0);
    put_string("abcdef$", 3);
    static pc::Frame before;
    before = host::render_screen();
    ui.line_edit.line_edit_column = 2;
    toggle_text_cursor();
    const pc::Frame& mid = host::render_screen();
    // The two bottom pixel rows of cell 2 are inverted in colour 15.
    for (int x = 16; x < 24; ++x) {
        EXPECT_EQ(host::frame_index(mid, x, 348), host::frame_index(before, x, 348) ^ 15);
        EXPECT_EQ(host::frame_index(mid, x, 349), host::frame_index(before, x, 349) ^ 15);
    }
    EXPECT_EQ(host::frame_index(mid, 15, 349), host::frame_index(before, 15, 349));
    EXPECT_EQ(host::frame_index(mid, 16, 347), host::frame_index(before, 16, 347));
    toggle_text_cursor();
    const pc::Frame& after = host::render_screen();
    EXPECT_EQ(std::memcmp(after.index, before.index, sizeof before.index), 0);
}
