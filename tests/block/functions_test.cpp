// The block functions: each one's result in the database, the refusals,
// the turns and mirrors of every kind of item, and the room for a repeat.
#include "block/block_fixture.h"

namespace block_test {
namespace {

using XY = std::vector<std::pair<int, int>>;
using XS = std::vector<int>;

// The first corner of the box becomes the reference point, and shift and repeat move by the cursor
// minus that point. Flip and the turns use the cursor itself as their axis or centre. After a box
// from (1000, 1000), a shift at (1100, 1300) therefore moves by (+100, +300).
class Functions : public BlockTest {};

TEST_F(Functions, ShiftMovesTheBlockTheBoxAndTheReferencePoint) {
    // This pad lies outside the box and must keep its place while the rest of the design moves.
    put_pad(6000, 6000);
    put_pad(1500, 1500, 0x05);
    put_text(2000, 2500, "T", text_attribute(1, 2, false, 1));
    put_symbol(2500, 2000, 1, "S");
    put_track({{1200, 1200}, {2800, 1200}});
    select_box(1000, 1000, 3000, 3000);
    function_at(1100, 1300, "s");  // by (+100, +300) from the first corner
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    EXPECT_EQ(pad_xs(), (XS{6000, 1600}));
    EXPECT_EQ(pad_record(2).y(), 1800);
    EXPECT_EQ(pad_record(2).flags(), 0x05);
    EXPECT_EQ(text_record(1).x(), 2100);
    EXPECT_EQ(text_record(1).y(), 2800);
    EXPECT_EQ(text_record(1).attribute(), text_attribute(1, 2, false, 1));
    EXPECT_EQ(symbol_record(1).x(), 2600);
    EXPECT_EQ(symbol_record(1).orientation(), 1);
    EXPECT_EQ(track_xy(1), (XY{{1300, 1500}, {2900, 1500}}));
    // The box moves with its contents, 1000 + 100 and 3000 + 100 in x, and the reference point
    // lands on the cursor, so a further shift is measured from the new place.
    EXPECT_EQ(block.block_x1, 1100);
    EXPECT_EQ(block.block_y1, 1300);
    EXPECT_EQ(block.block_x2, 3100);
    EXPECT_EQ(block.block_y2, 3300);
    EXPECT_EQ(shell.origin_x, 1100);
    EXPECT_EQ(shell.origin_y, 1300);
    EXPECT_TRUE(saw_message(32));
    tap("Esc");
}

TEST_F(Functions, ShiftKeepsTheTopBitsOfThePositionWords) {
    put_pad(0, 0);
    PadRecord p = pad_record(1);
    // 0xA000 sets bits 15 and 13, and 0x6000 below sets bits 14 and 13, so the two words together
    // cover the three bits above the position. The shift may change only the position part: 2000 +
    // 500 in x, nothing in y.
    p.set_x_word(0xA000 | 2000);
    p.set_y_word(0x6000 | 2000);
    put_text(2000, 2000, "L");
    text_record(1).set_layer(9);
    select_box(1000, 1000, 3000, 3000);
    function_at(1500, 1000, "s");
    EXPECT_EQ(pad_record(1).x_word(), 0xA000 | 2500);
    EXPECT_EQ(pad_record(1).y_word(), 0x6000 | 2000);
    EXPECT_EQ(text_record(1).layer(), 9);
    EXPECT_EQ(text_record(1).x(), 2500);
    tap("Esc");
}

TEST_F(Functions, ShiftOntoTheReferencePointDoesNothingSilently) {
    put_pad(2000, 2000);
    select_box(1000, 1000, 3000, 3000);
    // Clears what the selection showed, so the check for message 31 below sees only what the shift
    // itself brings up.
    forget_messages();
    // The cursor is on the reference point, so the displacement is (0, 0). Shift passes over this
    // without an error, while repeat answers it with error 11.
    function_at(1000, 1000, "s");
    EXPECT_EQ(pad_record(1).x(), 2000);
    EXPECT_EQ(error_shown(), 0);
    EXPECT_FALSE(saw_message(31));
    tap("Esc");
}

TEST_F(Functions, PartialTrackIsStretchedByShift) {
    // With these options a track with only some of its points in the box is picked up as well;
    // here the end at x = 5000 is outside.
    settings.user_defaults.block_options = 0x0F;
    put_track({{2000, 2000}, {5000, 2000}});
    select_box(1000, 1000, 3000, 3000);
    // Without this the test could not tell a stretched track from one that never joined the block.
    ASSERT_EQ(block.block_first_track, 1);
    function_at(1000, 1500, "s");
    // The shift is (0, +500) and applies to the point inside the box alone: y goes from 2000 to
    // 2500, while the far end stays.
    EXPECT_EQ(track_xy(1), (XY{{2000, 2500}, {5000, 2000}}));
    tap("Esc");
}

TEST_F(Functions, RepeatAppendsAShiftedCopy) {
    put_pad(6000, 6000);
    // The block's track is entered before the outside one and its pad after, so selecting has to
    // bring the block's items to the end of their lists.
    put_track({{1200, 1200}, {2800, 1200}, {2800, 2800}});
    put_track({{6000, 6000}, {6100, 6000}});
    put_text(2000, 2000, "ABC", text_attribute(3, 1, true, 2));
    put_symbol(2500, 2500, 6, "REF");
    put_pad(1500, 1500, 0x48);
    select_box(1000, 1000, 3000, 3000);
    function_at(4000, 1000, "r");  // the copy 3000 units to the right
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    ASSERT_EQ(db.track_count, 3);
    // Track 1 is now the outside one, track 2 the original and track 3 the copy, with 3000 added
    // to each x: 1200 becomes 4200 and 2800 becomes 5800.
    EXPECT_EQ(track_xy(2), (XY{{1200, 1200}, {2800, 1200}, {2800, 2800}}));
    EXPECT_EQ(track_xy(3), (XY{{4200, 1200}, {5800, 1200}, {5800, 2800}}));
    EXPECT_EQ(track_xy(1), (XY{{6000, 6000}, {6100, 6000}}));
    // The block now starts at the copy, which is what lets the next repeat work from it.
    EXPECT_EQ(block.block_first_track, 3);
    EXPECT_EQ(pad_xs(), (XS{6000, 1500, 4500}));
    EXPECT_EQ(pad_record(3).flags(), 0x48);
    EXPECT_EQ(block.block_first_pad, 3);
    ASSERT_EQ(db.text_count, 2);
    EXPECT_EQ(text_of(2), "ABC");
    EXPECT_EQ(text_record(2).x(), 5000);
    EXPECT_EQ(text_record(2).attribute(), text_attribute(3, 1, true, 2));
    EXPECT_EQ(text_record(1).x(), 2000);
    // The copy owns its characters instead of sharing them, so the character area holds 3 + 3 = 6
    // bytes.
    EXPECT_NE(text_record(1).chars(), text_record(2).chars());
    ASSERT_EQ(db.symbol_count, 2);
    EXPECT_EQ(symbol_record(2).x(), 5500);
    EXPECT_EQ(symbol_record(2).orientation(), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(symbol_text_chars(symbol_record(2))), 3), "REF");
    EXPECT_EQ(db.text_chars_used, 6);
    // Two points of the outside track, three of the original and three of the copy.
    EXPECT_EQ(db.track_points_used, (2 + 3 + 3) * TrackPoint::SIZE);
    EXPECT_EQ(shell.origin_x, 4000);
    EXPECT_EQ(block.block_x1, 4000);
    EXPECT_EQ(block.block_x2, 6000);
    // A second repeat copies the copy.
    function_at(4000, 4000, "r");
    // The reference point had moved to (4000, 1000), so this repeat went by (0, +3000) and y =
    // 1200 became 4200. One track and one pad were added, not two, because only the first copy was
    // in the block.
    EXPECT_EQ(db.track_count, 4);
    EXPECT_EQ(track_xy(4).front(), (std::pair<int, int>{4200, 4200}));
    EXPECT_EQ(db.pad_count, 4);
    tap("Esc");
}

TEST_F(Functions, RepeatAtTheSamePositionIsRefused) {
    put_pad(2000, 2000);
    select_box(1000, 1000, 3000, 3000);
    // A copy exactly on top of its original is refused with error 11, and no pad is added.
    function_at(1000, 1000, "r");
    EXPECT_EQ(error_shown(), 11);
    EXPECT_EQ(db.pad_count, 1);
    tap("Esc");
}

TEST_F(Functions, RepeatBeyondTheDesignAreaIsRefusedBeforeTheRoomCheck) {
    put_pad(2000, 2000);
    select_box(1000, 1000, 3000, 3000);
    // Room runs out too: the range check comes first.
    db.pads_used = pads_limit;
    function_at(7000, 1000, "r");  // the box would end at 9000
    EXPECT_EQ(error_shown(), 31);
    // Puts the use back to the one pad that really exists, since the area was only marked full.
    db.pads_used = PadRecord::SIZE;
    EXPECT_EQ(db.pad_count, 1);
    EXPECT_EQ(pad_record(1).x(), 2000);
    tap("Esc");
}

TEST_F(Functions, ShiftLeftOfTheDesignAreaIsRefused) {
    put_pad(1500, 1500);
    select_box(300, 1000, 3000, 3000);
    // The cursor minus the reference point is -100 - 300 = -400, which would carry the left edge
    // from 300 to -100.
    function_at(-100, 1000, "s");  // the box would start at x = -400
    EXPECT_EQ(error_shown(), 31);
    EXPECT_EQ(pad_record(1).x(), 1500);
    // A refusal leaves the box where it was, so the next shift is still measured from x = 300.
    EXPECT_EQ(block.block_x1, 300);
    function_at(0, 1000, "s");  // at x = 0 it still fits
    EXPECT_EQ(error_shown(), 0);
    // This shift is 0 - 300 = -300, putting the left edge exactly on 0 and the pad at 1500 - 300 =
    // 1200.
    EXPECT_EQ(pad_record(1).x(), 1200);
    tap("Esc");
}

TEST_F(Functions, RotationNearTheEdgeIsRefused) {
    put_pad(1500, 200);
    select_box(1000, 100, 3000, 300);
    // Anticlockwise about (1000, 100): x runs to 1000 - 200 = 800 at least,
    // y to 100 + 2000; clockwise the y would go below 0.
    function_at(1000, 100, "c");
    // A clockwise turn takes the far edge at x = 3000 to y = 100 - (3000 - 1000) = -1900. The pad
    // alone would also leave the area, but it is the box that the comment above works out.
    EXPECT_EQ(error_shown(), 31);
    function_at(1000, 100, "a");
    EXPECT_EQ(error_shown(), 0);
    // The pad is (+500, +100) from the centre; anticlockwise gives x = 1000 - 100 = 900 and y =
    // 100 + 500 = 600.
    EXPECT_EQ(pad_record(1).x(), 900);
    EXPECT_EQ(pad_record(1).y(), 600);
    tap("Esc");
}

TEST_F(Functions, DeleteCutsEveryListAtItsBlock) {
    // The outside item comes first among the tracks but last among the pads and texts, so the
    // delete is tried with both orders of entry.
    put_track({{6000, 6000}, {6100, 6000}});
    put_track({{1200, 1200}, {2000, 1200}});
    put_pad(1500, 1500);
    put_pad(6000, 6000);
    put_text(2000, 2000, "GONE");
    put_text(6000, 6000, "KEPT");
    put_symbol(2500, 2500, 0, "X");
    select_box(1000, 1000, 3000, 3000);
    type("Z");
    EXPECT_TRUE(saw_message(9));
    type("y");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(block.block_box_shown, 0);
    EXPECT_EQ(db.track_count, 1);
    EXPECT_EQ(track_xy(1), (XY{{6000, 6000}, {6100, 6000}}));
    // The used sizes must shrink with the counts: two points and one index entry remain for the
    // kept track.
    EXPECT_EQ(db.track_points_used, 2 * TrackPoint::SIZE);
    EXPECT_EQ(db.track_index_used, TrackIndexEntry::SIZE);
    EXPECT_EQ(pad_xs(), (XS{6000}));
    EXPECT_EQ(db.pads_used, PadRecord::SIZE);
    EXPECT_EQ(db.text_count, 1);
    EXPECT_EQ(text_of(1), "KEPT");
    // Only the four characters of KEPT remain, so the deleted text's characters were given back
    // too.
    EXPECT_EQ(db.text_chars_used, 4);
    EXPECT_EQ(db.symbol_count, 0);
    EXPECT_EQ(db.symbol_text_used, 0);
}

TEST_F(Functions, DeleteAnsweredNoKeepsTheBlock) {
    put_pad(1500, 1500);
    select_box(1000, 1000, 3000, 3000);
    type("Z");
    type("n");
    // Answering no returns to the block prompt with the selection still in force; a confirmed
    // delete leaves block mode instead.
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    EXPECT_EQ(db.pad_count, 1);
    tap("Esc");
}

TEST_F(Functions, PartialPickupRefusesDeleteAndRepeatWithTracks) {
    settings.user_defaults.block_options = 0x0F;
    // One point is inside the box and one outside, so the block holds a track that is only partly
    // selected.
    put_track({{1200, 1200}, {5000, 1200}});
    put_pad(1500, 1500);
    select_box(1000, 1000, 3000, 3000);
    forget_messages();
    type("Z");
    // The refusal comes before the question, so message 9 must not have appeared.
    EXPECT_EQ(error_shown(), 59);
    EXPECT_FALSE(saw_message(9));  // nothing asked
    function_at(1000, 2000, "r");
    EXPECT_EQ(error_shown(), 59);
    EXPECT_EQ(db.track_count, 1);
    // The repeat is refused as a whole: the pad, which lies fully inside the box, is not copied
    // either.
    EXPECT_EQ(db.pad_count, 1);
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    tap("Esc");
}

TEST_F(Functions, EmptyBlockOffersOnlyPrinting) {
    put_pad(6000, 6000);
    select_box(1000, 1000, 3000, 3000);
    EXPECT_TRUE(saw_message(34));
    for (const char* key : {"Z", "r", "s", "f", "a", "c"}) {
        // Forgetting the messages for each key makes sure that message 34 comes from this key and
        // not from an earlier one.
        forget_messages();
        // The cursor is away from the reference point at (1000, 1000), so a zero displacement
        // cannot be what stops the shift or the repeat.
        function_at(1500, 1500, key);
        EXPECT_TRUE(saw_message(34)) << key;
        EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    }
    // The print keys come back to the prompt: d, n and b after Esc on the
    // USER DEFAULTS screen (nothing printed), L after the page print of the
    // empty box.
    for (const char* key : {"d", "n", "b"}) {
        type(key);
        tap("Esc");
        EXPECT_EQ(shell.active_editor, EDITOR_BLOCK) << key;
        // Esc on the settings screen must cancel the print before a single byte reaches the
        // printer.
        EXPECT_EQ(pc::printer.memory_count, 0u) << key;
    }
    EXPECT_EQ(block.print_quality, 2);
    type("L");
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    // Unlike the three keys before, L sends output even though the box holds no items.
    EXPECT_GT(pc::printer.memory_count, 0u);
    EXPECT_EQ(pad_xs(), (XS{6000}));
    forget_messages();
    type("q");
    EXPECT_TRUE(saw_message(32));
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
}

TEST_F(Functions, FunctionKeyLeavesBlockModeAndRunsAtTheTop) {
    put_pad(1500, 1500);
    select_box(1000, 1000, 3000, 3000);
    cursor_at(4000, 4000);
    // One key press does two things: it ends block mode, removing the box, and then starts the
    // track editor.
    tap("F2");
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    EXPECT_EQ(block.block_box_shown, 0);
    tap("Esc");
}

TEST_F(Functions, ReturnAtTheTopStartsBlockModeAgain) {
    select_box(1000, 1000, 3000, 3000);
    tap("Esc");
    cursor_at(2000, 2000);
    tap("Return");
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    // The new first corner is the cursor position, not the 1000 left over from the box before.
    EXPECT_EQ(block.block_x1, 2000);
    tap("Esc");
}

// ---------------------------------------------------------------------------
// Turns and mirrors

struct Turn {
    const char* key;
    int x, y;  // the pad at (2000, 1500) after the function about (2000, 2000)
};

TEST_F(Functions, FlipAndTurnsMovePositionsAboutTheCursor) {
    // The first pad is (0, -500) from the centre. The flip mirrors x and so leaves it in place;
    // anticlockwise gives (2000 + 500, 2000) and clockwise (2000 - 500, 2000).
    const Turn turns[] = {{"f", 2000, 1500}, {"a", 2500, 2000}, {"c", 1500, 2000}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.key);
        // Each function starts from an empty design, so the record numbers used below begin at 1
        // again.
        reset_design_database();
        put_pad(2000, 1500);
        put_pad(1200, 1800);
        put_track({{1200, 1200}, {2800, 1600}});
        select_box(1000, 1000, 3000, 3000);
        function_at(2000, 2000, t.key);
        EXPECT_EQ(pad_record(1).x(), t.x);
        EXPECT_EQ(pad_record(1).y(), t.y);
        const int dx = 1200 - 2000, dy = 1800 - 2000;
        // The second pad is (-800, -200) from the centre, off both axes, so a swapped sign shows
        // up. Flip gives (2800, 1800), anticlockwise (2200, 1200) and clockwise (1800, 2800).
        const int ex = t.key[0] == 'f' ? 2000 - dx : t.key[0] == 'a' ? 2000 - dy : 2000 + dy;
        const int ey = t.key[0] == 'f' ? 2000 + dy : t.key[0] == 'a' ? 2000 + dx : 2000 - dx;
        EXPECT_EQ(pad_record(2).x(), ex);
        EXPECT_EQ(pad_record(2).y(), ey);
        tap("Esc");
    }
}

TEST_F(Functions, PadVariantsUnderFlipAndTurns) {
    // Variants A to L: after f, a and c.
    const char* after_f = "ABCDEFGHILKJ";
    const char* after_a = "ABCDGHEFJKLI";
    const char* after_c = "ABCDGHEFLIJK";
    const char* keys[] = {"f", "a", "c"};
    const char* want[] = {after_f, after_a, after_c};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(keys[k]);
        reset_design_database();
        // The pads stand 10 units apart and all fall inside the box. Two other flag bits are set
        // along with the variant, to check that only the variant changes.
        for (uint8_t v = 0; v < 12; ++v) put_pad(1500 + 10 * v, 1500, uint8_t(PAD_MARK_O | PAD_WIDTH_BIT0 | v));
        select_box(1000, 1000, 3000, 3000);
        function_at(2000, 2000, keys[k]);
        for (uint8_t v = 0; v < 12; ++v) {
            const PadRecord p = pad_record(uint16_t(v + 1));
            EXPECT_EQ(char('A' + p.variant()), want[k][v]) << "variant " << char('A' + v);
            EXPECT_EQ(p.flags() & ~PAD_VARIANT_MASK, PAD_MARK_O | PAD_WIDTH_BIT0);
        }
        tap("Esc");
    }
}

TEST_F(Functions, TextAttributesUnderFlipAndTurns) {
    struct Case {
        const char* key;
        bool mirrored;
        uint8_t angle;
        bool want_mirrored;
        uint8_t want_angle;
    };
    // On plain text an anticlockwise turn adds 1 to the angle, modulo 4, so 3 becomes 0; on
    // mirrored text it subtracts 1, so 0 becomes 3. Clockwise does the opposite in both cases. A
    // flip changes the mirror state and keeps the angle, and the shift row must change neither.
    const Case cases[] = {
        {"f", false, 1, true, 1},  {"f", true, 2, false, 2},  {"a", false, 0, false, 1},
        {"a", false, 3, false, 0}, {"a", true, 0, true, 3},   {"c", false, 0, false, 3},
        {"c", true, 0, true, 1},   {"c", true, 3, true, 0},   {"s", true, 2, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.mirrored ? " mirrored" : ""));
        reset_design_database();
        put_text(2000, 2000, "T", text_attribute(5, c.angle, c.mirrored, 3));
        text_record(1).set_layer(7);
        select_box(1000, 1000, 3000, 3000);
        // About (1500, 1500) a flip or a turn brings one edge of the box to exactly 0, as in 1500
        // - (3000 - 1500), which is still accepted.
        function_at(1500, 1500, c.key);
        const TextRecord t = text_record(1);
        EXPECT_EQ(t.mirrored(), c.want_mirrored);
        EXPECT_EQ(t.angle(), c.want_angle);
        // Pen and size share the attribute with the angle and mirror state, so they must come
        // through the rewrite unchanged.
        EXPECT_EQ(t.pen_code(), 5);
        EXPECT_EQ(t.size_code(), 3);
        EXPECT_EQ(t.layer(), 7);
        tap("Esc");
    }
}

TEST_F(Functions, SymbolOrientationUnderFlipAndTurns) {
    struct Case {
        const char* key;
        uint8_t orient, want;
    };
    // Values 0 to 3 are the plain quarter turns and 4 to 7 the mirrored ones. A flip adds or takes
    // away 4. Anticlockwise steps up in the plain group, 3 to 0, and down in the mirrored one, 4
    // to 7; clockwise is the reverse, 0 to 3 and 7 to 4.
    const Case cases[] = {
        {"f", 0, 4}, {"f", 5, 1}, {"a", 0, 1}, {"a", 3, 0}, {"a", 4, 7},
        {"c", 0, 3}, {"c", 4, 5}, {"c", 7, 4}, {"s", 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.orient));
        reset_design_database();
        put_symbol(2000, 2000, c.orient, "S");
        symbol_record(1).set_layer(3);
        select_box(1000, 1000, 3000, 3000);
        function_at(1500, 1500, c.key);
        EXPECT_EQ(symbol_record(1).orientation(), c.want);
        EXPECT_EQ(symbol_record(1).layer(), 3);
        tap("Esc");
    }
}

TEST_F(Functions, TrackAttributesStayUnderTurns) {
    put_track({{1200, 1200}, {2800, 1200}});
    // Only the first point gets an attribute different from the one put_track gives.
    track_point(track_entry(1), 0).set_attribute(track_attribute(4, 6));
    select_box(1000, 1000, 3000, 3000);
    function_at(2000, 2000, "a");
    // The first point is (-800, -800) from the centre, so it goes to (2000 + 800, 2000 - 800) =
    // (2800, 1200). The order of the points is kept.
    EXPECT_EQ(track_xy(1), (XY{{2800, 1200}, {2800, 2800}}));
    EXPECT_EQ(track_point(track_entry(1), 0).attribute(), track_attribute(4, 6));
    tap("Esc");
}

TEST_F(Functions, FourQuarterTurnsAndTwoFlipsComeBack) {
    for (const char* key : {"a", "c", "f"}) {
        SCOPED_TRACE(key);
        reset_design_database();
        put_track({{1200, 1300}, {2700, 1900}, {2100, 2800}});
        put_pad(1500, 1700, 0x09);
        put_text(2200, 1400, "T", text_attribute(0, 1, true, 0));
        put_symbol(2600, 2100, 2, "S");
        // The centre used below, (2100, 2300), is not the middle of this box, so the box itself
        // travels with each turn and has to find its way back.
        select_box(1000, 1100, 2900, 3000);
        const XY before = track_xy(1);
        // A flip undoes itself after two rounds, while quarter turns need four.
        const int reps = key[0] == 'f' ? 2 : 4;
        for (int i = 0; i < reps; ++i) function_at(2100, 2300, key);
        EXPECT_EQ(track_xy(1), before);
        EXPECT_EQ(pad_record(1).x(), 1500);
        EXPECT_EQ(pad_record(1).y(), 1700);
        EXPECT_EQ(pad_record(1).flags(), 0x09);
        EXPECT_EQ(text_record(1).x(), 2200);
        EXPECT_EQ(text_record(1).attribute(), text_attribute(0, 1, true, 0));
        EXPECT_EQ(symbol_record(1).orientation(), 2);
        EXPECT_EQ(block.block_x1, 1000);
        EXPECT_EQ(block.block_y1, 1100);
        EXPECT_EQ(block.block_x2, 2900);
        EXPECT_EQ(block.block_y2, 3000);
        // The reference point turns with the block, so it too returns to the first corner.
        EXPECT_EQ(shell.origin_x, 1000);
        EXPECT_EQ(shell.origin_y, 1100);
        tap("Esc");
    }
}

// The reference point set outside the design area moves as a plain
// position: after a shift it is the cursor.
TEST_F(Functions, ReferencePointOutsideTheDesignAreaFollowsTheShift) {
    put_pad(1500, 1500);
    cursor_at(1000, 1000);
    tap("F10");
    cursor_at(-200, 500);
    // Pressed while the box is still being drawn, this moves the reference point from the first
    // corner to the cursor, outside the design area.
    type("o");
    EXPECT_EQ(shell.origin_x, -200);
    cursor_at(3000, 3000);
    tap("Return");
    function_at(300, 600, "s");  // by (+500, +100)
    EXPECT_EQ(pad_record(1).x(), 2000);
    EXPECT_EQ(pad_record(1).y(), 1600);
    EXPECT_EQ(shell.origin_x, 300);
    EXPECT_EQ(shell.origin_y, 600);
    // A flip about the cursor mirrors the reference point too.
    shell.origin_x = -200;
    function_at(2600, 600, "f");
    // The reference point at x = -200 does not cause a refusal; the box, now from 1500 to 3500,
    // stays in range when mirrored.
    EXPECT_EQ(error_shown(), 0);
    // Mirrored about x = 2600, the pad goes from 2000 to 3200 and the reference point from -200 to
    // 2600 + 2800 = 5400.
    EXPECT_EQ(pad_record(1).x(), 3200);
    EXPECT_EQ(shell.origin_x, 5400);
    tap("Esc");
}

// ---------------------------------------------------------------------------
// Room for a repeat

class CopySpace : public BlockTest {};

TEST_F(CopySpace, AtFullAreas) {
    put_track({{1200, 1200}, {2000, 1200}});
    put_pad(1500, 1500);
    put_text(2000, 2000, "AB");
    put_symbol(2500, 2500, 0, "");
    select_box(1000, 1000, 3000, 3000);
    // The check must pass with the real figures, or the refusals below could have another cause.
    ASSERT_TRUE(check_block_copy_space());
    // Record areas: one more record of each kind.
    const struct {
        uint16_t* used;
        uint16_t limit, unit;
    } records[] = {
        {&db.track_index_used, track_index_limit, TrackIndexEntry::SIZE},
        {&db.pads_used, pads_limit, PadRecord::SIZE},
        {&db.text_records_used, text_records_limit, TextRecord::SIZE},
        {&db.symbol_records_used, symbol_records_limit, SymbolRecord::SIZE},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.limit);
        // One counter at a time is altered and then restored, so a refusal can only come from the
        // area under test.
        const uint16_t saved = *r.used;
        *r.used = uint16_t(r.limit - r.unit);
        // Exactly one record's room is left, which is enough; one byte less, below, is not.
        EXPECT_TRUE(check_block_copy_space());
        *r.used = uint16_t(r.limit - r.unit + 1);
        EXPECT_FALSE(check_block_copy_space());
        *r.used = saved;
    }
    // Data areas: a second copy of the tail from the block's first item,
    // used + (used - start) <= limit.
    const struct {
        uint16_t* used;
        uint16_t limit, start;
    } tails[] = {
        {&db.track_points_used, track_points_limit, track_entry(1).first_point()},
        {&db.text_chars_used, text_chars_limit, text_record(1).chars()},
        {&db.symbol_text_used, symbol_text_limit, symbol_record(1).text()},
    };
    for (const auto& t : tails) {
        SCOPED_TRACE(t.limit);
        const uint16_t saved = *t.used;
        // Solving used + (used - start) <= limit for used gives (limit + start) / 2, rounded down.
        // With limit 6000 and start 0, 3000 fits, while 3001 would need 6002.
        const uint16_t fits = uint16_t((t.limit + t.start) / 2);
        *t.used = fits;
        EXPECT_TRUE(check_block_copy_space());
        *t.used = uint16_t(fits + 1);
        EXPECT_FALSE(check_block_copy_space());
        *t.used = saved;
    }
    tap("Esc");
}

TEST_F(CopySpace, DataTailAgainstTheLimit) {
    // 5996 bytes of other texts' characters, then the block's 2.
    const std::string full(250, 'x');
    // 23 x 250 = 5750 characters, and the 246 below bring them to 5996. The length is a byte, so
    // one long text could not fill the area.
    for (int i = 0; i < 23; ++i) put_text(6000, 6000, full.c_str());
    put_text(6000, 6000, std::string(246, 'y').c_str());
    put_text(2000, 2000, "AB");
    ASSERT_EQ(db.text_chars_used, 5998);
    select_box(1000, 1000, 3000, 3000);
    // 5998 + 2 = 6000: fits exactly.
    EXPECT_TRUE(check_block_copy_space());
    function_at(1000, 1500, "r");
    EXPECT_EQ(db.text_count, 26);
    EXPECT_EQ(db.text_chars_used, 6000);
    EXPECT_EQ(text_of(26), "AB");
    // The block is the copy now: a further copy needs 2 bytes more.
    function_at(1000, 2000, "r");
    // The tail is again 2 bytes, and 6000 + 2 = 6002 passes the limit, so the repeat ends in error
    // 8 with no text added.
    EXPECT_EQ(error_shown(), 8);
    EXPECT_EQ(db.text_count, 26);
    tap("Esc");
}

TEST_F(CopySpace, RecordAreaFullRefusesTheRepeat) {
    put_pad(1500, 1500);
    select_box(1000, 1000, 3000, 3000);
    db.pads_used = pads_limit;  // as if the area were full of other pads
    function_at(1000, 2000, "r");
    EXPECT_EQ(error_shown(), 8);
    // The real use is restored before the pad count is checked and block mode is left.
    db.pads_used = PadRecord::SIZE;
    EXPECT_EQ(db.pad_count, 1);
    tap("Esc");
}

} // namespace
} // namespace block_test
