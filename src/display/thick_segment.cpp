// Thick segments: clipping against the drawing area widened by the pen,
// then a rectangle, a thin line, a 45-degree fill or a parallelogram fill
// made of spans.
#include <algorithm>
#include <cstdlib>

#include "display/display.h"

namespace {

int16_t s16(int v) { return static_cast<int16_t>(v); }

void span(int x1, int x2, int y) {
    display.span_x1 = s16(x1);
    display.span_x2 = s16(x2);
    display.span_y = s16(y);
    fill_span();
}

// R(a, m, n): a x m / n rounded half up, as a shift along the other axis.
// False when the result leaves the signed 16-bit range.
bool clip_shift(uint32_t a, uint32_t m, uint32_t n, int32_t& result) {
    uint32_t r;
    if (m == n) {
        r = a;
    } else {
        uint32_t product = a * m;
        uint32_t q = product / n;
        uint32_t rem = product % n;
        if (q > 0x7FFF) return false;
        r = q + (2 * rem >= n ? 1 : 0);
    }
    if (r > 0x7FFF) return false;
    result = static_cast<int32_t>(r);
    return true;
}

// coordinate := coordinate + shift (or - shift); false when it leaves the
// signed 16-bit range.
bool move_coordinate(int& coordinate, int32_t shift) {
    int32_t v = coordinate + shift;
    if (v < -32768 || v > 32767) return false;
    coordinate = v;
    return true;
}

// The quick rejection: the segment's box lies wholly outside the drawing
// area widened by w.  The sums are exact (an end point within w of the
// 16-bit limits must not wrap round to the other side).
bool rejected(int x1, int y1, int x2, int y2, int w, bool rising) {
    int sw = display_params.screen_width, dh = display.drawing_height;
    if (x2 + w < 0 || x1 - w >= sw) return true;
    if (rising) return y2 + w < 0 || y1 - w >= dh;
    return y1 + w < 0 || y2 - w >= dh;
}

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

// One edge chain of the parallelogram fill.
struct Chain {
    Point corner;           // end of the first edge (VR or VL)
    Point top;              // VT
    int first_x, first_y;   // first edge extents
    int first_dir;          // +1 right, -1 left
    int second_x, second_y;
    int second_dir;
    bool on_second = false;
    int x = 0;
    int e = 0;
    // The extents and direction of the edge being followed, and the whole
    // moves a row of it takes at least (edge_x / edge_y).
    int edge_x = 0, edge_y = 0, edge_dir = 0, edge_moves = 0;

    static int start_error(int ex, int ey) { return (ex - ey) >> 1; }
    void follow(int ex, int ey, int dir) {
        edge_x = ex, edge_y = ey, edge_dir = dir;
        edge_moves = ey > 0 ? ex / ey : 0;
        e = start_error(ex, ey);
    }
    void start() { follow(first_x, first_y, first_dir); }
    void switch_to_second() {
        on_second = true;
        follow(second_x, second_y, second_dir);
    }
    bool at_corner(int y) const { return !on_second && Point{x, y} == corner; }

    // Move along the edge while the error is positive: at its corner the
    // chain turns onto its second edge, at the top it stops.  (The guard
    // only bounds the loop; an edge is never that wide.)
    void step_moves(int y) {
        for (int guard = 0; guard < 0x20000; ++guard) {
            if (at_corner(y)) {
                switch_to_second();
                return;
            }
            if (on_second && Point{x, y} == top) return;
            x += edge_dir;
            e -= edge_y;
            if (e <= 0) return;
        }
    }

    // The stepping for the next row y.  Only on the rows of the corner and
    // of the top can the chain turn or stop; on every other row it just
    // moves along its edge.
    void step_row(int y) {
        if (y != corner.y && y != top.y) {
            step_along(x, e, edge_x, edge_y, edge_dir, edge_moves);
            return;
        }
        if (e <= 0) {
            e += edge_x;
            if (e <= 0) {
                if (at_corner(y)) switch_to_second();
                return;
            }
        }
        step_moves(y);
        if (at_corner(y)) switch_to_second();
    }

    // One row along an edge of extents ex, ey (moves := ex / ey) where
    // nothing turns: while the error is not positive add ex; then move
    // while it is, taking ey each move.  With an error in (-ey, 0] the
    // moves are counted at once: after ex is added it lies in
    // (ex - ey, ex], so after the whole moves in (r - ey, r] with
    // r = ex mod ey, and one more move brings a positive rest into
    // (-ey, 0] again.
    static void step_along(int& x, int& e, int ex, int ey, int dir, int moves) {
        if (ey > 0 && e <= 0 && e > -ey) {
            const int rest = e + ex - moves * ey;
            const int more = rest > 0 ? 1 : 0;
            x += (moves + more) * dir;
            e = rest - more * ey;
            return;
        }
        if (e <= 0) {
            e += ex;
            if (e <= 0) return;
        }
        for (int guard = 0; guard < 0x20000; ++guard) {
            x += dir;
            e -= ey;
            if (e <= 0) return;
        }
    }
};

} // namespace

// The lattice point nearest the segment's direction within the pen's
// squared limit; returns the perpendicular offset (p across in x, q in y).
PerpendicularOffset find_perpendicular_offset(int16_t dx_in, int16_t h_in, int16_t w) {
    int dx = dx_in, h = h_in;
    int pen = static_cast<uint16_t>(w);
    if (pen > CIRCLE_MAX_RADIUS) pen = CIRCLE_MAX_RADIUS;
    int limit = display.circle_radius_limits[pen];
    int u, v;
    int16_t e;
    if (limit < 7) {
        u = 0;
        v = 0;
        e = s16(dx - h);
    } else {
        int major = dx >= h ? dx : h;
        int minor = dx >= h ? h : dx;
        auto round_shift = [&](int b) {
            int32_t c = 0;
            clip_shift(static_cast<uint32_t>(b), static_cast<uint32_t>(minor),
                       static_cast<uint32_t>(major), c);
            return static_cast<int>(c);
        };
        int b = 0;
        int s = pen;
        for (;;) {
            b += s;
            int c = round_shift(b);
            int d = b * b + c * c;
            if (d > limit) b -= s;
            else if (d == limit) break;
            if (s == 1) break;
            s = s / 2 + s % 2;
        }
        int c = round_shift(b);
        // The initial error is 16-bit and wraps for long segments.
        int16_t big_e = s16((b + 1) * minor - (c + 1) * major);
        if (dx >= h) {
            u = b;
            v = c;
            e = big_e;
        } else {
            u = c;
            v = b;
            e = s16(-big_e);
        }
    }
    for (;;) {
        int nu = u, nv = v;
        if (e < 0) ++nv;
        else ++nu;
        if (nu * nu + nv * nv > limit) break;
        u = nu;
        v = nv;
        e = e >= 0 ? s16(e - h) : s16(e + dx);
    }
    return PerpendicularOffset{s16(v), s16(u)};
}

static void draw_diagonal_segment(int x1, int y1, int x2, int y2, int p, int q, bool rising) {
    int x0, y0, right_limit, left_limit;
    if (rising) {
        x0 = x1 + p;
        y0 = y1 - q;
        right_limit = x2 + p;
        left_limit = x1 - q;
    } else {
        x0 = x2 - p;
        y0 = y2 - q;
        right_limit = x2 + q;
        left_limit = x1 - p;
    }
    // Both edges grow outwards until they reach their limits, then turn
    // inwards; the guard only bounds the loop.
    int xl = x0, xr = x0, y = y0;
    bool right_turned = false, left_turned = false;
    for (int guard = 0; guard < 0x20000; ++guard) {
        span(xl, xr, y);
        if ((right_turned || left_turned) && xl == xr) return;
        if (!right_turned) {
            ++xr;
            if (xr == right_limit) right_turned = true;
        } else {
            --xr;
        }
        if (!left_turned) {
            --xl;
            if (xl == left_limit) left_turned = true;
        } else {
            ++xl;
        }
        ++y;
    }
}

// A band of no width at a steep slope (both offsets 0, the start error not
// positive): both edge chains of the parallelogram then follow the segment
// itself from v0, with the same errors and the same moves, one turning at
// its corner and the other stopping at the top, both at vt.  So one walk
// gives both ends of every row's span.
static void fill_steep_line(Point v0, Point vt, int dx, int h, int dir) {
    int x = v0.x, y = v0.y;
    int e = Chain::start_error(dx, h);
    const int moves = dx / h;
    for (;;) {
        if (y >= display.drawing_height) return;
        if (y >= 0) span(x, x, y);
        if (y >= vt.y) return;
        ++y;
        if (y != vt.y) {
            Chain::step_along(x, e, dx, h, dir, moves);
            continue;
        }
        if (e <= 0) {
            e += dx;
            if (e <= 0) continue;
        }
        for (int guard = 0; guard < 0x20000; ++guard) {
            if (x == vt.x) break;
            x += dir;
            e -= h;
            if (e <= 0) break;
        }
    }
}

static void fill_parallelogram(int x1, int y1, int x2, int y2, int dx, int h, int p, int q,
                               bool rising) {
    Point v0, vl, vr, vt;
    Chain right, left;
    if (p == 0 && q == 0 && Chain::start_error(dx, h) <= 0) {
        if (rising) fill_steep_line({x1, y1}, {x2, y2}, dx, h, 1);
        else fill_steep_line({x2, y2}, {x1, y1}, dx, h, -1);
        return;
    }
    if (rising) {
        v0 = {x1 + p, y1 - q};
        vl = {x1 - p, y1 + q};
        vr = {x2 + p, y2 - q};
        vt = {x2 - p, y2 + q};
        right.first_x = dx, right.first_y = h, right.first_dir = 1;
        right.second_x = 2 * p, right.second_y = 2 * q, right.second_dir = -1;
        left.first_x = 2 * p, left.first_y = 2 * q, left.first_dir = -1;
        left.second_x = dx, left.second_y = h, left.second_dir = 1;
    } else {
        v0 = {x2 - p, y2 - q};
        vl = {x1 - p, y1 - q};
        vr = {x2 + p, y2 + q};
        vt = {x1 + p, y1 + q};
        right.first_x = 2 * p, right.first_y = 2 * q, right.first_dir = 1;
        right.second_x = dx, right.second_y = h, right.second_dir = -1;
        left.first_x = dx, left.first_y = h, left.first_dir = -1;
        left.second_x = 2 * p, left.second_y = 2 * q, left.second_dir = 1;
    }
    right.corner = vr;
    left.corner = vl;
    right.top = left.top = vt;
    right.x = left.x = v0.x;
    right.start();
    left.start();
    int y = v0.y;

    if (right.e > 0) right.step_moves(y);
    if (left.e > 0) left.step_moves(y);
    if (right.at_corner(y)) right.switch_to_second();
    if (left.at_corner(y)) left.switch_to_second();

    for (;;) {
        if (y >= display.drawing_height) return;
        if (y >= 0) span(left.x, right.x, y);
        if (y >= vt.y) return;
        ++y;
        left.step_row(y);
        right.step_row(y);
    }
}

namespace {

enum class SlopedResult { done, axis_parallel };

// Steps 3 to 6 for a segment that is neither vertical nor horizontal, its
// end points ordered left to right; axis_parallel when the clipping has
// made it so (the end-point variables then hold the clipped segment).
[[gnu::noinline]] SlopedResult draw_sloped_segment(int x1, int y1, int x2, int y2, int w) {
    const SpanRun span_run;
    bool rising = y2 > y1;
    // 16-bit extents of the original segment.
    uint32_t dx = static_cast<uint16_t>(x2 - x1);
    uint32_t h = static_cast<uint16_t>(rising ? y2 - y1 : y1 - y2);

    // 3. Quick rejection.
    if (rejected(x1, y1, x2, y2, w, rising)) return SlopedResult::done;

    // 4. Clip against the widened area.
    const int left_edge = -w, bottom_edge = -w;
    const int right_edge = display_params.screen_width - 1 + w;
    const int top_edge = display.drawing_height - 1 + w;
    int32_t shift;
    if (x1 < left_edge) {
        uint32_t a = static_cast<uint32_t>(left_edge - x1);
        if (!clip_shift(a, h, dx, shift) || !move_coordinate(y1, rising ? shift : -shift))
            return SlopedResult::done;
        x1 = left_edge;
    }
    if (rising) {
        if (y1 < bottom_edge) {
            uint32_t a = static_cast<uint32_t>(bottom_edge - y1);
            if (!clip_shift(a, dx, h, shift) || !move_coordinate(x1, shift)) return SlopedResult::done;
            y1 = bottom_edge;
        }
    } else {
        if (y1 > top_edge) {
            uint32_t a = static_cast<uint32_t>(y1 - top_edge);
            if (!clip_shift(a, dx, h, shift) || !move_coordinate(x1, shift)) return SlopedResult::done;
            y1 = top_edge;
        }
    }
    if (x2 > right_edge) {
        uint32_t a = static_cast<uint32_t>(x2 - right_edge);
        if (!clip_shift(a, h, dx, shift) || !move_coordinate(y2, rising ? -shift : shift))
            return SlopedResult::done;
        x2 = right_edge;
    }
    if (rising) {
        if (y2 > top_edge) {
            uint32_t a = static_cast<uint32_t>(y2 - top_edge);
            if (!clip_shift(a, dx, h, shift) || !move_coordinate(x2, -shift)) return SlopedResult::done;
            y2 = top_edge;
        }
    } else {
        if (y2 < bottom_edge) {
            uint32_t a = static_cast<uint32_t>(bottom_edge - y2);
            if (!clip_shift(a, dx, h, shift) || !move_coordinate(x2, -shift)) return SlopedResult::done;
            y2 = bottom_edge;
        }
    }
    display.seg_x1 = s16(x1), display.seg_y1 = s16(y1);
    display.seg_x2 = s16(x2), display.seg_y2 = s16(y2);

    // 5. The clipped segment.
    int cdx = s16(x2 - x1);
    int ch = s16(rising ? y2 - y1 : y1 - y2);
    if (cdx < 0 || ch < 0) return SlopedResult::done;
    // Now axis-parallel: start again.  Nothing has been drawn in this run.
    if (cdx == 0 || ch == 0) return SlopedResult::axis_parallel;
    if (rejected(x1, y1, x2, y2, w, rising)) return SlopedResult::done;

    // 6. Choose the fill.
    if (w == 0 && ch <= cdx) {
        draw_thin_line(s16(x1), s16(y1), s16(x2), s16(ch), s16(cdx), rising);
        return SlopedResult::done;
    }
    PerpendicularOffset offset = find_perpendicular_offset(s16(cdx), s16(ch), s16(w));
    int p = offset.p, q = offset.q;
    if (w >= 1 && ch == cdx) draw_diagonal_segment(x1, y1, x2, y2, p, q, rising);
    else fill_parallelogram(x1, y1, x2, y2, cdx, ch, p, q, rising);
    return SlopedResult::done;
}

} // namespace

void draw_thick_segment() {
    int w = static_cast<uint16_t>(display.pen_half_width);
    // The circle tables hold pen limits up to CIRCLE_MAX_RADIUS only.
    if (w > CIRCLE_MAX_RADIUS) w = CIRCLE_MAX_RADIUS;

    for (int pass = 0; pass < 3; ++pass) {
        int x1 = display.seg_x1, y1 = display.seg_y1;
        int x2 = display.seg_x2, y2 = display.seg_y2;
        // 1. Order the end points left to right.
        if (x2 < x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            display.seg_x1 = s16(x1), display.seg_y1 = s16(y1);
            display.seg_x2 = s16(x2), display.seg_y2 = s16(y2);
        }
        // 2. Axis-parallel segments are rectangles, not lengthened by w
        // (each a run of spans of its own).
        if (x1 == x2) {
            fill_rect(s16(x1 - w), s16(x1 + w), s16(std::min(y1, y2)), s16(std::max(y1, y2)));
            return;
        }
        if (y1 == y2) {
            fill_rect(s16(x1), s16(x2), s16(y1 - w), s16(y1 + w));
            return;
        }
        if (draw_sloped_segment(x1, y1, x2, y2, w) == SlopedResult::done) return;
    }
}
