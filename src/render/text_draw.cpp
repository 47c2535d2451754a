// Text drawing with the stroke font.
#include <algorithm>

#include "database/database.h"
#include "database/records.h"
#include "display/display.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"

TextDrawState text_draw;

void reset_text_state() { text_draw = TextDrawState{}; }

uint16_t text_advance_of(uint16_t base_advance, uint8_t size_shift, uint8_t pen_code) {
    return uint16_t((base_advance << size_shift) + 2 * pen_code);
}

uint16_t text_cell_of(uint8_t size_shift, uint8_t pen_code) {
    return uint16_t((TEXT_CELL_HEIGHT << size_shift) + 2 * pen_code);
}

namespace {

// Turning a point t quarter turns counter-clockwise ((x, y) to (-y, x)
// each), then mirroring its x, as one product for the many points of a
// glyph (font units: nothing wraps).
struct Orientation {
    int xx, xy, yx, yy;  // oriented x = xx * x + xy * y, oriented y = yx * x + yy * y

    Orientation(uint8_t turns, bool mirrored) {
        static constexpr int8_t TURNED[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
        const int8_t* m = TURNED[turns & 3];
        const int mirror = mirrored ? -1 : 1;
        xx = mirror * m[0], xy = mirror * m[1], yx = m[2], yy = m[3];
    }
    void apply(int& x, int& y) const {
        const int ox = xx * x + xy * y;
        y = yx * x + yy * y;
        x = ox;
    }
};

// The same for a box given by its ranges x1..x2, y1..y2 (kept ordered).
inline void orient_box(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, uint8_t turns,
                       bool mirrored) {
    for (uint8_t k = 0; k < turns; ++k) {
        int32_t nx1 = -y2, nx2 = -y1;
        y1 = x1;
        y2 = x2;
        x1 = nx1;
        x2 = nx2;
    }
    if (mirrored) {
        int32_t nx1 = -x2;
        x2 = -x1;
        x1 = nx1;
    }
}

inline bool inside_design(int32_t v) { return v >= 0 && v < TEXT_COORD_LIMIT; }

inline int32_t clamp_box(int32_t v) { return v < 0 ? 0 : (v > TEXT_BOX_LIMIT ? TEXT_BOX_LIMIT : v); }

// The size in bytes of a character area the text selector may name; texts
// whose characters run past it are not drawn.
uint32_t character_area_size(const uint8_t* area) {
    if (area == db.text_char_area) return sizeof(db.text_char_area);
    if (area == db.symbol_text_area) return sizeof(db.symbol_text_area);
    return 0x10000;
}

// Where the pixel box of a design box (clamped into the design area, where
// everything of a text lies), widened by the pen, falls on the drawing
// surface.
enum class BoxPlace { off, partly_on, wholly_on };

BoxPlace place_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int pen) {
    int px1 = transform_coordinate(int16_t(clamp_box(x1)), view.view_origin_x) - pen;
    int px2 = transform_coordinate(int16_t(clamp_box(x2)), view.view_origin_x) + pen;
    int py1 = transform_coordinate(int16_t(clamp_box(y1)), view.view_origin_y) - pen;
    int py2 = transform_coordinate(int16_t(clamp_box(y2)), view.view_origin_y) + pen;
    const int w = display_params.screen_width, h = display.drawing_height;
    if (px2 < 0 || px1 >= w || py2 < 0 || py1 >= h) return BoxPlace::off;
    if (px1 >= 0 && px2 < w && py1 >= 0 && py2 < h) return BoxPlace::wholly_on;
    return BoxPlace::partly_on;
}

// Where a text of n characters can show: every glyph point lies within
// x -6..6, y -10..10 font units of its origin, the greeked box within half
// an advance and half a cell of the origins.
BoxPlace place_text(int32_t ox, int32_t oy, uint16_t base_advance, uint8_t attr, uint8_t s, uint8_t n,
                    int pen) {
    const int32_t p = text_pen_code(attr);
    const int32_t a = text_advance_of(base_advance, s, uint8_t(p));
    const int32_t reach_x = std::max<int32_t>(6 << s, a / 2), reach_y = std::max<int32_t>(10 << s, (4 << s) + p);
    int32_t x1 = -reach_x, x2 = a * (n - 1) + reach_x, y1 = -reach_y, y2 = reach_y;
    orient_box(x1, y1, x2, y2, text_angle(attr), text_mirrored(attr));
    return place_box(ox + x1, oy + y1, ox + x2, oy + y2, pen);
}

// The discs and segments drawn for one character, in pixels, each kept as
// one key (a segment with its end points in a fixed order).
struct DrawnParts {
    uint32_t discs[2 * STROKE_FONT_MAX_SEGMENTS];
    uint64_t segments[STROKE_FONT_MAX_SEGMENTS];
    int disc_count = 0, segment_count = 0;

    static uint32_t point_key(int16_t x, int16_t y) { return (uint32_t(uint16_t(x)) << 16) | uint16_t(y); }

    // One bit of 64 for each key noted: a key whose bit is clear is new
    // for certain, without a search.
    uint64_t disc_bits = 0, segment_bits = 0;
    static uint64_t key_bit(uint64_t key) { return uint64_t(1) << ((key * 0x9E3779B97F4A7C15ull) >> 58); }

    // True when the disc is new (and now noted).
    bool add_disc(int16_t x, int16_t y) {
        const uint32_t key = point_key(x, y);
        const uint64_t bit = key_bit(key);
        if (disc_bits & bit)
            for (int i = 0; i < disc_count; ++i)
                if (discs[i] == key) return false;
        disc_bits |= bit;
        discs[disc_count++] = key;
        return true;
    }
    // The same for a segment, in either direction.
    bool add_segment(const SegmentPixels& s) {
        uint32_t a = point_key(s.x1, s.y1), b = point_key(s.x2, s.y2);
        const uint64_t key = a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
        const uint64_t bit = key_bit(key);
        if (segment_bits & bit)
            for (int i = 0; i < segment_count; ++i)
                if (segments[i] == key) return false;
        segment_bits |= bit;
        segments[segment_count++] = key;
        return true;
    }
};

enum class GlyphResult { drawn, text_ends };

// Draw one glyph at the current origin; text_ends when one of its points
// leaves the design area (the whole text stops there).
GlyphResult draw_glyph(uint8_t code, uint8_t turns, bool mirrored, uint8_t s, bool cull) {
    const int32_t ox = text_draw.text_origin_x, oy = text_draw.text_origin_y;
    DisplayState& d = display;
    const int pen = d.pen_half_width;

    // Nothing of the character shows when its box, widened by the pen,
    // lies wholly off the drawing surface (the box of a character that
    // leaves the design area is not trusted: its strokes end the text).
    if (cull) {
        const GlyphBox& g = stroke_font.glyph_boxes[code];
        int32_t bx1 = g.x1, by1 = g.y1, bx2 = g.x2, by2 = g.y2;
        orient_box(bx1, by1, bx2, by2, turns, mirrored);
        bx1 = ox + bx1 * (1 << s);
        bx2 = ox + bx2 * (1 << s);
        by1 = oy + by1 * (1 << s);
        by2 = oy + by2 * (1 << s);
        if (inside_design(bx1) && inside_design(bx2) && inside_design(by1) && inside_design(by2) &&
            place_box(bx1, by1, bx2, by2, pen) == BoxPlace::off)
            return GlyphResult::drawn;
    }

    // Small glyphs at high zooms fall onto few pixels, and the joints of a
    // stroke repeat their discs: a disc or a segment with the same pixels as
    // one drawn already for this character changes nothing again, unless the
    // writes toggle (XOR), where every part counts.
    const bool toggling = d.gc_function == GC_FUNCTION_XOR || d.xor_2bit != 0;
    DrawnParts drawn;
    const uint8_t* p = stroke_font.glyph_points + stroke_font.glyph_offsets[code];
    const uint8_t n = stroke_font.glyph_segment_counts[code];
    const Orientation orientation(turns, mirrored);
    int x1 = int8_t(p[0]), y1 = int8_t(p[1]);
    p += 2;
    orientation.apply(x1, y1);
    // The first end point's design position and pixels: a stroke's next
    // segment starts where the last one ended, so each point is placed and
    // transformed once.
    const int32_t dx1 = ox + x1 * (1 << s), dy1 = oy + y1 * (1 << s);
    bool first_in_design = inside_design(dx1) && inside_design(dy1);
    int16_t px1 = transform_coordinate(int16_t(dx1), view.view_origin_x);
    int16_t py1 = transform_coordinate(int16_t(dy1), view.view_origin_y);
    for (uint8_t k = 0; k < n; ++k) {
        if (p[0] == GLYPH_PEN_UP) {
            x1 = int8_t(p[1]);
            y1 = int8_t(p[2]);
            orientation.apply(x1, y1);
            p += 3;
            const int32_t ux = ox + x1 * (1 << s), uy = oy + y1 * (1 << s);
            first_in_design = inside_design(ux) && inside_design(uy);
            px1 = transform_coordinate(int16_t(ux), view.view_origin_x);
            py1 = transform_coordinate(int16_t(uy), view.view_origin_y);
        }
        int x2 = int8_t(p[0]), y2 = int8_t(p[1]);
        p += 2;
        orientation.apply(x2, y2);
        const int32_t dx2 = ox + x2 * (1 << s), dy2 = oy + y2 * (1 << s);
        if (!first_in_design || !inside_design(dx2) || !inside_design(dy2)) return GlyphResult::text_ends;
        const int16_t px2 = transform_coordinate(int16_t(dx2), view.view_origin_x);
        const int16_t py2 = transform_coordinate(int16_t(dy2), view.view_origin_y);
        d.seg_x1 = px1;
        d.seg_y1 = py1;
        d.seg_x2 = px2;
        d.seg_y2 = py2;
        const SegmentPixels px{px1, py1, px2, py2};
        if (d.pen_half_width > 0) {
            if (toggling || drawn.add_disc(px.x1, px.y1)) fill_disc();
            if (toggling || drawn.add_disc(px.x2, px.y2)) {
                d.seg_x1 = px.x2;
                d.seg_y1 = px.y2;
                fill_disc();
                d.seg_x1 = px.x1;
                d.seg_y1 = px.y1;
            }
        }
        if (toggling || drawn.add_segment(px)) draw_thick_segment();
        first_in_design = true;  // dx2, dy2 passed the test above
        px1 = px2;
        py1 = py2;
    }
    return GlyphResult::drawn;
}

} // namespace

void draw_stroke_text() {
    TextDrawState& t = text_draw;
    const uint8_t attr = t.text_attribute;
    const uint8_t pen_code = text_pen_code(attr);
    const uint8_t turns = text_angle(attr);
    const bool mirrored = text_mirrored(attr);
    const uint8_t s = t.text_size_shift;
    t.text_advance = text_advance_of(t.text_base_advance, s, pen_code);
    if (t.text_length == 0) return;

    if (view.zoom_shift != ZOOM_FRACTIONAL && int(view.zoom_shift) - int(s) >= TEXT_GREEK_ZOOM_DIFFERENCE) {
        fill_text_box();
        return;
    }

    // Characters are culled one by one only when the text is partly off
    // the drawing surface.
    const bool cull = place_text(t.text_origin_x, t.text_origin_y, t.text_base_advance, attr, s,
                                 t.text_length, display.pen_half_width) != BoxPlace::wholly_on;
    for (uint8_t i = 0; i < t.text_length; ++i) {
        const uint8_t code = t.text_chars[i];
        if (code != 0x20 && has_glyph(code)) {
            if (draw_glyph(code, turns, mirrored, s, cull) == GlyphResult::text_ends) return;
        }
        if (i + 1 == t.text_length) break;
        const int16_t a = int16_t(t.text_advance);
        switch (turns) {
        case 0: t.text_origin_x = int16_t(mirrored ? t.text_origin_x - a : t.text_origin_x + a); break;
        case 1: t.text_origin_y = int16_t(t.text_origin_y + a); break;
        case 2: t.text_origin_x = int16_t(mirrored ? t.text_origin_x + a : t.text_origin_x - a); break;
        default: t.text_origin_y = int16_t(t.text_origin_y - a); break;
        }
    }
}

void fill_text_box() {
    const TextDrawState& t = text_draw;
    const uint8_t n = t.text_length;
    if (n == 0) return;
    const uint8_t attr = t.text_attribute;
    const uint8_t pen_code = text_pen_code(attr);
    // Formed in 32 bits: a long text of the largest size runs past 16 bits.
    const int32_t a = text_advance_of(t.text_base_advance, t.text_size_shift, pen_code);
    const int32_t c = text_cell_of(t.text_size_shift, pen_code);
    int32_t x1 = -(a / 2), x2 = a * (n - 1) + a / 2;
    int32_t y1 = -(c / 2), y2 = c / 2;
    orient_box(x1, y1, x2, y2, text_angle(attr), text_mirrored(attr));
    DisplayState& d = display;
    d.seg_x1 = int16_t(clamp_box(t.text_origin_x + x1));
    d.seg_y1 = int16_t(clamp_box(t.text_origin_y + y1));
    d.seg_x2 = int16_t(clamp_box(t.text_origin_x + x2));
    d.seg_y2 = int16_t(clamp_box(t.text_origin_y + y2));
    SegmentPixels px = transform_segment_masked();
    fill_rect(px.x1, px.x2, px.y1, px.y2);
}

void draw_text_record() {
    const TextRecord rec = text_at(render.scan_text);
    // Layers above 9 can only come from a file: such a text is not drawn.
    const uint8_t layer = rec.layer();
    if (layer > 9) return;
    const uint8_t length = rec.length();
    if (length == 0 || length > rec.capacity()) return;
    const uint8_t* area = render.scan_text_chars;
    if (area == nullptr || uint32_t(rec.chars()) + length > character_area_size(area)) return;
    const uint8_t colour = settings.layer_display[layer];
    if (colour == 0) return;
    // A text wholly off the drawing surface is passed over before anything
    // is programmed for it.
    const uint8_t pen = scale_size(uint8_t(2 * rec.pen_code()));
    const uint8_t s = uint8_t(rec.size_code() + 1);
    if (place_text(rec.x(), rec.y(), text_draw.text_base_advance, rec.attribute(), s, length, pen) ==
        BoxPlace::off)
        return;
    select_item_colour(colour);

    TextDrawState& t = text_draw;
    t.text_chars = area + rec.chars();
    t.text_attribute = rec.attribute();
    t.text_length = length;
    t.text_origin_x = int16_t(rec.x());
    t.text_origin_y = int16_t(rec.y());
    display.pen_half_width = pen;
    t.text_size_shift = s;
    draw_stroke_text();
}

uint8_t rotate_text_attribute(uint8_t attribute, uint8_t orientation) {
    const uint8_t u = orientation & 3;
    const bool symbol_mirrored = (orientation & 4) != 0;
    const bool was_mirrored = text_mirrored(attribute);
    uint8_t t = uint8_t((text_angle(attribute) + u) & 3);
    uint8_t result = uint8_t(attribute & ~TEXT_ANGLE_MASK);
    if (symbol_mirrored) result ^= TEXT_MIRRORED;
    if (was_mirrored && (u & 1)) t = uint8_t((t + 2) & 3);
    return uint8_t(result | (t << 3));
}
