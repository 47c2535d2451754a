// The symbol editor headless: placing from a library, the "Symbol not
// found" and refusal paths, and every command on the current symbol.
#include "editors/symbol_editor_fixture.h"

namespace symbol_test {
namespace {

// Key presses sent with tap and type drive the running program, and the results are read back from
// the design database, the active editor and the message row. A test gets its symbol either by the
// New Symbol keys, which fetch a definition from a library, or by load_row and put_symbol, which
// put both into the database so that F7 can make the symbol current. Symbols and definitions are
// numbered from 1 and move down when an earlier one goes, so a record must be read again by its
// new number. Several tests set the usage counters by hand to leave too little room; the program
// works on those same globals.
class SymbolEditor : public SymbolEditorTest {};

// The cursor goes to the nearest multiple of 48: 4100 becomes 85 * 48 = 4080 and 3990 becomes 83 *
// 48 = 3984. The lower-case name finds the definition stored as DIP, padded with spaces to 12
// characters.
TEST_F(SymbolEditor, NewSymbolPlacesTheLibraryDefinitionAtTheSnappedCursor) {
    settings.user_defaults.snap_mode = SNAP_GRID;
    place(4100, 3990, "dip");
    ASSERT_EQ(db.symbol_count, 1);
    ASSERT_EQ(db.definition_count, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(definition_row(1).name), 12), "DIP         ");
    const Bytes body = part_body();
    ASSERT_EQ(definition_body_length(1), body.size());
    EXPECT_EQ(0, std::memcmp(definition_body(1), body.data(), body.size()));
    const SymbolRecord s = symbol_record(1);
    // The whole word can be compared with x because the layer shares it: layer 1 is stored as 0 in
    // the top bits. On another layer x() has to be used.
    EXPECT_EQ(s.x_word(), 4080);  // grid snap
    EXPECT_EQ(s.y_word(), 3984);
    EXPECT_EQ(s.definition(), 1);
    // An empty text still owns one byte, which is why the capacity is 1 at length 0 and
    // symbol_text_used becomes 1.
    EXPECT_EQ(s.capacity(), 1);
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.orientation(), 0);
    EXPECT_EQ(db.symbol_text_used, 1);
    EXPECT_EQ(shell.active_editor, EDITOR_SYMBOL);
    EXPECT_EQ(shell.last_item_kind, 4);
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    // Return at the top level starts New Symbol again; the name is in
    // memory, so no library is asked for.
    cursor_at(2000, 2000);
    tap("Return");
    type("DIP");
    tap("Return");
    EXPECT_EQ(db.symbol_count, 2);
    EXPECT_EQ(db.definition_count, 1);
    EXPECT_EQ(symbol_record(2).definition(), 1);
    EXPECT_EQ(shell.active_editor, EDITOR_SYMBOL);
    tap("Esc");
}

// The layer carries over through item_defaults, where it is kept zero-based in the top three bits
// of a byte: layer 5 is 4 << 5 = 0x80. The second symbol gets layer 5 without an "l" command.
TEST_F(SymbolEditor, NewSymbolTakesTheLayerOfTheSymbolEditedLast) {
    place(3000, 3000, "R12");
    type("l5");
    tap("Esc");
    EXPECT_EQ(item_defaults.last_symbol_layer_bits, 4 << 5);
    place(3500, 3000, "R12", false);
    EXPECT_EQ(symbol_record(2).layer(), 5);
    EXPECT_EQ(symbol_record(2).x(), 3500);
    tap("Esc");
}

TEST_F(SymbolEditor, SymbolNotFoundAsksForTheLibraryAgainUntilEsc) {
    const struct Case {
        const char* name;
        const char* library;  // typed over the offered name; nullptr keeps it
    } cases[] = {
        {"NOPE", nullptr},    // the library lacks the name
        {"DIP", "MISSING"},   // the library cannot be opened
        {"DIP", "EMPTY"},     // a library without entries
        {"DIPX", nullptr},    // differs from an entry in its last character
    };
    // SetUp runs again for each case, so a definition or library name left by one case cannot
    // affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        write_library("EMPTY.LLB", {});
        cursor_at(3000, 3000);
        tap("F8");
        type(c.name);
        tap("Return");
        EXPECT_TRUE(message_shown(52)) << message_row();
        if (c.library) {
            // The offered name must be deleted before another is typed, since the line editor
            // inserts; eight Dels cover a base name of up to eight characters.
            for (int i = 0; i < 8; ++i) runner.tap("Del");
            type(c.library);
        }
        runner.tap("Return");
        runner.run_for(8000);
        EXPECT_TRUE(message_shown(16)) << message_row();
        tap("Space");
        // The library prompt again; Esc there abandons the new symbol.
        EXPECT_TRUE(message_shown(52)) << message_row();
        tap("Esc");
        expect_error(69);
        // The failed search must leave no definition row behind: a row without a body would make
        // the next New Symbol take the name as already in memory.
        EXPECT_EQ(db.definition_count, 0);
        EXPECT_EQ(db.symbol_count, 0);
        EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    }
}

// The first Return accepts the symbol name and the second the offered library, which has no Q7.
// Only the library is asked for again, so the name typed at the start is the one looked up in
// OTHER; the extension is added to the typed name.
TEST_F(SymbolEditor, AnotherLibraryAfterSymbolNotFound) {
    write_library("OTHER.LLB", {{"Q7", small_body(60)}});
    cursor_at(3000, 3000);
    tap("F8");
    type("q7");
    tap("Return");
    tap("Return");
    runner.run_for(8000);
    ASSERT_TRUE(message_shown(16)) << message_row();
    tap("Space");
    for (int i = 0; i < 8; ++i) runner.tap("Del");
    type("OTHER");
    tap("Return");
    ASSERT_EQ(db.symbol_count, 1);
    EXPECT_EQ(definition_body_length(1), small_body(60).size());
    EXPECT_STREQ(filing.library_file_name, "OTHER.LLB");
    tap("Esc");
}

TEST_F(SymbolEditor, NoNameOrNoRoomPlacesNothing) {
    // Esc and an empty line at the name prompt.
    cursor_at(3000, 3000);
    tap("F8");
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    tap("F8");
    tap("Return");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.definition_count, 0);
    // No symbol text byte left, then no room for a record.
    db.symbol_text_used = symbol_text_limit;
    tap("F8");
    // The refusal comes straight after F8, before a name is typed. Text room and record room are
    // used up one at a time, so that each error number can have only one cause.
    expect_error(7);
    db.symbol_text_used = 0;
    db.symbol_records_used = symbol_records_limit - 10;
    tap("F8");
    expect_error(8);
    db.symbol_records_used = 0;
    EXPECT_EQ(db.symbol_count, 0);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
}

// Each definition gets a symbol of its own, because New Symbol first purges the unused ones and
// would otherwise make room in the table. S42 is the 43rd name added, hence row 43.
TEST_F(SymbolEditor, FullDefinitionTableRefusesANewNameButTakesAKnownOne) {
    for (int i = 0; i < MAX_DEFINITIONS; ++i) {
        const std::string name = "S" + std::to_string(i);
        put_symbol(int16_t(100 + i * 10), 100, load_row(name.c_str(), small_body()));
    }
    ASSERT_EQ(db.definition_count, MAX_DEFINITIONS);
    place(3000, 3000, "DIP", false);
    expect_error(47);
    EXPECT_EQ(db.symbol_count, MAX_DEFINITIONS);
    place(3000, 3000, "S42", false);
    EXPECT_EQ(db.symbol_count, MAX_DEFINITIONS + 1);
    EXPECT_EQ(symbol_record(MAX_DEFINITIONS + 1).definition(), 43);
    tap("Esc");
}

// GONE is in row 1 without a symbol and KEPT in row 2. The purge removes GONE and must also change
// the row number in the symbol that uses KEPT from 2 to 1; R12 then takes row 2, so the count is 2
// again.
TEST_F(SymbolEditor, NewSymbolPurgesUnusedDefinitionsFirst) {
    load_row("GONE", small_body());
    put_symbol(1000, 1000, load_row("KEPT", small_body(80)));
    ASSERT_EQ(db.definition_count, 2);
    place(3000, 3000, "R12");
    EXPECT_EQ(db.definition_count, 2);
    EXPECT_EQ(symbol_record(1).definition(), 1);  // KEPT moved down to row 1
    EXPECT_EQ(symbol_record(2).definition(), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(definition_row(2).name), 3), "R12");
    tap("Esc");
}

// From (2290, 2010) the second symbol is 10 units away on each axis and the first 290 in x.
// Picking a symbol also moves the cursor onto its origin, while at (5000, 5000) neither symbol is
// near enough.
TEST_F(SymbolEditor, EditSymbolPicksTheNearestOrRefuses) {
    const uint16_t row = load_row("DIP", part_body());
    put_symbol(2000, 2000, row);
    put_symbol(2300, 2000, row);
    cursor_at(5000, 5000);
    tap("F7");
    expect_error(45);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    cursor_at(2290, 2010);
    tap("F7");
    EXPECT_EQ(shell.active_editor, EDITOR_SYMBOL);
    EXPECT_EQ(db.current_item_number, 2);
    EXPECT_EQ(cursor.cursor_x, 2300);
    EXPECT_EQ(cursor.cursor_y, 2000);
    tap("Esc");
}

// Orientation holds the quarter turns in bits 0-1 and the mirror in bit 2. The angle command
// replaces the turns, keeps the mirror and clears the rest, so "a2" makes 4 into 6; Flip toggles
// bit 2 alone, so 0xF8 becomes 0xFC.
TEST_F(SymbolEditor, OneKeyPromptsAndTheirRefusals) {
    const struct Case {
        uint8_t orientation;
        // Zero-based as stored, while layer_after is the number the user sees: bits 2 mean layer
        // 3.
        uint8_t layer_bits;
        const char* keys;
        uint8_t refusal;  // shown for a key outside the choices, 0 for none
        uint8_t orientation_after;
        uint8_t layer_after;
    } cases[] = {
        {0, 0, "a2", 0, 2, 1},
        {4, 0, "a2", 0, 6, 1},         // the mirror bit stays
        {0xFB, 0, "a1", 0, 1, 1},      // bits 3-7 cleared
        {1, 0, "a4", 38, 1, 1},        // then Esc: unchanged
        {1, 0, "a", 0, 1, 1},          // Esc at once
        {3, 0, "f", 0, 7, 1},
        {7, 0, "f", 0, 3, 1},
        {0xF8, 0, "f", 0, 0xFC, 1},    // Flip keeps bits 3-7
        {0, 0, "l5", 0, 0, 5},
        {0, 7, "l1", 0, 0, 1},
        {0, 2, "l9", 2, 0, 3},         // then Esc: unchanged
        {0, 2, "l0", 2, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetUp();
        put_symbol(3000, 3000, load_row("DIP", part_body()), c.orientation, "", c.layer_bits);
        cursor_at(3000, 3000);
        tap("F7");
        ASSERT_EQ(shell.active_editor, EDITOR_SYMBOL);
        type(c.keys);
        if (c.refusal) {
            EXPECT_TRUE(message_shown(c.refusal)) << message_row();
            runner.run_for(5000);
        }
        // In these cases the prompt is still open, and this Esc closes only the prompt. Without it
        // the Esc at the end of the loop would be spent on the prompt and the editor would stay
        // active.
        if (c.refusal || std::strcmp(c.keys, "a") == 0) tap("Esc");
        EXPECT_EQ(shell.active_editor, EDITOR_SYMBOL);
        EXPECT_EQ(symbol_record(1).orientation(), c.orientation_after);
        EXPECT_EQ(symbol_record(1).layer(), c.layer_after);
        EXPECT_EQ(symbol_record(1).x(), 3000);
        tap("Esc");
        EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    }
}

// Layer display plays no part in the choice of a layer, so the hidden layer 6 is accepted. In
// schematic mode "l" is refused with message 4 before a digit is asked for, and the layer stays 6.
TEST_F(SymbolEditor, LayerOfAHiddenLayerIsTakenAndSchematicsRefuseIt) {
    put_symbol(3000, 3000, load_row("DIP", part_body()));
    settings.layer_display[6] = 0;
    cursor_at(3000, 3000);
    tap("F7");
    type("l6");
    EXPECT_EQ(symbol_record(1).layer(), 6);
    tap("Esc");
    settings.layer_display[6] = 1;
    shell.schematic_mode = 1;
    cursor_at(3000, 3000);
    tap("F7");
    EXPECT_TRUE(type_shows("l", 4)) << message_row();
    EXPECT_EQ(symbol_record(1).layer(), 6);
    EXPECT_EQ(shell.active_editor, EDITOR_SYMBOL);
    tap("Esc");
}

// The move rewrites the x word, which also carries the layer bits, so stored value 5 (layer 6) has
// to survive it. The snap takes 3500 up to 73 * 48 = 3504 and 2600 down to 54 * 48 = 2592.
TEST_F(SymbolEditor, ReturnMovesTheOriginAndKeepsTheLayer) {
    put_symbol(3000, 3000, load_row("DIP", part_body()), 2, "", 5);
    cursor_at(3000, 3000);
    tap("F7");
    settings.user_defaults.snap_mode = SNAP_GRID;
    cursor_at(3500, 2600);
    tap("Return");
    EXPECT_EQ(symbol_record(1).x(), 3504);
    EXPECT_EQ(symbol_record(1).y(), 2592);
    EXPECT_EQ(symbol_record(1).layer(), 6);
    EXPECT_EQ(symbol_record(1).orientation(), 2);
    // "c" brings the cursor back to the origin.
    cursor_at(1000, 1000);
    type("c");
    EXPECT_EQ(cursor.cursor_x, 3504);
    EXPECT_EQ(cursor.cursor_y, 2592);
    EXPECT_EQ(shell.active_editor, EDITOR_SYMBOL);
    tap("Esc");
}

TEST_F(SymbolEditor, EditTextInPlaceGrownOrMoved) {
    const uint16_t row = load_row("DIP", part_body());
    put_symbol(2000, 2000, row);
    put_symbol(4000, 2000, row, 0, "AB");
    // One character into the new block of one byte: nothing grows.
    cursor_at(2000, 2000);
    tap("F7");
    type("t");
    EXPECT_TRUE(message_shown(46)) << message_row();
    type("X");
    tap("Return");
    EXPECT_EQ(symbol_text(1), "X");
    // The line editor starts on the first character: typing inserts there.
    EXPECT_EQ(symbol_record(1).capacity(), 1);
    EXPECT_EQ(db.symbol_text_used, 3);
    // Longer on a symbol that is not the last: it moves to the end.
    type("t");
    type("YZ");
    tap("Return");
    // The move to the end renumbers both symbols: the edited one becomes 2 and AB becomes 1. The
    // current item number must follow, or the next command would change the wrong symbol.
    EXPECT_EQ(db.current_item_number, 2);
    EXPECT_EQ(symbol_text(2), "YZX");
    EXPECT_EQ(symbol_text(1), "AB");
    EXPECT_EQ(symbol_record(2).capacity(), 3);
    EXPECT_EQ(symbol_record(2).x(), 2000);
    EXPECT_EQ(db.symbol_count, 2);
    // Longer again, now the last: it grows in place.
    const uint16_t at = symbol_record(2).text();
    type("t");
    type("12");
    tap("Return");
    EXPECT_EQ(symbol_text(2), "12YZX");
    EXPECT_EQ(symbol_record(2).text(), at);
    EXPECT_EQ(symbol_record(2).capacity(), 5);
    // The last symbol's text block ends the used area, so it can grow from 3 to 5 bytes at the
    // same offset.
    EXPECT_EQ(db.symbol_text_used, at + 5);
    // Esc keeps the text; an empty line keeps the capacity.
    type("t");
    type("Q");
    tap("Esc");
    EXPECT_EQ(symbol_text(2), "12YZX");
    EXPECT_EQ(shell.active_editor, EDITOR_SYMBOL);
    type("t");
    for (int i = 0; i < 5; ++i) runner.tap("Del");
    tap("Return");
    EXPECT_EQ(symbol_text(2), "");
    EXPECT_EQ(symbol_record(2).capacity(), 5);
    tap("Esc");
}

// BC typed before A makes three characters, with two bytes free. Symbol 1 is not the last, so its
// text needs a whole new block of three; its old byte does not count towards the room. The refusal
// must come before anything is moved, so text and item number stay as they were.
TEST_F(SymbolEditor, EditTextWithoutRoomKeepsTheText) {
    const uint16_t row = load_row("DIP", part_body());
    put_symbol(2000, 2000, row, 0, "A");
    put_symbol(4000, 2000, row, 0, "B");
    db.symbol_text_used = symbol_text_limit - 2;
    cursor_at(2000, 2000);
    tap("F7");
    type("t");
    type("BC");
    tap("Return");
    expect_error(7);
    EXPECT_EQ(symbol_text(1), "A");
    EXPECT_EQ(db.current_item_number, 1);
    tap("Esc");
}

// The line editor holds 250 characters. Esc writes nothing back, so all 255 remain; Return stores
// the 250 it holds, and the block keeps its capacity of 255.
TEST_F(SymbolEditor, TextsLongerThanTheLineEditorAreCutOnlyWhenAccepted) {
    const std::string long_text(255, 'k');
    put_symbol(3000, 3000, load_row("DIP", part_body()), 0, long_text);
    cursor_at(3000, 3000);
    tap("F7");
    type("t");
    tap("Esc");
    EXPECT_EQ(symbol_text(1), long_text);
    type("t");
    tap("Return");
    EXPECT_EQ(symbol_text(1), std::string(250, 'k'));
    EXPECT_EQ(symbol_record(1).capacity(), 255);
    tap("Esc");
}

// The copy takes definition, orientation, text and layer from the current symbol and only its
// position from the cursor. Flip then turns 5 into 1 on the copy by clearing the mirror bit.
TEST_F(SymbolEditor, RepeatCopiesTheSymbolAtTheCursor) {
    put_symbol(3000, 3000, load_row("DIP", part_body()), 5, "REF", 3);
    cursor_at(3000, 3000);
    tap("F7");
    cursor_at(4000, 3500);
    type("r");
    EXPECT_TRUE(message_shown(13)) << message_row();
    ASSERT_EQ(db.symbol_count, 2);
    const SymbolRecord copy = symbol_record(2);
    EXPECT_EQ(copy.x(), 4000);
    EXPECT_EQ(copy.y(), 3500);
    EXPECT_EQ(copy.layer(), 4);
    EXPECT_EQ(copy.definition(), 1);
    EXPECT_EQ(copy.orientation(), 5);
    EXPECT_EQ(symbol_text(2), "REF");
    EXPECT_EQ(copy.capacity(), 3);
    EXPECT_EQ(db.current_item_number, 2);
    // The copy is current: Flip changes it, not the original.
    type("f");
    EXPECT_EQ(symbol_record(2).orientation(), 1);
    EXPECT_EQ(symbol_record(1).orientation(), 5);
    tap("Esc");
}

TEST_F(SymbolEditor, RepeatRefusals) {
    put_symbol(3000, 3000, load_row("DIP", part_body()), 0, "REF");
    cursor_at(3000, 3000);
    tap("F7");
    cursor_at(8170, 3000);
    type("r");
    expect_error(31);
    EXPECT_EQ(db.symbol_count, 1);
    cursor_at(4000, 3000);
    db.symbol_text_used = symbol_text_limit - 2;
    type("r");
    expect_error(7);
    // Back to the three bytes of REF, so that the next refusal can come only from the lack of
    // record room.
    db.symbol_text_used = 3;
    db.symbol_records_used = symbol_records_limit - 10;
    type("r");
    expect_error(8);
    db.symbol_records_used = SymbolRecord::SIZE;
    EXPECT_EQ(db.symbol_count, 1);
    EXPECT_EQ(db.current_item_number, 1);
    tap("Esc");
}

// Removing DIP, used by no other symbol, moves R12 from row 2 to row 1 and its symbol from 2 to 1.
// The row number stored in that symbol must change with them.
TEST_F(SymbolEditor, ZapOfTheLastUserRemovesTheDefinition) {
    const uint16_t dip = load_row("DIP", part_body());
    put_symbol(3000, 3000, dip);
    put_symbol(5000, 3000, load_row("R12", small_body()));
    cursor_at(3000, 3000);
    tap("F7");
    type("Z");
    EXPECT_TRUE(message_shown(9)) << message_row();
    type("n");
    EXPECT_EQ(db.symbol_count, 2);
    EXPECT_EQ(shell.active_editor, EDITOR_SYMBOL);
    type("Z");
    type("y");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    ASSERT_EQ(db.symbol_count, 1);
    ASSERT_EQ(db.definition_count, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(definition_row(1).name), 3), "R12");
    EXPECT_EQ(symbol_record(1).definition(), 1);
    EXPECT_EQ(symbol_record(1).x(), 5000);
}

TEST_F(SymbolEditor, AFunctionKeyLeavesTheEditorAndRunsAtTheTopLevel) {
    put_symbol(3000, 3000, load_row("DIP", part_body()));
    cursor_at(3000, 3000);
    tap("F7");
    tap("F2");
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    EXPECT_EQ(db.symbol_count, 1);
    tap("Esc");
    // Equal lowest and highest frames show that the top level ran at a single stack depth: F2 is
    // carried out after the symbol editor has returned, not from a loop nested inside it.
    EXPECT_EQ(loop_test::record.lowest_frame[EDITOR_NONE], loop_test::record.highest_frame[EDITOR_NONE]);
}

} // namespace
} // namespace symbol_test
