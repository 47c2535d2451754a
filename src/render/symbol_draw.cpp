// Placed symbols: a definition's tracks, texts and pins drawn through the
// symbol's origin, quarter turns and mirror.
#include "render/symbol_draw.h"

#include <algorithm>

#include "database/database.h"
#include "display/display.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"

namespace {

constexpr uint8_t PIN_COLOUR = 3;

constexpr uint8_t VARIANT_TALL_RECT = 4;  // E; F, G, H follow
constexpr uint8_t VARIANT_FINGER_UP = 8;  // I; J left, K down, L right
constexpr uint8_t VARIANT_FINGER_LEFT = 9;
constexpr uint8_t VARIANT_FINGER_RIGHT = 11;

// B, D, F and H have a drill hole.
constexpr bool pad_variant_drilled(uint8_t v) { return v < VARIANT_FINGER_UP && (v & 1) != 0; }

} // namespace

uint8_t rotate_pad_shape(uint8_t variant, uint8_t orientation) {
    const uint8_t turns = orientation & ORIENT_TURNS_MASK;
    if (variant < VARIANT_TALL_RECT) return variant;
    if (variant < VARIANT_FINGER_UP) return (turns & 1) ? uint8_t(variant ^ 2) : variant;
    if (variant >= PAD_VARIANT_COUNT) return variant;  // no shape: nothing to turn
    uint8_t v = uint8_t(VARIANT_FINGER_UP + ((variant - VARIANT_FINGER_UP + turns) & 3));
    if ((orientation & ORIENT_MIRRORED) && (v == VARIANT_FINGER_LEFT || v == VARIANT_FINGER_RIGHT))
        v = v == VARIANT_FINGER_LEFT ? VARIANT_FINGER_RIGHT : VARIANT_FINGER_LEFT;
    return v;
}

PlacedPoint transform_symbol_point(int16_t x, int16_t y) {
    return place_body_point(x, y, render.placed_symbol_attr, render.placed_symbol_x, render.placed_symbol_y);
}

void set_placed_symbol(SymbolRecord s) {
    render.placed_symbol_x = s.x();
    render.placed_symbol_y = s.y();
    render.placed_symbol_attr = s.orientation();
}

namespace {

// Whether pixels around (x1, y1)..(x2, y2), widened by margin, all lie off
// the drawing surface: such a part is passed over before anything is
// programmed for it.
bool off_surface(int x1, int y1, int x2, int y2, int margin) {
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int bottom = std::min(y1, y2), top = std::max(y1, y2);
    // One test of all four sides: which one fails is not predictable.
    return (right + margin < 0) | (top + margin < 0) | (left - margin >= display_params.screen_width) |
           (bottom - margin >= display.drawing_height);
}

// The colour selected for the symbol's parts.  Parts of one colour follow
// one another, so the write state is programmed only when the colour
// changes, and again after a drill hole (which selects erasing).
struct PartColour {
    int selected = -1;
    void select(uint8_t colour) {
        if (colour == selected) return;
        select_item_colour(colour);
        selected = colour;
    }
    void forget() { selected = -1; }
};

// The body of a placed symbol, or null when its definition number names no
// loaded row.
uint8_t* body_of(SymbolRecord s) {
    const uint16_t n = s.definition();
    if (n == 0 || n > db.definition_count || n > MAX_DEFINITIONS) return nullptr;
    if (definition_row(n).start == DEFINITION_NOT_LOADED) return nullptr;
    return definition_body(n);
}

// The placement of the symbol being drawn, as transform_symbol_point
// applies it, worked out once for all its points: each quarter turn takes
// (x, y) to (-y, x) in 16 bits and the mirror negates x, so a placed
// coordinate is one body coordinate, or its 16-bit negation, plus the
// origin.
struct Placement {
    int xx, xy, yx, yy;  // placed x = xx * x + xy * y, placed y = yx * x + yy * y
    int origin_x, origin_y;

    explicit Placement(uint8_t orientation)
        : origin_x(position_of(uint16_t(render.placed_symbol_x))),
          origin_y(position_of(uint16_t(render.placed_symbol_y))) {
        static constexpr int8_t TURNED[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
        const int8_t* m = TURNED[orientation & ORIENT_TURNS_MASK];
        const int mirror = (orientation & ORIENT_MIRRORED) ? -1 : 1;
        xx = mirror * m[0], xy = mirror * m[1], yx = m[2], yy = m[3];
    }
    PlacedPoint place(int16_t x, int16_t y) const {
        const int px = int16_t(xx * x + xy * y), py = int16_t(yx * x + yy * y);
        return {int16_t(px + origin_x), int16_t(py + origin_y)};
    }
};

// A body point placed through the symbol and on the drawing surface.
struct BodyPixel {
    PlacedPoint placed;  // in design units
    int16_t x, y;        // in pixels
};

BodyPixel body_pixel(const Placement& placement, int16_t x, int16_t y) {
    const PlacedPoint at = placement.place(x, y);
    return {at, transform_coordinate(at.x, view.view_origin_x), transform_coordinate(at.y, view.view_origin_y)};
}

// One body segment: discs at both ends and the thick segment between, as a
// design track's segment.  The end points come in pixels already (each
// point of a track is transformed once, for both segments it ends).
void draw_body_segment(const BodyPixel& a, const BodyPixel& b, uint8_t half_width) {
    display.seg_x1 = a.x;
    display.seg_y1 = a.y;
    display.seg_x2 = b.x;
    display.seg_y2 = b.y;
    const uint8_t pen = scale_size(half_width);
    if (off_surface(a.x, a.y, b.x, b.y, pen + 2)) return;
    display.pen_half_width = pen;
    if (pen > 0) {
        fill_disc();
        display.seg_x1 = b.x;
        display.seg_y1 = b.y;
        fill_disc();
        display.seg_x1 = a.x;
        display.seg_y1 = a.y;
    }
    draw_thick_segment();
}

// The tracks from p on; gives the first text.
uint8_t* draw_body_tracks(const Placement& placement, uint8_t* p, unsigned count, PartColour& part) {
    for (unsigned i = 0; i < count; ++i) {
        const DefinitionTrack t(p);
        const uint8_t colour = settings.layer_display[t.layer()];
        if (colour != 0) {
            part.select(colour);
            BodyPixel a = body_pixel(placement, t.point_x(0), t.point_y(0));
            const unsigned segments = t.segments();
            for (unsigned j = 0; j < segments; ++j) {
                const BodyPixel b = body_pixel(placement, t.point_x(j + 1), t.point_y(j + 1));
                draw_body_segment(a, b, t.half_width(j));
                a = b;
            }
        }
        p = t.next();
    }
    return p;
}

// The texts from p on.
void draw_body_texts(const Placement& placement, uint8_t* p, unsigned count, PartColour& part) {
    for (unsigned i = 0; i < count; ++i) {
        const DefinitionText t(p);
        const uint8_t colour = settings.layer_display[t.layer()];
        if (colour != 0) {
            part.select(colour);
            uint8_t attribute = t.attribute();
            if (render.placed_symbol_attr != 0)
                attribute = rotate_text_attribute(attribute, render.placed_symbol_attr);
            text_draw.text_length = t.length();
            text_draw.text_attribute = attribute;
            text_draw.text_chars = t.chars();
            text_draw.text_size_shift = uint8_t(text_size_code(attribute) + 1);
            display.pen_half_width = scale_size(uint8_t(2 * text_pen_code(attribute)));
            const PlacedPoint origin = placement.place(t.x(), t.y());
            text_draw.text_origin_x = origin.x;
            text_draw.text_origin_y = origin.y;
            draw_stroke_text();
        }
        p = t.next();
    }
}

// A pin that is drawn: its centre's pixels, shape and colour.
struct PinToDraw {
    int16_t x, y;
    int16_t px, py;  // the centre in design units
    uint8_t variant, size, hole, colour;
};

// The pins of a symbol are drawn shape by shape, each drilled one's hole
// cleared after it.  Where no pin's copper reaches a hole cleared before
// it, the same pixels come from all the copper first and then all the
// holes: one change of the write state for the lot instead of two a pin.
constexpr unsigned PIN_BATCH = 64;

struct PixelBox {
    int x1, y1, x2, y2;
    bool meets(const PixelBox& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
};

bool holes_stay_clear(const PinToDraw* pins, unsigned n) {
    PixelBox holes[PIN_BATCH];
    unsigned hole_count = 0;
    for (unsigned j = 0; j < n; ++j) {
        const PinToDraw& p = pins[j];
        const PadReach r = pad_reach(p.variant, p.size, p.hole);
        // A pixel of margin on every side.
        const PixelBox copper{p.x - r.copper_x - 1, p.y - r.copper_y - 1, p.x + r.copper_x + 1, p.y + r.copper_y + 1};
        for (unsigned i = 0; i < hole_count; ++i)
            if (copper.meets(holes[i])) return false;
        if (pad_hole_cleared(p.variant, p.size))
            holes[hole_count++] = {p.x - r.hole - 1, p.y - r.hole - 1, p.x + r.hole + 1, p.y + r.hole + 1};
    }
    return true;
}

void draw_pin(const PinToDraw& p, PartColour& part) {
    part.select(p.colour);
    display.seg_x1 = p.px;
    display.seg_y1 = p.py;
    draw_pad_shape_at(p.variant, p.x, p.y, p.size, p.hole, p.colour);
    if (pad_variant_drilled(p.variant)) part.forget();
}

void draw_pins(const PinToDraw* pins, unsigned n, PartColour& part) {
    if (n < 2 || !holes_stay_clear(pins, n)) {
        for (unsigned i = 0; i < n; ++i) draw_pin(pins[i], part);
        return;
    }
    bool copper[PIN_BATCH];
    bool any_hole = false;
    for (unsigned i = 0; i < n; ++i) {
        const PinToDraw& p = pins[i];
        part.select(p.colour);
        display.seg_x1 = p.px;
        display.seg_y1 = p.py;
        copper[i] = draw_pad_copper_at(p.variant, p.x, p.y, p.size);
        any_hole |= copper[i] && pad_hole_cleared(p.variant, p.size);
    }
    if (!any_hole) return;
    for (unsigned i = 0; i < n; ++i)
        if (copper[i]) draw_pad_hole_at(pins[i].variant, pins[i].x, pins[i].y, pins[i].size, pins[i].hole, pins[i].colour);
    part.forget();
}

void draw_body_pins(const Placement& placement, uint8_t* p, unsigned count, uint8_t symbol_layer,
                    PartColour& part) {
    PinToDraw pins[PIN_BATCH];
    unsigned n = 0;
    for (unsigned i = 0; i < count; ++i, p += DefinitionPad::SIZE) {
        const DefinitionPad pin(p);
        if (pin.mark_c()) continue;
        uint8_t colour = PIN_COLOUR;
        if (pin.single_layer()) {
            colour = settings.layer_display[symbol_layer];
            if (colour == 0) continue;
        }
        const PlacedPoint at = placement.place(pin.x(), pin.y());
        // The widest shape reaches 5R from its centre (R with the solder
        // resist's enlargement at most); a hole may be wider than its pin.
        const int x = transform_coordinate(at.x, view.view_origin_x);
        const int y = transform_coordinate(at.y, view.view_origin_y);
        const int shape = 5 * (scale_size(pin.outside_size()) + settings.solder_resist_size);
        if (off_surface(x, y, x, y, std::max(shape, int(scale_size(pin.hole_size()))) + 2)) continue;
        uint8_t variant = pin.variant();
        if (render.placed_symbol_attr != 0) variant = rotate_pad_shape(variant, render.placed_symbol_attr);
        if (n == PIN_BATCH) {
            draw_pins(pins, n, part);
            n = 0;
        }
        pins[n++] = {int16_t(x), int16_t(y), at.x, at.y, variant, pin.outside_size(), pin.hole_size(), colour};
    }
    draw_pins(pins, n, part);
}

} // namespace

void draw_symbol() {
    const SymbolRecord s = symbol_at(render.scan_symbol);
    uint8_t* body = body_of(s);
    if (body == nullptr) return;
    set_placed_symbol(s);
    const DefinitionBodyHeader header(body);
    const Placement placement(render.placed_symbol_attr);
    PartColour part;
    uint8_t* p = header.first_part();
    if (settings.user_defaults.pads_only != 1) {
        p = draw_body_tracks(placement, p, header.track_count(), part);
        draw_body_texts(placement, p, header.text_count(), part);
    }
    draw_body_pins(placement, header.first_pad(), header.pad_count(), s.layer(), part);
}
