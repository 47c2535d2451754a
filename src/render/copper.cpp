// The copper drawers: tracks as thick segments joined by discs, and pads
// in their twelve shapes.
#include <algorithm>
#include <cstring>

#include "database/database.h"
#include "display/display.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/shell.h"

namespace {

constexpr uint8_t LAYER_COUNT = 10;
constexpr uint8_t TRACK_WIDTH_CODES = 8;
constexpr uint8_t ALL_LAYER_COLOUR = 3;

// Whether a box of pixels around (x1, y1)..(x2, y2), widened by margin on
// every side, lies wholly outside the drawing surface.  Such a part would
// be clipped away pixel by pixel, so it is passed over before anything is
// programmed for it.
bool off_surface(int x1, int y1, int x2, int y2, int margin) {
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int bottom = std::min(y1, y2), top = std::max(y1, y2);
    // One test of all four sides: which one fails is not predictable.
    return (right + margin < 0) | (top + margin < 0) | (left - margin >= display_params.screen_width) |
           (bottom - margin >= display.drawing_height);
}

// Layers 1 to 8 all switched off (their eight colour bytes read at once).
bool copper_layers_hidden() {
    uint64_t colours;
    static_assert(sizeof settings.layer_display >= 9);
    std::memcpy(&colours, &settings.layer_display[1], sizeof colours);
    return colours == 0;
}

uint8_t pad_half_size(uint8_t pad_size) {
    unsigned h = pad_size;
    const UserDefaults& u = settings.user_defaults;
    if (u.pads_only == 1 && u.solder_resist_view == 1) h += settings.solder_resist_size;
    return uint8_t(h);
}

// R in pixels for a shape.  A shape with round parts is drawn whole at the
// largest radius the discs have, so that its straight body is as wide as
// its round ends; the shapes made of rectangles alone keep their full size.
int shape_half_size(uint8_t variant, uint8_t pad_size) {
    const int R = scale_size(pad_half_size(pad_size));
    const bool rectangles_only = variant == 2 || variant == 3 || variant == 4 || variant == 6;
    return rectangles_only ? R : std::min(R, CIRCLE_MAX_RADIUS);
}

// A track point's pixels, as transform_segment_masked gives them.
struct PointPixels {
    int16_t x, y;
};
PointPixels pixels_of(const TrackPoint& t) {
    return {transform_coordinate(int16_t(t.x()), view.view_origin_x),
            transform_coordinate(int16_t(t.y()), view.view_origin_y)};
}

void disc_at(int16_t x, int16_t y) {
    display.seg_x1 = x;
    display.seg_y1 = y;
    fill_disc();
}

} // namespace

void draw_track() {
    const TrackIndexEntry entry = track_entry_at(render.scan_track_entry);
    const uint8_t count = entry.count();
    if (count > entry.capacity() || count < 2) return;
    render.scan_track_points = entry.first_point();
    // A block that would run past the point area is no track of this design.
    if (size_t(render.scan_track_points) + size_t(count) * TrackPoint::SIZE > sizeof db.track_point_area)
        return;
    const DrawingDefaults& sizes = settings.user_defaults.drawing_defaults;
    unsigned known = ~0u;  // the point whose pixels known_pixels holds
    PointPixels known_pixels{0, 0};
    for (unsigned k = 0; k + 1 < count; k++) {
        const TrackPoint a = track_point(entry, k);
        const TrackPoint b = track_point(entry, k + 1);
        const uint8_t layer = a.layer();
        const uint8_t width_code = a.width_code();
        // Fields that no editor writes may come from files: not drawn.
        if (layer >= LAYER_COUNT || width_code >= TRACK_WIDTH_CODES) continue;
        uint8_t colour = ALL_LAYER_COLOUR;
        if (shell.symbol_creation_mode == 0) {
            colour = settings.layer_display[layer];
            if (colour == 0) continue;
        }
        const uint8_t pen = scale_size(sizes.track_widths[width_code]);
        // A point's pixels serve the segment it ends and the one it starts.
        const PointPixels pa = k == known ? known_pixels : pixels_of(a);
        const PointPixels pb = pixels_of(b);
        known = k + 1;
        known_pixels = pb;
        display.seg_x1 = pa.x;
        display.seg_y1 = pa.y;
        display.seg_x2 = pb.x;
        display.seg_y2 = pb.y;
        const SegmentPixels p{pa.x, pa.y, pb.x, pb.y};
        if (off_surface(p.x1, p.y1, p.x2, p.y2, pen + 2)) continue;
        select_item_colour(colour);
        display.pen_half_width = pen;
        if (pen > 0) {
            disc_at(p.x1, p.y1);
            disc_at(p.x2, p.y2);
            display.seg_x1 = p.x1;
            display.seg_y1 = p.y1;
            display.seg_x2 = p.x2;
            display.seg_y2 = p.y2;
        }
        draw_thick_segment();
    }
}

void draw_pad_record() {
    const PadRecord pad = pad_at(render.scan_pad);
    const uint8_t flags = pad.flags();
    const uint8_t variant = pad_variant(flags);
    if (variant >= PAD_VARIANT_COUNT) return;  // no shape (from a file): not drawn
    uint8_t colour = ALL_LAYER_COLOUR;
    if (pad_single_layer(flags)) {
        colour = settings.layer_display[pad.layer_bits() + 1];
        if (colour == 0) return;
    }
    const uint8_t index = pad.width_index();
    const DrawingDefaults& sizes = settings.user_defaults.drawing_defaults;
    const uint8_t size = sizes.pad_sizes[index];
    const uint8_t hole = sizes.pad_hole_sizes[index];
    // The widest shape reaches 5R from its centre; a hole may be wider
    // than its pad.
    const int16_t x = transform_coordinate(int16_t(pad.x()), view.view_origin_x);
    const int16_t y = transform_coordinate(int16_t(pad.y()), view.view_origin_y);
    const int reach = std::max(5 * scale_size(pad_half_size(size)), int(scale_size(hole)));
    if (off_surface(x, y, x, y, reach + 2)) return;
    select_item_colour(colour);
    display.seg_x1 = int16_t(pad.x());
    display.seg_y1 = int16_t(pad.y());
    draw_pad_shape_at(variant, x, y, size, hole, colour);
}

void draw_pad_shape(uint8_t variant, uint8_t pad_size, uint8_t pad_hole_size, uint8_t colour) {
    draw_pad_shape_at(variant, transform_coordinate(display.seg_x1, view.view_origin_x),
                      transform_coordinate(display.seg_y1, view.view_origin_y), pad_size, pad_hole_size, colour);
}

void draw_pad_shape_at(uint8_t variant, int16_t X, int16_t Y, uint8_t pad_size, uint8_t pad_hole_size,
                       uint8_t colour) {
    if (draw_pad_copper_at(variant, X, Y, pad_size)) draw_pad_hole_at(variant, X, Y, pad_size, pad_hole_size, colour);
}

bool draw_pad_copper_at(uint8_t variant, int16_t X, int16_t Y, uint8_t pad_size) {
    if (copper_layers_hidden()) return false;
    if (variant >= PAD_VARIANT_COUNT) return false;
    const int R = shape_half_size(variant, pad_size);
    display.pen_half_width = int16_t(R);
    auto rect = [](int x1, int x2, int y1, int y2) {
        fill_rect(int16_t(x1), int16_t(x2), int16_t(y1), int16_t(y2));
    };
    auto disc = [](int x, int y) { disc_at(int16_t(x), int16_t(y)); };
    switch (variant) {
    case 0: case 1: disc(X, Y); break;
    case 2: case 3: rect(X - R, X + R, Y - R, Y + R); break;
    case 4: rect(X - R, X + R, Y - 2 * R, Y + 2 * R); break;
    case 5:
        disc(X, Y - R);
        disc(X, Y + R);
        rect(X - R, X + R, Y - R, Y + R);
        break;
    case 6: rect(X - 2 * R, X + 2 * R, Y - R, Y + R); break;
    case 7:
        disc(X - R, Y);
        disc(X + R, Y);
        rect(X - R, X + R, Y - R, Y + R);
        break;
    case 8: rect(X - R, X + R, Y, Y + 4 * R); disc(X, Y + 4 * R); break;
    case 9: rect(X - 4 * R, X, Y - R, Y + R); disc(X - 4 * R, Y); break;
    case 10: rect(X - R, X + R, Y - 4 * R, Y); disc(X, Y - 4 * R); break;
    case 11: rect(X, X + 4 * R, Y - R, Y + R); disc(X + 4 * R, Y); break;
    }
    return true;
}

bool pad_hole_cleared(uint8_t variant, uint8_t pad_size) {
    const bool drilled = variant < 8 && (variant & 1) != 0;
    return drilled && scale_size(pad_half_size(pad_size)) > 0 && settings.user_defaults.solder_resist_view != 1;
}

void draw_pad_hole_at(uint8_t variant, int16_t X, int16_t Y, uint8_t pad_size, uint8_t pad_hole_size,
                      uint8_t colour) {
    if (!pad_hole_cleared(variant, pad_size)) return;
    set_erase_colour(colour);
    display.pen_half_width = scale_size(pad_hole_size);
    disc_at(X, Y);
}

PadReach pad_reach(uint8_t variant, uint8_t pad_size, uint8_t pad_hole_size) {
    // Discs are drawn at most CIRCLE_MAX_RADIUS wide, never wider than R.
    const int R = shape_half_size(variant, pad_size);
    const int hole = std::min<int>(scale_size(pad_hole_size), CIRCLE_MAX_RADIUS);
    switch (variant) {
    case 0: case 1: case 2: case 3: return {R, R, hole};
    case 4: case 5: return {R, 2 * R, hole};
    case 6: case 7: return {2 * R, R, hole};
    default: return {5 * R, 5 * R, hole};
    }
}
