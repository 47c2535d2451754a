// Arc/Circle: the walk around the boundary of an integer disc, the chord
// test that picks the points, the edge rule that turns the circle into the
// arc inside the design area, and the replacing of the two-point track.
#include "editors/circle.h"

#include "database/database.h"
#include "database/search.h"
#include "platform/platform.h"
#include "render/render.h"
#include "ui/ui.h"

CircleWalk circle_walk;

namespace {

constexpr uint8_t LEVEL_LOW = 1;
constexpr uint8_t LEVEL_MED = 4;
constexpr uint8_t LEVEL_HIGH = 9;
// R div 65536 up to these chooses Low, then Med; above, High.
constexpr uint32_t AUTO_LOW_MAX = 4;
constexpr uint32_t AUTO_MED_MAX = 50;
// A walk never takes more steps than this (about 8 a unit of radius).
constexpr uint32_t WALK_STEP_GUARD = 1u << 20;
constexpr uint8_t NO_LEVEL = 0;

uint32_t square(int32_t v) { return uint32_t(v * v); }
int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

bool inside_design(int32_t x, int32_t y) { return x >= 0 && x <= design_max_x && y >= 0 && y <= design_max_y; }

// The design position of an offset from the centre.
int32_t position_x(int16_t dx) { return int32_t(circle_walk.circle_centre_x) + dx; }
int32_t position_y(int16_t dy) { return int32_t(circle_walk.circle_centre_y) + dy; }

// The tolerance prompt: the level, or NO_LEVEL after Esc.
uint8_t read_tolerance_level() {
    for (;;) {
        show_message(89);
        switch (wait_key()) {
        case KEY_ESC: update_status_line(); return NO_LEVEL;
        case 'l': return LEVEL_LOW;
        case 'm': return LEVEL_MED;
        case 'h': return LEVEL_HIGH;
        case KEY_RETURN: return choose_auto_tolerance(circle_walk.circle_radius_test);
        default: beep(); break;
        }
    }
}

// Points of the design's other tracks once the current one is gone and the
// areas are packed.
uint32_t points_of_other_tracks() {
    uint32_t points = 0;
    for (uint16_t n = 1; n <= db.track_count; ++n)
        if (n != db.current_item_number) points += track_entry(n).count();
    return points;
}

// The current track made the walk's points: the old track goes, the areas
// are packed and the new track is appended at the end with a block that
// holds exactly its points.
void replace_current_track() {
    CircleWalk& w = circle_walk;
    delete_current_track();
    --db.track_count;
    compact_design_areas();
    append_track(w.point_count);
    for (unsigned i = 0; i < w.point_count; ++i) {
        const TrackPoint p = current_track_point(i);
        p.set_x_word(w.point_x[i]);
        p.set_y_word(w.point_y[i]);
        p.set_attribute(w.circle_point_attr);
    }
    current_track().set_count(w.point_count);
    db.current_count = w.point_count;
    db.current_capacity = w.point_count;
    db.current_point_index = w.point_count;
}

} // namespace

void start_circle_walk() {
    CircleWalk& w = circle_walk;
    w.circle_start_dx = int16_t(int32_t(w.circle_start_x) - int32_t(w.circle_centre_x));
    w.circle_start_dy = int16_t(int32_t(w.circle_start_y) - int32_t(w.circle_centre_y));
    const int32_t dx = w.circle_start_dx, dy = w.circle_start_dy;
    w.circle_radius_test = square(dx) + square(dy) + uint32_t(magnitude(dx)) + uint32_t(magnitude(dy));
    w.circle_dx = w.circle_start_dx;
    w.circle_dy = w.circle_start_dy;
    w.circle_last_dx = w.circle_start_dx;
    w.circle_last_dy = w.circle_start_dy;
    set_circle_quadrant();
    w.circle_direction = 1;
}

void set_circle_quadrant() {
    CircleWalk& w = circle_walk;
    if (w.circle_dy >= 0)
        w.circle_quadrant = w.circle_dx >= 0 ? 1 : 2;
    else
        w.circle_quadrant = w.circle_dx >= 0 ? 4 : 3;
}

bool is_outside_circle(int32_t x, int32_t y) { return square(x) + square(y) > circle_walk.circle_radius_test; }

void step_circle_walk(uint8_t direction) {
    CircleWalk& w = circle_walk;
    // Per quadrant: the step tried first and the one taken when that
    // leaves the disc, as (dx, dy) pairs; direction 2 runs the other way.
    struct Steps {
        int8_t try_x, try_y, else_x, else_y;
    };
    static constexpr Steps clockwise[4] = {
        {1, 0, 0, -1},   // quadrant 1
        {0, 1, 1, 0},    // quadrant 2
        {-1, 0, 0, 1},   // quadrant 3
        {0, -1, -1, 0},  // quadrant 4
    };
    static constexpr Steps anticlockwise[4] = {
        {0, 1, -1, 0},
        {-1, 0, 0, -1},
        {0, -1, 1, 0},
        {1, 0, 0, 1},
    };
    const Steps& s = (direction == 1 ? clockwise : anticlockwise)[w.circle_quadrant - 1];
    const int32_t x = w.circle_dx + s.try_x, y = w.circle_dy + s.try_y;
    if (!is_outside_circle(x, y)) {
        w.circle_dx = int16_t(x);
        w.circle_dy = int16_t(y);
    } else {
        w.circle_dx = int16_t(w.circle_dx + s.else_x);
        w.circle_dy = int16_t(w.circle_dy + s.else_y);
    }
}

bool append_circle_point() {
    CircleWalk& w = circle_walk;
    if (w.point_count >= CIRCLE_POINT_LIMIT) {
        w.point_limit_reached = true;
        return false;
    }
    w.point_x[w.point_count] = uint16_t(position_x(w.circle_dx));
    w.point_y[w.point_count] = uint16_t(position_y(w.circle_dy));
    ++w.point_count;
    w.circle_last_dx = w.circle_dx;
    w.circle_last_dy = w.circle_dy;
    return true;
}

void emit_point_if_chord_long() {
    CircleWalk& w = circle_walk;
    const uint32_t d2 = square(w.circle_dx - w.circle_last_dx) + square(w.circle_dy - w.circle_last_dy);
    if (d2 != 0 && w.circle_radius_test / (2 * d2) <= w.circle_tolerance) append_circle_point();
}

void reverse_track_points() {
    CircleWalk& w = circle_walk;
    for (unsigned i = 0, j = w.point_count; i + 1 < j; ++i, --j) {
        const uint16_t x = w.point_x[i], y = w.point_y[i];
        w.point_x[i] = w.point_x[j - 1];
        w.point_y[i] = w.point_y[j - 1];
        w.point_x[j - 1] = x;
        w.point_y[j - 1] = y;
    }
    w.circle_dx = w.circle_last_dx = w.circle_start_dx;
    w.circle_dy = w.circle_last_dy = w.circle_start_dy;
}

uint8_t choose_auto_tolerance(uint32_t radius_test) {
    const uint32_t r = radius_test / 65536;
    if (r <= AUTO_LOW_MAX) return LEVEL_LOW;
    if (r <= AUTO_MED_MAX) return LEVEL_MED;
    return LEVEL_HIGH;
}

void walk_circle() {
    CircleWalk& w = circle_walk;
    w.point_count = 0;
    w.point_limit_reached = false;
    start_circle_walk();
    append_circle_point();
    for (uint32_t steps = 0; steps < WALK_STEP_GUARD; ++steps) {
        const int16_t before_dx = w.circle_dx, before_dy = w.circle_dy;
        step_circle_walk(w.circle_direction);
        set_circle_quadrant();
        const int32_t x = position_x(w.circle_dx), y = position_y(w.circle_dy);
        if (!inside_design(x, y)) {
            // One step back by the other direction ends the arc at the
            // edge.  Where that step does not come back inside, the arc
            // ends at the walk's last position, which was inside.
            step_circle_walk(uint8_t(3 - w.circle_direction));
            if (!inside_design(position_x(w.circle_dx), position_y(w.circle_dy))) {
                w.circle_dx = before_dx;
                w.circle_dy = before_dy;
            }
            if ((w.circle_dx != w.circle_last_dx || w.circle_dy != w.circle_last_dy) && !append_circle_point())
                return;
            if (w.circle_direction != 1) return;
            // Back to the start point, which is now the last point, and on
            // the other way round from it.
            w.circle_direction = 2;
            reverse_track_points();
            set_circle_quadrant();
            continue;
        }
        if (x == w.circle_start_x && y == w.circle_start_y) {
            append_circle_point();
            return;
        }
        emit_point_if_chord_long();
        if (w.point_limit_reached) return;
    }
}

void run_circle_command() {
    CircleWalk& w = circle_walk;
    if (db.current_count != 2) {
        show_message(88);
        return;
    }
    const TrackPoint centre = current_track_point(0);
    const TrackPoint start = current_track_point(1);
    w.circle_centre_x = centre.x();
    w.circle_centre_y = centre.y();
    w.circle_start_x = start.x();
    w.circle_start_y = start.y();
    w.circle_point_attr = centre.attribute();
    if (w.circle_centre_x == w.circle_start_x && w.circle_centre_y == w.circle_start_y) {
        show_message(97);
        return;
    }
    start_circle_walk();
    const uint8_t level = read_tolerance_level();
    if (level == NO_LEVEL) return;
    w.circle_tolerance = uint16_t(level * CIRCLE_TOLERANCE_STEP);
    update_status_line();

    walk_circle();
    // The track is replaced only by a result of two points or more that
    // fits in the point area once the old track's points are freed.
    const uint32_t needed = uint32_t(w.point_count) * TrackPoint::SIZE;
    const uint32_t free_after = track_points_limit - points_of_other_tracks() * TrackPoint::SIZE;
    if (w.point_count < 2 || needed > free_after) {
        show_message(7);
        return;
    }
    if (w.point_limit_reached) show_message(7);
    replace_current_track();
    redraw_all();
}
