// Arc/Circle of the track editor: a two-point track (centre, a point on
// the circle) becomes a polyline that follows the circle through its second
// point, or the arc of it that lies inside the design area.
#pragma once
#include <cstdint>

// Most points of a circle or arc.
inline constexpr uint8_t CIRCLE_POINT_LIMIT = 250;
// The tolerance level (1, 4 or 9) times this gives circle_tolerance.
inline constexpr uint16_t CIRCLE_TOLERANCE_STEP = 10;

// The walk state: offsets are from the centre, in design units.
struct CircleWalk {
    uint16_t circle_centre_x = 0, circle_centre_y = 0;
    uint16_t circle_start_x = 0, circle_start_y = 0;
    int16_t circle_start_dx = 0, circle_start_dy = 0;
    // The walk keeps to the boundary of the disc x^2 + y^2 <= R.
    uint32_t circle_radius_test = 0;
    uint8_t circle_quadrant = 1;   // 1 to 4
    uint8_t circle_direction = 1;  // 1 clockwise, 2 anticlockwise after an edge
    int16_t circle_last_dx = 0, circle_last_dy = 0;
    int16_t circle_dx = 0, circle_dy = 0;  // the walk position
    uint16_t circle_tolerance = 0;
    uint8_t circle_point_attr = 0;

    // The points made so far, in order; the track takes them only once the
    // whole result is known to fit.
    uint8_t point_count = 0;
    bool point_limit_reached = false;
    uint16_t point_x[CIRCLE_POINT_LIMIT] = {};
    uint16_t point_y[CIRCLE_POINT_LIMIT] = {};
};
extern CircleWalk circle_walk;

// "a" in the track editor: the tolerance prompt, then the current track
// replaced by the circle or arc, which stays the current track.  Returns to
// the track editor's loop.
void run_circle_command();

// The pieces of the walk.
void start_circle_walk();
void set_circle_quadrant();
bool is_outside_circle(int32_t x, int32_t y);
// One unit step by the quadrant and the given direction.
void step_circle_walk(uint8_t direction);
void emit_point_if_chord_long();
// False when the walk must end (the point limit).
bool append_circle_point();
void reverse_track_points();
// The automatic level (1, 4 or 9) from R.
uint8_t choose_auto_tolerance(uint32_t radius_test);
// The whole walk from the centre and start point into the point list.
void walk_circle();
