// The built-in vector font of design text, symbol texts and the title.
//
// Every character is a short list of straight strokes on an integer grid
// of font units (one font unit is 2^s design units at size shift s), with
// the origin in the middle of a capital: capitals and digits span x -4 to 4
// and y -6 to 6 (baseline y = -6), lower case reaches up to y = 2 and down
// to -10, accents up to 10.  No point lies outside x -6..6, y -10..10.
//
// The packed tables are built at compile time from the readable point
// lists in stroke_font.cpp.
#pragma once
#include <cstdint>

// Stands where the next point's x would be: lift the pen (skip this byte;
// the next segment starts at the point after it).
inline constexpr uint8_t GLYPH_PEN_UP = 0x80;
// Characters 0x21 to 0xAF and 0xE0 to 0xFE have glyphs.
inline constexpr int STROKE_FONT_GLYPH_COUNT = 174;
inline constexpr int STROKE_FONT_POINT_BYTES = 2925;
// The most segments of one glyph.
inline constexpr int STROKE_FONT_MAX_SEGMENTS = 17;

// The smallest box around a glyph's points, in font units.
struct GlyphBox {
    int8_t x1, y1, x2, y2;
};

struct StrokeFont {
    // Offset of each character's point list in glyph_points.
    uint16_t glyph_offsets[256];
    // Segments drawn for each character; 0 = no glyph.
    uint8_t glyph_segment_counts[256];
    // Point lists: x, y as signed bytes, GLYPH_PEN_UP between strokes.
    uint8_t glyph_points[STROKE_FONT_POINT_BYTES];
    // Box of each character's points (all zero without a glyph).
    GlyphBox glyph_boxes[256];
};

extern const StrokeFont stroke_font;

// The glyph is drawn when its code has segments.
inline bool has_glyph(uint8_t code) { return stroke_font.glyph_segment_counts[code] != 0; }
