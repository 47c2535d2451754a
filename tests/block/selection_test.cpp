// The block box and the selection: which items a box takes by kind and
// track pickup, the order of the lists afterwards, and the box's corners.
#include "block/block_fixture.h"

namespace block_test {
namespace {

using XS = std::vector<int>;

class Selection : public BlockTest {};

TEST_F(Selection, KindsAndPickupAgainstTheItemsTaken) {
    struct Case {
        uint8_t options;
        uint16_t first_track, first_pad, first_text, first_symbol;
    };
    // Tracks: 1 inside, 2 crossing the edge, 3 outside.  Pads, texts,
    // symbols: 1 inside, 2 outside.
    const Case cases[] = {
        {0x8F, 3, 2, 2, 2},  // all kinds, WHOLE: only track 1 of the tracks
        {0x0F, 2, 2, 2, 2},  // PARTIAL: the crossing track joins
        {0x81, 3, 3, 3, 3},  // tracks only
        {0x82, 4, 2, 3, 3},  // pads only
        {0x84, 4, 3, 2, 3},  // texts only
        {0x88, 4, 3, 3, 2},  // symbols only
        {0x80, 4, 3, 3, 3},  // no kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.options));
        reset_design_database();
        put_track({{3500, 3500}, {4000, 4000}});  // outside
        put_track({{1500, 1500}, {3500, 1500}});  // crossing
        put_track({{1200, 1200}, {2000, 2000}});  // inside
        put_pad(5000, 5000);
        put_pad(2000, 2000);
        put_text(5000, 5000, "OUT");
        put_text(2000, 2000, "IN");
        put_symbol(5000, 5000);
        put_symbol(2000, 2000);
        settings.user_defaults.block_options = c.options;
        select_box(1000, 1000, 3000, 3000);
        EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
        EXPECT_EQ(block.block_box_shown, 1);
        EXPECT_EQ(block.block_first_track, c.first_track);
        EXPECT_EQ(block.block_first_pad, c.first_pad);
        EXPECT_EQ(block.block_first_text, c.first_text);
        EXPECT_EQ(block.block_first_symbol, c.first_symbol);
        // Every block item lies in the box, every other one is not taken.
        for (uint16_t n = block.block_first_pad; n <= db.pad_count; ++n) EXPECT_EQ(pad_record(n).x(), 2000);
        for (uint16_t n = block.block_first_text; n <= db.text_count; ++n) EXPECT_EQ(text_of(n), "IN");
        for (uint16_t n = block.block_first_symbol; n <= db.symbol_count; ++n)
            EXPECT_EQ(symbol_record(n).x(), 2000);
        if (c.first_track <= 3) {
            EXPECT_EQ(track_xy(3).front(), (std::pair<int, int>{1200, 1200}));
        }
        if (c.first_track == 2) {
            EXPECT_EQ(track_xy(2).front(), (std::pair<int, int>{1500, 1500}));
        }
        EXPECT_EQ(track_xy(1).front(), (std::pair<int, int>{3500, 3500}));
        tap("Esc");
        EXPECT_EQ(shell.active_editor, EDITOR_NONE);
        EXPECT_EQ(block.block_box_shown, 0);
    }
}

TEST_F(Selection, TakenItemsFormTheTailInTheirOrder) {
    for (int i = 1; i <= 5; ++i) {
        const int x = (i == 2 || i == 4) ? 2000 : 6000;
        put_track({{x, 1000 + i}, {x + 10, 1000 + i}});
        put_pad(x + i, 2000);
    }
    select_box(1000, 500, 3000, 3000);
    // Tracks 2 and 4 taken: 1, 3, 5, 4, 2.  Pads: 1, 3, 5, 2, 4.
    std::vector<int> ys;
    for (uint16_t n = 1; n <= db.track_count; ++n) ys.push_back(track_xy(n).front().second - 1000);
    EXPECT_EQ(ys, (std::vector<int>{1, 3, 5, 4, 2}));
    EXPECT_EQ(block.block_first_track, 4);
    EXPECT_EQ(pad_xs(), (XS{6001, 6003, 6005, 2002, 2004}));
    EXPECT_EQ(block.block_first_pad, 4);
    // The moved tracks kept their points and the areas are packed.
    EXPECT_EQ(db.track_points_used, 5 * 2 * TrackPoint::SIZE);
    for (uint16_t n = 1; n <= db.track_count; ++n) EXPECT_EQ(track_entry(n).capacity(), 2);
}

TEST_F(Selection, TailItemsKeepTheirNumbersAndEdgesAreInside) {
    put_pad(6000, 6000);
    put_pad(1000, 1000);  // on the lower left corner
    put_pad(3000, 2000);  // on the right edge
    put_text(6000, 6000, "A");
    put_text(3000, 3000, "B");  // on the upper right corner
    select_box(1000, 1000, 3000, 3000);
    EXPECT_EQ(pad_xs(), (XS{6000, 1000, 3000}));
    EXPECT_EQ(block.block_first_pad, 2);
    EXPECT_EQ(text_of(1), "A");
    EXPECT_EQ(block.block_first_text, 2);
}

TEST_F(Selection, PadsOptionClearTakesNoPad) {
    put_pad(2000, 2000);
    put_pad(2100, 2100);
    settings.user_defaults.block_options = BLOCK_WHOLE_TRACKS | BLOCK_TRACKS | BLOCK_TEXT | BLOCK_SYMBOLS;
    select_box(1000, 1000, 3000, 3000);
    EXPECT_EQ(block.block_first_pad, 3);
    EXPECT_TRUE(is_block_empty());
    EXPECT_TRUE(saw_message(34));
}

TEST_F(Selection, TrackWithoutPointsIsNeverTaken) {
    for (uint8_t options : {uint8_t(0x8F), uint8_t(0x0F)}) {
        reset_design_database();
        ASSERT_TRUE(append_track(0));
        settings.user_defaults.block_options = options;
        select_box(1000, 1000, 3000, 3000);
        EXPECT_EQ(block.block_first_track, 2);
        tap("Esc");
    }
}

TEST_F(Selection, EveryDirectionOfDrawingGivesTheSameBlock) {
    const int corners[4][4] = {
        {1000, 1000, 3000, 3000}, {3000, 3000, 1000, 1000}, {3000, 1000, 1000, 3000}, {1000, 3000, 3000, 1000}};
    for (const auto& c : corners) {
        reset_design_database();
        put_pad(5000, 5000);
        put_pad(2000, 2000);
        put_pad(5000, 2000);
        select_box(c[0], c[1], c[2], c[3]);
        EXPECT_EQ(block.block_x1, 1000);
        EXPECT_EQ(block.block_y1, 1000);
        EXPECT_EQ(block.block_x2, 3000);
        EXPECT_EQ(block.block_y2, 3000);
        EXPECT_EQ(block.block_first_pad, 3);
        EXPECT_EQ(pad_record(3).x(), 2000);
        // The cursor waits on the lower left corner.
        EXPECT_EQ(cursor.cursor_x, 1000);
        EXPECT_EQ(cursor.cursor_y, 1000);
        tap("Esc");
    }
}

TEST_F(Selection, EscInTheCornerPhaseLeavesEverything) {
    put_pad(6000, 6000);
    put_pad(2000, 2000);
    put_pad(6100, 6000);
    const uint8_t size = settings.user_defaults.cursor_size;
    cursor_at(1000, 1000);
    tap("F10");
    EXPECT_EQ(settings.user_defaults.cursor_size, CURSOR_BLOCK_BOX);
    EXPECT_EQ(shell.last_item_kind, 5);
    EXPECT_EQ(shell.origin_x, 1000);
    EXPECT_EQ(shell.origin_y, 1000);
    EXPECT_TRUE(saw_message(29));
    cursor_at(3000, 3000);
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(settings.user_defaults.cursor_size, size);
    EXPECT_EQ(pad_xs(), (XS{6000, 2000, 6100}));
    EXPECT_EQ(block.block_box_shown, 0);
}

TEST_F(Selection, ZeroSizeBoxLeavesSilently) {
    put_pad(2000, 2000);
    put_pad(6000, 6000);
    select_box(2000, 1000, 2000, 3000);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(block.block_box_shown, 0);
    EXPECT_EQ(pad_xs(), (XS{2000, 6000}));
}

TEST_F(Selection, CursorStepsAwayFromTheFirstCorner) {
    // Zoom 6: 3 pixels are 192 design units, to the left and down.
    cursor_at(4000, 4000);
    tap("F10");
    EXPECT_EQ(cursor.cursor_x, 4000 - 192);
    EXPECT_EQ(cursor.cursor_y, 4000 - 192);
    tap("Esc");
}

TEST_F(Selection, OtherKeysInTheCornerPhaseOnlySound) {
    put_pad(2000, 2000);
    cursor_at(1000, 1000);
    tap("F10");
    type("q");
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    EXPECT_EQ(block.block_box_shown, 0);
    cursor_at(3000, 3000);
    tap("Return");
    EXPECT_EQ(block.block_first_pad, 1);
    tap("Esc");
}

TEST_F(Selection, VExchangesTheCursorAndTheFirstCorner) {
    cursor_at(1000, 1000);
    tap("F10");
    cursor_at(3000, 2500);
    type("v");
    EXPECT_EQ(cursor.cursor_x, 1000);
    EXPECT_EQ(cursor.cursor_y, 1000);
    EXPECT_EQ(block.block_x1, 3000);
    EXPECT_EQ(block.block_y1, 2500);
    EXPECT_EQ(shell.origin_x, 1000);  // the reference point stays
    tap("Esc");
}

// A corner left of the design area is limited to its edge: the box takes
// what it encloses, not the items on the far side of the board.
TEST_F(Selection, BoxDraggedBeyondTheLeftEdge) {
    put_pad(1000, 2000);  // enclosed
    put_pad(7000, 2000);  // far right, not enclosed
    put_text(7500, 2000, "FAR");
    cursor_at(2000, 1000);
    tap("F10");
    cursor_at(-400, 3000);
    tap("Return");
    EXPECT_EQ(block.block_x1, 0);
    EXPECT_EQ(block.block_x2, 2000);
    EXPECT_EQ(block.block_first_pad, 2);
    EXPECT_EQ(pad_record(2).x(), 1000);
    EXPECT_EQ(block.block_first_text, 2);  // no text taken
    type("Z");
    type("y");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(pad_xs(), (XS{7000}));
    EXPECT_EQ(db.text_count, 1);
}

TEST_F(Selection, FirstCornerBelowTheDesignAreaThroughV) {
    put_pad(1000, 500);
    put_pad(1000, 7000);  // far above, not enclosed
    cursor_at(500, 1500);
    tap("F10");
    cursor_at(2000, -300);
    type("v");  // the first corner lies below the design area now
    EXPECT_EQ(block.block_y1, -300);
    cursor_at(500, 1500);
    tap("Return");
    EXPECT_EQ(block.block_y1, 0);
    EXPECT_EQ(block.block_y2, 1500);
    EXPECT_EQ(block.block_first_pad, 2);
    EXPECT_EQ(pad_record(2).y(), 500);
    tap("Esc");
}

TEST_F(Selection, NoRoomToMoveAnItemEndsBlockModeWithMessage8) {
    put_track({{2000, 2000}, {2100, 2000}});  // taken, but not at the tail
    // The rest of the point area full of tracks outside the box.
    uint32_t points = (track_points_limit - 2 * TrackPoint::SIZE) / TrackPoint::SIZE;
    while (points > 0) {
        const uint8_t n = uint8_t(std::min<uint32_t>(points, 255));
        ASSERT_TRUE(append_track(n));
        for (unsigned i = 0; i < n; ++i) {
            current_track_point(i).set_x_word(7000);
            current_track_point(i).set_y_word(uint16_t(1000 + i));
        }
        current_track().set_count(n);
        points -= n;
    }
    ASSERT_EQ(db.track_points_used, track_points_limit);
    const uint16_t tracks = db.track_count;
    put_pad(2000, 2000);
    select_box(1000, 1000, 3000, 3000);
    EXPECT_EQ(error_shown(), 8);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(block.block_box_shown, 0);
    EXPECT_EQ(db.track_count, tracks);
    EXPECT_EQ(track_xy(1), (std::vector<std::pair<int, int>>{{2000, 2000}, {2100, 2000}}));
    EXPECT_EQ(db.track_points_used, track_points_limit);
    EXPECT_EQ(db.pad_count, 1);
}

TEST_F(Selection, OrderingAndInsideTest) {
    block.block_x1 = 300, block.block_y1 = 100, block.block_x2 = 200, block.block_y2 = 400;
    EXPECT_TRUE(order_block_corners());
    EXPECT_EQ(block.block_x1, 200);
    EXPECT_EQ(block.block_x2, 300);
    // The top bits of a position word are not part of the position.
    EXPECT_FALSE(is_point_outside_block(0xE000 | 250, 0x8000 | 400));
    EXPECT_TRUE(is_point_outside_block(199, 200));
    EXPECT_TRUE(is_point_outside_block(250, 401));
    block.block_x1 = 5, block.block_x2 = 5;
    EXPECT_FALSE(order_block_corners());
    block.block_x1 = -20, block.block_y1 = 9000, block.block_x2 = 100, block.block_y2 = 50;
    clamp_block_corners();
    EXPECT_EQ(block.block_x1, 0);
    EXPECT_EQ(block.block_y1, 8191);
}

} // namespace
} // namespace block_test
