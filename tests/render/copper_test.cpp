// Track and pad drawing: the twelve pad shapes at several sizes, track
// segments with their disc ends, colours, hidden layers, malformed records
// and the lift protocol.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/render_fixture.h"

using namespace render_test;

namespace {

struct Box {
    int x1, x2, y1, y2;
    bool operator==(const Box&) const = default;
};

Box bounds(const Pixels& p) {
    Box b{10000, -10000, 10000, -10000};
    for (auto [x, y] : p) {
        b.x1 = std::min(b.x1, x);
        b.x2 = std::max(b.x2, x);
        b.y1 = std::min(b.y1, y);
        b.y2 = std::max(b.y2, y);
    }
    return b;
}

std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << "x " << b.x1 << ".." << b.x2 << " y " << b.y1 << ".." << b.y2;
}

class Copper : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_render();
        unit_view();
    }
    static void redraw() { redraw_all(); }
};

// The bounds of every variant, the drill hole at the centre of B, D, F, H.
TEST_F(Copper, EveryPadVariantAtSeveralSizes) {
    for (int R : {0, 1, 3, 6}) {
        for (uint8_t v = 0; v < PAD_VARIANT_COUNT; v++) {
            SCOPED_TRACE(testing::Message() << "variant " << char('A' + v) << " R " << R);
            fresh_render();
            unit_view();
            sizes().pad_sizes[4] = uint8_t(R);
            sizes().pad_hole_sizes[4] = 0;
            const int X = 300, Y = 150;
            add_pad(X, Y, v, 4);
            redraw();
            const Box expected[12] = {
                {X - R, X + R, Y - R, Y + R},         {X - R, X + R, Y - R, Y + R},
                {X - R, X + R, Y - R, Y + R},         {X - R, X + R, Y - R, Y + R},
                {X - R, X + R, Y - 2 * R, Y + 2 * R}, {X - R, X + R, Y - 2 * R, Y + 2 * R},
                {X - 2 * R, X + 2 * R, Y - R, Y + R}, {X - 2 * R, X + 2 * R, Y - R, Y + R},
                {X - R, X + R, Y, Y + 5 * R},         {X - 5 * R, X, Y - R, Y + R},
                {X - R, X + R, Y - 5 * R, Y},         {X, X + 5 * R, Y - R, Y + R},
            };
            const Pixels drawn = drawn_pixels();
            EXPECT_EQ(bounds(drawn), expected[v]);
            for (auto [x, y] : drawn) ASSERT_EQ(ega_pixel(x, y), 3);
            const bool hole = R > 0 && v < 8 && (v & 1);
            EXPECT_EQ(ega_pixel(X, Y), hole ? 0 : 3);
            if (R == 0) {
                EXPECT_EQ(drawn.size(), 1u);
            }
            // Rectangles are filled through: the square corners are set.
            if (v == 2 || v == 3) {
                EXPECT_EQ(drawn.size(), size_t((2 * R + 1) * (2 * R + 1)) - (hole ? 1 : 0));
            }
        }
    }
}

TEST_F(Copper, PadSizesFollowTheZoom) {
    // Half-size 33, hole 8: one pixel at zoom 6; at zoom 5 a 3 x 3 square
    // with a one-pixel hole.
    sizes().pad_sizes[12] = 33;
    sizes().pad_hole_sizes[12] = 8;
    add_pad(3200, 3200, 3, 12);
    unit_view(0, 0, 6);
    redraw();
    EXPECT_EQ(drawn_pixels(), (Pixels{{50, 50}}));
    unit_view(0, 0, 5);
    redraw();
    Pixels ring = rect_pixels(99, 101, 99, 101);
    ring.erase({100, 100});
    EXPECT_EQ(drawn_pixels(), ring);
}

TEST_F(Copper, OblongAndFingerExamples) {
    sizes().pad_sizes[0] = 2;
    sizes().pad_sizes[1] = 3;
    sizes().pad_hole_sizes[0] = 0;
    add_pad(100, 100, 5, 0);  // F at R = 2
    add_pad(300, 100, 11, 1); // L at R = 3
    redraw();
    Pixels f, l;
    for (auto p : drawn_pixels()) (p.first < 200 ? f : l).insert(p);
    EXPECT_EQ(bounds(f), (Box{98, 102, 96, 104}));
    EXPECT_EQ(bounds(l), (Box{300, 315, 97, 103}));
}

TEST_F(Copper, SolderResistViewEnlargesAndHasNoHoles) {
    sizes().pad_sizes[5] = 8;
    sizes().pad_hole_sizes[5] = 4;
    add_pad(200, 200, 3, 5);
    settings.user_defaults.pads_only = 1;
    settings.user_defaults.solder_resist_view = 1;
    settings.solder_resist_size = 3;
    redraw();
    EXPECT_EQ(drawn_pixels(), rect_pixels(189, 211, 189, 211));
    // Without the pads-only view the pad keeps its size but shows no hole.
    settings.user_defaults.pads_only = 0;
    redraw();
    EXPECT_EQ(drawn_pixels(), rect_pixels(192, 208, 192, 208));
}

TEST_F(Copper, PadColoursAndHiddenLayers) {
    sizes().pad_sizes[2] = 4;
    add_pad(100, 100, 2, 2, 1);   // layer 1: colour 1
    add_pad(200, 100, 2, 2, 8);   // layer 8: colour 2
    add_pad(300, 100, 2, 2, 2);   // layer 2: hidden
    add_pad(400, 100, 2, 2, 0);   // all layers: colour 3
    redraw();
    EXPECT_EQ(ega_pixel(100, 100), 1);
    EXPECT_EQ(ega_pixel(200, 100), 2);
    EXPECT_EQ(ega_pixel(300, 100), 0);
    EXPECT_EQ(ega_pixel(400, 100), 3);
    // Layers 1 to 8 all hidden: not even the all-layer pad; tracks on 0 and 9 still.
    const Pt t[] = {{50, 20, 0, 2}, {150, 20, 9, 2}, {250, 20, 0, 2}};
    add_track(t);
    settings.layer_display[1] = 0;
    settings.layer_display[8] = 0;
    redraw();
    EXPECT_EQ(bounds(drawn_pixels()), (Box{46, 254, 16, 24}));
}

TEST_F(Copper, TrackSegmentsHaveDiscEndsOfTheirWidth) {
    for (uint8_t code = 0; code < 8; code++) {
        SCOPED_TRACE(int(code));
        fresh_render();
        unit_view();
        const int w = sizes().track_widths[code];
        const Pt t[] = {{200, 150, 1, code}, {400, 150, 1, 0}};
        add_track(t);
        redraw();
        const Pixels drawn = drawn_pixels();
        if (w == 0) {
            EXPECT_EQ(drawn, rect_pixels(200, 400, 150, 150));
        } else {
            EXPECT_EQ(bounds(drawn), (Box{200 - w, 400 + w, 150 - w, 150 + w}));
            EXPECT_EQ(ega_pixel(200 - w, 150), 1);  // the disc's leftmost pixel
            EXPECT_EQ(ega_pixel(200 - w, 150 + w), 0);  // a round end, not a square one
        }
    }
}

TEST_F(Copper, ZeroScaledWidthIsAOnePixelPolyline) {
    unit_view(0, 0, 3);
    const Pt t[] = {{800, 800, 1, 3}, {1600, 800, 1, 3}, {1600, 1600, 1, 3}};  // half-width 7 -> 0
    add_track(t);
    redraw();
    Pixels expected = rect_pixels(100, 200, 100, 100);
    for (auto p : rect_pixels(200, 200, 100, 200)) expected.insert(p);
    EXPECT_EQ(drawn_pixels(), expected);
}

TEST_F(Copper, MalformedAndForeignFieldsDrawNothing) {
    const Pt one[] = {{100, 100, 1, 2}};
    add_track(one);                       // a single point
    const Pt two[] = {{100, 200, 1, 2}, {200, 200, 1, 2}};
    add_track(two);
    current_track().set_count(3);         // more points than its capacity
    const Pt layered[] = {{300, 100, 10, 2}, {400, 100, 1, 2}, {500, 100, 1, 2}};
    add_track(layered);                   // a layer above 9 on the first segment
    const Pt wide[] = {{300, 250, 1, 9}, {400, 250, 1, 2}};
    add_track(wide);                      // a width code above 7
    add_pad(100, 300, 12, 3);             // no shape
    add_pad(200, 300, 15, 3);
    const std::vector<uint8_t> before(db.track_point_area, db.track_point_area + db.track_points_used);
    const PadRecord foreign = pad_record(1);
    redraw();
    // Only the second segment of the layered track shows.
    EXPECT_EQ(bounds(drawn_pixels()), (Box{396, 504, 96, 104}));
    EXPECT_EQ(std::vector<uint8_t>(db.track_point_area, db.track_point_area + db.track_points_used), before);
    EXPECT_EQ(foreign.variant(), 12);
}

TEST_F(Copper, SymbolCreationDrawsHiddenLayersInColourThree) {
    const Pt t[] = {{100, 100, 2, 2}, {200, 100, 2, 2}};
    add_track(t);
    redraw();
    EXPECT_TRUE(drawn_pixels().empty());
    shell.symbol_creation_mode = 1;
    redraw();
    EXPECT_EQ(ega_pixel(150, 100), 3);
}

TEST_F(Copper, HolesClearTheTracksUnderThePad) {
    sizes().pad_sizes[6] = 9;
    sizes().pad_hole_sizes[6] = 4;
    const Pt t[] = {{100, 100, 1, 4}, {300, 100, 1, 4}};  // colour 1, half-width 12
    add_track(t);
    add_pad(200, 100, 3, 6);
    redraw();
    EXPECT_EQ(ega_pixel(200, 100), 0);      // hole through pad and track
    EXPECT_EQ(ega_pixel(206, 100), 3);      // pad
    EXPECT_EQ(ega_pixel(250, 100), 1);      // track
}

TEST_F(Copper, LiftingAPadAndPuttingItBack) {
    sizes().pad_sizes[6] = 9;
    sizes().pad_hole_sizes[6] = 4;
    // A colour-2 track (layer 8) runs under the hole of a single-layer pad on layer 1.
    const Pt t[] = {{100, 100, 8, 0}, {300, 100, 8, 0}};
    add_track(t);
    add_pad(200, 100, 3, 6, 1);
    redraw();
    const std::vector<uint8_t> picture = ega_drawing_pixels();
    EXPECT_EQ(ega_pixel(200, 100), 2);  // the hole clears colour 1 only
    render.scan_pad = 0;
    render.item_draw_callback = ItemDrawer::draw_pad_record;
    erase_item();
    EXPECT_EQ(ega_pixel(200, 100), 2);  // the other colour keeps its pixels
    EXPECT_EQ(ega_pixel(205, 105), 0);
    xor_draw_item();
    xor_draw_item();
    xor_draw_item();
    EXPECT_EQ(render.draw_mode, DRAW_MODE_DRAW);
    render.scan_pad = 0;
    draw_item();
    EXPECT_EQ(ega_drawing_pixels(), picture);
}

TEST_F(Copper, LiftedTrackCutsACrossingTrackUntilTheNextRedraw) {
    const Pt a[] = {{100, 100, 1, 2}, {300, 100, 1, 2}, {300, 200, 1, 2}};
    const Pt b[] = {{200, 50, 1, 2}, {200, 150, 1, 2}};
    add_track(a);
    add_track(b);
    redraw();
    const std::vector<uint8_t> picture = ega_drawing_pixels();
    render.scan_track_entry = 0;
    render.item_draw_callback = ItemDrawer::draw_track;
    erase_item();
    xor_draw_item();
    // The XOR form shows its joint toggled twice: cleared.
    EXPECT_EQ(ega_pixel(300, 100), 0);
    EXPECT_EQ(ega_pixel(250, 100), 1);  // colour 1 toggled on a cleared area
    render.scan_track_entry = 0;
    draw_item();
    EXPECT_EQ(ega_pixel(300, 100), 1);
    EXPECT_EQ(ega_pixel(200, 103), 1);  // the lifted track covers the crossing again
    EXPECT_EQ(ega_drawing_pixels(), picture);
    // Erasing the crossing one leaves a gap in the other.
    render.scan_track_entry = TrackIndexEntry::SIZE;
    erase_item();
    EXPECT_EQ(ega_pixel(200, 100), 0);
    EXPECT_EQ(ega_pixel(150, 100), 1);
}

} // namespace

namespace {

TEST_F(Copper, RedrawClearsWhateverWriteStateWasLeft) {
    set_draw_colour(2);
    fill_rect(0, 639, 0, 335);
    set_xor_mode();
    set_erase_colour(1);  // set/reset and the XOR function still programmed
    redraw();
    EXPECT_TRUE(drawn_pixels().empty());
    // Drawing goes on as usual afterwards.
    set_replace_mode();
    display.span_x1 = 10;
    display.span_x2 = 20;
    display.span_y = 30;
    set_draw_colour(1);
    fill_span();
    fill_span();
    EXPECT_EQ(ega_pixel(15, 30), 1);
}

TEST_F(Copper, PadsOnlyViewLeavesOutTracksAndTexts) {
    sizes().pad_sizes[3] = 5;
    const Pt t[] = {{100, 100, 1, 2}, {300, 100, 1, 2}};
    add_track(t);
    ASSERT_TRUE(append_text(100, 200, text_attribute(2, 0, false, 3), 3));
    TextRecord text = current_text();
    text.set_layer(1);
    text_chars(text)[0] = 'A';
    text_chars(text)[1] = 'I';
    text_chars(text)[2] = '.';
    text.set_length(3);
    add_pad(200, 100, 0, 3);
    redraw();
    EXPECT_EQ(ega_pixel(120, 100), 1);
    const size_t with_text = drawn_pixels().size();
    settings.user_defaults.pads_only = 1;
    redraw();
    EXPECT_EQ(bounds(drawn_pixels()), (Box{195, 205, 95, 105}));
    EXPECT_LT(drawn_pixels().size(), with_text);
}

} // namespace

namespace {

// Items off the drawing area are passed over, but not one that still
// reaches into it.
TEST_F(Copper, PartsThatReachIntoTheAreaAreStillDrawn) {
    sizes().pad_sizes[7] = 2;
    sizes().pad_hole_sizes[7] = 40;  // a hole far wider than its pad
    const Pt t[] = {{0, 100, 0, 7}, {200, 100, 0, 7}};  // colour 3, half-width 96
    unit_view(100, 0, 0);
    add_track(t);
    add_pad(60, 100, 1, 7);  // centre at pixel -40
    add_pad(100, 400, 8, 0); // finger up from pixel (0, 400), above the area
    redraw();
    EXPECT_EQ(ega_pixel(0, 100), 0);   // cleared by the hole from outside
    EXPECT_EQ(ega_pixel(1, 100), 3);
    EXPECT_EQ(ega_pixel(50, 100), 3);
    EXPECT_EQ(ega_pixel(195, 100), 3); // the disc end of a segment starting left of the area
}

} // namespace
