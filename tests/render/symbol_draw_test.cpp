// Placed symbols drawn from their definitions: the eight orientations
// against checked pixels, the colours and layers of their parts, mark-C
// and single-layer pins, the pads-only view, the lift protocol, the
// origin's 13-bit coordinates and the place of symbols in the full redraw.
#include <algorithm>
#include <set>
#include <utility>

#include "database/definitions.h"
#include "database/search.h"
#include "filing/body_builder.h"
#include "render/render_fixture.h"
#include "render/symbol_draw.h"
#include "render/text.h"

using namespace render_test;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The eight orientations written out: quarter turns anticlockwise, then x
// negated.
std::pair<int, int> orient(int x, int y, int o) {
    switch (o & 7) {
    case 0: return {x, y};
    case 1: return {-y, x};
    case 2: return {-x, -y};
    case 3: return {y, -x};
    case 4: return {-x, y};
    case 5: return {y, x};
    case 6: return {x, -y};
    default: return {-y, -x};
    }
}

Pixels lit(int colour) {
    Pixels s;
    for (int y = 0; y < 336; ++y)
        for (int x = 0; x < 640; ++x)
            if (ega_pixel(x, y) == colour) s.insert({x, y});
    return s;
}

Pixels lit_any() {
    Pixels s;
    for (int y = 0; y < 336; ++y)
        for (int x = 0; x < 640; ++x)
            if (ega_pixel(x, y) != 0) s.insert({x, y});
    return s;
}

constexpr int OX = 300, OY = 160;  // the origin, also its pixel in the unit view

} // namespace

class SymbolDrawing : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    void restart() {
        fresh_render();
        unit_view();
    }

    // Enters the body as definition row 1 (once) and places it.
    void place(const Bytes& body, uint16_t x_word, uint16_t y_word, uint8_t orientation, uint16_t row = 1) {
        if (db.definition_count == 0) {
            set_symbol_name_key("S", 1);
            uint16_t n = 0;
            ASSERT_TRUE(find_or_add_definition_name(n));
            ++db.definition_count;
            ASSERT_EQ(load_definition_body(n, body.data(), uint16_t(body.size())), BodyLoad::loaded);
        }
        ASSERT_TRUE(append_symbol(x_word, y_word, row, orientation, 1));
    }
    static void select(uint16_t n) {
        render.scan_symbol = uint16_t((n - 1) * SymbolRecord::SIZE);
        render.item_draw_callback = ItemDrawer::draw_symbol;
    }
    static void draw(uint16_t n = 1) {
        select(n);
        draw_item();
    }
};

// A thin L of track on the upper silk, a finger pin pointing up and a
// mark-C pin, in every orientation against pixels worked out by hand.
TEST_F(SymbolDrawing, EightOrientationsAgainstCheckedPixels) {
    const Bytes body = BodyBuilder()
                           .track({{0, 0, 0}, {40, 0, 0}, {40, 20, 0}})
                           .pin(0, 30, 8, 1, 0)                   // I with R = 1
                           .pin(-20, -20, PAD_MARK_C | 2, 3, 0)   // C, never drawn
                           .build();
    for (int o = 0; o < 8; ++o) {
        restart();
        place(body, OX, OY, uint8_t(o));
        draw();

        Pixels expected;
        auto add = [&](int x, int y) {
            auto [dx, dy] = orient(x, y, o);
            expected.insert({OX + dx, OY + dy});
        };
        for (int x = 0; x <= 40; ++x) add(x, 0);
        for (int y = 0; y <= 20; ++y) add(40, y);
        // The finger: 3 pixels across from its square end at the pin up to
        // 4R, and the disc of radius 1 (3 x 3) at 4R, so up to 5R.
        for (int a = -1; a <= 1; ++a)
            for (int l = 0; l <= 5; ++l) add(a, 30 + l);
        EXPECT_EQ(lit(3), expected) << "orientation " << o;
        EXPECT_EQ(lit_any(), expected) << "orientation " << o;
    }
}

TEST_F(SymbolDrawing, FingerPinsShowTheTurnedShape) {
    // A long finger (R = 2) on its own: which way it points.
    const Bytes body = BodyBuilder().pin(0, 0, 8, 2, 0).build();
    struct Case {
        uint8_t orientation;
        int tip_x, tip_y;  // the tip of the finger, 5R from the pin
    };
    const Case cases[] = {{0, 0, 10}, {1, -10, 0}, {2, 0, -10}, {3, 10, 0},
                          {4, 0, 10}, {5, 10, 0},  {6, 0, -10}, {7, -10, 0}};
    for (const Case& c : cases) {
        restart();
        place(body, OX, OY, c.orientation);
        draw();
        EXPECT_EQ(ega_pixel(OX + c.tip_x, OY + c.tip_y), 3) << int(c.orientation);
        EXPECT_EQ(ega_pixel(OX + c.tip_x * 11 / 10, OY + c.tip_y * 11 / 10), 0) << int(c.orientation);
        EXPECT_EQ(ega_pixel(OX - c.tip_x / 2, OY - c.tip_y / 2), 0) << int(c.orientation);
    }
}

TEST_F(SymbolDrawing, ThickSegmentsHaveDiscEnds) {
    // Half-width 4 at zoom 1 is a pen of 2 pixels.
    unit_view(0, 0, 1);
    const Bytes body = BodyBuilder().track({{0, 0, 4}, {40, 0, 4}}).build();
    place(body, 2 * OX, 2 * OY, 1);  // turned once: the segment runs up
    draw();
    Pixels expected;
    for (int y = OY - 2; y <= OY + 22; ++y)
        for (int x = OX - 2; x <= OX + 2; ++x) expected.insert({x, y});
    // The disc of radius 2 leaves its four corners out.
    for (int y : {OY - 2, OY + 22})
        for (int x : {OX - 2, OX + 2}) expected.erase({x, y});
    EXPECT_EQ(lit(3), expected);
}

TEST_F(SymbolDrawing, PartsTakeTheColoursOfTheirLayers) {
    settings.layer_display[0] = 1;
    settings.layer_display[9] = 2;
    const Bytes body = BodyBuilder()
                           .track({{0, 0, 0}, {10, 0, 0}}, 0)            // upper silk
                           .track({{0, 10, 0}, {10, 10, 0}}, 1)          // lower silk
                           .pin(30, 0, 2, 1, 0)                          // all layers: colour 3
                           .pin(30, 10, PAD_SINGLE_LAYER | 2, 1, 0)      // on the symbol's layer
                           .build();
    struct Case {
        uint8_t layer0, layer9, layer2;
        int upper, lower, all_layers, single;
    };
    const Case cases[] = {
        {1, 2, 2, 1, 2, 3, 2},
        {1, 0, 2, 1, 0, 3, 2},  // lower silk hidden: its track goes, the pins stay
        {0, 2, 0, 0, 2, 3, 0},  // the symbol's copper layer hidden: its pin goes
    };
    for (const Case& c : cases) {
        restart();
        settings.layer_display[0] = c.layer0;
        settings.layer_display[9] = c.layer9;
        settings.layer_display[2] = c.layer2;
        place(body, OX, OY, 0);
        symbol_record(1).set_layer(2);
        draw();
        EXPECT_EQ(ega_pixel(OX + 5, OY), c.upper);
        EXPECT_EQ(ega_pixel(OX + 5, OY + 10), c.lower);
        EXPECT_EQ(ega_pixel(OX + 30, OY), c.all_layers);
        EXPECT_EQ(ega_pixel(OX + 30, OY + 10), c.single);
    }
    // With every copper layer hidden no pin is drawn; the silk still is.
    restart();
    for (int layer = 1; layer <= 8; ++layer) settings.layer_display[layer] = 0;
    place(body, OX, OY, 0);
    draw();
    EXPECT_EQ(ega_pixel(OX + 30, OY), 0);
    EXPECT_EQ(ega_pixel(OX + 5, OY), 3);
}

TEST_F(SymbolDrawing, PadsOnlyViewDrawsOnlyThePins) {
    const Bytes body = BodyBuilder().track({{0, 0, 0}, {10, 0, 0}}).pin(30, 0, 2, 1, 0).build();
    settings.user_defaults.pads_only = 1;
    place(body, OX, OY, 0);
    draw();
    EXPECT_EQ(ega_pixel(OX + 5, OY), 0);
    EXPECT_EQ(ega_pixel(OX + 30, OY), 3);
}

TEST_F(SymbolDrawing, XorFormTwiceLeavesThePictureAndEraseClearsIt) {
    const Bytes body = BodyBuilder().track({{0, 0, 2}, {40, 0, 2}}).pin(0, 0, 3, 3, 1).build();
    place(body, OX, OY, 3);
    draw();
    const Pixels drawn = lit_any();
    ASSERT_FALSE(drawn.empty());
    select(1);
    xor_draw_item();
    xor_draw_item();
    EXPECT_EQ(lit_any(), drawn);
    erase_item();
    EXPECT_TRUE(lit_any().empty());
    // Lifted and put back: the normal picture again, hole and all.
    draw();
    select(1);
    erase_item();
    xor_draw_item();
    draw_item();
    EXPECT_EQ(lit_any(), drawn);
    EXPECT_EQ(ega_pixel(OX, OY), 0);  // the hole of pin D
}

TEST_F(SymbolDrawing, OriginTakesTheThirteenBitCoordinates) {
    // Stray top bits of the y word (and the layer bits of the x word) are no
    // geometry: the symbol is drawn where its origin reads.
    const Bytes body = BodyBuilder().track({{0, 0, 0}, {10, 0, 0}}).pin(0, 20, 2, 1, 0).build();
    place(body, OX, OY, 1);
    draw();
    const Pixels clean = lit_any();
    for (uint16_t top : {0x2000, 0x8000, 0xE000}) {
        restart();
        place(body, uint16_t(top | OX), uint16_t(top | OY), 1);
        draw();
        EXPECT_EQ(lit_any(), clean) << std::hex << top;
    }
}

TEST_F(SymbolDrawing, UnknownDefinitionsDrawNothing) {
    const Bytes body = BodyBuilder().track({{0, 0, 0}, {10, 0, 0}}).build();
    place(body, OX, OY, 0);
    for (uint16_t row : {uint16_t(0), uint16_t(2), uint16_t(0xFFFF)}) {
        symbol_record(1).set_definition(row);
        draw();
        EXPECT_TRUE(lit_any().empty()) << row;
    }
}

TEST_F(SymbolDrawing, RedrawDrawsSymbolsBeforeThePads) {
    // A design pad with a hole over the symbol's track: the hole, drawn
    // after the symbol, clears the track there.
    const Bytes body = BodyBuilder().track({{-20, 0, 0}, {20, 0, 0}}).build();
    place(body, OX, OY, 0);
    sizes().pad_sizes[0] = 6;
    sizes().pad_hole_sizes[0] = 2;
    add_pad(OX, OY, 1, 0);  // B: a disc with a hole
    place(body, OX, OY + 50, 2);
    redraw_all();
    EXPECT_EQ(ega_pixel(OX - 15, OY), 3);
    EXPECT_EQ(ega_pixel(OX, OY), 0);
    EXPECT_EQ(ega_pixel(OX - 15, OY + 50), 3);
    EXPECT_EQ(ega_pixel(OX + 15, OY + 50), 3);
}

TEST_F(SymbolDrawing, TextsTurnWithTheSymbol) {
    // A "." is one dot at (0, -6) font units below its origin: at size code
    // 0 (shift 1) 12 design units.  A plain text at (60, 0), and a mirrored
    // text turned once at (60, 40), whose dot therefore lies 12 units to
    // the left of its origin, in the symbol's own frame.
    const uint8_t plain = text_attribute(0, 0, false, 0);
    const uint8_t turned_mirrored = text_attribute(0, 1, true, 0);
    const Bytes body = BodyBuilder().text(60, 0, plain, ".").text(60, 40, turned_mirrored, ".", 1).build();
    for (int o = 0; o < 8; ++o) {
        restart();
        place(body, OX, OY, uint8_t(o));
        draw();
        Pixels expected;
        for (auto [x, y] : {std::pair{60, -12}, std::pair{48, 40}}) {
            auto [dx, dy] = orient(x, y, o);
            expected.insert({OX + dx, OY + dy});
        }
        EXPECT_EQ(lit_any(), expected) << "orientation " << o;
    }
}

TEST_F(SymbolDrawing, TextsFollowTheirLayerAndThePadsOnlyView) {
    const Bytes body = BodyBuilder().text(0, 0, 0, ".", 0).text(20, 0, 0, ".", 1).pin(40, 0, 2, 0, 0).build();
    struct Case {
        uint8_t layer0, layer9, pads_only;
        int upper, lower;
    };
    const Case cases[] = {{1, 2, 0, 1, 2}, {0, 2, 0, 0, 2}, {1, 0, 0, 1, 0}, {1, 2, 1, 0, 0}};
    for (const Case& c : cases) {
        restart();
        settings.layer_display[0] = c.layer0;
        settings.layer_display[9] = c.layer9;
        settings.user_defaults.pads_only = c.pads_only;
        place(body, OX, OY, 0);
        draw();
        EXPECT_EQ(ega_pixel(OX, OY - 12), c.upper);
        EXPECT_EQ(ega_pixel(OX + 20, OY - 12), c.lower);
        EXPECT_EQ(ega_pixel(OX + 40, OY), 3);
    }
}

TEST(SymbolTextTurn, TheDrawerAndTheDatabaseTurnTextsAlike) {
    for (unsigned attr = 0; attr < 256; ++attr)
        for (uint8_t o = 0; o < 8; ++o)
            EXPECT_EQ(rotate_text_attribute(uint8_t(attr), o), place_body_text_attribute(uint8_t(attr), o))
                << attr << " " << int(o);
}

TEST_F(SymbolDrawing, PinsAfterADrillHoleAreDrawnNotErased) {
    // D with a hole, then C, then B with a hole, then a single-layer A: each
    // pin in its colour, each hole cleared, nothing else touched.
    const Bytes body = BodyBuilder()
                           .pin(0, 0, 3, 3, 1)
                           .pin(20, 0, 2, 3, 1)
                           .pin(40, 0, 1, 3, 1)
                           .pin(60, 0, PAD_SINGLE_LAYER | 0, 3, 1)
                           .build();
    place(body, OX, OY, 0);
    draw();
    EXPECT_EQ(ega_pixel(OX + 3, OY + 3), 3);   // D's corner
    EXPECT_EQ(ega_pixel(OX, OY), 0);           // D's hole
    EXPECT_EQ(ega_pixel(OX + 20, OY), 3);      // C has no hole
    EXPECT_EQ(ega_pixel(OX + 23, OY - 3), 3);
    EXPECT_EQ(ega_pixel(OX + 42, OY), 3);      // B
    EXPECT_EQ(ega_pixel(OX + 40, OY), 0);      // B's hole
    EXPECT_EQ(ega_pixel(OX + 60, OY), 1);      // on layer 1, colour 1
    EXPECT_EQ(ega_pixel(OX + 10, OY), 0);
}

TEST_F(SymbolDrawing, PinsDrawnOverAnEarlierHoleCoverIt) {
    // D's hole at the origin, then C's square over its right half, then a
    // drilled B apart: C covers what D's hole cleared, B's hole is clear,
    // as pin by pin; and the same with the pins the other way round, where
    // nothing covers D's hole.
    const struct {
        int c_x;
        bool covered;
    } cases[] = {{7, true}, {-40, false}};
    for (const auto& c : cases) {
        restart();
        const Bytes body = BodyBuilder().pin(0, 0, 3, 6, 2).pin(c.c_x, 0, 2, 6, 0).pin(40, 0, 1, 4, 2).build();
        place(body, OX, OY, 0);
        for (const bool xor_form : {false, true}) {
            if (xor_form) {
                restart();
                place(body, OX, OY, 0);
                select(1);
                xor_draw_item();
            } else {
                draw();
            }
            EXPECT_EQ(ega_pixel(OX + 1, OY), c.covered ? 3 : 0) << c.c_x << " xor " << xor_form;
            EXPECT_EQ(ega_pixel(OX - 1, OY), 0) << c.c_x << " xor " << xor_form;  // left of C
            EXPECT_EQ(ega_pixel(OX - 5, OY), 3) << c.c_x << " xor " << xor_form;  // D's copper
            EXPECT_EQ(ega_pixel(OX + 40, OY), 0) << c.c_x << " xor " << xor_form;  // B's hole
            EXPECT_EQ(ega_pixel(OX + 43, OY), 3) << c.c_x << " xor " << xor_form;
        }
    }
}

TEST_F(SymbolDrawing, DrawnWhereItIsPickedAndSnapped) {
    // A y word with a stray top bit: the pick, the pin snap and the picture
    // all read the same 13-bit origin.
    const Bytes body = BodyBuilder().pin(0, 20, 2, 1, 0).build();
    place(body, OX, uint16_t(0x4000 | OY), 0);
    draw();
    EXPECT_EQ(ega_pixel(OX, OY + 20), 3);

    cursor.cursor_x = OX + 3;
    cursor.cursor_y = OY + 1;
    ASSERT_TRUE(find_nearest_symbol());
    EXPECT_EQ(db.current_item_number, 1);

    cursor.cursor_x = OX + 2;
    cursor.cursor_y = OY + 18;
    ASSERT_TRUE(snap_to_nearest_point());
    EXPECT_EQ(cursor.cursor_x, OX);
    EXPECT_EQ(cursor.cursor_y, OY + 20);
}

TEST_F(SymbolDrawing, MarkCPinsAreNeitherDrawnNorErased) {
    // A design pad under a mark-C pin keeps its pixels when the symbol is
    // erased; under a plain pin it loses them.
    const Bytes body = BodyBuilder().pin(0, 0, PAD_MARK_C | 2, 2, 0).pin(30, 0, 2, 2, 0).build();
    sizes().pad_sizes[0] = 2;
    add_pad(OX, OY, 2, 0);
    add_pad(OX + 30, OY, 2, 0);
    place(body, OX, OY, 0);
    redraw_all();
    EXPECT_EQ(ega_pixel(OX, OY), 3);
    EXPECT_EQ(ega_pixel(OX + 30, OY), 3);
    select(1);
    erase_item();
    EXPECT_EQ(ega_pixel(OX, OY), 3);
    EXPECT_EQ(ega_pixel(OX + 30, OY), 0);
}

TEST_F(SymbolDrawing, PartsThatReachIntoTheAreaAreStillDrawn) {
    // A pin left of the area whose hole reaches into it, and a thick track
    // that ends left of it: both still change pixels inside.
    const Bytes body = BodyBuilder()
                           .track({{-300, 100, 90}, {-150, 100, 90}})  // ends at pixel -50
                           .pin(-140, 200, 1, 2, 60)                   // B at pixel -40, hole 60
                           .build();
    const Pt under[] = {{0, 200, 0, 0}, {50, 200, 0, 0}};
    add_track(under);
    place(body, 100, 0, 0);
    redraw_all();
    EXPECT_EQ(ega_pixel(40, 100), 3);  // the disc at the track's end
    EXPECT_EQ(ega_pixel(41, 100), 0);
    EXPECT_EQ(ega_pixel(20, 200), 0);  // the hole clears the track under it
    EXPECT_EQ(ega_pixel(21, 200), 3);
}

TEST_F(SymbolDrawing, LargestPinsInTheSolderResistViewHaveEndsAsWideAsTheBody) {
    // A pin of half-size 131 grows by 4 in the solder-resist view, past the
    // largest disc (radius 131): its body is drawn no wider than its ends.
    constexpr int LARGEST = 131;
    struct Case {
        uint8_t variant;
        int x, y;        // the pin's pixel
        int dx, dy;      // the way to the tip of the round end measured
        int body_line;   // a row (dy != 0) or column (dx != 0) across the body
    };
    const Case cases[] = {
        {5, 320, 60, 0, 1, 60},      // F: its upper end
        {7, 320, 168, 1, 0, 320},    // H: its right end
        {8, 320, -400, 0, 1, 0},     // I: up
        {9, 740, 168, -1, 0, 639},   // J: left
        {10, 320, 735, 0, -1, 335},  // K: down
        {11, -100, 168, 1, 0, 0},    // L: right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << char('A' + c.variant));
        auto picture = [&](uint8_t allowance) {
            restart();
            settings.user_defaults.pads_only = 1;
            settings.user_defaults.solder_resist_view = 1;
            settings.solder_resist_size = allowance;
            unit_view(int16_t(4000 - c.x), int16_t(4000 - c.y));
            place(BodyBuilder().pin(0, 0, c.variant, LARGEST, 20).build(), 4000, 4000, 0);
            draw();
            return lit_any();
        };
        const Pixels drawn = picture(4);
        ASSERT_FALSE(drawn.empty());
        // Along the axis: the tip; across it: the extent of the pixels on
        // one line.
        const bool vertical = c.dy != 0;
        const int dir = vertical ? c.dy : c.dx;
        int tip = dir > 0 ? -10000 : 10000;
        for (auto [x, y] : drawn) tip = dir > 0 ? std::max(tip, vertical ? y : x) : std::min(tip, vertical ? y : x);
        auto across = [&](int line) {
            int lo = 10000, hi = -10000;
            for (auto [x, y] : drawn)
                if ((vertical ? y : x) == line) {
                    lo = std::min(lo, vertical ? x : y);
                    hi = std::max(hi, vertical ? x : y);
                }
            return hi - lo + 1;
        };
        // One line in from the round end's centre, which lies a radius
        // inside the tip.
        const int end_line = tip - dir * (LARGEST - 1);
        EXPECT_EQ(across(end_line), 2 * LARGEST + 1);
        EXPECT_EQ(across(c.body_line), 2 * LARGEST + 1);
        // The same pixels as the pin without the allowance.
        EXPECT_TRUE(drawn == picture(0));
    }
}
