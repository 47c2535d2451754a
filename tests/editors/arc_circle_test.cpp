// Arc/Circle of the track editor: point counts by tolerance, the closing
// point, arcs at the edges of the design area, the point limit, and the
// refusals that leave the two-point track as it was.
#include <algorithm>
#include <cstdlib>

#include "editors/circle.h"
#include "shell/loop_fixture.h"

namespace loop_test {
namespace {

using XY = std::vector<std::pair<int, int>>;

class ArcCircle : public LoopTest {
protected:
    void configure() override { settings.user_defaults.snap_mode = SNAP_FREE; }
    // A track put straight into the design, every point on layer 1 width 3.
    void put_track(const XY& pts, uint8_t capacity = 0, uint8_t count = 0) {
        ASSERT_TRUE(append_track(capacity ? capacity : uint8_t(pts.size())));
        for (unsigned i = 0; i < pts.size(); ++i) {
            TrackPoint p = current_track_point(i);
            p.set_x_word(uint16_t(pts[i].first));
            p.set_y_word(uint16_t(pts[i].second));
            p.set_attribute(track_attribute(1, 3));
        }
        current_track().set_count(count ? count : uint8_t(pts.size()));
    }
    // Edit Track at the point, then "a" and the tolerance key.
    void circle(int16_t x, int16_t y, const char* tolerance) {
        cursor_at(x, y);
        tap("F1");
        ASSERT_EQ(shell.active_editor, EDITOR_TRACK);
        type("a");
        tap(tolerance);
    }
    void expect_error(uint8_t n) {
        runner.run_for(5000);
        EXPECT_EQ(ui.last_error_number, n);
        ui.last_error_number = 0;
    }
};

TEST_F(ArcCircle, PointCountsByTolerance) {
    const struct Case {
        const char* key;
        size_t points;
    } cases[] = {{"l", 31}, {"m", 58}, {"h", 85}, {"Return", 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SetUp();
        put_track({{4000, 4000}, {4480, 4000}});
        circle(4480, 4000, c.key);
        ASSERT_EQ(db.track_count, 1);
        const std::vector<P> pts = points(1);
        ASSERT_EQ(pts.size(), c.points);
        EXPECT_EQ(pts.front().x, 4480);
        EXPECT_EQ(pts.front().y, 4000);
        EXPECT_EQ(pts.back().x, 4480);
        EXPECT_EQ(pts.back().y, 4000);
        for (const P& p : pts) EXPECT_EQ(p.attribute, track_attribute(1, 3));
        // The new track is current at its last point, its block exactly full.
        EXPECT_EQ(db.current_item_number, 1);
        EXPECT_EQ(db.current_point_index, c.points);
        EXPECT_EQ(track_entry(1).capacity(), c.points);
        EXPECT_EQ(db.track_points_used, c.points * TrackPoint::SIZE);
        EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
        tap("Esc");
        EXPECT_EQ(db.track_count, 1);
    }
}

TEST_F(ArcCircle, UnitRadiusGivesEveryStep) {
    put_track({{3000, 3000}, {3001, 3000}});
    circle(3001, 3000, "l");
    EXPECT_EQ(xy(1), (XY{{3001, 3000}, {3001, 2999}, {3000, 2999}, {2999, 2999}, {2999, 3000},
                         {2999, 3001}, {3000, 3001}, {3001, 3001}, {3001, 3000}}));
    tap("Esc");
}

TEST_F(ArcCircle, ArcFromEdgeToEdgeThroughTheStartPoint) {
    put_track({{100, 4000}, {600, 4000}});
    circle(600, 4000, "m");
    const XY pts = xy(1);
    ASSERT_EQ(pts.size(), 33u);
    EXPECT_EQ(pts.front(), std::make_pair(0, 3510));
    EXPECT_EQ(pts.back(), std::make_pair(0, 4490));
    EXPECT_NE(std::find(pts.begin(), pts.end(), std::make_pair(600, 4000)), pts.end());
    tap("Esc");
}

TEST_F(ArcCircle, EveryPointLiesInsideTheDesignArea) {
    const struct Case {
        int cx, cy, sx, sy;
    } cases[] = {
        {100, 4000, 600, 4000},  {8100, 4000, 7600, 4000}, {4000, 30, 4000, 900},
        {4000, 8150, 4300, 7500}, {20, 20, 700, 500},       {8140, 8140, 7000, 7700},
        {4000, 4000, 9, 4000},    {3, 8157, 2000, 6000},     {8160, 0, 8100, 3},
    };
    for (const Case& c : cases) {
        for (const char* key : {"l", "m", "h"}) {
            SCOPED_TRACE(std::to_string(c.cx) + "," + std::to_string(c.cy) + " " + key);
            SetUp();
            put_track({{c.cx, c.cy}, {c.sx, c.sy}});
            circle(int16_t(c.sx), int16_t(c.sy), key);
            const XY pts = xy(1);
            ASSERT_GE(pts.size(), 2u);
            EXPECT_NE(std::find(pts.begin(), pts.end(), std::make_pair(c.sx, c.sy)), pts.end());
            for (auto [x, y] : pts) {
                EXPECT_LE(x, design_max_x);
                EXPECT_LE(y, design_max_y);
            }
            // An arc ends on the area's edges.
            const auto on_edge = [](std::pair<int, int> p) {
                return p.first <= 1 || p.second <= 1 || p.first >= design_max_x - 1 ||
                       p.second >= design_max_y - 1;
            };
            if (pts.front() != pts.back()) {
                EXPECT_TRUE(on_edge(pts.front()));
                EXPECT_TRUE(on_edge(pts.back()));
            }
        }
    }
}

TEST_F(ArcCircle, AutomaticLevelByRadius) {
    const struct Case {
        uint32_t radius;
        uint8_t level;
    } cases[] = {{1, 1}, {571, 1}, {572, 4}, {1827, 4}, {1828, 9}, {5000, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(choose_auto_tolerance(c.radius * c.radius + c.radius), c.level);
    }
}

TEST_F(ArcCircle, RefusalsLeaveTheTrackAsItWas) {
    // One point and three points: message 88; the same point twice: 97.
    put_track({{1000, 1000}, {1200, 1000}, {1200, 1200}});
    put_track({{5000, 5000}, {5000, 5000}});
    cursor_at(1200, 1200);
    tap("F1");
    type("a");
    expect_error(88);
    type("dd");  // down to one point
    ASSERT_EQ(db.current_count, 1);
    type("a");
    expect_error(88);
    tap("Esc");
    cursor_at(5000, 5000);
    tap("F1");
    type("a");
    expect_error(97);
    EXPECT_EQ(xy(db.current_item_number), (XY{{5000, 5000}, {5000, 5000}}));
    tap("Esc");
}

TEST_F(ArcCircle, EscAndWrongKeysAtTheTolerancePrompt) {
    put_track({{4000, 4000}, {4480, 4000}});
    cursor_at(4480, 4000);
    tap("F1");
    type("a");
    EXPECT_TRUE(message_shown(89)) << message_row();
    // Upper case and other keys are refused with a beep: the prompt stays.
    shifted("L");
    type("x");
    EXPECT_TRUE(message_shown(89)) << message_row();
    EXPECT_EQ(xy(1), (XY{{4000, 4000}, {4480, 4000}}));
    tap("Esc");
    EXPECT_EQ(xy(1), (XY{{4000, 4000}, {4480, 4000}}));
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    // The prompt after the refusals still takes a level.
    type("a");
    shifted("M");
    type("m");
    EXPECT_EQ(points(1).size(), 58u);
    tap("Esc");
}

TEST_F(ArcCircle, ReplacesATrackInTheMiddleAndPacksTheAreas) {
    put_track({{1000, 1000}, {1100, 1000}}, 10);
    put_track({{4000, 4000}, {4480, 4000}}, 20);
    put_track({{6000, 6000}, {6100, 6000}}, 10);
    circle(4480, 4000, "l");
    ASSERT_EQ(db.track_count, 3);
    EXPECT_EQ(xy(1), (XY{{1000, 1000}, {1100, 1000}}));
    EXPECT_EQ(xy(2), (XY{{6000, 6000}, {6100, 6000}}));
    EXPECT_EQ(points(3).size(), 31u);
    EXPECT_EQ(db.current_item_number, 3);
    EXPECT_EQ(track_entry(2).first_point(), 10);
    EXPECT_EQ(track_entry(3).first_point(), 20);
    EXPECT_EQ(db.track_points_used, (2 + 2 + 31) * TrackPoint::SIZE);
    tap("Esc");
}

TEST_F(ArcCircle, ACircleThatDoesNotFitLeavesTheOriginalTrack) {
    // Full tracks of 255 points leave room for 60 points, the circle
    // track's own 2 counted: High needs 85.
    for (int k = 0; k < 48; ++k) put_track({{10, 10}, {20, 10}}, 255, 255);
    put_track({{4000, 4000}, {4480, 4000}});
    ASSERT_EQ(db.track_points_used, 48 * 255 * 5 + 10);
    circle(4480, 4000, "h");
    expect_error(7);
    EXPECT_EQ(db.track_count, 49);
    EXPECT_EQ(xy(49), (XY{{4000, 4000}, {4480, 4000}}));
    EXPECT_EQ(db.track_points_used, 48 * 255 * 5 + 10);
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    tap("Esc");
    EXPECT_EQ(db.track_count, 49);
}

TEST_F(ArcCircle, ACircleFitsWhenPackingTheAreasMakesTheRoom) {
    // The area is full, but the first tracks hold fewer points than their
    // blocks: packing frees what the circle needs.
    for (int k = 0; k < 48; ++k) put_track({{10, 10}, {20, 10}}, 255, k < 2 ? 200 : 255);
    put_track({{4000, 4000}, {4480, 4000}}, 60);
    ASSERT_EQ(db.track_points_used, track_points_limit);
    circle(4480, 4000, "h");
    EXPECT_EQ(points(49).size(), 85u);
    EXPECT_EQ(db.track_points_used, (46 * 255 + 400 + 85) * 5);
    tap("Esc");
}

TEST_F(ArcCircle, WalkStopsAtThePointLimit) {
    // A tolerance no chord fails keeps every step of the walk.
    CircleWalk& w = circle_walk;
    w.circle_centre_x = 4000;
    w.circle_centre_y = 4000;
    w.circle_start_x = 4100;
    w.circle_start_y = 4000;
    w.circle_tolerance = 0xFFFF;
    walk_circle();
    EXPECT_EQ(w.point_count, CIRCLE_POINT_LIMIT);
    EXPECT_TRUE(w.point_limit_reached);
    // Consecutive points are one unit step apart.
    for (unsigned i = 1; i < w.point_count; ++i) {
        const int dx = w.point_x[i] - w.point_x[i - 1], dy = w.point_y[i] - w.point_y[i - 1];
        EXPECT_EQ(std::abs(dx) + std::abs(dy), 1) << i;
    }
}

} // namespace
} // namespace loop_test
