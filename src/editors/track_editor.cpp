// The track editor: entries, the command loop on the current track, and
// its point commands (add with bends, delete, walk, repeat, shift, invert,
// flip, zap).
#include "editors/track_editor.h"

#include <cstring>

#include "database/database.h"
#include "database/search.h"
#include "display/display.h"
#include "editors/circle.h"
#include "editors/item_defaults.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "ui/ui.h"

// Edits one current track point by point, either the nearest one found or a newly appended one.
// Both entries end in a loop that reloads the shared database fields from the track's record,
// reads a key and runs one command. The current point index counts from 1, while point slots count
// from 0, and 0 means the track has no current point. The track is shown in XOR form while edited,
// so a command that changes its shape draws it once before the change to remove it and once after
// to show it again.
TrackEditorState track_editor;

namespace {

struct Point {
    int32_t x, y;
};

// Positions that Repeat and Shift accept: 0 to 8191.
constexpr int32_t TRACK_COORD_MAX = DESIGN_COORD_MASK;

void select_current_track() {
    render.scan_track_entry = db.current_track_entry;
    render.item_draw_callback = ItemDrawer::draw_track;
}

void leave_editor() {
    shell.active_editor = EDITOR_NONE;
    db.current_point_x = CURRENT_POINT_IDLE;
    db.current_point_y = CURRENT_POINT_IDLE;
    update_status_line();
}

// The count lives both in the track's record and in the database's working field. Both are written
// together because the editor loop reloads the working field from the record.
void set_current_count(uint8_t count) {
    current_track().set_count(count);
    db.current_count = count;
}

Point point_at(unsigned slot) {
    const TrackPoint p = current_track_point(slot);
    return {p.x(), p.y()};
}

// Room for one more point in the current track's block, without making it.
bool has_room_for_point() {
    // A spare slot in the block needs no new space. With a full block of 5 points, the last track
    // grows in place and needs room for one point, while any other track needs room for a whole
    // new block of 6.
    if (db.current_count < db.current_capacity) return true;
    if (db.current_item_number == db.track_count) return track_point_area().has_room(TrackPoint::SIZE);
    return track_point_area().has_room(size_t(db.current_count + 1) * TrackPoint::SIZE);
}

// Stores p after the current point (XOR off before, no XOR on after).
// False after message 7 when the point area is full.
bool insert_point(Point p) {
    // The cursor goes to the new point even before the room check, so a caller that still needs
    // the old cursor position must have copied it.
    cursor.cursor_x = int16_t(p.x);
    cursor.cursor_y = int16_t(p.y);
    if (!has_room_for_point()) {
        show_message(7);
        // The three points that Flip would work on are not a bend now.
        track_editor.bend_just_added = 0;
        if (settings.user_defaults.angle_mode != ANGLE_MULTI) cursor_to_current_point_and_redraw();
        return false;
    }
    // The old shape has to leave the picture before the block grows, since growing may move the
    // points.
    xor_draw_current_track();
    if (db.current_count >= db.current_capacity)
        grow_current_block(ItemKind::track, uint8_t(db.current_capacity + 1));
    // The 1-based index of the current point is also the 0-based slot after it. With 4 points and
    // index 2, slots 2 and 3 move up to 3 and 4, the new point takes slot 2, and count and index
    // become 5 and 3. On an empty track index 0 gives slot 0.
    const unsigned at = db.current_point_index;  // the slot after the current point
    uint8_t* base = db.track_point_area + db.current_track_points;
    std::memmove(base + (at + 1) * TrackPoint::SIZE, base + at * TrackPoint::SIZE,
                 size_t(db.current_count - at) * TrackPoint::SIZE);
    const TrackPoint slot = current_track_point(at);
    slot.set_x_word(uint16_t(p.x));
    slot.set_y_word(uint16_t(p.y));
    // The attribute holds the layer in the high nibble and the width code in the low one: 0x30 and
    // 0x02 give 0x32.
    slot.set_attribute(uint8_t(item_defaults.default_segment_layer | item_defaults.default_width_code));
    set_current_count(uint8_t(db.current_count + 1));
    ++db.current_point_index;
    return true;
}

// Whether every point moved by the offset stays within 0 to 8191.
bool offset_fits(int32_t dx, int32_t dy) {
    // The sums are signed 32-bit, so a position below 0 is caught here, before callers cut it to
    // 16 bits.
    for (unsigned i = 0; i < db.current_count; ++i) {
        const Point p = point_at(i);
        if (p.x + dx < 0 || p.x + dx > TRACK_COORD_MAX || p.y + dy < 0 || p.y + dy > TRACK_COORD_MAX)
            return false;
    }
    return true;
}

// The caller keeps the index between 1 and the point count; nothing is checked here.
void walk_to(uint8_t index) {
    db.current_point_index = index;
    cursor_to_current_point();
    update_status_line();
}

// Needs at least one point. With 4 points and index 3, slot 3 moves down into slot 2, and both
// count and index become 3 and 2. The capacity stays as it is, so the freed slot serves the next
// insertion.
void delete_point() {
    xor_draw_current_track();
    const unsigned at = db.current_point_index - 1u;
    uint8_t* base = db.track_point_area + db.current_track_points;
    std::memmove(base + at * TrackPoint::SIZE, base + (at + 1) * TrackPoint::SIZE,
                 size_t(db.current_count - at - 1) * TrackPoint::SIZE);
    // Deleting the first point leaves the index at 1, so the following point becomes current. If
    // no point is left, the editor loop brings the index to 0.
    if (db.current_point_index > 1) --db.current_point_index;
    set_current_count(uint8_t(db.current_count - 1));
    update_status_line();
    if (db.current_count > 0) xor_draw_current_track();
}

void repeat_track() {
    // Both areas are checked before anything is changed, so a refusal leaves the track and the
    // lists untouched.
    if (!track_index_area().has_room(TrackIndexEntry::SIZE)) {
        show_message(8);
        return;
    }
    if (db.current_count < 2) {
        show_message(15);
        return;
    }
    const uint8_t count = db.current_count;
    if (!track_point_area().has_room(size_t(count) * TrackPoint::SIZE)) {
        show_message(7);
        return;
    }
    if (!snap_cursor()) return;
    // The offset is measured from the first point, whichever point is current, so the copy starts
    // at the snapped cursor.
    const Point first = point_at(0);
    const int32_t dx = cursor.cursor_x - first.x;
    const int32_t dy = cursor.cursor_y - first.y;
    // A zero offset would put the copy exactly over its original.
    if (dx == 0 && dy == 0) {
        cursor_to_current_point();
        show_message(11);
        return;
    }
    if (!offset_fits(dx, dy)) {
        show_message(12);
        cursor_to_current_point();
        return;
    }
    // The original is drawn normally here because the copy takes over as current track and XOR
    // drawing then applies to the copy.
    draw_current_track();
    // The source offset is saved first, since after the append the current track's points are
    // those of the copy.
    const uint16_t from = db.current_track_points;
    append_track(count);
    for (unsigned i = 0; i < count; ++i) {
        const TrackPoint src = track_point_at(uint16_t(from + i * TrackPoint::SIZE));
        const TrackPoint dst = current_track_point(i);
        dst.set_x_word(uint16_t(src.x() + dx));
        dst.set_y_word(uint16_t(src.y() + dy));
        dst.set_attribute(src.attribute());
    }
    set_current_count(count);
    db.current_point_index = 1;
    show_message(13);
    xor_draw_current_track();
    cursor_to_current_point();
}

void shift_track() {
    if (!snap_cursor()) return;
    // As in Repeat, the first point lands on the snapped cursor and the others keep their distance
    // from it. It becomes the current point, which matches where the cursor stands.
    const Point first = point_at(0);
    const int32_t dx = cursor.cursor_x - first.x;
    const int32_t dy = cursor.cursor_y - first.y;
    if (!offset_fits(dx, dy)) {
        show_message(12);
        cursor_to_current_point();
        return;
    }
    xor_draw_current_track();
    for (unsigned i = 0; i < db.current_count; ++i) {
        const TrackPoint p = current_track_point(i);
        p.set_x(uint16_t(p.x() + dx));
        p.set_y(uint16_t(p.y() + dy));
    }
    db.current_point_index = 1;
    xor_draw_current_track();
    cursor_to_current_point();
}

void invert_track() {
    const unsigned n = db.current_count;
    uint8_t old[CAPACITY_LIMIT * TrackPoint::SIZE];
    // The points are written back in reverse over themselves, so they are read from a copy.
    std::memcpy(old, db.track_point_area + db.current_track_points, n * TrackPoint::SIZE);
    for (unsigned k = 0; k < n; ++k) {
        const TrackPoint from(old + (n - 1 - k) * TrackPoint::SIZE);
        const TrackPoint to = current_track_point(k);
        to.set_x_word(from.x_word());
        to.set_y_word(from.y_word());
        // Each segment keeps its attribute; the last point keeps the old
        // last point's.
        const unsigned attribute_of = k + 1 < n ? n - 2 - k : n - 1;
        // A point's attribute belongs to the segment that starts there, so attributes shift by one
        // against positions. With 4 points, positions come from old slots 3, 2, 1, 0 and
        // attributes from 2, 1, 0, 3.
        to.set_attribute(TrackPoint(old + attribute_of * TrackPoint::SIZE).attribute());
    }
    // The same physical point stays current: of 4 points, index 1 becomes 4. The shape does not
    // change, so the beep is the sign that the command ran.
    db.current_point_index = uint8_t(n - db.current_point_index + 1);
    beep();
}

void flip_bend() {
    xor_draw_current_track();
    // The bend point is the one before the current point; its neighbours
    // are the current point and the point before it.
    const uint8_t index = db.current_point_index;
    // The bend is moved only right after the Return that inserted it, with bit 0 of the rubber
    // band setting clear. Index 3 is the lowest that has two points before it.
    if (!(settings.user_defaults.rubber_band & 1) && track_editor.bend_just_added == 1 && index >= 3 &&
        index <= db.current_count) {
        const Point t = point_at(index - 1u);
        const Point b = point_at(index - 2u);
        const Point q = point_at(index - 3u);
        const TrackPoint bend = current_track_point(index - 2u);
        // The bend goes to the opposite corner of the parallelogram: with neighbours (10,10) and
        // (60,40), a bend at (10,40) moves to (60,10). A second flip brings it back.
        bend.set_x(uint16_t(q.x + t.x - b.x));
        bend.set_y(uint16_t(q.y + t.y - b.y));
    }
    // The side bit changes even when no bend was moved, so the key also chooses the side for the
    // next bend.
    settings.user_defaults.display_flags ^= DISPLAY_FLAG_BEND;
    update_status_line();
    xor_draw_current_track();
}

// Deletes the current track (already out of the picture) and leaves.
void delete_and_leave() {
    delete_current_track();
    --db.track_count;
    leave_editor();
}

void start_editing() {
    shell.active_editor = EDITOR_TRACK;
    shell.last_item_kind = 1;
    track_editor.bend_just_added = 0;
    update_status_line();
}

} // namespace

void xor_draw_current_track() {
    select_current_track();
    xor_draw_item();
}

void draw_current_track() {
    select_current_track();
    render.draw_mode = DRAW_MODE_DRAW;
    draw_item();
}

uint16_t locate_current_point() {
    // Needs an index of at least 1, as index 0 would point before the track's block.
    return uint16_t(db.current_track_points + (db.current_point_index - 1u) * TrackPoint::SIZE);
}

void edit_track() {
    shell.design_modified = 1;
    const bool found = find_nearest_track();
    if (!found || settings.user_defaults.pads_only) {
        show_message(10);
        return;
    }
    cursor_to_current_point();
    select_current_track();
    // The normally drawn track is taken out first, so that the XOR form does not lie on top of it.
    erase_item();
    xor_draw_current_track();
    start_editing();
    track_editor_loop();
}

void new_track() {
    shell.design_modified = 1;
    if (settings.user_defaults.pads_only) {
        show_message(10);
        return;
    }
    // Space for two points and an index entry is secured before the append, so a refusal leaves no
    // partial track behind.
    if (!track_point_area().has_room(2 * TrackPoint::SIZE)) {
        show_message(7);
        return;
    }
    if (!track_index_area().has_room(TrackIndexEntry::SIZE)) {
        show_message(8);
        return;
    }
    append_track(2);
    // Index 0 makes the first insertion use slot 0 and then become current point 1. If the snap is
    // refused the track stays empty, and the loop still accepts Return later.
    db.current_point_index = 0;
    start_editing();
    add_track_point();
    track_editor_loop();
}

void add_track_point() {
    const bool has_point = db.current_point_index >= 1 && db.current_count > 0;
    if (has_point) {
        const TrackPoint q = current_track_point(db.current_point_index - 1u);
        db.current_point_x = q.x_word();
        db.current_point_y = q.y_word();
    }
    // The limit is tested once, before adding. A Return at 252 points may therefore insert a bend
    // as well and end at 254.
    if (db.current_count >= MAX_TRACK_POINTS_ADD) {
        show_message(5);
        return;
    }
    if (!snap_cursor()) return;
    update_status_line();

    // The target is copied because inserting the bend moves the cursor to the bend.
    const Point t = {cursor.cursor_x, cursor.cursor_y};
    // Without a previous point the two ends coincide, both differences are 0 and no bend is made.
    Point q = t;
    if (has_point) {
        q = point_at(db.current_point_index - 1u);
    } else {
        db.current_point_x = uint16_t(t.x);
        db.current_point_y = uint16_t(t.y);
    }

    track_editor.bend_just_added = 0;
    const int32_t dx = t.x - q.x, dy = t.y - q.y;
    const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool other_side = (settings.user_defaults.display_flags & DISPLAY_FLAG_BEND) != 0;
    bool bend = false;
    Point b{};
    switch (settings.user_defaults.angle_mode) {
    case ANGLE_90FIX:
        // A target straight across or straight up needs no bend. From (10,10) to (60,40) the bend
        // is (10,40), or (60,10) with the side bit set.
        if (dx != 0 && dy != 0) {
            bend = true;
            b = other_side ? Point{t.x, q.y} : Point{q.x, t.y};
        }
        break;
    case ANGLE_45FIX:
        if (dx != 0 && dy != 0 && adx != ady) {
            // The shorter difference gives the length of the diagonal part. From (10,10) to
            // (60,40) it is 30, so the bend is (40,40) with the diagonal first, or (30,10) with
            // the straight part first.
            const int32_t m = adx < ady ? adx : ady;
            const Point d = {dx < 0 ? -m : m, dy < 0 ? -m : m};
            bend = true;
            b = other_side ? Point{t.x - d.x, t.y - d.y} : Point{q.x + d.x, q.y + d.y};
        }
        break;
    default: break;
    }
    if (bend) {
        // Set before the insertions, because a failed insertion clears it again.
        track_editor.bend_just_added = 1;
        if (!insert_point(b)) return;
        // Insertion leaves the track undrawn, and the next insertion starts by drawing it in XOR
        // form to remove it, so it has to be shown in between.
        xor_draw_current_track();
    }
    if (!insert_point(t)) return;
    if (db.current_count == 1) {
        cursor_to_current_point();
    } else if (cursor_to_current_point()) {
        xor_draw_current_track();
    }
}

void track_editor_loop() {
    for (;;) {
        const TrackIndexEntry e = current_track();
        db.current_track_points = e.first_point();
        db.current_capacity = e.capacity();
        db.current_count = e.count();
        // The order matters: 0 is first raised to 1, then the index is cut to the count, so an
        // empty track ends at 0 and any other gets a valid point.
        if (db.current_point_index == 0) db.current_point_index = 1;
        if (db.current_point_index > db.current_count) db.current_point_index = db.current_count;
        if (db.current_point_index != 0) {
            const TrackPoint p = current_track_point(db.current_point_index - 1u);
            // The current point's layer and width become the defaults, so a point inserted next
            // takes them over.
            item_defaults.default_segment_layer = uint8_t(p.attribute() & 0xF0);
            item_defaults.default_width_code = uint8_t(p.attribute() & 0x0F);
            db.current_point_x = p.x_word();
            db.current_point_y = p.y_word();
        } else {
            db.current_point_x = CURRENT_POINT_NONE;
            db.current_point_y = CURRENT_POINT_NONE;
        }

        const uint8_t key = read_command();
        // Flip keeps the mark so that it can be repeated, and any other key ends it. Return sets
        // it anew when it inserts a bend.
        if (key != 'f') track_editor.bend_just_added = 0;
        const uint8_t count = db.current_count;
        const uint8_t index = db.current_point_index;
        switch (key) {
        case 'h':
            if (count >= 2) walk_to(1);
            break;
        case 'e':
            if (count >= 2) walk_to(count);
            break;
        case 'n':
            if (count >= 2 && index < count) walk_to(uint8_t(index + 1));
            break;
        case 'b':
            if (count >= 2 && index > 1) walk_to(uint8_t(index - 1));
            break;
        case 'c':
            if (count >= 1) walk_to(index);
            break;
        case KEY_RETURN: add_track_point(); break;
        case 'd':
            if (count >= 1) delete_point();
            break;
        case 'l': seg_layer_command(); break;
        case 'L': all_layer_command(); break;
        case 'W': seg_width_command(); break;
        case 'w': all_width_command(); break;
        case 'r': repeat_track(); break;
        case 's':
            if (count >= 1) shift_track();
            break;
        case 'I':
            if (count >= 2) invert_track();
            break;
        case 'f': flip_bend(); break;
        case 'a': run_circle_command(); break;
        case 'Z':
            if (confirm_yes_no()) {
                xor_draw_current_track();
                delete_and_leave();
                return;
            }
            break;
        case KEY_ESC:
            // With fewer than 2 points there is no segment to keep, so leaving removes the track.
            // Otherwise it is redrawn normally in place of the XOR form.
            if (count >= 2) {
                draw_current_track();
                leave_editor();
            } else {
                xor_draw_current_track();
                delete_and_leave();
            }
            return;
        default: break;
        }
    }
}
