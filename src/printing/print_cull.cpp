// The bounds of every track, pad, text and placed symbol at the print's scale,
// taken once a print, so that the redraw of each tile passes over the items
// that cannot reach it.  The bounds are generous: every pixel an item can
// draw lies inside them, so the tiles' pixels are the same as without them.
#include <algorithm>

#include "database/definitions.h"
#include "display/display.h"
#include "printing/printing.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"

namespace {

constexpr uint8_t WIDTH_CODES = 8;
// Returned for an item whose record cannot be measured. It overlaps any window, so the item is
// drawn rather than lost.
constexpr ItemBounds EVERYWHERE = {INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX};

// Design units a pixel covers at most at the scale set.
int unit_of_pixel() { return view.zoom_shift == ZOOM_FRACTIONAL ? 2 : 1 << view.zoom_shift; }

// The limits start inside out, so the first point added sets all four, and x1 > x2 still means
// that none was added.
struct Extent {
    int x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    void add(int x, int y, int reach) {
        x1 = std::min(x1, x - reach);
        y1 = std::min(y1, y - reach);
        x2 = std::max(x2, x + reach);
        y2 = std::max(y2, y + reach);
    }
    ItemBounds bounds() const {
        if (x1 > x2) return {0, 0, -1, -1};  // nothing to draw: never inside
        // Clamping keeps an item near the edge of the coordinate range from wrapping round to the
        // opposite side, where it would miss its own tile.
        auto c = [](int v) { return int16_t(std::clamp(v, int(INT16_MIN), int(INT16_MAX))); };
        return {c(x1), c(y1), c(x2), c(y2)};
    }
};

ItemBounds track_bounds(uint16_t k, int margin) {
    const TrackIndexEntry entry = track_entry(k);
    const unsigned count = entry.count();
    // The point count is checked against the entry's capacity and the point area before any point
    // is read; a track failing either test is drawn in every tile.
    if (count > entry.capacity() ||
        size_t(entry.first_point()) + size_t(count) * TrackPoint::SIZE > sizeof db.track_point_area)
        return EVERYWHERE;
    const DrawingDefaults& sizes = settings.user_defaults.drawing_defaults;
    int half = 0;
    for (unsigned i = 0; i < count; ++i) {
        // The widest width of the whole track is applied at every point. The box round the points
        // holds the lines between them, so no segment needs measuring by itself. A code outside
        // the table counts as 255.
        const uint8_t code = track_point(entry, i).width_code();
        half = std::max(half, int(code < WIDTH_CODES ? sizes.track_widths[code] : 255));
    }
    Extent e;
    for (unsigned i = 0; i < count; ++i) {
        const TrackPoint p = track_point(entry, i);
        e.add(p.x(), p.y(), half + margin);
    }
    return e.bounds();
}

// The widest pad shape reaches 5 half-sizes from its centre, with the
// solder resist's enlargement; a hole may be wider.
int pad_reach(uint8_t size, uint8_t hole, int unit) {
    // The resist enlargement is counted in pixels and turned into design units here: size 20 with
    // resist 2 at 4 units a pixel gives 5 x 28 = 140.
    return std::max(5 * (size + settings.solder_resist_size * unit), int(hole));
}

ItemBounds pad_bounds(uint16_t k, int margin, int unit) {
    const PadRecord pad = pad_record(k);
    const uint8_t index = pad.width_index();
    const DrawingDefaults& sizes = settings.user_defaults.drawing_defaults;
    if (index >= 16) return EVERYWHERE;
    Extent e;
    e.add(pad.x(), pad.y(), pad_reach(sizes.pad_sizes[index], sizes.pad_hole_sizes[index], unit) + margin);
    return e.bounds();
}

// Every point of a text of n characters lies within n + 1 advances and a
// cell of its origin, whatever its angle and mirror.
int text_reach(uint8_t attribute, uint8_t length, int unit) {
    // The sum is a radius that holds at any angle. With an advance of 20, 4 characters, shift 2,
    // pen 1 and one unit a pixel it is 100 + 64 + 8 + 4 = 176.
    const uint8_t shift = uint8_t(text_size_code(attribute) + 1);
    const uint8_t pen = text_pen_code(attribute);
    const int advance = text_advance_of(text_draw.text_base_advance, shift, pen);
    return advance * (length + 1) + (16 << shift) + 8 * pen + 4 * unit;
}

ItemBounds text_bounds(uint16_t k, int margin, int unit) {
    const TextRecord t = text_record(k);
    Extent e;
    e.add(t.x(), t.y(), text_reach(t.attribute(), t.length(), unit) + margin);
    return e.bounds();
}

ItemBounds symbol_bounds(uint16_t k, int margin, int unit) {
    const SymbolRecord s = symbol_record(k);
    const uint16_t n = s.definition();
    // Definition numbers start at 1. A number outside the table, or a body that is not loaded,
    // leaves nothing to measure, so the symbol is never passed over.
    if (n == 0 || n > db.definition_count || n > MAX_DEFINITIONS) return EVERYWHERE;
    if (definition_row(n).start == DEFINITION_NOT_LOADED) return EVERYWHERE;
    const DefinitionBodyHeader header(definition_body(n));
    const uint8_t orientation = s.orientation();
    // Body points are stored relative to the symbol, so each one is turned and moved to its place
    // on the board before it is added.
    auto place = [&](int16_t x, int16_t y) { return place_body_point(x, y, orientation, s.x(), s.y()); };
    Extent e;
    uint8_t* p = header.first_part();
    for (unsigned i = 0; i < header.track_count(); ++i) {
        const DefinitionTrack t(p);
        for (unsigned j = 0; j < t.point_count(); ++j) {
            const PlacedPoint a = place(t.point_x(j), t.point_y(j));
            int half = t.half_width(j);
            // A point's width also counts at the point after it, so both ends of the segment
            // leaving it are covered: half widths 4, 10, 4 are taken as 4, 10, 10.
            if (j > 0) half = std::max(half, int(t.half_width(j - 1)));
            e.add(a.x, a.y, half + margin);
        }
        // The track and text records vary in length and follow one another, so p must pass through
        // every track to arrive at the first text. The pads are found from the header instead and
        // have a fixed size.
        p = t.next();
    }
    for (unsigned i = 0; i < header.text_count(); ++i) {
        const DefinitionText t(p);
        const PlacedPoint a = place(t.x(), t.y());
        e.add(a.x, a.y, text_reach(t.attribute(), t.length(), unit) + margin);
        p = t.next();
    }
    p = header.first_pad();
    for (unsigned i = 0; i < header.pad_count(); ++i, p += DefinitionPad::SIZE) {
        const DefinitionPad pin(p);
        const PlacedPoint a = place(pin.x(), pin.y());
        e.add(a.x, a.y, pad_reach(pin.outside_size(), pin.hole_size(), unit) + margin);
    }
    return e.bounds();
}

}  // namespace

void begin_print_culling() {
    const int unit = unit_of_pixel();
    // Four pixels are added round every item, and set_print_cull_window widens the window by two
    // more on each side, which absorbs rounding to pixels.
    const int margin = 4 * unit;
    const uint16_t tracks = std::min(db.track_count, PRINT_MAX_TRACKS);
    const uint16_t pads = std::min(db.pad_count, PRINT_MAX_PADS);
    const uint16_t symbols = std::min(db.symbol_count, PRINT_MAX_SYMBOLS);
    const uint16_t texts = std::min(db.text_count, PRINT_MAX_TEXTS);
    // When any kind has more items than its array holds, the function leaves before setting the
    // render pointers, and the print goes on without these bounds.
    if (tracks != db.track_count || pads != db.pad_count || symbols != db.symbol_count || texts != db.text_count)
        return;
    // Records are numbered from 1 and the arrays from 0. The bounds are a snapshot, so the design
    // and the scale must stay unchanged until end_print_culling.
    for (uint16_t k = 1; k <= texts; ++k) print.text_bounds[k - 1] = text_bounds(k, margin, unit);
    for (uint16_t k = 1; k <= tracks; ++k) print.track_bounds[k - 1] = track_bounds(k, margin);
    for (uint16_t k = 1; k <= pads; ++k) print.pad_bounds[k - 1] = pad_bounds(k, margin, unit);
    for (uint16_t k = 1; k <= symbols; ++k) print.symbol_bounds[k - 1] = symbol_bounds(k, margin, unit);
    // The pointers are set only after all four arrays are filled, so the redraw cannot meet bounds
    // left from an earlier print.
    render.cull_tracks = print.track_bounds;
    render.cull_pads = print.pad_bounds;
    render.cull_symbols = print.symbol_bounds;
    render.cull_texts = print.text_bounds;
}

// Must run after the tile's view origin is set and before draw_design; with an old window, items
// of the new tile would be passed over.
void set_print_cull_window() {
    const int unit = unit_of_pixel();
    // At the fractional zoom a pixel is 8/5 of a unit, so 320 pixels give 512, and the added 1
    // makes up for the division rounding down. At zoom shift 2 the width is 1280.
    const int width = view.zoom_shift == ZOOM_FRACTIONAL ? BAND_TILE_WIDTH * 8 / 5 + 1 : BAND_TILE_WIDTH << view.zoom_shift;
    const int rows = display.drawing_height;
    const int height = view.zoom_shift == ZOOM_FRACTIONAL ? rows * 8 / 5 + 1 : rows << view.zoom_shift;
    auto c = [](int v) { return int16_t(std::clamp(v, int(INT16_MIN), int(INT16_MAX))); };
    render.cull_x1 = c(view.view_origin_x - 2 * unit);
    render.cull_y1 = c(view.view_origin_y - 2 * unit);
    render.cull_x2 = c(view.view_origin_x + width + 2 * unit);
    render.cull_y2 = c(view.view_origin_y + height + 2 * unit);
}

// restore_after_print calls this before its full redraw; otherwise the screen would show only the
// items near the last printed tile.
void end_print_culling() {
    render.cull_tracks = nullptr;
    render.cull_pads = nullptr;
    render.cull_symbols = nullptr;
    render.cull_texts = nullptr;
}
