// Text drawing: the layout at each size, angle and mirror against a plain
// reference drawing of the strokes, the end of a text at the design edge,
// greeking and the greeked box, the text drawer's record checks and colour,
// and the turn of a text attribute in a symbol.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/database.h"
#include "render/render.h"
#include "render/render_fixture.h"
#include "render/text.h"
#include "settings/settings.h"

using namespace render_test;

namespace {

class TextDraw : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    static void fresh() {
        fresh_render();
        reset_text_state();
        set_draw_colour(1);
    }
};

// Text state for draw_stroke_text from a string.
struct TextCase {
    std::string chars;
    int x, y;
    uint8_t pen_code, turns;
    bool mirrored;
    uint8_t size_code;
};

void set_text(const TextCase& c, const std::string& storage) {
    text_draw.text_chars = reinterpret_cast<const uint8_t*>(storage.data());
    text_draw.text_length = uint8_t(storage.size());
    text_draw.text_origin_x = int16_t(c.x);
    text_draw.text_origin_y = int16_t(c.y);
    text_draw.text_attribute = text_attribute(c.pen_code, c.turns, c.mirrored, c.size_code);
    text_draw.text_size_shift = uint8_t(c.size_code + 1);
    display.pen_half_width = scale_size(uint8_t(2 * c.pen_code));
}

// The strokes of the text drawn one by one from the packed font, every
// segment with its end discs, with nothing skipped for being off screen.
void reference_draw(const TextCase& c) {
    const int s = c.size_code + 1;
    const int advance = (12 << s) + 2 * c.pen_code;
    int ox = c.x, oy = c.y;
    const int pen = scale_size(uint8_t(2 * c.pen_code));
    for (size_t i = 0; i < c.chars.size(); ++i) {
        uint8_t code = uint8_t(c.chars[i]);
        const uint8_t* p = stroke_font.glyph_points + stroke_font.glyph_offsets[code];
        int n = code == 0x20 ? 0 : stroke_font.glyph_segment_counts[code];
        auto point = [&](const uint8_t* q, int& x, int& y) {
            int px = int8_t(q[0]), py = int8_t(q[1]);
            for (int k = 0; k < c.turns; ++k) {
                int t = px;
                px = -py;
                py = t;
            }
            if (c.mirrored) px = -px;
            x = ox + px * (1 << s);
            y = oy + py * (1 << s);
        };
        int x1 = 0, y1 = 0;
        if (n) point(p, x1, y1);
        p += 2;
        for (int k = 0; k < n; ++k) {
            if (p[0] == GLYPH_PEN_UP) {
                point(p + 1, x1, y1);
                p += 3;
            }
            int x2, y2;
            point(p, x2, y2);
            p += 2;
            if (x1 < 0 || x1 > 8159 || y1 < 0 || y1 > 8159 || x2 < 0 || x2 > 8159 || y2 < 0 || y2 > 8159)
                return;
            int16_t a = transform_coordinate(int16_t(x1), view.view_origin_x);
            int16_t b = transform_coordinate(int16_t(y1), view.view_origin_y);
            int16_t e = transform_coordinate(int16_t(x2), view.view_origin_x);
            int16_t f = transform_coordinate(int16_t(y2), view.view_origin_y);
            display.pen_half_width = int16_t(pen);
            if (pen > 0) {
                disc(a, b, pen);
                disc(e, f, pen);
            }
            segment(a, b, e, f, pen);
            x1 = x2;
            y1 = y2;
        }
        int dx = 0, dy = 0;
        switch (c.turns) {
        case 0: dx = c.mirrored ? -advance : advance; break;
        case 1: dy = advance; break;
        case 2: dx = c.mirrored ? advance : -advance; break;
        default: dy = -advance; break;
        }
        ox += dx;
        oy += dy;
    }
}

// The pixels of the text on a fresh screen, in the view set before.
Pixels stroke_pixels(const TextCase& c) {
    const ViewTransform v = view;
    fresh_render();
    view = v;
    reset_text_state();
    set_draw_colour(1);
    std::string storage = c.chars;
    set_text(c, storage);
    draw_stroke_text();
    return drawn_pixels();
}

Pixels reference_pixels(const TextCase& c) {
    const ViewTransform v = view;
    fresh_render();
    view = v;
    set_draw_colour(1);
    reference_draw(c);
    return drawn_pixels();
}

std::string every_glyph() {
    std::string s;
    for (int c = 0x21; c <= 0xFE; ++c)
        if (has_glyph(uint8_t(c))) s.push_back(char(c));
    return s;
}

TEST_F(TextDraw, TheFirstSegmentAndAdvanceOfAnA) {
    // "A" at size code 0, pen code 0 at (1000, 1000): the first segment runs
    // from (992, 988) to (992, 1008); the next origin is (1024, 1000).
    unit_view(900, 900);
    std::string s = "AA";
    set_text({s, 1000, 1000, 0, 0, false, 0}, s);
    draw_stroke_text();
    Pixels px = drawn_pixels();
    for (int y = 88; y <= 108; ++y) EXPECT_TRUE(px.count({92, y})) << y;
    EXPECT_FALSE(px.count({92, 109}));
    EXPECT_FALSE(px.count({92, 87}));
    EXPECT_EQ(text_draw.text_origin_x, 1024);
    EXPECT_EQ(text_draw.text_origin_y, 1000);
    EXPECT_EQ(text_draw.text_advance, 24);
}

TEST_F(TextDraw, AdvanceAndCellAtEachSizeAndPen) {
    const int advance[4] = {24, 48, 96, 192};
    const int cell[4] = {16, 32, 64, 128};
    for (uint8_t size = 0; size < 4; ++size)
        for (uint8_t pen = 0; pen < 8; ++pen) {
            EXPECT_EQ(text_advance_of(TEXT_BASE_ADVANCE, uint8_t(size + 1), pen), advance[size] + 2 * pen);
            EXPECT_EQ(text_cell_of(uint8_t(size + 1), pen), cell[size] + 2 * pen);
        }
    // The title's base advance of 10 at shift 3 with its pen code 6.
    EXPECT_EQ(text_advance_of(TEXT_TITLE_BASE_ADVANCE, 3, 6), 92);
}

TEST_F(TextDraw, TheOriginMovesInTheTextDirection) {
    struct Step {
        uint8_t turns;
        bool mirrored;
        int x, y;
    };
    const Step steps[] = {{0, false, 1024, 1000}, {0, true, 976, 1000}, {1, false, 1000, 1024},
                          {1, true, 1000, 1024},  {2, false, 976, 1000}, {2, true, 1024, 1000},
                          {3, false, 1000, 976},  {3, true, 1000, 976}};
    for (const Step& st : steps) {
        SCOPED_TRACE(::testing::Message() << int(st.turns) << " " << st.mirrored);
        std::string s = "  ";
        set_text({s, 1000, 1000, 0, st.turns, st.mirrored, 0}, s);
        draw_stroke_text();
        EXPECT_EQ(text_draw.text_origin_x, st.x);
        EXPECT_EQ(text_draw.text_origin_y, st.y);
    }
}

TEST_F(TextDraw, EverySizeAngleAndMirrorMatchesTheStrokes) {
    // Positions near every edge of the screen and in the middle, at several
    // zooms, with characters running off the screen.
    struct View {
        int ox, oy;
        uint16_t zoom;
    };
    const View views[] = {{0, 0, 0}, {3800, 3900, 0}, {3000, 3600, 1}, {1000, 2000, 2}, {0, 0, 3}};
    const std::string texts[] = {"VORTEL 1.23 Mixed text", "gjpq@#$%&", "\x80\x8E\x9B\xE0\xE8\xEA\xF1\xFB"};
    int compared = 0;
    for (const View& v : views)
        for (uint8_t size = 0; size < 4; ++size) {
            if (int(v.zoom) - (size + 1) >= 3) continue;  // greeked
            for (uint8_t turns = 0; turns < 4; ++turns)
                for (int m = 0; m < 2; ++m)
                    for (uint8_t pen : {uint8_t(0), uint8_t(3), uint8_t(7)}) {
                        const std::string& chars = texts[(turns + m + pen) % 3];
                        TextCase c{chars, 4096, 4096, pen, turns, m != 0, size};
                        SCOPED_TRACE(::testing::Message() << "view " << v.ox << "," << v.oy << " z " << v.zoom
                                                          << " size " << int(size) << " turns " << int(turns)
                                                          << " mirror " << m << " pen " << int(pen));
                        unit_view(int16_t(v.ox), int16_t(v.oy), v.zoom);
                        Pixels got = stroke_pixels(c);
                        unit_view(int16_t(v.ox), int16_t(v.oy), v.zoom);
                        Pixels want = reference_pixels(c);
                        ASSERT_EQ(got, want);
                        compared += !want.empty();
                    }
        }
    EXPECT_GT(compared, 100);
}

TEST_F(TextDraw, XorDrawingTogglesEveryPartAndTwiceLeavesNothing) {
    // In XOR every disc and segment counts, also where a joint's disc or a
    // whole segment falls on pixels drawn already for the character.
    std::string all = every_glyph();
    struct View {
        int ox, oy;
        uint16_t zoom;
    };
    for (const View& v : {View{3900, 3950, 0}, View{3000, 3600, 2}, View{3000, 3600, 3}})
        for (uint8_t pen : {uint8_t(0), uint8_t(5)}) {
            SCOPED_TRACE(::testing::Message() << "zoom " << v.zoom << " pen " << int(pen));
            TextCase c{all.substr(40, 50), 4000, 4000, pen, 0, false, 0};
            unit_view(int16_t(v.ox), int16_t(v.oy), v.zoom);
            fresh();
            unit_view(int16_t(v.ox), int16_t(v.oy), v.zoom);
            set_xor_mode();
            set_draw_colour(1);
            std::string storage = c.chars;
            set_text(c, storage);
            draw_stroke_text();
            Pixels got = drawn_pixels();
            set_text(c, storage);
            draw_stroke_text();
            EXPECT_TRUE(drawn_pixels().empty());

            fresh();
            unit_view(int16_t(v.ox), int16_t(v.oy), v.zoom);
            set_xor_mode();
            set_draw_colour(1);
            reference_draw(c);
            EXPECT_EQ(got, drawn_pixels());
            EXPECT_FALSE(got.empty());
        }
}

TEST_F(TextDraw, CharactersOffTheScreenAreSkippedWithoutLosingVisibleStrokes) {
    // A long text of every glyph crossing the screen edges at zoom 0 and 1.
    std::string all = every_glyph();
    for (uint16_t zoom : {uint16_t(0), uint16_t(1)})
        for (uint8_t turns = 0; turns < 4; ++turns) {
            SCOPED_TRACE(::testing::Message() << "zoom " << zoom << " turns " << int(turns));
            TextCase c{all.substr(0, 60), 4000, 4000, 2, turns, false, 1};
            int16_t ox = int16_t(turns == 2 ? 3700 : 3980), oy = int16_t(turns == 3 ? 3850 : 3950);
            unit_view(ox, oy, zoom);
            Pixels got = stroke_pixels(c);
            unit_view(ox, oy, zoom);
            EXPECT_EQ(got, reference_pixels(c));
            EXPECT_FALSE(got.empty());
        }
}

TEST_F(TextDraw, AWidePenShowsACharacterWhosePointsLieFarOffInBothAxes) {
    // The mirrored "/" starts at pixel (520, -266), more than 256 pixels off
    // in both axes, and ends at (392, -74) below the screen; its pen of
    // radius 100 still reaches into the picture.
    std::string s = "/";
    unit_view(int16_t(4000 - 456), int16_t(4000 + 170), 0);
    set_text({s, 4000, 4000, 0, 0, true, 3}, s);
    display.pen_half_width = 100;
    draw_stroke_text();
    Pixels got = drawn_pixels();
    EXPECT_TRUE(got.count({392, 20}));
    EXPECT_TRUE(got.count({392, 0}));
    for (auto [x, y] : got) EXPECT_LE(y, 26);
}

TEST_F(TextDraw, APenReachingOverAnEdgeShowsTheCharacter) {
    // A "." whose centre lies 5 pixels beyond each edge, drawn with a pen of
    // radius 5: the disc's outermost span shows on the screen's edge.
    struct Dot {
        int x, y, seen_x, seen_y;
    };
    const Dot dots[] = {{-5, 100, 0, 100}, {644, 100, 639, 100}, {100, -5, 100, 0}, {100, 340, 100, 335}};
    for (const Dot& d : dots) {
        SCOPED_TRACE(::testing::Message() << d.x << "," << d.y);
        unit_view(1000, 1000, 0);
        std::string s = ".";
        fresh();
        unit_view(1000, 1000, 0);
        set_text({s, 1000 + d.x, 1000 + d.y + 12, 0, 0, false, 0}, s);
        display.pen_half_width = 5;
        draw_stroke_text();
        Pixels got = drawn_pixels();
        EXPECT_TRUE(got.count({d.seen_x, d.seen_y}));
        for (auto [x, y] : got) EXPECT_TRUE(d.x == d.seen_x ? y == d.seen_y : x == d.seen_x);
    }
}

TEST_F(TextDraw, ATextEndsAtThePointThatLeavesTheDesign) {
    // The third "A" would reach x = 8160: its strokes up to that point are
    // drawn, nothing after it.
    unit_view(7900, 1000, 0);
    Pixels three = stroke_pixels({"AAA", 8104, 1100, 0, 0, false, 0});
    EXPECT_EQ(three, stroke_pixels({"AAAAAA", 8104, 1100, 0, 0, false, 0}));
    EXPECT_EQ(three, reference_pixels({"AAA", 8104, 1100, 0, 0, false, 0}));
    EXPECT_TRUE(three.count({8104 + 48 - 8 - 7900, 100}));   // the third's left leg
    EXPECT_FALSE(three.count({8104 + 48 + 8 - 7900, 100}));  // not its right leg
    // One unit further left the third fits.
    Pixels fits = stroke_pixels({"AAA", 8103, 1100, 0, 0, false, 0});
    EXPECT_TRUE(fits.count({8103 + 48 + 8 - 7900, 100}));
    // Below 0 the same: a text turned to run downwards stops at y = 0.
    unit_view(0, 0, 0);
    Pixels down = stroke_pixels({"AAA", 300, 50, 0, 3, false, 0});
    EXPECT_EQ(down, stroke_pixels({"AAAAA", 300, 50, 0, 3, false, 0}));
    EXPECT_EQ(down, reference_pixels({"AAA", 300, 50, 0, 3, false, 0}));
    EXPECT_NE(down, stroke_pixels({"AA", 300, 50, 0, 3, false, 0}));
}

TEST_F(TextDraw, GreekingThresholdsBySize) {
    // Size code c is one box from zoom c + 4 and strokes at zoom c + 3.
    for (uint8_t size = 0; size < 3; ++size) {
        SCOPED_TRACE(int(size));
        std::string s = "AB";
        for (uint16_t zoom : {uint16_t(size + 3), uint16_t(size + 4)}) {
            unit_view(0, 0, zoom);
            TextCase c{s, 4096, 4096, 0, 0, false, size};
            int a = (12 << (size + 1)), h = (8 << (size + 1));
            Pixels box = rect_pixels(transform_coordinate(int16_t(4096 - a / 2), 0),
                                     transform_coordinate(int16_t(4096 + a + a / 2), 0),
                                     transform_coordinate(int16_t(4096 - h / 2), 0),
                                     transform_coordinate(int16_t(4096 + h / 2), 0));
            Pixels got = stroke_pixels(c);
            if (zoom == size + 4) EXPECT_EQ(got, box);
            else {
                unit_view(0, 0, zoom);
                EXPECT_EQ(got, reference_pixels(c));
                EXPECT_NE(got, box);
            }
        }
    }
}

TEST_F(TextDraw, SpacesDrawNothingButAreGreekedLikeAnyText) {
    std::string s = "    ";
    unit_view(3800, 3900, 0);
    EXPECT_TRUE(stroke_pixels({s, 4000, 4000, 3, 0, false, 0}).empty());
    unit_view(0, 0, 4);
    EXPECT_FALSE(stroke_pixels({s, 4000, 4000, 3, 0, false, 0}).empty());
}

TEST_F(TextDraw, TheGreekedBoxFollowsTurnsAndMirror) {
    // Box of "ABC", size code 0, pen code 1: advance 26, cell 18; x from
    // -13 to 65, y from -9 to 9 before the turn.
    struct Box {
        uint8_t turns;
        bool mirrored;
        int x1, x2, y1, y2;
    };
    const Box boxes[] = {
        {0, false, -13, 65, -9, 9}, {0, true, -65, 13, -9, 9}, {1, false, -9, 9, -13, 65},
        {1, true, -9, 9, -13, 65},  {2, false, -65, 13, -9, 9}, {2, true, -13, 65, -9, 9},
        {3, false, -9, 9, -65, 13}, {3, true, -9, 9, -65, 13},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(::testing::Message() << int(b.turns) << " " << b.mirrored);
        fresh();
        unit_view(3900, 3900, 0);
        std::string s = "ABC";
        set_text({s, 4000, 4000, 1, b.turns, b.mirrored, 0}, s);
        fill_text_box();
        EXPECT_EQ(drawn_pixels(), rect_pixels(100 + b.x1, 100 + b.x2, 100 + b.y1, 100 + b.y2));
    }
}

TEST_F(TextDraw, TheGreekedBoxOfALongLargeTextIsFormedBeyondSixteenBits) {
    // 250 characters of size code 3 with pen code 7: the box runs to
    // 206 x 249 + 103 = 51397 units, far past 16 bits, and is clamped to
    // the design edge.
    std::string s(250, 'W');
    unit_view(0, 0, 4);
    set_text({s, 100, 4000, 7, 0, false, 3}, s);
    fill_text_box();
    EXPECT_EQ(drawn_pixels(), rect_pixels(0, 510, transform_coordinate(4000 - 71, 0), transform_coordinate(4000 + 71, 0)));
    // Turned three times it runs downwards past y = 0 and is clamped there.
    fresh();
    unit_view(0, 0, 4);
    set_text({s, 4000, 8000, 7, 3, false, 3}, s);
    fill_text_box();
    EXPECT_EQ(drawn_pixels(), rect_pixels(transform_coordinate(4000 - 71, 0), transform_coordinate(4000 + 71, 0), 0,
                                          335));
}

TEST_F(TextDraw, ALengthOfZeroDrawsNothing) {
    std::string s = "A";
    unit_view(0, 0, 0);
    set_text({s, 100, 100, 3, 0, false, 0}, s);
    text_draw.text_length = 0;
    draw_stroke_text();
    fill_text_box();
    EXPECT_TRUE(drawn_pixels().empty());
}

// --------------------------------------------------------------------------
// The text item drawer

class TextRecordDraw : public TextDraw {
protected:
    // Append a text with these characters and return its record.
    static TextRecord add_text(uint16_t x, uint16_t y, uint8_t layer, uint8_t attr, const std::string& chars) {
        EXPECT_TRUE(append_text(x, y, attr, uint8_t(chars.size())));
        TextRecord t = current_text();
        t.set_layer(layer);
        std::memcpy(text_chars(t), chars.data(), chars.size());
        t.set_length(uint8_t(chars.size()));
        return t;
    }
    static Pixels draw_first() {
        render.scan_text = 0;
        render.scan_text_chars = db.text_char_area;
        draw_text_record();
        return drawn_pixels();
    }
};

TEST_F(TextRecordDraw, DrawsTheTextInItsLayersColour) {
    unit_view(0, 0, 1);
    settings.layer_display[4] = 2;
    add_text(400, 300, 4, text_attribute(2, 1, false, 1), "Pq");
    Pixels got = draw_first();
    ASSERT_FALSE(got.empty());
    for (auto [x, y] : got) ASSERT_EQ(ega_pixel(x, y), 2);
    unit_view(0, 0, 1);
    EXPECT_EQ(got, reference_pixels({"Pq", 400, 300, 2, 1, false, 1}));
}

TEST_F(TextRecordDraw, MalformedOrHiddenTextsDrawNothing) {
    unit_view(0, 0, 1);
    TextRecord t = add_text(400, 300, 0, text_attribute(1, 0, false, 0), "AB");
    const std::vector<uint8_t> good(t.bytes(), t.bytes() + TextRecord::SIZE);
    struct Case {
        const char* what;
        void (*spoil)(TextRecord);
    };
    const Case cases[] = {
        {"length 0", [](TextRecord r) { r.set_length(0); }},
        {"length above capacity", [](TextRecord r) { r.set_capacity(1); }},
        {"layer 10", [](TextRecord r) { r.set_x_word(uint16_t(r.x() | (5u << 13))); }},
        {"layer 15", [](TextRecord r) {
             r.set_x_word(uint16_t(r.x() | (7u << 13)));
             r.set_y_word(uint16_t(r.y() | 0x8000));
         }},
        {"characters past the area", [](TextRecord r) { r.set_chars(uint16_t(sizeof(db.text_char_area) - 1)); }},
        {"hidden layer", [](TextRecord) { settings.layer_display[0] = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(t.bytes(), good.data(), good.size());
        settings.layer_display[0] = 3;
        clear_drawing_area();
        EXPECT_FALSE(draw_first().empty());  // the unspoilt text shows
        clear_drawing_area();
        c.spoil(t);
        EXPECT_TRUE(draw_first().empty());
    }
}

TEST_F(TextRecordDraw, EraseModeClearsTheTextsPlanes) {
    unit_view(0, 0, 1);
    settings.layer_display[0] = 3;
    add_text(400, 300, 0, text_attribute(3, 0, false, 1), "XY");
    Pixels drawn = draw_first();
    ASSERT_FALSE(drawn.empty());
    render.draw_mode = DRAW_MODE_ERASE;
    EXPECT_TRUE(draw_first().empty());
    render.draw_mode = DRAW_MODE_DRAW;
}

// --------------------------------------------------------------------------
// Text attributes inside symbols

TEST(RotateTextAttribute, TurnsAndMirrorsCompose) {
    struct Row {
        uint8_t turns;
        bool mirrored;
        uint8_t orientation;
        uint8_t want_turns;
        bool want_mirrored;
    };
    const Row rows[] = {
        {0, false, 0, 0, false}, {2, true, 0, 2, true},   {0, false, 1, 1, false}, {3, false, 2, 1, false},
        {0, true, 1, 3, true},   {0, true, 5, 3, false},  {1, false, 6, 3, true},  {1, true, 2, 3, true},
        {2, true, 3, 3, true},   {3, false, 7, 2, true},  {0, false, 4, 0, true},  {1, true, 4, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << int(r.turns) << " " << r.mirrored << " " << int(r.orientation));
        for (uint8_t pen = 0; pen < 8; pen += 7)
            for (uint8_t size = 0; size < 4; size += 3) {
                uint8_t got = rotate_text_attribute(text_attribute(pen, r.turns, r.mirrored, size), r.orientation);
                EXPECT_EQ(got, text_attribute(pen, r.want_turns, r.want_mirrored, size));
            }
    }
}

TEST(RotateTextAttribute, AgreesWithTurningThePoints) {
    // A text point turned and mirrored by the text, then by the symbol, lands
    // where the composed attribute alone puts it.
    auto apply = [](int& x, int& y, int turns, bool mirrored) {
        for (int k = 0; k < turns; ++k) {
            int t = x;
            x = -y;
            y = t;
        }
        if (mirrored) x = -x;
    };
    for (int attr_bits = 0; attr_bits < 8; ++attr_bits)
        for (int orientation = 0; orientation < 8; ++orientation) {
            uint8_t attr = text_attribute(0, uint8_t(attr_bits & 3), (attr_bits & 4) != 0, 0);
            uint8_t got = rotate_text_attribute(attr, uint8_t(orientation));
            for (auto [px, py] : {std::pair{3, 1}, std::pair{-2, 5}}) {
                int x1 = px, y1 = py;
                apply(x1, y1, text_angle(attr), text_mirrored(attr));
                apply(x1, y1, orientation & 3, (orientation & 4) != 0);
                int x2 = px, y2 = py;
                apply(x2, y2, text_angle(got), text_mirrored(got));
                EXPECT_EQ(x1, x2) << attr_bits << " " << orientation;
                EXPECT_EQ(y1, y2) << attr_bits << " " << orientation;
            }
        }
}

} // namespace
