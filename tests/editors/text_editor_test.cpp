// The text editor headless: New Text straight into typing, the character
// block growing in place or moving to the end, the one-key prompts of
// size, width, angle and layer with their refusals, flip, repeat, move,
// zap, the snap rule, and texts as long as the line editor holds.
#include <cstring>

#include "editor_fixture.h"
#include "host/screen.h"

namespace editor_test {
namespace {

// The helpers here either write a text directly into the design or go through the keyboard, so a
// test can choose whether the editor itself has run before its first check.
class TextEditor : public EditorTest {
protected:
    // The characters are counted, not ended by a zero, so the string is cut at the record's
    // length. The capacity may be larger than that.
    static std::string chars(uint16_t n) {
        const TextRecord t = text_record(n);
        return std::string(reinterpret_cast<const char*>(text_chars(t)), t.length());
    }
    // A text put straight into the design, as a loaded file leaves it.
    static void put_text(int x, int y, const std::string& s, uint8_t attribute = 0, uint8_t layer = 1,
                         uint8_t capacity = 0) {
        // Without a capacity the block is exactly as large as the string, so a single added
        // character already outgrows it. Both numbers are bytes, so s may hold 255 characters at
        // most.
        const uint8_t cap = capacity ? capacity : uint8_t(s.size());
        ASSERT_TRUE(append_text(uint16_t(x), uint16_t(y), attribute, cap));
        // append_text leaves the new record current, which is how the rest of the fields are
        // reached without knowing its number.
        const TextRecord t = current_text();
        t.set_layer(layer);
        std::memcpy(text_chars(t), s.data(), s.size());
        t.set_length(uint8_t(s.size()));
    }
    // New Text at the position with the characters typed and accepted.
    void new_text_at(int16_t x, int16_t y, const char* typed) {
        // The cursor has to be placed before F6, because the new text takes its origin from it.
        // After Return the line editor is closed but the text editor is still active, so callers
        // go on with one-key commands or leave with Esc.
        cursor_at(x, y);
        tap("F6");
        type(typed);
        tap("Return");
    }
    uint8_t attribute(uint16_t n = 1) const { return text_record(n).attribute(); }
};

// Esc works on two levels: the first ends the typing, the second leaves the editor. Only the
// second deletes the text, and it gives back the record as well as the block.
TEST_F(TextEditor, NewTextGoesStraightIntoTypingAndEscKeepsItEmpty) {
    free_snap();
    cursor_at(1000, 1000);
    tap("F6");
    EXPECT_TRUE(row_starts_with("Editing text :"));
    EXPECT_EQ(shell.active_editor, EDITOR_TEXT);
    EXPECT_EQ(shell.last_item_kind, 3);
    ASSERT_EQ(db.text_count, 1);
    tap("Esc");  // the line editor: the empty text stays current
    EXPECT_EQ(shell.active_editor, EDITOR_TEXT);
    EXPECT_EQ(db.text_count, 1);
    EXPECT_EQ(text_record(1).length(), 0);
    // A new text starts with a block of one byte although it has no characters yet.
    EXPECT_EQ(text_record(1).capacity(), 1);
    tap("Esc");  // the editor: an empty text is deleted
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.text_count, 0);
    EXPECT_EQ(db.text_records_used, 0);
    EXPECT_EQ(db.text_chars_used, 0);

    // Zap deletes an empty text without a question.
    tap("F6");
    // This Esc closes the line editor, so that Z arrives as a command and not as a character of
    // the text.
    tap("Esc");
    type("Z");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.text_count, 0);
}

// free_snap is not called here, so the cursor falls on the grid. The layer is split over two
// bytes: 5 >> 1 = 2 goes into the top three bits of the x byte (2 << 5 = 0x40), and the odd 1
// becomes 0x80 in the y byte.
TEST_F(TextEditor, NewTextTakesTheDefaultsAndTheSnappedCursor) {
    item_defaults.text_default_x_bits = 0x40;  // layer 5: x bits 2, y bit 1
    item_defaults.text_default_y_bit = 0x80;
    item_defaults.text_default_attr = 0x5A;
    cursor_at(4096, 4100);  // grid: 4080, 4080
    tap("F6");
    type("Q");
    tap("Return");
    ASSERT_EQ(db.text_count, 1);
    const TextRecord t = text_record(1);
    EXPECT_EQ(t.x(), 4080);
    EXPECT_EQ(t.y(), 4080);
    EXPECT_EQ(t.layer(), 5);
    EXPECT_EQ(t.attribute(), 0x5A);
    // One character fits the first block of one.
    EXPECT_EQ(chars(1), "Q");
    EXPECT_EQ(t.capacity(), 1);
    EXPECT_EQ(db.text_chars_used, 1);
    // The line editor ran at column 15.
    EXPECT_EQ(ui.line_edit.line_edit_max, MAX_TEXT_LENGTH);
}

// The t command opens the line with the cursor in front of the first character, so typed
// characters are inserted there: XYZ before A gives XYZA.
TEST_F(TextEditor, LongerTextGrowsInPlaceWhenLastAndMovesToTheEndOtherwise) {
    free_snap();
    new_text_at(1000, 1000, "A");
    type("t");
    type("XYZ");
    tap("Return");
    EXPECT_EQ(chars(1), "XYZA");
    EXPECT_EQ(text_record(1).capacity(), 4);
    // Offset 0 and 4 bytes in use show that the block of 1 was stretched where it stood. A move
    // would have left the old byte behind and used 5.
    EXPECT_EQ(text_record(1).chars(), 0);
    EXPECT_EQ(db.text_chars_used, 4);
    tap("Esc");

    new_text_at(3000, 1000, "B");
    tap("Esc");
    cursor_at(1000, 1000);
    tap("F5");
    // The older text must be the current one here, since the case needs a text that is not the
    // last in the design.
    ASSERT_EQ(db.current_item_number, 1);
    type("t12");
    tap("Return");
    // The first text moved behind the second, with a new block of 6.
    ASSERT_EQ(db.text_count, 2);
    EXPECT_EQ(db.current_item_number, 2);
    EXPECT_EQ(chars(1), "B");
    EXPECT_EQ(chars(2), "12XYZA");
    EXPECT_EQ(text_record(2).capacity(), 6);
    EXPECT_EQ(text_record(2).x(), 1000);
    // The old block of 4 is not reclaimed by the move: 4 abandoned, 1 for B and 6 for the new
    // block make 11.
    EXPECT_EQ(db.text_chars_used, 4 + 1 + 6);
    tap("Esc");
    EXPECT_EQ(db.text_count, 2);
}

// The block does not shrink with its characters. Three Dels empty the line from the front, and the
// accepted length 0 leaves the capacity of 3 in place.
TEST_F(TextEditor, AcceptingAnEmptyLineKeepsTheCapacity) {
    free_snap();
    new_text_at(1000, 1000, "ABC");
    type("t");
    tap("Del");
    tap("Del");
    tap("Del");
    tap("Return");
    EXPECT_EQ(text_record(1).length(), 0);
    EXPECT_EQ(text_record(1).capacity(), 3);
    // Esc in the line editor keeps the old characters.
    type("tWXYZ");
    tap("Esc");
    EXPECT_EQ(text_record(1).length(), 0);
    EXPECT_EQ(shell.active_editor, EDITOR_TEXT);
    // Leaving deletes by length, not by capacity: the text has room for 3 characters but holds
    // none.
    tap("Esc");
    EXPECT_EQ(db.text_count, 0);
}

TEST_F(TextEditor, NoRoomForLongerCharacters) {
    free_snap();
    new_text_at(1000, 1000, "A");
    // Only the fill mark is raised. The sole text is also the last one and grows in place, so just
    // the difference counts: XYZA needs 4 - 1 = 3 bytes and is refused, XYA needs 3 - 1 = 2 and
    // fits exactly.
    db.text_chars_used = uint16_t(text_chars_limit - 2);
    // Cleared so that a number left over from an earlier step cannot be taken for the refusal.
    ui.last_error_number = 0;
    type("tXYZ");  // needs 3 more bytes, 2 are free
    tap("Return");
    expect_error(7);
    EXPECT_EQ(chars(1), "A");
    EXPECT_EQ(text_record(1).capacity(), 1);
    EXPECT_EQ(db.text_chars_used, text_chars_limit - 2);
    type("tXY");  // 2 more: fits
    tap("Return");
    EXPECT_EQ(chars(1), "XYA");
    EXPECT_EQ(db.text_chars_used, text_chars_limit);
}

// The attribute byte holds width - 1 in bits 0 to 2, the angle in bits 3 and 4, the mirror in bit
// 5 and size - 1 in bits 6 and 7. Size 2 on 0x27 therefore gives 0x27 + 0x40 = 0x67, and angle 2
// on 0xA0 gives 0xB0. Starting from 0xFF shows bits being cleared, starting from 0 shows them
// being set.
TEST_F(TextEditor, OneKeyPromptsChangeOnlyTheirOwnBits) {
    const struct Case {
        const char* name;
        const char* keys;    // prompt letter, refused keys, the choice
        uint8_t refusal;     // 0: no refused key
        uint8_t start, expected;
    } cases[] = {
        {"size 4", "s4", 0, 0x00, 0xC0},
        {"size 1", "s1", 0, 0xFF, 0x3F},
        {"size refuses 5 and 0", "s5", 39, 0x27, 0x67},  // then "2"
        {"width 8", "w8", 0, 0x00, 0x07},
        {"width 1", "w1", 0, 0xFF, 0xF8},
        {"width refuses 9", "w9", 2, 0x00, 0x01},          // then "2"
        {"angle 3", "a3", 0, 0x00, 0x18},
        {"angle 2 keeps mirror and size 3", "a2", 0, 0xA0, 0xB0},
        {"angle refuses 4", "a4", 38, 0x00, 0x10},         // then "2"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test, so the fixture is set up again by hand. Otherwise the next
        // text would be number 2 while attribute() still reads number 1.
        SetUp();
        free_snap();
        put_text(1000, 1000, "AB", c.start);
        cursor_at(1000, 1000);
        tap("F5");
        ASSERT_EQ(shell.active_editor, EDITOR_TEXT);
        if (c.refusal) {
            // The keys go straight to the runner with a short run, so that the refusal is still on
            // the message row when it is compared.
            runner.type(c.keys);
            runner.run_for(200);
            // Message numbers count from 1 and the table from 0. The first 20 characters are
            // enough to tell which message is shown.
            const std::string refused(message_table[c.refusal - 1].text, 20);
            EXPECT_EQ(message_row().substr(0, 20), refused);
            runner.run_for(5000);  // an error drops the keys typed ahead
            type("2");
        } else {
            type(c.keys);
        }
        EXPECT_EQ(attribute(), c.expected);
        // A choice also becomes the default that the next new text starts with.
        EXPECT_EQ(item_defaults.text_default_attr, c.expected);
        EXPECT_EQ(chars(1), "AB");
        // Esc ends the prompt with nothing changed.
        type(std::string(1, c.keys[0]).c_str());
        tap("Esc");
        EXPECT_EQ(attribute(), c.expected);
        EXPECT_EQ(shell.active_editor, EDITOR_TEXT);
    }
}

// 0x9B and 0xBB differ in bit 5 alone, so size 3, angle 3 and width 4 survive both flips.
TEST_F(TextEditor, FlipTogglesTheMirrorOnly) {
    free_snap();
    put_text(1000, 1000, "AB", 0x9B);
    cursor_at(1000, 1000);
    tap("F5");
    type("f");
    EXPECT_EQ(attribute(), 0xBB);
    type("f");
    EXPECT_EQ(attribute(), 0x9B);
}

// A refused key leaves the prompt open, so the last key of the string still answers it: in "l19"
// the 1 brings message 67 and the 9 is then taken as the layer.
TEST_F(TextEditor, LayersByDesignMode) {
    const struct Case {
        DesignMode mode;
        const char* keys;
        uint8_t refusal;  // shown before the last key
        uint8_t expected;
    } cases[] = {
        {MODE_LAYOUT, "l9", 0, 9},        {MODE_LAYOUT, "lx0", 78, 0},
        {MODE_SCHEMATIC, "l9", 0, 9},     {MODE_SCHEMATIC, "l0", 0, 0},
        {MODE_LAYOUT_SYMBOL, "l0", 0, 0}, {MODE_LAYOUT_SYMBOL, "l19", 67, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " in mode " + std::to_string(c.mode));
        SetUp();
        free_snap();
        mode(c.mode);
        put_text(1000, 1000, "AB", 0, 1);
        cursor_at(1000, 1000);
        tap("F5");
        const std::string keys = c.keys;
        if (c.refusal) {
            // Everything but the last key is sent first, because the refusal has to be read before
            // the accepted key replaces it.
            runner.type(keys.substr(0, keys.size() - 1));
            runner.run_for(200);
            const std::string refused(message_table[c.refusal - 1].text, 20);
            EXPECT_EQ(message_row().substr(0, 20), refused);
            type(keys.substr(keys.size() - 1).c_str());
        } else {
            type(c.keys);
        }
        const TextRecord t = text_record(1);
        EXPECT_EQ(t.layer(), c.expected);
        // The layer shares its words with the coordinates, so a wrong mask would show up as a
        // shifted origin.
        EXPECT_EQ(t.x(), 1000);
        EXPECT_EQ(t.y(), 1000);
    }
}

// Layer 9 is 4 * 2 + 1: the 4 goes into the top three bits of the x word and the 1 into the top
// bit of the y word.
TEST_F(TextEditor, LayerNineStoresFourInTheXWordAndOneInBit15) {
    free_snap();
    put_text(1000, 1000, "AB", 0, 1);
    cursor_at(1000, 1000);
    tap("F5");
    type("l9");
    EXPECT_EQ(text_record(1).x_word() >> 13, 4);
    EXPECT_EQ(text_record(1).y_word() >> 15, 1);
    // The defaults hold the high bytes of the same bits: 4 << 13 is 0x8000, which gives 0x80.
    EXPECT_EQ(item_defaults.text_default_x_bits, 0x80);
    EXPECT_EQ(item_defaults.text_default_y_bit, 0x80);
}

// Both refusals end the command, unlike those that keep the prompt open. The digits typed
// afterwards must therefore not reach the layer, which stays 1.
TEST_F(TextEditor, LayerRefusedInSchematicSymbolsAndOnHiddenLayers) {
    free_snap();
    put_text(1000, 1000, "AB", 0, 1);
    cursor_at(1000, 1000);
    tap("F5");
    ui.last_error_number = 0;
    type("l5");  // hidden: the command ends
    expect_error(58);
    type("9");
    EXPECT_EQ(text_record(1).layer(), 1);
    mode(MODE_SCHEMATIC_SYMBOL);
    type("l");
    expect_error(4);
    type("0");
    EXPECT_EQ(text_record(1).layer(), 1);
}

TEST_F(TextEditor, RepeatCopiesAtTheCursorAndRefusesOutsideTheArea) {
    free_snap();
    new_text_at(1000, 1000, "HELLO");
    // A width chosen by key gives the copy an attribute to carry over, compared below.
    type("w3");
    ui.last_error_number = 0;
    cursor_at(-10, 500);
    type("r");
    expect_error(31);
    EXPECT_EQ(db.text_count, 1);
    cursor_at(2000, 3000);
    type("r");
    runner.run_for(1000);
    ASSERT_EQ(db.text_count, 2);
    EXPECT_EQ(db.current_item_number, 2);
    EXPECT_EQ(chars(2), "HELLO");
    EXPECT_EQ(text_record(2).capacity(), 5);
    EXPECT_EQ(text_record(2).attribute(), attribute(1));
    EXPECT_EQ(text_record(2).layer(), text_record(1).layer());
    EXPECT_EQ(text_record(2).x(), 2000);
    EXPECT_EQ(text_record(2).y(), 3000);
    EXPECT_EQ(text_record(1).x(), 1000);
}

// Esc from the line editor leaves a current text of length 0, so there is nothing to copy and the
// editor stays open.
TEST_F(TextEditor, RepeatOfAnEmptyTextDoesNothing) {
    free_snap();
    cursor_at(1000, 1000);
    tap("F6");
    tap("Esc");
    cursor_at(2000, 2000);
    type("r");
    EXPECT_EQ(db.text_count, 1);
    EXPECT_EQ(shell.active_editor, EDITOR_TEXT);
}

// A copy needs room for all its characters, not a difference as growth in place does. With 249
// bytes free it is refused, with 250 it fills the area to the limit.
TEST_F(TextEditor, ACopyOf250CharactersNeeds250FreeBytes) {
    free_snap();
    const std::string long_text(MAX_TEXT_LENGTH, 'W');
    put_text(1000, 1000, long_text);
    cursor_at(1000, 1000);
    tap("F5");
    db.text_chars_used = uint16_t(text_chars_limit - 249);
    ui.last_error_number = 0;
    cursor_at(3000, 3000);
    type("r");
    expect_error(7);
    EXPECT_EQ(db.text_count, 1);
    db.text_chars_used = uint16_t(text_chars_limit - 250);
    type("r");
    runner.run_for(1000);
    ASSERT_EQ(db.text_count, 2);
    EXPECT_EQ(chars(2), long_text);
    EXPECT_EQ(db.text_chars_used, text_chars_limit);
    // No room for another record either way: message 8 comes first.
    db.text_records_used = uint16_t(text_records_limit - 8);
    type("r");
    expect_error(8);
    EXPECT_EQ(db.text_count, 2);
}

// Return after the refused X accepts the unchanged line. Del then makes one place free, which Z
// takes at the front.
TEST_F(TextEditor, EditingA250CharacterTextKeepsItWhole) {
    free_snap();
    std::string long_text;
    for (int i = 0; i < MAX_TEXT_LENGTH; ++i) long_text += char('A' + i % 26);
    put_text(1000, 1000, long_text);
    cursor_at(1000, 1000);
    tap("F5");
    type("tX");  // the line is full: refused
    tap("Return");
    EXPECT_EQ(chars(1), long_text);
    type("t");
    tap("Del");
    type("Z");
    tap("Return");
    EXPECT_EQ(chars(1), "Z" + long_text.substr(1));
    EXPECT_EQ(text_record(1).capacity(), MAX_TEXT_LENGTH);
}

TEST_F(TextEditor, ATextLongerThanTheLineEditorHoldsIsCopiedOnlyAsFarAsItHolds) {
    free_snap();
    std::string over(255, 'K');
    // Different letters around the 250th character make a copy that is one place off visible,
    // which a run of equal letters would hide.
    over[249] = 'L';
    over[250] = 'M';
    put_text(1000, 1000, over);
    cursor_at(1000, 1000);
    tap("F5");
    // Remembered before t, since a copy of all 255 characters would run past the end of the line
    // editor's buffer.
    const uint8_t menu_state = ui.menu_manager_state;
    type("t");
    EXPECT_EQ(ui.line_edit.line_edit_length, LINE_EDIT_BUFFER_SIZE);
    // The state behind the buffer is not written over.
    EXPECT_EQ(ui.menu_manager_state, menu_state);
    tap("Esc");  // cancelled: the stored text is untouched
    EXPECT_EQ(chars(1), over);
    type("t");
    tap("Return");
    EXPECT_EQ(chars(1), over.substr(0, LINE_EDIT_BUFFER_SIZE));
    // Accepting the shorter line drops the characters beyond the buffer, but the block keeps its
    // 255 bytes.
    EXPECT_EQ(text_record(1).capacity(), 255);
}

TEST_F(TextEditor, NearSnapBecomesGridAndStaysGrid) {
    put_text(1000, 1000, "AB");
    settings.user_defaults.snap_mode = SNAP_NEAR;
    cursor_at(1000, 1000);
    tap("F5");
    // The user's setting itself is changed, not a copy for the session, so it is still grid after
    // Esc.
    EXPECT_EQ(settings.user_defaults.snap_mode, SNAP_GRID);
    tap("Esc");
    EXPECT_EQ(settings.user_defaults.snap_mode, SNAP_GRID);
    settings.user_defaults.snap_mode = SNAP_NEAR;
    tap("F6");
    EXPECT_EQ(settings.user_defaults.snap_mode, SNAP_GRID);
}

// With no line open, Return places the text at the cursor. The new coordinates must be merged
// under the layer bits: layer 9 at 5000, 6000 gives the words 0x8000 + 5000 and 0x8000 + 6000.
TEST_F(TextEditor, MoveKeepsTheLayerBitsAndTakesTheCursor) {
    free_snap();
    put_text(1000, 1000, "AB", 0x12, 9);
    cursor_at(1000, 1000);
    tap("F5");
    cursor_at(5000, 6000);
    tap("Return");
    const TextRecord t = text_record(1);
    EXPECT_EQ(t.x(), 5000);
    EXPECT_EQ(t.y(), 6000);
    EXPECT_EQ(t.layer(), 9);
    EXPECT_EQ(t.attribute(), 0x12);
    EXPECT_EQ(chars(1), "AB");
}

TEST_F(TextEditor, EditTextNeedsATextInRangeAndGoesToItsOrigin) {
    free_snap();
    put_text(1000, 1000, "AB");
    put_text(1300, 1000, "CD");
    ui.last_error_number = 0;
    cursor_at(6000, 6000);
    tap("F5");
    expect_error(37);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    // This point is 10 units from the second origin on both axes and 290 from the first in x, so
    // the second text is picked and the cursor jumps to it.
    cursor_at(1290, 1010);
    tap("F5");
    ASSERT_EQ(shell.active_editor, EDITOR_TEXT);
    EXPECT_EQ(db.current_item_number, 2);
    EXPECT_EQ(cursor.cursor_x, 1300);
    EXPECT_EQ(cursor.cursor_y, 1000);
    EXPECT_EQ(db.current_count, 2);
    EXPECT_EQ(db.current_text_chars, text_record(2).chars());
    // Zap of a text with characters asks first.
    type("Z");
    EXPECT_TRUE(row_starts_with("Please confirm. Type (Y)es or (N)o."));
    type("n");
    EXPECT_EQ(db.text_count, 2);
    type("Zy");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.text_count, 1);
    EXPECT_EQ(chars(1), "AB");
}

// A failed F6 must leave nothing behind. In the second half there is room for a record but not for
// the one byte a new text starts with, and the record count has to be 0 again.
TEST_F(TextEditor, NoRoomForANewText) {
    free_snap();
    db.text_records_used = uint16_t(text_records_limit - 8);
    ui.last_error_number = 0;
    cursor_at(1000, 1000);
    tap("F6");
    expect_error(8);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.text_records_used, text_records_limit - 8);
    db.text_records_used = 0;
    db.text_chars_used = text_chars_limit;
    tap("F6");
    expect_error(7);
    EXPECT_EQ(db.text_count, 0);
    EXPECT_EQ(db.text_records_used, 0);
}

// Pixels of one colour in the drawing area of the screen.
int pixels_of(uint8_t colour) {
    const pc::Frame& f = host::render_screen();
    int n = 0;
    // The rows below the drawing area are left out, so the message row cannot add to the count.
    for (int y = 0; y < display.drawing_height; ++y)
        for (int x = 0; x < f.width; ++x) n += host::frame_index(f, x, y) == colour;
    return n;
}

// The count before F6 is the reference for both ends: the finished text must add more than 200
// pixels of its layer's colour, and after Zap the count must be exactly the old one.
TEST_F(TextEditor, TheScreenShowsTheTypedLineAndTheTextLeftInThePicture) {
    free_snap();
    type("1");  // zoom 0: a text of size 4 is large enough to read
    const uint8_t colour = settings.layer_display[0];
    // Counted after the zoom, because the later pictures are drawn at that scale too.
    const int before = pixels_of(colour);
    cursor_at(int16_t(cursor.cursor_x - 200), cursor.cursor_y);
    item_defaults.text_default_attr = text_attribute(2, 0, false, 3);
    tap("F6");
    type("VORTEL");
    EXPECT_EQ(message_row().substr(0, 21), "Editing text : VORTEL");
    tap("Return");
    // Leaving the editor draws the text normally, and this is the picture that gets counted.
    tap("Esc");
    ASSERT_EQ(db.text_count, 1);
    EXPECT_EQ(text_record(1).layer(), 0);
    const int drawn = pixels_of(colour);
    EXPECT_GT(drawn, before + 200);
    // Back in the editor the text is lifted out in XOR form; Zap takes it
    // out of the picture altogether.
    cursor_at(text_record(1).x(), text_record(1).y());
    tap("F5");
    type("Zy");
    EXPECT_EQ(db.text_count, 0);
    EXPECT_EQ(pixels_of(colour), before);
}

} // namespace
} // namespace editor_test
