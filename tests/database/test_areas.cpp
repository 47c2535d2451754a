// The design areas: room checks, appends and growing a data block.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "database/database.h"

namespace {

class Areas : public ::testing::Test {
protected:
    void SetUp() override { reset_design_database(); }

    // The whole database as raw bytes, to show that a refusal changes nothing.
    std::vector<uint8_t> snapshot() const {
        const auto* p = reinterpret_cast<const uint8_t*>(&db);
        return std::vector<uint8_t>(p, p + sizeof db);
    }

    // Appends a track with the given capacity and count, its points numbered
    // so that each one can be recognised after a move.
    void add_track(uint8_t capacity, uint8_t count, uint16_t tag) {
        ASSERT_TRUE(append_track(capacity));
        TrackIndexEntry e = current_track();
        for (uint8_t i = 0; i < count; ++i) {
            TrackPoint p = track_point(e, i);
            p.set_x(uint16_t(tag + i));
            p.set_y(tag);
            p.set_attribute(track_attribute(1, i & 7));
        }
        e.set_count(count);
        db.current_count = count;
    }

    void expect_track(uint16_t n, uint8_t count, uint16_t tag) {
        TrackIndexEntry e = track_entry(n);
        ASSERT_EQ(e.count(), count) << "track " << n;
        for (uint8_t i = 0; i < count; ++i) {
            EXPECT_EQ(track_point(e, i).x(), tag + i) << "track " << n << " point " << int(i);
            EXPECT_EQ(track_point(e, i).y(), tag) << "track " << n << " point " << int(i);
        }
    }

    void add_text(const char* chars, uint8_t capacity) {
        ASSERT_TRUE(append_text(0, 0, 0, capacity));
        TextRecord t = current_text();
        uint8_t len = uint8_t(std::strlen(chars));
        std::memcpy(text_chars(t), chars, len);
        t.set_length(len);
        db.current_count = len;
    }

    std::string text_of(uint16_t n) {
        TextRecord t = text_record(n);
        return std::string(reinterpret_cast<const char*>(text_chars(t)), t.length());
    }
};

TEST_F(Areas, ReservationsAreWholeParagraphsAndLimitsDecideTheRoom) {
    EXPECT_EQ(sizeof db.track_index_area, 20000u);
    EXPECT_EQ(sizeof db.track_point_area, 61504u);
    EXPECT_EQ(sizeof db.pad_area, 20000u);
    EXPECT_EQ(sizeof db.text_record_area, 9008u);
    EXPECT_EQ(sizeof db.text_char_area, 6000u);
    EXPECT_EQ(sizeof db.symbol_record_area, 16512u);
    EXPECT_EQ(sizeof db.symbol_text_area, 5008u);
    EXPECT_EQ(sizeof db.definition_area, 48000u);

    const DesignArea areas[] = {track_index_area(), track_point_area(), pad_area(), text_record_area(),
                                text_char_area(), symbol_record_area(), symbol_text_area(), definition_area()};
    const uint16_t limits[] = {20000, 61500, 20000, 9000, 6000, 16500, 5000, 48000};
    for (size_t i = 0; i < 8; ++i) {
        DesignArea a = areas[i];
        a.used = uint16_t(limits[i] - 3);
        EXPECT_TRUE(a.has_room(3)) << i;
        EXPECT_FALSE(a.has_room(4)) << i;
        EXPECT_EQ(a.free_bytes(), 3) << i;
        a.used = limits[i];
        EXPECT_FALSE(a.has_room(1)) << i;
        EXPECT_TRUE(a.has_room(0)) << i;
    }
}

TEST_F(Areas, AppendFillsRecordAndDataAndMakesTheItemCurrent) {
    add_track(2, 0, 0);
    add_track(2, 0, 0);
    EXPECT_EQ(db.track_count, 2);
    EXPECT_EQ(db.track_index_used, 8);
    EXPECT_EQ(db.track_points_used, 20);
    EXPECT_EQ(db.current_item_number, 2);
    EXPECT_EQ(db.current_track_entry, 4);
    EXPECT_EQ(db.current_track_points, 10);
    EXPECT_EQ(db.current_capacity, 2);
    EXPECT_EQ(db.current_count, 0);
    EXPECT_EQ(current_track().first_point(), 10);
    EXPECT_EQ(current_track().capacity(), 2);

    ASSERT_TRUE(append_pad(0x2000 | 50, 0x4000 | 60, 0x41));
    EXPECT_EQ(db.pads_used, 5);
    EXPECT_EQ(db.current_pad, 0);
    EXPECT_EQ(current_pad().copper_layer(), 2);
    EXPECT_EQ(current_pad().width_index(), 4);

    ASSERT_TRUE(append_symbol(0xE000 | 70, 80, 1, 5, 0));  // a symbol text takes at least one byte
    EXPECT_EQ(db.symbol_text_used, 1);
    EXPECT_EQ(current_symbol().capacity(), 1);
    EXPECT_EQ(current_symbol().length(), 0);
    EXPECT_EQ(current_symbol().layer(), 8);
    EXPECT_EQ(db.current_capacity, 1);

    ASSERT_TRUE(append_text(10, 0x8000 | 20, 0x49, 1));
    EXPECT_EQ(db.text_chars_used, 1);
    EXPECT_EQ(current_text().layer(), 1);
    EXPECT_EQ(current_text().attribute(), 0x49);
}

// Each area filled exactly to its limit takes no further byte, and the
// refused append changes nothing at all.
struct FullCase {
    const char* name;
    ItemKind kind;
    unsigned items;        // appended to fill
    uint8_t capacity;      // data slots of each
    uint8_t next_capacity; // the one too many
    AppendRoom refusal;
};

class FullAreas : public Areas, public ::testing::WithParamInterface<FullCase> {};

bool append_kind(ItemKind kind, uint8_t capacity) {
    switch (kind) {
    case ItemKind::track: return append_track(capacity);
    case ItemKind::pad: return append_pad(1, 1, 0);
    case ItemKind::text: return append_text(1, 1, 0, capacity);
    case ItemKind::symbol: break;
    }
    return append_symbol(1, 1, 1, 0, capacity);
}

TEST_P(FullAreas, OneMoreIsRefusedAndChangesNothing) {
    const FullCase& c = GetParam();
    // Mark the paragraph slack of the point area: it must never be written.
    std::memset(db.track_point_area + track_points_limit, 0xA5, 4);
    for (unsigned i = 0; i < c.items; ++i) ASSERT_TRUE(append_kind(c.kind, c.capacity)) << i;
    const DesignArea full = c.refusal == AppendRoom::no_record_room ? record_area(c.kind) : data_area(c.kind);
    EXPECT_EQ(full.used, full.limit);

    const auto before = snapshot();
    EXPECT_EQ(check_append_room(c.kind, c.next_capacity), c.refusal);
    EXPECT_FALSE(append_kind(c.kind, c.next_capacity));
    EXPECT_TRUE(snapshot() == before);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(db.track_point_area[track_points_limit + i], 0xA5);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FullAreas,
    ::testing::Values(
        FullCase{"track_index_5000", ItemKind::track, 5000, 0, 0, AppendRoom::no_record_room},
        FullCase{"track_points_12300", ItemKind::track, 50, 246, 1, AppendRoom::no_data_room},
        FullCase{"pads_4000", ItemKind::pad, 4000, 0, 0, AppendRoom::no_record_room},
        FullCase{"text_records_1000", ItemKind::text, 1000, 0, 0, AppendRoom::no_record_room},
        FullCase{"text_chars_6000", ItemKind::text, 24, 250, 1, AppendRoom::no_data_room},
        FullCase{"symbol_records_1500", ItemKind::symbol, 1500, 1, 1, AppendRoom::no_record_room},
        FullCase{"symbol_text_5000", ItemKind::symbol, 20, 250, 0, AppendRoom::no_data_room}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Areas, RecordAndDataRoomAreTestedApart) {
    db.symbol_records_used = symbol_records_limit;
    db.symbol_text_used = symbol_text_limit;
    EXPECT_FALSE(has_record_room(ItemKind::symbol));
    EXPECT_FALSE(has_data_room(ItemKind::symbol, 0));  // a symbol text takes a byte even when empty
    EXPECT_EQ(check_append_room(ItemKind::symbol, 0), AppendRoom::no_record_room);

    db.symbol_records_used = 0;
    EXPECT_TRUE(has_record_room(ItemKind::symbol));
    EXPECT_EQ(check_append_room(ItemKind::symbol, 0), AppendRoom::no_data_room);

    db.text_chars_used = text_chars_limit;
    EXPECT_TRUE(has_data_room(ItemKind::text, 0));  // a text may own no characters
    EXPECT_FALSE(has_data_room(ItemKind::text, 1));
    db.track_points_used = track_points_limit - 9;
    EXPECT_TRUE(has_data_room(ItemKind::track, 1));
    EXPECT_FALSE(has_data_room(ItemKind::track, 2));
    db.pads_used = pads_limit - 4;
    EXPECT_FALSE(has_record_room(ItemKind::pad));
    EXPECT_TRUE(has_data_room(ItemKind::pad, 0));
}

TEST_F(Areas, LastTrackGrowsInPlace) {
    add_track(3, 3, 100);
    add_track(2, 2, 200);
    ASSERT_TRUE(grow_current_block(ItemKind::track, 3));
    EXPECT_EQ(db.current_item_number, 2);
    EXPECT_EQ(db.current_capacity, 3);
    EXPECT_EQ(track_entry(2).capacity(), 3);
    EXPECT_EQ(track_entry(2).first_point(), 15);
    EXPECT_EQ(db.track_points_used, 30);
    EXPECT_EQ(db.track_index_used, 8);
    expect_track(1, 3, 100);
    expect_track(2, 2, 200);
}

TEST_F(Areas, LastBlockGrowsOnlyWhenTheAreaHasRoom) {
    add_track(2, 2, 100);
    db.track_points_used = track_points_limit;  // the area is full behind the track
    const auto before = snapshot();
    EXPECT_FALSE(grow_current_block(ItemKind::track, 3));
    EXPECT_TRUE(snapshot() == before);

    db.track_points_used = track_points_limit - 5;
    EXPECT_TRUE(grow_current_block(ItemKind::track, 3));
    EXPECT_EQ(db.track_points_used, track_points_limit);
}

TEST_F(Areas, FirstTrackMovesToTheEndAndTheNextTakesItsRoom) {
    add_track(200, 180, 1000);
    add_track(100, 100, 3000);
    add_track(5, 5, 5000);
    select_item(ItemKind::track, 1);
    ASSERT_TRUE(grow_current_block(ItemKind::track, 201));

    EXPECT_EQ(db.track_count, 3);
    EXPECT_EQ(db.track_index_used, 12);
    EXPECT_EQ(db.current_item_number, 3);
    EXPECT_EQ(db.current_track_entry, 8);
    EXPECT_EQ(db.current_capacity, 201);
    EXPECT_EQ(db.current_track_points, 305 * 5);
    // The former second track is first now: its points at 0, capacity 255
    // (100 + 200 saturated), the freed slots beyond it left as a gap.
    EXPECT_EQ(track_entry(1).first_point(), 0);
    EXPECT_EQ(track_entry(1).capacity(), 255);
    expect_track(1, 100, 3000);
    expect_track(2, 5, 5000);
    EXPECT_EQ(track_entry(2).first_point(), 300 * 5);
    expect_track(3, 180, 1000);
    EXPECT_EQ(track_entry(3).capacity(), 201);
    EXPECT_EQ(db.track_points_used, (305 + 201) * 5);
    EXPECT_EQ(current_track_point(179).x(), 1000 + 179);
}

TEST_F(Areas, MiddleTrackMovesToTheEndAndTheOneBeforeTakesItsRoom) {
    add_track(10, 10, 100);
    add_track(250, 250, 300);
    add_track(5, 5, 700);
    select_item(ItemKind::track, 2);
    ASSERT_TRUE(grow_current_block(ItemKind::track, 251));

    EXPECT_EQ(db.current_item_number, 3);
    EXPECT_EQ(track_entry(1).capacity(), 255);  // 10 + 250, saturated
    EXPECT_EQ(track_entry(1).first_point(), 0);
    expect_track(1, 10, 100);
    expect_track(2, 5, 700);  // the later track's number dropped by one
    EXPECT_EQ(track_entry(2).first_point(), 260 * 5);
    expect_track(3, 250, 300);
    EXPECT_EQ(track_entry(3).first_point(), 265 * 5);
    EXPECT_EQ(db.track_points_used, (265 + 251) * 5);
}

TEST_F(Areas, MovingGrowthIsRefusedWhenTheWholeBlockDoesNotFitAtTheEnd) {
    add_track(4, 4, 100);
    add_track(4, 4, 200);
    db.track_points_used = track_points_limit - 4 * 5;  // room for 4 slots, not 5
    select_item(ItemKind::track, 1);
    const auto before = snapshot();
    EXPECT_FALSE(grow_current_block(ItemKind::track, 5));
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(Areas, TextGrownWhileNotLastBecomesTheLast) {
    add_text("ab", 2);
    add_text("cde", 3);
    add_text("f", 1);
    select_item(ItemKind::text, 2);
    ASSERT_TRUE(grow_current_block(ItemKind::text, 7));
    EXPECT_EQ(db.current_item_number, 3);
    EXPECT_EQ(db.current_text, 18);
    EXPECT_EQ(db.current_text_chars, 6);
    EXPECT_EQ(db.text_chars_used, 13);
    EXPECT_EQ(text_of(1), "ab");
    EXPECT_EQ(text_record(1).capacity(), 5);
    EXPECT_EQ(text_of(2), "f");
    EXPECT_EQ(text_of(3), "cde");
    EXPECT_EQ(text_record(3).capacity(), 7);

    // Now the last: it grows in place.
    ASSERT_TRUE(grow_current_block(ItemKind::text, 9));
    EXPECT_EQ(db.current_item_number, 3);
    EXPECT_EQ(text_record(3).chars(), 6);
    EXPECT_EQ(db.text_chars_used, 15);
}

TEST_F(Areas, SymbolKeepsItsFieldsWhenItMovesToTheEnd) {
    ASSERT_TRUE(append_symbol(0xC000 | 1234, 2345, 2, 6, 1));
    ASSERT_TRUE(append_symbol(0, 0, 1, 0, 1));
    select_item(ItemKind::symbol, 1);
    ASSERT_TRUE(grow_current_block(ItemKind::symbol, 20));
    SymbolRecord s = symbol_record(2);
    EXPECT_EQ(db.current_item_number, 2);
    EXPECT_EQ(s.x_word(), 0xC000 | 1234);
    EXPECT_EQ(s.y_word(), 2345);
    EXPECT_EQ(s.definition(), 2);
    EXPECT_EQ(s.orientation(), 6);
    EXPECT_EQ(s.capacity(), 20);
    EXPECT_EQ(s.text(), 2);
    EXPECT_EQ(symbol_record(1).text(), 0);
    EXPECT_EQ(symbol_record(1).capacity(), 2);
}

TEST_F(Areas, RemovingTheLastItemGivesItsRoomBack) {
    add_track(4, 4, 100);
    add_track(6, 2, 200);
    remove_current_item(ItemKind::track);
    EXPECT_EQ(db.track_index_used, 4);
    EXPECT_EQ(db.track_points_used, 20);
    EXPECT_EQ(track_entry(1).capacity(), 4);

    ASSERT_TRUE(append_pad(1, 1, 1));
    ASSERT_TRUE(append_pad(2, 2, 2));
    ASSERT_TRUE(append_pad(3, 3, 3));
    select_item(ItemKind::pad, 2);
    remove_current_item(ItemKind::pad);
    EXPECT_EQ(db.pads_used, 10);
    EXPECT_EQ(pad_record(2).flags(), 3);
}

} // namespace
