// Deleting the current item, compacting the data areas and discarding the
// design.
#include <gtest/gtest.h>

#include <cstring>

#include "database/database.h"
#include "database/search.h"
#include "filing/filing.h"
#include "ui/ui_fixture.h"

namespace {

class Deleting : public ::testing::Test {
protected:
    void SetUp() override {
        reset_design_database();
        shell = ShellState{};
    }

    // A track of `capacity` slots with `count` points tagged by `tag`.
    void add_track(uint8_t capacity, uint8_t count, uint16_t tag) {
        ASSERT_TRUE(append_track(capacity));
        TrackIndexEntry e = current_track();
        for (uint8_t i = 0; i < count; ++i) {
            TrackPoint p = track_point(e, i);
            p.set_x(uint16_t(tag + i));
            p.set_y(tag);
            p.set_attribute(track_attribute(1, 0));
        }
        e.set_count(count);
    }
    void expect_points(uint16_t n, uint8_t count, uint16_t tag) {
        TrackIndexEntry e = track_entry(n);
        ASSERT_EQ(e.count(), count);
        for (uint8_t i = 0; i < count; ++i) {
            ASSERT_EQ(track_point(e, i).x(), tag + i) << "track " << n << " point " << int(i);
            ASSERT_EQ(track_point(e, i).y(), tag);
        }
    }
    void delete_track(uint16_t n) {
        select_item(ItemKind::track, n);
        delete_current_track();
        --db.track_count;
    }
};

TEST_F(Deleting, OnlyTrackOfACompactedDesignGivesBackAllRoom) {
    add_track(3, 3, 100);
    compact_design_areas();
    delete_track(1);
    EXPECT_EQ(db.track_index_used, 0);
    EXPECT_EQ(db.track_points_used, 0);
    EXPECT_EQ(db.track_count, 0);
}

TEST_F(Deleting, FirstTrackGivesItsCapacityToTheNextWhoseContentsMoveDown) {
    add_track(200, 180, 1000);
    add_track(100, 90, 3000);
    const uint16_t used = db.track_points_used;
    delete_track(1);
    ASSERT_EQ(db.track_count, 1);
    EXPECT_EQ(track_entry(1).capacity(), 255);
    EXPECT_EQ(track_entry(1).first_point(), 0);
    expect_points(1, 90, 3000);
    EXPECT_EQ(db.track_points_used, used);
    EXPECT_EQ(db.track_index_used, 4);
}

TEST_F(Deleting, MiddleTrackSaturatesItsNeighbourAndCompactionClosesTheGap) {
    add_track(10, 8, 100);
    add_track(250, 200, 2000);
    add_track(5, 5, 4000);
    delete_track(2);
    EXPECT_EQ(track_entry(1).capacity(), 255);
    expect_points(1, 8, 100);
    expect_points(2, 5, 4000);
    EXPECT_EQ(track_entry(2).first_point(), 260 * 5);  // not moved yet

    compact_design_areas();
    EXPECT_EQ(track_entry(1).capacity(), 8);
    EXPECT_EQ(track_entry(2).first_point(), 8 * 5);
    EXPECT_EQ(track_entry(2).capacity(), 5);
    expect_points(1, 8, 100);
    expect_points(2, 5, 4000);
    EXPECT_EQ(db.track_points_used, 13 * 5);
    EXPECT_EQ(db.track_index_used, 8);
    // The walk leaves the current track past the end of the list.
    EXPECT_EQ(db.current_track_entry, db.track_index_used);
}

TEST_F(Deleting, CompactionKeepsOneByteForAnEmptySymbolTextAndNoneForAnEmptyText) {
    ASSERT_TRUE(append_text(0, 0, 0, 20));
    ASSERT_TRUE(append_symbol(0, 0, 1, 0, 30));
    ASSERT_TRUE(append_text(0, 0, 0, 7));
    std::memcpy(text_chars(current_text()), "abc", 3);
    current_text().set_length(3);
    ASSERT_TRUE(append_symbol(0, 0, 1, 0, 9));
    std::memcpy(symbol_text_chars(current_symbol()), "Q1", 2);
    current_symbol().set_length(2);

    compact_design_areas();
    EXPECT_EQ(text_record(1).capacity(), 0);
    EXPECT_EQ(text_record(2).chars(), 0);
    EXPECT_EQ(text_record(2).capacity(), 3);
    EXPECT_EQ(std::memcmp(text_chars(text_record(2)), "abc", 3), 0);
    EXPECT_EQ(db.text_chars_used, 3);
    EXPECT_EQ(symbol_record(1).capacity(), 1);
    EXPECT_EQ(symbol_record(2).text(), 1);
    EXPECT_EQ(symbol_record(2).capacity(), 2);
    EXPECT_EQ(std::memcmp(symbol_text_chars(symbol_record(2)), "Q1", 2), 0);
    EXPECT_EQ(db.symbol_text_used, 3);
}

TEST_F(Deleting, KindWithoutItemsGetsEmptyAreas) {
    db.track_points_used = 40;  // left over, no tracks
    db.text_chars_used = 3;
    compact_design_areas();
    EXPECT_EQ(db.track_points_used, 0);
    EXPECT_EQ(db.text_chars_used, 0);
    EXPECT_EQ(db.track_index_used, 0);
}

TEST_F(Deleting, PadsMoveDownOverTheDeletedOne) {
    for (uint16_t i = 0; i < 3; ++i) ASSERT_TRUE(append_pad(uint16_t(10 + i), 5, 0));
    select_item(ItemKind::pad, 2);
    delete_current_pad();
    --db.pad_count;
    EXPECT_EQ(db.pads_used, 10);
    EXPECT_EQ(pad_record(1).x(), 10);
    EXPECT_EQ(pad_record(2).x(), 12);
    select_item(ItemKind::pad, 2);
    delete_current_pad();
    --db.pad_count;
    EXPECT_EQ(db.pads_used, 5);
    EXPECT_EQ(pad_record(1).x(), 10);
}

TEST_F(Deleting, ClearDesignEmptiesEverythingButKeepsLastFoundItems) {
    add_track(4, 2, 10);
    ASSERT_TRUE(append_pad(1, 1, 0));
    ASSERT_TRUE(append_text(0, 0, 0, 3));
    ASSERT_TRUE(append_symbol(0, 0, 1, 0, 2));
    db.definition_count = 1;
    db.definition_area_used = 40;
    shell.design_modified = 1;
    search.last_found_pad = 7;
    filing.design_header_word5 = 0x1234;
    EXPECT_TRUE(clear_design());
    EXPECT_EQ(filing.design_header_word5, 0);
    EXPECT_EQ(db.track_count + db.pad_count + db.text_count + db.symbol_count, 0);
    EXPECT_EQ(db.track_index_used + db.track_points_used + db.pads_used + db.text_records_used +
                  db.text_chars_used + db.symbol_records_used + db.symbol_text_used,
              0);
    EXPECT_EQ(db.definition_count, 0);
    EXPECT_EQ(db.definition_area_used, 0);
    EXPECT_EQ(shell.design_modified, 0);
    EXPECT_EQ(search.last_found_pad, 7);
}

// The questions before a design is discarded, with keys through the
// emulated keyboard.
class Discard : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        reset_design_database();
        // Each answer comes well after the beep before its question, since
        // the question discards the keys typed ahead.
        gap = 500 * MS;
        at += gap;
    }
    void add_pad() { ASSERT_TRUE(append_pad(100, 100, 0)); }
    void answer(const char* key) {
        type(key);
    }
};

TEST_F(Discard, EmptyDesignGoesAtOnceWithoutAQuestion) {
    shell.design_modified = 1;
    EXPECT_TRUE(confirm_discard_design(72));
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(shell.design_modified, 1);  // nothing was cleared
}

TEST_F(Discard, UnchangedDesignAsksOnce) {
    add_pad();
    snap_before_next_input();
    answer("y");
    EXPECT_TRUE(confirm_discard_design(77));
    EXPECT_EQ(snapped_row().substr(0, 34), "Initialize artwork? Confirm (Y/N).");
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(db.pad_count, 0);
}

TEST_F(Discard, ChangedDesignAsksAgainWithMessage73) {
    add_pad();
    shell.design_modified = 1;
    answer("y");
    snap_before_next_input();
    answer("y");
    EXPECT_TRUE(confirm_discard_design(77));
    EXPECT_EQ(snapped_row().substr(0, 33), "Artwork not saved! Confirm (Y/N).");
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(db.pad_count, 0);
    EXPECT_EQ(shell.design_modified, 0);
}

TEST_F(Discard, NoAtEitherQuestionKeepsTheDesign) {
    add_pad();
    answer("n");
    EXPECT_FALSE(confirm_discard_design(72));
    EXPECT_EQ(db.pad_count, 1);

    shell.design_modified = 1;
    answer("y");
    answer("n");
    EXPECT_FALSE(confirm_discard_design(72));
    EXPECT_EQ(db.pad_count, 1);
    EXPECT_EQ(shell.design_modified, 1);
}

} // namespace
