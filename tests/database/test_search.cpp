// The nearest-item searches with their cyclic order, and the cursor snaps.
#include <gtest/gtest.h>

#include <cstring>

#include "database/database.h"
#include "database/definitions.h"
#include "database/search.h"
#include "render/render.h"
#include "settings/settings.h"
#include "ui/ui_fixture.h"

namespace {

// Places a few pads, tracks, texts or symbols in an empty database, puts the cursor near them, and
// checks which one a search picks or where snap_cursor moves the cursor. Results are read from the
// globals db, search and cursor. The searches resume after the last item found, so the order of
// calls within a test matters: the same call at the same place can give another item. PinSnap adds
// a symbol definition with three pins to this setup.
class Search : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        reset_design_database();
        reset_search_state();
        cursor = EditingCursor{};
    }
    void at_cursor(int16_t x, int16_t y) {
        cursor.cursor_x = x;
        cursor.cursor_y = y;
    }
    void add_track(std::initializer_list<std::pair<uint16_t, uint16_t>> points, uint8_t layer = 1) {
        // A failed ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(append_track(uint8_t(points.size())));
        TrackIndexEntry e = current_track();
        unsigned i = 0;
        for (auto [x, y] : points) {
            TrackPoint p = track_point(e, i++);
            p.set_x_word(x);
            p.set_y_word(y);
            p.set_attribute(track_attribute(layer, 0));
        }
        e.set_count(uint8_t(points.size()));
    }
    void add_pad(uint16_t x, uint16_t y, uint8_t copper_layer = 0) {
        ASSERT_TRUE(append_pad(x, y, 1));
        current_pad().set_copper_layer(copper_layer);
    }
    void hide_copper() {
        for (int l = 1; l <= 8; ++l) settings.layer_display[l] = 0;
    }
};

TEST_F(Search, StackedPadsAreFoundInTurn) {
    add_pad(1000, 1000);
    add_pad(2000, 2000);
    add_pad(1000, 1000);
    at_cursor(1000, 1000);
    // Cyclic from after the last-found item (1 at start): 2, 3, 1.
    const uint16_t expected[] = {3, 1, 3, 1};
    // After pad 3 the scan runs 1, 2, 3 and takes pad 1 at distance zero; pad 3 is as near but
    // comes later, so the two alternate. Pad 2 is out of range.
    for (uint16_t n : expected) {
        ASSERT_TRUE(find_nearest_pad());
        EXPECT_EQ(db.current_item_number, n);
        EXPECT_EQ(db.current_pad, (n - 1) * PadRecord::SIZE);
        EXPECT_EQ(search.last_found_pad, n);
    }
}

// The range is a circle of radius 960, edge included: offsets 576 and 768 give 331776 + 589824 =
// 921600, exactly 960 squared, and one unit more in x falls outside.
TEST_F(Search, PickupRangeIsInclusive) {
    add_pad(1000, 1000);
    struct Case {
        int16_t x, y;
        bool found;
    } cases[] = {{1000 + 960, 1000, true}, {1000 + 961, 1000, false}, {1000, 1000 - 960, true},
                 {1000, 1000 - 961, false}, {1000 + 576, 1000 + 768, true}, {1000 + 577, 1000 + 768, false}};
    for (const Case& c : cases) {
        at_cursor(c.x, c.y);
        // A failed search leaves the number alone, so without this reset the 1 of an earlier hit
        // would still be there.
        db.current_item_number = 0;
        EXPECT_EQ(find_nearest_pad(), c.found) << c.x << "," << c.y;
        EXPECT_EQ(db.current_item_number, c.found ? 1 : 0);
    }
}

TEST_F(Search, NearerItemWinsAndALaterEqualOneDoesNot) {
    add_pad(1100, 1000);
    add_pad(1050, 1000);
    add_pad(950, 1000);  // the same distance as pad 2
    at_cursor(1000, 1000);
    ASSERT_TRUE(find_nearest_pad());
    EXPECT_EQ(db.current_item_number, 2);  // scan order 2, 3, 1
    ASSERT_TRUE(find_nearest_pad());
    EXPECT_EQ(db.current_item_number, 3);  // scan 3, 1, 2
}

TEST_F(Search, NothingFoundChangesNothing) {
    add_pad(5000, 5000);
    select_item(ItemKind::pad, 1);
    search.last_found_pad = 1;
    // 77 matches no item, so a search that writes the number before it has a hit would show.
    db.current_item_number = 77;
    at_cursor(100, 100);
    EXPECT_FALSE(find_nearest_pad());
    EXPECT_FALSE(find_nearest_track());
    EXPECT_EQ(db.current_item_number, 77);
    EXPECT_EQ(search.last_found_pad, 1);
}

TEST_F(Search, HiddenCopperHidesEveryPadFromEditButNotFromTheSnap) {
    add_pad(1000, 1000);
    add_pad(1010, 1000, 2);
    hide_copper();
    at_cursor(1000, 1010);
    EXPECT_FALSE(find_nearest_pad());
    settings.user_defaults.snap_mode = SNAP_NEAR;
    // Pad 1 is 10 units away and pad 2 about 14, so this shows only that the snap accepts pad 1
    // with copper layers 1 to 8 hidden.
    ASSERT_TRUE(snap_cursor());
    EXPECT_EQ(cursor.cursor_x, 1000);
    EXPECT_EQ(cursor.cursor_y, 1000);
}

TEST_F(Search, SingleLayerPadNeedsItsLayerShown) {
    add_pad(1000, 1000, 3);  // layer 3 is hidden at start
    add_pad(1500, 1000, 1);
    at_cursor(1000, 1000);
    ASSERT_TRUE(find_nearest_pad());
    EXPECT_EQ(db.current_item_number, 2);
}

TEST_F(Search, TrackSearchSetsTheFoundPointAndTheBlock) {
    add_track({{100, 100}, {200, 100}});
    add_track({{3000, 3000}, {3100, 3000}, {3200, 3000}});
    at_cursor(3190, 3010);
    ASSERT_TRUE(find_nearest_track());
    EXPECT_EQ(db.current_item_number, 2);
    // Item and point numbers count from 1, but these two are byte offsets: one index entry of 4
    // bytes, and the two 5-byte points of track 1.
    EXPECT_EQ(db.current_track_entry, 4);
    EXPECT_EQ(db.current_track_points, 2 * 5);
    EXPECT_EQ(db.current_capacity, 3);
    EXPECT_EQ(db.current_count, 3);
    EXPECT_EQ(db.current_point_index, 3);
    EXPECT_EQ(search.last_found_point, 3);
}

// Points 1 and 3 are equally near. Taking turns works from track to track, not from point to
// point, so the repeat gives point 1 again.
TEST_F(Search, CoincidentPointsOfOneTrackGiveTheFirst) {
    add_track({{500, 500}, {900, 500}, {500, 500}});
    at_cursor(500, 500);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(find_nearest_track());
        EXPECT_EQ(db.current_point_index, 1);
    }
}

TEST_F(Search, TrackOnHiddenLayersOffersOnlyALastPointOnAShownLayer) {
    add_track({{1000, 1000}, {1100, 1000}, {1200, 1000}}, 3);
    at_cursor(1000, 1000);
    EXPECT_FALSE(find_nearest_track());
    // The last point's own attribute names a shown layer.
    track_point(track_entry(1), 2).set_layer(1);
    ASSERT_TRUE(find_nearest_track());
    EXPECT_EQ(db.current_point_index, 3);
    settings.user_defaults.snap_mode = SNAP_NEAR;
    ASSERT_TRUE(snap_cursor());
    EXPECT_EQ(cursor.cursor_x, 1200);
}

TEST_F(Search, SnapTakesTheEndOfAShownSegment) {
    // Segment 1-2 on layer 1 (shown), 2-3 on layer 3 (hidden): point 2 is
    // the end of a shown segment, point 3 is not.
    add_track({{1000, 1000}, {1100, 1000}, {1200, 1000}}, 3);
    track_point(track_entry(1), 0).set_layer(1);
    settings.user_defaults.snap_mode = SNAP_NEAR;
    // Point 3 is only 10 units away but is passed over; point 2, at 90, ends the segment whose
    // layer is held in point 1.
    at_cursor(1190, 1000);
    ASSERT_TRUE(snap_cursor());
    EXPECT_EQ(cursor.cursor_x, 1100);
}

TEST_F(Search, TextAndSymbolSearchesReadTheirLayers) {
    ASSERT_TRUE(append_text(1000, 1000, 0, 1));  // layer 0, shown
    ASSERT_TRUE(append_text(with_top_bits(1000, 1), 1000, 0, 1));  // layer 2, hidden
    at_cursor(1000, 1000);
    ASSERT_TRUE(find_nearest_text());
    EXPECT_EQ(db.current_item_number, 1);
    // The scan starts after text 1 and meets text 2 first, at the same distance; being hidden it
    // is skipped, and the scan comes round to text 1.
    ASSERT_TRUE(find_nearest_text());
    EXPECT_EQ(db.current_item_number, 1);
    EXPECT_EQ(db.current_text, 0);

    ASSERT_TRUE(append_symbol(with_top_bits(1000, 2), 1000, 1, 0, 1));  // layer 3, hidden
    ASSERT_TRUE(append_symbol(1500, 1000, 1, 0, 1));                    // layer 1
    ASSERT_TRUE(find_nearest_symbol());
    EXPECT_EQ(db.current_item_number, 2);
    EXPECT_EQ(db.current_symbol, SymbolRecord::SIZE);
}

TEST_F(Search, NoPointInRangeGivesMessage6) {
    settings.user_defaults.snap_mode = SNAP_NEAR;
    at_cursor(100, 100);
    EXPECT_FALSE(snap_cursor());
    EXPECT_EQ(message_row().substr(0, 35), "No point can be found within range.");
    EXPECT_EQ(cursor.cursor_x, 100);
}

// The point at 8191, 8191 is about 58 units from the cursor and the other about 155. When the
// nearest is the current point the snap fails and does not fall back to the second.
TEST_F(Search, TheCurrentPointIsRefusedOnlyWhileItIsCurrent) {
    add_track({{8191, 8191}, {8000, 8191}});  // Repeat and Shift reach 8191
    settings.user_defaults.snap_mode = SNAP_NEAR;
    at_cursor(8150, 8150);
    db.current_point_x = 8191;
    db.current_point_y = 8191;
    EXPECT_FALSE(snap_cursor());
    EXPECT_EQ(message_row().substr(0, 38), "The current point is the nearest point");
    EXPECT_EQ(cursor.cursor_x, 8150);
    // The no-point values match no point, not even one at 8191.
    for (uint16_t none : {CURRENT_POINT_NONE, CURRENT_POINT_IDLE}) {
        db.current_point_x = db.current_point_y = none;
        // The snap of the first round has moved the cursor, so it is put back each time.
        at_cursor(8150, 8150);
        ASSERT_TRUE(snap_cursor());
        EXPECT_EQ(cursor.cursor_x, 8191);
    }
}

// Each axis is rounded on its own to the nearest multiple of 48, 24 or 12, with halves going up:
// on the full grid 23 gives 0, 24 gives 48 and 4100 gives 85 * 48 = 4080. Free mode keeps the
// position. No item is needed for these modes.
TEST_F(Search, GridAndFreeSnaps) {
    struct Case {
        uint8_t mode;
        int16_t x, y, sx, sy;
    } cases[] = {{SNAP_GRID, 23, 24, 0, 48},   {SNAP_HALF, 35, 36, 24, 48}, {SNAP_QTR, 5, 6, 0, 12},
                 {SNAP_FREE, 23, 5, 23, 5},    {SNAP_GRID, 24, 4100, 48, 4080}};
    for (const Case& c : cases) {
        settings.user_defaults.snap_mode = c.mode;
        at_cursor(c.x, c.y);
        ASSERT_TRUE(snap_cursor());
        EXPECT_EQ(cursor.cursor_x, c.sx) << int(c.mode) << " " << c.x;
        EXPECT_EQ(cursor.cursor_y, c.sy) << int(c.mode) << " " << c.y;
    }
}

// A symbol whose body has three pins at (0,0), (-200,0) and (100,0).
class PinSnap : public Search {
protected:
    void SetUp() override {
        Search::SetUp();
        uint8_t body[DefinitionBodyHeader::SIZE + 3 * DefinitionPad::SIZE] = {};
        DefinitionBodyHeader h(body);
        h.set_pad_count(3);
        // The offset counts from the start of the body, so the pins follow the header directly.
        // Their y stays 0 from the zeroed buffer.
        h.set_pad_offset(DefinitionBodyHeader::SIZE);
        const int16_t xs[3] = {0, -200, 100};
        for (int i = 0; i < 3; ++i) {
            DefinitionPad p(body + DefinitionBodyHeader::SIZE + i * DefinitionPad::SIZE);
            p.set_x(xs[i]);
            p.set_flags(1);
        }
        db.definition_count = 1;
        ASSERT_EQ(load_definition_body(1, body, sizeof body), BodyLoad::loaded);
        settings.user_defaults.snap_mode = SNAP_NEAR;
    }
};

TEST_F(PinSnap, PinOutsideTheDesignHidesOnlyItself) {
    // At x 100 the second pin falls at -100; the third lies at 200.
    ASSERT_TRUE(append_symbol(100, 1000, 1, 0, 1));
    // Pin 3 is 10 units away and pin 1 is 90. If the search gave up at the pin outside, the cursor
    // would land on 100.
    at_cursor(190, 1000);
    ASSERT_TRUE(snap_cursor());
    EXPECT_EQ(cursor.cursor_x, 200);
    EXPECT_EQ(cursor.cursor_y, 1000);
}

TEST_F(PinSnap, PinsFollowTheOrientation) {
    ASSERT_TRUE(append_symbol(1000, 1000, 1, 1, 1));  // a quarter turn: (100,0) -> (0,100)
    // Without the turn pin 3 would lie at (1100, 1000), and pin 1 at (1000, 1000) would be the
    // nearest.
    at_cursor(1000, 1090);
    ASSERT_TRUE(snap_cursor());
    EXPECT_EQ(cursor.cursor_x, 1000);
    EXPECT_EQ(cursor.cursor_y, 1100);
}

TEST_F(PinSnap, SingleLayerPinsNeedTheSymbolLayer) {
    // This changes the loaded definition in place, so it must come before the snap but needs no
    // second load.
    DefinitionPad pin(definition_body(1) + DefinitionBodyHeader::SIZE + 2 * DefinitionPad::SIZE);
    pin.set_flags(PAD_SINGLE_LAYER | 1);
    ASSERT_TRUE(append_symbol(with_top_bits(1000, 3), 1000, 1, 0, 1));  // layer 4, hidden
    at_cursor(1095, 1000);
    ASSERT_TRUE(snap_cursor());
    EXPECT_EQ(cursor.cursor_x, 1000);  // pin 3 passed over, pin 1 nearest
}

} // namespace
