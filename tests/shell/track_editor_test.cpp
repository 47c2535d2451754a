// The track editor headless: points, bends, walking, deleting, Repeat,
// Shift, Invert, Flip, Zap, layers, widths and vias, with the database
// after each command.
#include "shell/loop_fixture.h"

namespace loop_test {
namespace {

using XY = std::vector<std::pair<int, int>>;

class TrackEditor : public LoopTest {
protected:
    void free_snap() { settings.user_defaults.snap_mode = SNAP_FREE; }
    void angle(uint8_t mode) { settings.user_defaults.angle_mode = mode; }
    // New Track at the first position, a Return at each further one.
    void draw(std::initializer_list<std::pair<int16_t, int16_t>> at) {
        bool first = true;
        for (auto [x, y] : at) {
            cursor_at(x, y);
            tap(first ? "F2" : "Return");
            first = false;
        }
    }
    // A track put straight into the design: points on layer 1, width 0.
    // Types the text and returns the message row a moment later, while a
    // warning it caused is still shown.
    std::string type_and_peek(const char* text) {
        runner.type(text);
        runner.run_for(200);
        return message_row().substr(0, 24);
    }
    void put_track(const XY& pts, uint8_t capacity = 0) {
        ASSERT_TRUE(append_track(capacity ? capacity : uint8_t(pts.size())));
        for (unsigned i = 0; i < pts.size(); ++i) {
            TrackPoint p = current_track_point(i);
            p.set_x_word(uint16_t(pts[i].first));
            p.set_y_word(uint16_t(pts[i].second));
            p.set_attribute(track_attribute(1, 0));
        }
        current_track().set_count(uint8_t(pts.size()));
    }
    static int flag_bend() { return (settings.user_defaults.display_flags & DISPLAY_FLAG_BEND) ? 1 : 0; }
    // An error message waits up to 80 ticks: let it end before the test
    // goes on, so that the next key is a command and not the end of the wait.
    void expect_error(uint8_t n) {
        runner.run_for(5000);
        EXPECT_EQ(ui.last_error_number, n);
        ui.last_error_number = 0;
    }
};

TEST_F(TrackEditor, DrawnFromKeysAlone) {
    // Grid snap: 4096 lies on 4080, 4400 on 4416.
    cursor_at(4096, 4096);
    tap("F2");
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    EXPECT_EQ(shell.last_item_kind, 1);
    EXPECT_EQ(shell.design_modified, 1);
    cursor_at(4400, 4090);
    tap("Return");
    cursor_at(4400, 4400);
    tap("Return");
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    ASSERT_EQ(db.track_count, 1);
    EXPECT_EQ(xy(1), (XY{{4080, 4080}, {4416, 4080}, {4416, 4416}}));
    for (const P& p : points(1)) EXPECT_EQ(p.attribute, 0x10);
    // Two slots from New Track, grown in place one at a time.
    EXPECT_EQ(track_entry(1).capacity(), 3);
    EXPECT_EQ(db.track_points_used, 15);
    EXPECT_EQ(db.current_point_x, CURRENT_POINT_IDLE);
    EXPECT_EQ(db.current_point_y, CURRENT_POINT_IDLE);
}

TEST_F(TrackEditor, BendPointsByAngleModeAndSide) {
    const struct Case {
        uint8_t mode;
        bool side;
        int tx, ty;
        XY expected;
    } cases[] = {
        {ANGLE_90FIX, false, 2480, 2192, {{2000, 2000}, {2000, 2192}, {2480, 2192}}},
        {ANGLE_90FIX, true, 2480, 2192, {{2000, 2000}, {2480, 2000}, {2480, 2192}}},
        {ANGLE_90FIX, false, 1520, 1808, {{2000, 2000}, {2000, 1808}, {1520, 1808}}},
        {ANGLE_90FIX, true, 2000, 2480, {{2000, 2000}, {2000, 2480}}},  // one axis: no bend
        {ANGLE_45FIX, false, 2480, 2192, {{2000, 2000}, {2192, 2192}, {2480, 2192}}},
        {ANGLE_45FIX, true, 2480, 2192, {{2000, 2000}, {2288, 2000}, {2480, 2192}}},
        {ANGLE_45FIX, false, 1520, 1808, {{2000, 2000}, {1808, 1808}, {1520, 1808}}},
        {ANGLE_45FIX, true, 1520, 1808, {{2000, 2000}, {1712, 2000}, {1520, 1808}}},
        {ANGLE_45FIX, false, 2300, 1700, {{2000, 2000}, {2300, 1700}}},  // exactly 45 degrees
        {ANGLE_45FIX, false, 2000, 2300, {{2000, 2000}, {2000, 2300}}},
        {ANGLE_MULTI, true, 2480, 2192, {{2000, 2000}, {2480, 2192}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.side ? " set " : " clear ") + std::to_string(c.tx));
        SetUp();
        free_snap();
        angle(c.mode);
        if (c.side) settings.user_defaults.display_flags |= DISPLAY_FLAG_BEND;
        draw({{2000, 2000}, {int16_t(c.tx), int16_t(c.ty)}});
        EXPECT_EQ(xy(1), c.expected);
        EXPECT_EQ(db.current_point_index, c.expected.size());
        EXPECT_EQ(track_editor.bend_just_added, c.expected.size() == 3 ? 1 : 0);
    }
}

TEST_F(TrackEditor, ReturnInTheMiddleInsertsAfterTheCurrentPoint) {
    free_snap();
    angle(ANGLE_MULTI);
    draw({{1000, 1000}, {2000, 1000}, {3000, 1000}});
    type("b");
    EXPECT_EQ(db.current_point_index, 2);
    cursor_at(2500, 1500);
    tap("Return");
    EXPECT_EQ(xy(1), (XY{{1000, 1000}, {2000, 1000}, {2500, 1500}, {3000, 1000}}));
    EXPECT_EQ(db.current_point_index, 3);
}

TEST_F(TrackEditor, FullTrackGrowsInPlaceWhenLastAndMovesToTheEndOtherwise) {
    free_snap();
    angle(ANGLE_MULTI);
    put_track({{1000, 1000}, {1100, 1000}});
    put_track({{5000, 5000}, {5100, 5000}});
    put_track({{6000, 6000}, {6100, 6000}});
    // Edit track 1 at its last point; its block is full and not the last.
    cursor_at(1100, 1000);
    tap("F1");
    ASSERT_EQ(db.current_item_number, 1);
    cursor_at(1200, 1000);
    tap("Return");
    EXPECT_EQ(db.current_item_number, 3);
    EXPECT_EQ(xy(3), (XY{{1000, 1000}, {1100, 1000}, {1200, 1000}}));
    EXPECT_EQ(xy(1), (XY{{5000, 5000}, {5100, 5000}}));
    EXPECT_EQ(xy(2), (XY{{6000, 6000}, {6100, 6000}}));
    EXPECT_EQ(track_entry(3).first_point(), 30);
    EXPECT_EQ(track_entry(3).capacity(), 3);
    EXPECT_EQ(db.track_points_used, 45);
    // Now the last track: it grows in place.
    cursor_at(1300, 1000);
    tap("Return");
    EXPECT_EQ(track_entry(3).first_point(), 30);
    EXPECT_EQ(track_entry(3).capacity(), 4);
    EXPECT_EQ(db.track_points_used, 50);
    tap("Esc");
    EXPECT_EQ(db.track_count, 3);
}

TEST_F(TrackEditor, AtMost254PointsThroughReturn) {
    free_snap();
    angle(ANGLE_45FIX);
    XY pts;
    for (int i = 0; i < 252; ++i) pts.push_back({100 + 10 * i, 100});
    put_track(pts);
    cursor_at(100 + 10 * 251, 100);
    tap("F1");
    ASSERT_EQ(db.current_point_index, 252);
    // One Return at 252 points adds a bend point and its end point.
    cursor_at(100 + 10 * 251 + 300, 200);
    tap("Return");
    EXPECT_EQ(track_entry(1).count(), 254);
    ui.last_error_number = 0;
    cursor_at(3000, 3000);
    tap("Return");
    expect_error(5);
    EXPECT_EQ(track_entry(1).count(), 254);
}

TEST_F(TrackEditor, ReturnOnTheCurrentPoint) {
    draw({{2000, 2000}, {2000, 2000}});
    EXPECT_EQ(xy(1), (XY{{2016, 2016}, {2016, 2016}}));  // grid snap: a second point there
    settings.user_defaults.snap_mode = SNAP_NEAR;
    ui.last_error_number = 0;
    tap("Return");
    expect_error(18);
    EXPECT_EQ(track_entry(1).count(), 2);
}

TEST_F(TrackEditor, NearSnapOnAnEmptyTrackRefusesNoPointAsTheCurrentOne) {
    put_track({{8191, 8191}, {8100, 8191}});
    settings.user_defaults.snap_mode = SNAP_NEAR;
    cursor_at(8150, 8150);
    tap("F2");
    // The snap found the point at 8191, 8191 and did not take it for the
    // current point of the new track.
    ASSERT_EQ(db.track_count, 2);
    EXPECT_EQ(xy(2), (XY{{8191, 8191}}));
}

TEST_F(TrackEditor, WalkingThePoints) {
    free_snap();
    angle(ANGLE_MULTI);
    draw({{1000, 1000}, {1500, 1000}, {2000, 1000}});
    struct Step {
        const char* keys;
        int index;
    } steps[] = {{"b", 2}, {"b", 1}, {"b", 1}, {"n", 2}, {"e", 3}, {"n", 3}, {"h", 1}, {"c", 1}};
    for (const Step& s : steps) {
        type(s.keys);
        EXPECT_EQ(db.current_point_index, s.index) << s.keys;
        const auto p = xy(1)[s.index - 1];
        EXPECT_EQ(cursor.cursor_x, p.first) << s.keys;
        EXPECT_EQ(cursor.cursor_y, p.second) << s.keys;
    }
}

TEST_F(TrackEditor, DeletingPointsDownToAnEmptyTrack) {
    free_snap();
    angle(ANGLE_MULTI);
    draw({{1000, 1000}, {1500, 1000}, {2000, 1000}});
    type("hd");  // point 1 goes; the current point stays 1
    EXPECT_EQ(xy(1), (XY{{1500, 1000}, {2000, 1000}}));
    EXPECT_EQ(db.current_point_index, 1);
    EXPECT_EQ(track_entry(1).capacity(), 3);
    type("ed");
    EXPECT_EQ(xy(1), (XY{{1500, 1000}}));
    type("d");
    EXPECT_EQ(track_entry(1).count(), 0);
    EXPECT_EQ(db.current_point_x, CURRENT_POINT_NONE);
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    type("d");  // nothing left to delete
    tap("Esc");
    EXPECT_EQ(db.track_count, 0);
    EXPECT_EQ(db.track_points_used, 0);
    EXPECT_EQ(db.track_index_used, 0);
}

TEST_F(TrackEditor, RepeatCopiesTheTrackAtTheCursor) {
    free_snap();
    angle(ANGLE_MULTI);
    draw({{1000, 1000}});
    ui.last_error_number = 0;
    type("r");
    expect_error(15);  // one point
    cursor_at(1100, 1050);
    tap("Return");
    track_point(track_entry(1), 0).set_layer(8);
    cursor_at(1000, 1000);
    type("r");
    expect_error(11);
    EXPECT_EQ(db.track_count, 1);
    cursor_at(8092, 100);  // point 2 would lie at 8192
    type("r");
    expect_error(12);
    cursor_at(8091, 100);  // up to 8191 is accepted
    type("r");
    ASSERT_EQ(db.track_count, 2);
    EXPECT_EQ(xy(2), (XY{{8091, 100}, {8191, 150}}));
    EXPECT_EQ(points(2)[0].attribute, 0x80);
    EXPECT_EQ(points(2)[1].attribute, 0x10);
    EXPECT_EQ(track_entry(2).capacity(), 2);
    EXPECT_EQ(db.current_item_number, 2);
    EXPECT_EQ(db.current_point_index, 1);
    EXPECT_EQ(xy(1), (XY{{1000, 1000}, {1100, 1050}}));
    tap("Esc");
    EXPECT_EQ(db.track_count, 2);
}

TEST_F(TrackEditor, ShiftMovesTheTrackWithinTheRange) {
    free_snap();
    angle(ANGLE_MULTI);
    draw({{1000, 1000}, {1200, 1100}});
    cursor_at(0, 8092);
    ui.last_error_number = 0;
    type("s");
    expect_error(12);
    EXPECT_EQ(xy(1), (XY{{1000, 1000}, {1200, 1100}}));
    cursor_at(0, 8091);
    type("s");
    EXPECT_EQ(xy(1), (XY{{0, 8091}, {200, 8191}}));
    EXPECT_EQ(db.current_point_index, 1);
    EXPECT_EQ(db.track_count, 1);
}

TEST_F(TrackEditor, InvertReversesPointsAndKeepsEachSegment) {
    free_snap();
    angle(ANGLE_MULTI);
    draw({{1000, 1000}, {1500, 1000}, {2000, 1000}});
    TrackIndexEntry e = track_entry(1);
    track_point(e, 0).set_attribute(track_attribute(1, 3));
    track_point(e, 1).set_attribute(track_attribute(8, 5));
    track_point(e, 2).set_attribute(track_attribute(9, 7));
    type("b");  // current point 2
    type("I");
    EXPECT_EQ(xy(1), (XY{{2000, 1000}, {1500, 1000}, {1000, 1000}}));
    const std::vector<P> p = points(1);
    EXPECT_EQ(p[0].attribute, track_attribute(8, 5));
    EXPECT_EQ(p[1].attribute, track_attribute(1, 3));
    EXPECT_EQ(p[2].attribute, track_attribute(9, 7));
    EXPECT_EQ(db.current_point_index, 2);
}

TEST_F(TrackEditor, FlipMovesTheBendJustAddedAndBack) {
    free_snap();
    angle(ANGLE_90FIX);
    draw({{2000, 2000}, {2480, 2192}});
    ASSERT_EQ(xy(1), (XY{{2000, 2000}, {2000, 2192}, {2480, 2192}}));
    type("f");
    EXPECT_EQ(xy(1), (XY{{2000, 2000}, {2480, 2000}, {2480, 2192}}));
    EXPECT_EQ(flag_bend(), 1);
    type("f");
    EXPECT_EQ(xy(1), (XY{{2000, 2000}, {2000, 2192}, {2480, 2192}}));
    EXPECT_EQ(flag_bend(), 0);
    // With the rubber band on, Flip changes only the side of later bends.
    settings.user_defaults.rubber_band = 1;
    type("f");
    EXPECT_EQ(xy(1), (XY{{2000, 2000}, {2000, 2192}, {2480, 2192}}));
    EXPECT_EQ(flag_bend(), 1);
}

TEST_F(TrackEditor, HRightAfterABendKeepsTheSideAndGoesToPointOne) {
    free_snap();
    angle(ANGLE_90FIX);
    draw({{2000, 2000}, {2480, 2192}});
    type("h");
    EXPECT_EQ(flag_bend(), 0);
    EXPECT_EQ(db.current_point_index, 1);
    type("h");  // no bend just added: the side toggles
    EXPECT_EQ(flag_bend(), 1);
}

TEST_F(TrackEditor, ZapAsksAndDeletes) {
    free_snap();
    draw({{1000, 1000}, {1500, 1000}});
    type("Z");
    type("n");
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    EXPECT_EQ(db.track_count, 1);
    type("Z");
    type("y");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.track_count, 0);
    EXPECT_EQ(db.track_points_used, 0);
}

TEST_F(TrackEditor, ReturnRefusedForRoomClearsTheBendFlag) {
    free_snap();
    angle(ANGLE_45FIX);
    // Fill the point area so that the edited (last) track can grow by one
    // slot only.
    for (int i = 0; i < 48; ++i) ASSERT_TRUE(append_track(255));
    ASSERT_TRUE(append_track(56));
    put_track({{1000, 1000}, {1100, 1000}, {1200, 1000}});
    ASSERT_EQ(db.track_points_used, track_points_limit - 5);
    cursor_at(1200, 1000);
    tap("F1");
    ASSERT_EQ(db.current_item_number, 50);
    ui.last_error_number = 0;
    cursor_at(1700, 1200);
    tap("Return");
    expect_error(7);
    // The bend point stays; the end point did not fit.
    EXPECT_EQ(xy(50), (XY{{1000, 1000}, {1100, 1000}, {1200, 1000}, {1400, 1200}}));
    EXPECT_EQ(track_editor.bend_just_added, 0);
    // Flip now moves no point.
    type("f");
    EXPECT_EQ(xy(50), (XY{{1000, 1000}, {1100, 1000}, {1200, 1000}, {1400, 1200}}));
}

TEST_F(TrackEditor, NewTrackRefusedForRoom) {
    for (int i = 0; i < 48; ++i) ASSERT_TRUE(append_track(255));
    ASSERT_TRUE(append_track(59));  // 5 bytes left
    cursor_at(1000, 1000);
    ui.last_error_number = 0;
    tap("F2");
    expect_error(7);
    EXPECT_EQ(db.track_count, 49);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    reset_design_database();
    db.track_index_used = track_index_limit;  // the index is full
    tap("F2");
    expect_error(8);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
}

TEST_F(TrackEditor, EditTrackFindsNothingOrIsInThePadsOnlyView) {
    put_track({{1000, 1000}, {1100, 1000}});
    cursor_at(5000, 5000);
    ui.last_error_number = 0;
    tap("F1");
    expect_error(10);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    settings.user_defaults.pads_only = 1;
    cursor_at(1000, 1000);
    tap("F1");
    expect_error(10);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    tap("F2");
    expect_error(10);
    EXPECT_EQ(db.track_count, 1);
}

// ---------------------------------------------------------------------------
// Layers, widths and vias

class TrackLayers : public TrackEditor {
protected:
    // A three-point track on layer 1 in the editor, current point 3.
    void three_points() {
        free_snap();
        angle(ANGLE_MULTI);
        draw({{1000, 1000}, {1500, 1000}, {2000, 1000}});
    }
    std::vector<int> layers() const {
        std::vector<int> v;
        for (const P& p : points(1)) v.push_back(p.attribute >> 4);
        return v;
    }
};

TEST_F(TrackLayers, SilkLayerTakesTheWholeTrackAndCopperTakesTheSilkPoints) {
    settings.user_defaults.auto_via = 1;
    three_points();
    type("b");   // current point 2
    type("l9");  // silk: the whole track
    EXPECT_EQ(layers(), (std::vector<int>{9, 9, 9}));
    EXPECT_EQ(db.pad_count, 0);
    type("l8");  // copper: every silk point; then the via offer
    tap("Return");
    EXPECT_EQ(layers(), (std::vector<int>{8, 8, 8}));
    ASSERT_EQ(db.pad_count, 1);
    PadRecord via = pad_record(1);
    EXPECT_EQ(via.x_word(), 1500);
    EXPECT_EQ(via.y_word(), 1000 | 0xE000);
    EXPECT_EQ(via.flags(), 0x81);
    EXPECT_EQ(via.width_index(), VIA_WIDTH_INDEX);
    // The track stays the current item.
    EXPECT_EQ(db.current_item_number, 1);
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
}

TEST_F(TrackLayers, CopperSegLayerChangesOnlyTheCurrentSegment) {
    settings.user_defaults.auto_via = 1;
    three_points();
    track_point(track_entry(1), 1).set_layer(8);
    type("h");
    type("l8");  // point 1: no via offer
    EXPECT_EQ(layers(), (std::vector<int>{8, 8, 1}));
    EXPECT_EQ(db.pad_count, 0);
    type("n");
    type("l8");  // already on layer 8: nothing, no offer
    EXPECT_EQ(db.pad_count, 0);
    type("n");
    type("l8");
    type("x");  // any key but Return declines the via
    EXPECT_EQ(layers(), (std::vector<int>{8, 8, 8}));
    EXPECT_EQ(db.pad_count, 0);
    EXPECT_EQ(settings.user_defaults.rubber_band, 0);  // the answer was used up
}

TEST_F(TrackLayers, AllLayerNeverOffersAVia) {
    settings.user_defaults.auto_via = 1;
    three_points();
    type("L8");
    EXPECT_EQ(layers(), (std::vector<int>{8, 8, 8}));
    EXPECT_EQ(db.pad_count, 0);
}

TEST_F(TrackLayers, RefusalsByModeAndLayerDisplay) {
    three_points();
    ui.last_error_number = 0;
    type("l3");  // layer 3 is hidden
    expect_error(58);
    EXPECT_EQ(layers(), (std::vector<int>{1, 1, 1}));
    // Layout: 0 to 9; another key shows message 78 and the prompt waits on.
    EXPECT_EQ(type_and_peek("lx"), "Valid range is 0 thru 9.");
    type("8");
    EXPECT_EQ(layers(), (std::vector<int>{1, 1, 8}));
    // Creating a symbol: 0 and 9 only, message 67 for the others.
    shell.symbol_creation_mode = 1;
    EXPECT_EQ(type_and_peek("L1"), "Valid layers are 0 and 9");
    type("9");
    EXPECT_EQ(layers(), (std::vector<int>{9, 9, 9}));
    shell.symbol_creation_mode = 0;
    shell.schematic_mode = 1;
    type("l");
    expect_error(4);
    type("L");
    expect_error(4);
    EXPECT_EQ(layers(), (std::vector<int>{9, 9, 9}));
    // Esc ends the prompt with nothing changed.
    shell.schematic_mode = 0;
    type("l");
    tap("Esc");
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    EXPECT_EQ(layers(), (std::vector<int>{9, 9, 9}));
}

TEST_F(TrackLayers, WidthsOfASegmentAndOfTheWholeTrack) {
    three_points();
    ui.last_error_number = 0;
    type("W9");  // out of range: message 2, the prompt waits again
    expect_error(2);
    type("5");
    EXPECT_EQ(points(1)[2].attribute, track_attribute(1, 4));
    EXPECT_EQ(points(1)[0].attribute, track_attribute(1, 0));
    type("w8");
    for (const P& p : points(1)) EXPECT_EQ(p.attribute, track_attribute(1, 7));
}

TEST_F(TrackLayers, ChoicesOnATrackWithoutPointsBecomeItsFirstPoint) {
    settings.user_defaults.snap_mode = SNAP_NEAR;
    cursor_at(1000, 1000);
    ui.last_error_number = 0;
    tap("F2");  // nothing to snap to: the track has no point
    expect_error(6);
    ASSERT_EQ(track_entry(1).count(), 0);
    type("W3");
    type("L8");
    type("w6");  // All Width changes nothing on an empty track
    EXPECT_EQ(item_defaults.default_width_code, 2);
    EXPECT_EQ(item_defaults.default_segment_layer, 0x80);
    type("m");  // NEAR to GRID
    tap("Return");
    ASSERT_EQ(track_entry(1).count(), 1);
    EXPECT_EQ(points(1)[0].attribute, track_attribute(8, 2));
}

} // namespace
} // namespace loop_test
