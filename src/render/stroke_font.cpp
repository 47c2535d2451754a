// Glyph data of the stroke font.
//
// Each glyph is written as its strokes: "x,y x,y ..." points joined in
// order, "|" lifting the pen between strokes.  A dot is a stroke of two
// equal points (a segment of length zero draws as a dot of the pen's size).
// The packed tables of StrokeFont are built from these lists at compile
// time, checked for their extents and coverage.
#include "render/stroke_font.h"

#include <array>
#include <cstddef>

namespace {

// Bodies shared by several glyphs (accented letters and signs).
#define CAP_A "-4,-6 -4,4 -2,6 2,6 4,4 4,-6 | -4,0 4,0"
// The last point matters as well as the shape: G (0x47) appends " 4,0 0,0" with no bar, so its
// stroke runs on from 4,-4. The blank that begins the appended text is needed too. Without it the
// joined literal would read "4,-44,0", and y = -44 fails the extents check.
#define CAP_C "4,4 2,6 -2,6 -4,4 -4,-4 -2,-6 2,-6 4,-4"
#define CAP_E "4,6 -4,6 -4,-6 4,-6 | -4,0 2,0"
#define CAP_N "-4,-6 -4,6 4,-6 4,6"
// The first point, -2,6, is repeated at the end to close the outline, since nothing closes a
// stroke by itself. Five glyphs use this body (0x30, 0x4F, 0x51, 0x99 and 0xE9), so one more point
// here adds two bytes to each and STROKE_FONT_POINT_BYTES must grow by 10.
#define CAP_O "-2,6 2,6 4,4 4,-4 2,-6 -2,-6 -4,-4 -4,4 -2,6"
#define CAP_U "-4,6 -4,-4 -2,-6 2,-6 4,-4 4,6"
#define CAP_Y "-4,6 0,0 4,6 | 0,0 0,-6"
#define LOW_A "-3,1 -2,2 2,2 3,1 3,-6 | 3,-2 -2,-2 -3,-3 -3,-5 -2,-6 3,-6"
#define LOW_C "3,1 2,2 -1,2 -3,0 -3,-4 -1,-6 2,-6 3,-5"
#define LOW_E "-3,-2 3,-2 3,0 1,2 -1,2 -3,0 -3,-4 -1,-6 2,-6 3,-5"
// Kept without a dot so that the accented forms can put their own mark there; plain i (0x69) adds
// the dot at 0,5 itself.
#define LOW_DOTLESS_I "-1,2 0,2 0,-6"
#define LOW_N "-3,2 -3,-6 | -3,0 -1,2 1,2 3,0 3,-6"
// Begins and ends at -1,2. Delta (0xEB) appends its upper curve without a pen lift, so that curve
// starts from this closing point.
#define LOW_O "-1,2 1,2 3,0 3,-4 1,-6 -1,-6 -3,-4 -3,0 -1,2"
#define LOW_U "-3,2 -3,-4 -1,-6 1,-6 3,-4 | 3,2 3,-6"
#define LOW_Y "-3,2 0,-6 | 3,2 0,-6 -1,-9 -2,-10 -3,-10"
// Left open on the right: both ends, 3,0 and 3,-4, lie on x = 3, where d, g and q have a vertical
// stem that closes the bowl. It carries no bar, so a glyph that draws another stroke first must
// write " | " before it.
#define BOWL_RIGHT "3,0 1,2 -1,2 -3,0 -3,-4 -1,-6 1,-6 3,-4"
// Marks above lower case (x-height 2) and above capitals (height 6).
#define LOW_ACUTE " | -1,4 1,6"
#define LOW_GRAVE " | -1,6 1,4"
#define LOW_CIRCUMFLEX " | -2,4 0,6 2,4"
// Each dot is a stroke of its own with its point written twice; a single point would be rejected
// as too short.
#define LOW_DIAERESIS " | -2,4 -2,4 | 2,4 2,4"
#define LOW_TILDE " | -3,4 -1,5 1,4 3,5"
#define LOW_RING " | -1,4 1,4 1,6 -1,6 -1,4"
// The capital marks, apart from the ring, are the lower-case ones moved up by 4, the difference
// between the heights 6 and 2. This one ends at y = 10, the highest value walk_glyph accepts, so
// it can't be moved further up.
#define CAP_ACUTE " | -1,8 1,10"
#define CAP_DIAERESIS " | -2,8 -2,8 | 2,8 2,8"
#define CAP_TILDE " | -3,8 -1,9 1,8 3,9"
// Sits 3 above the lower-case ring rather than 4, so it starts one unit above a capital's top and
// ends at y = 9.
#define CAP_RING " | -1,7 1,7 1,9 -1,9 -1,7"
// Starts at 0,-6, on the bottom edge of both C bodies, so the hook joins the letter although it is
// a separate stroke.
#define CEDILLA " | 0,-6 1,-7 1,-8 0,-9 -1,-9"

// One row of the readable table. Rows are used only while compiling; the program reads the packed
// StrokeFont made from them.
struct GlyphSource {
    uint8_t code;
    const char* strokes;
};

// Rows must be in strictly rising code order, within the covered ranges, and exactly
// STROKE_FONT_GLYPH_COUNT in number. Adjacent literals join into one string, so a body and its
// marks form a single point list. Adding, removing or lengthening a stroke also changes
// STROKE_FONT_POINT_BYTES, which has to be updated by hand in the header.
constexpr GlyphSource GLYPH_SOURCES[] = {
    // ASCII punctuation and signs
    {0x21, "0,6 0,-2 | 0,-6 0,-6"},                                   // !
    {0x22, "-2,6 -2,2 | 2,6 2,2"},                                    // "
    {0x23, "-2,6 -2,-6 | 2,6 2,-6 | -4,2 4,2 | -4,-2 4,-2"},          // #
    {0x24, "4,3 2,4 -2,4 -4,3 -4,1 -2,0 2,0 4,-1 4,-3 2,-4 -2,-4 -4,-3 | 0,6 0,-6"},  // $
    {0x25, "-4,-6 4,6 | -4,6 -2,6 -2,4 -4,4 -4,6 | 2,-4 4,-4 4,-6 2,-6 2,-4"},       // %
    {0x26, "4,-6 -3,3 -3,5 -2,6 0,6 1,5 1,3 -4,-2 -4,-4 -2,-6 0,-6 4,-2"},          // &
    {0x27, "0,6 0,2"},                                                // '
    {0x28, "2,6 -1,3 -1,-3 2,-6"},                                    // (
    {0x29, "-2,6 1,3 1,-3 -2,-6"},                                    // )
    {0x2A, "0,4 0,-4 | -3,2 3,-2 | -3,-2 3,2"},                       // *
    {0x2B, "0,4 0,-4 | -4,0 4,0"},                                    // +
    {0x2C, "0,-5 0,-6 -1,-8"},                                        // ,
    {0x2D, "-4,0 4,0"},                                               // -
    {0x2E, "0,-6 0,-6"},                                              // .
    {0x2F, "-4,-6 4,6"},                                              // /
    // Digits
    {0x30, CAP_O " | -4,-4 4,4"},                                     // 0
    {0x31, "-2,4 0,6 0,-6 | -2,-6 2,-6"},                             // 1
    {0x32, "-4,4 -2,6 2,6 4,4 4,2 -4,-6 4,-6"},                       // 2
    {0x33, "-4,4 -2,6 2,6 4,4 4,2 2,0 4,-2 4,-4 2,-6 -2,-6 -4,-4 | 0,0 2,0"},  // 3
    {0x34, "2,-6 2,6 -4,-2 4,-2"},                                    // 4
    {0x35, "4,6 -4,6 -4,0 2,0 4,-2 4,-4 2,-6 -2,-6 -4,-4"},           // 5
    {0x36, "4,4 2,6 -2,6 -4,4 -4,-4 -2,-6 2,-6 4,-4 4,-2 2,0 -4,0"},  // 6
    {0x37, "-4,6 4,6 4,4 -2,-6"},                                     // 7
    {0x38, "-2,0 -4,2 -4,4 -2,6 2,6 4,4 4,2 2,0 -2,0 -4,-2 -4,-4 -2,-6 2,-6 4,-4 4,-2 2,0"},  // 8
    {0x39, "4,0 -2,0 -4,2 -4,4 -2,6 2,6 4,4 4,-4 2,-6 -2,-6 -4,-4"},  // 9
    {0x3A, "0,2 0,2 | 0,-6 0,-6"},                                    // :
    {0x3B, "0,2 0,2 | 0,-5 0,-6 -1,-8"},                              // ;
    {0x3C, "4,4 -4,0 4,-4"},                                          // <
    {0x3D, "-4,2 4,2 | -4,-2 4,-2"},                                  // =
    {0x3E, "-4,4 4,0 -4,-4"},                                         // >
    {0x3F, "-4,4 -2,6 2,6 4,4 4,2 0,0 0,-2 | 0,-6 0,-6"},             // ?
    {0x40, "2,-2 -1,-2 -2,-1 -2,1 -1,2 2,2 2,-2 3,-2 4,-1 4,4 2,6 -2,6 -4,4 -4,-4 -2,-6 3,-6"},  // @
    // Capitals
    {0x41, CAP_A},
    {0x42, "-4,-6 -4,6 2,6 4,4 4,2 2,0 -4,0 | 2,0 4,-2 4,-4 2,-6 -4,-6"},
    {0x43, CAP_C},
    {0x44, "-4,-6 -4,6 2,6 4,4 4,-4 2,-6 -4,-6"},
    {0x45, CAP_E},
    {0x46, "4,6 -4,6 -4,-6 | -4,0 2,0"},
    {0x47, CAP_C " 4,0 0,0"},
    {0x48, "-4,6 -4,-6 | 4,6 4,-6 | -4,0 4,0"},
    {0x49, "-2,6 2,6 | 0,6 0,-6 | -2,-6 2,-6"},
    {0x4A, "4,6 4,-4 2,-6 -2,-6 -4,-4 -4,-2"},
    {0x4B, "-4,6 -4,-6 | 4,6 -4,-2 | -1,1 4,-6"},
    {0x4C, "-4,6 -4,-6 4,-6"},
    {0x4D, "-4,-6 -4,6 0,0 4,6 4,-6"},
    {0x4E, CAP_N},
    {0x4F, CAP_O},
    {0x50, "-4,-6 -4,6 2,6 4,4 4,2 2,0 -4,0"},
    {0x51, CAP_O " | 0,-2 4,-6"},
    {0x52, "-4,-6 -4,6 2,6 4,4 4,2 2,0 -4,0 | 0,0 4,-6"},
    {0x53, "4,4 2,6 -2,6 -4,4 -4,2 -2,0 2,0 4,-2 4,-4 2,-6 -2,-6 -4,-4"},
    {0x54, "-4,6 4,6 | 0,6 0,-6"},
    {0x55, CAP_U},
    {0x56, "-4,6 0,-6 4,6"},
    {0x57, "-4,6 -2,-6 0,2 2,-6 4,6"},
    {0x58, "-4,6 4,-6 | 4,6 -4,-6"},
    {0x59, CAP_Y},
    {0x5A, "-4,6 4,6 -4,-6 4,-6"},
    {0x5B, "2,6 -1,6 -1,-6 2,-6"},                                    // [
    {0x5C, "-4,6 4,-6"},                                              // backslash
    {0x5D, "-2,6 1,6 1,-6 -2,-6"},                                    // ]
    {0x5E, "-3,3 0,6 3,3"},                                           // ^
    {0x5F, "-4,-8 4,-8"},                                             // _
    {0x60, "-1,6 1,3"},                                               // `
    // Lower case
    {0x61, LOW_A},
    {0x62, "-3,6 -3,-6 | -3,0 -1,2 1,2 3,0 3,-4 1,-6 -1,-6 -3,-4"},
    {0x63, LOW_C},
    {0x64, "3,6 3,-6 | " BOWL_RIGHT},
    {0x65, LOW_E},
    {0x66, "3,5 2,6 0,6 -1,5 -1,-6 | -3,2 2,2"},
    {0x67, "3,2 3,-8 1,-10 -2,-10 -3,-9 | " BOWL_RIGHT},
    {0x68, "-3,6 -3,-6 | -3,0 -1,2 1,2 3,0 3,-6"},
    {0x69, LOW_DOTLESS_I " | 0,5 0,5"},
    {0x6A, "0,2 1,2 1,-8 -1,-10 -3,-10 | 1,5 1,5"},
    {0x6B, "-3,6 -3,-6 | 3,2 -3,-2 | -1,-1 3,-6"},
    {0x6C, "-1,6 0,6 0,-5 1,-6 2,-6"},
    {0x6D, "-4,2 -4,-6 | -4,1 -3,2 -1,2 0,1 0,-6 | 0,1 1,2 3,2 4,1 4,-6"},
    {0x6E, LOW_N},
    {0x6F, LOW_O},
    {0x70, "-3,2 -3,-10 | -3,0 -1,2 1,2 3,0 3,-4 1,-6 -1,-6 -3,-4"},
    {0x71, "3,2 3,-10 | " BOWL_RIGHT},
    {0x72, "-3,2 -3,-6 | -3,-1 0,2 2,2 3,1"},
    {0x73, "3,1 2,2 -2,2 -3,1 -3,-1 -2,-2 2,-2 3,-3 3,-5 2,-6 -2,-6 -3,-5"},
    {0x74, "-1,5 -1,-5 0,-6 2,-6 | -3,2 2,2"},
    {0x75, LOW_U},
    {0x76, "-3,2 0,-6 3,2"},
    {0x77, "-4,2 -2,-6 0,0 2,-6 4,2"},
    {0x78, "-3,2 3,-6 | 3,2 -3,-6"},
    {0x79, LOW_Y},
    {0x7A, "-3,2 3,2 -3,-6 3,-6"},
    {0x7B, "2,6 1,6 0,5 0,1 -1,0 0,-1 0,-5 1,-6 2,-6"},               // {
    {0x7C, "0,6 0,-6"},                                               // |
    {0x7D, "-2,6 -1,6 0,5 0,1 1,0 0,-1 0,-5 -1,-6 -2,-6"},            // }
    {0x7E, "-4,-1 -2,1 2,-1 4,1"},                                    // ~
    {0x7F, "-4,-6 -4,0 0,4 4,0 4,-6 -4,-6"},                          // house
    // Accented letters and currency signs of the PC character set
    {0x80, CAP_C CEDILLA},
    {0x81, LOW_U LOW_DIAERESIS},
    {0x82, LOW_E LOW_ACUTE},
    {0x83, LOW_A LOW_CIRCUMFLEX},
    {0x84, LOW_A LOW_DIAERESIS},
    {0x85, LOW_A LOW_GRAVE},
    {0x86, LOW_A LOW_RING},
    {0x87, LOW_C CEDILLA},
    {0x88, LOW_E LOW_CIRCUMFLEX},
    {0x89, LOW_E LOW_DIAERESIS},
    {0x8A, LOW_E LOW_GRAVE},
    {0x8B, LOW_DOTLESS_I LOW_DIAERESIS},
    {0x8C, LOW_DOTLESS_I LOW_CIRCUMFLEX},
    {0x8D, LOW_DOTLESS_I LOW_GRAVE},
    {0x8E, CAP_A CAP_DIAERESIS},
    {0x8F, CAP_A CAP_RING},
    {0x90, CAP_E CAP_ACUTE},
    {0x91, "-5,1 -4,2 -1,2 0,1 0,-5 1,-6 4,-6 5,-5 | 5,-2 -4,-2 -5,-3 -5,-5 -4,-6 -1,-6 0,-5"
           " | 5,-2 5,1 4,2 1,2 0,1"},                                // ae
    {0x92, "-5,-6 -1,6 5,6 | -1,6 -1,-6 5,-6 | -3,0 3,0"},            // AE
    {0x93, LOW_O LOW_CIRCUMFLEX},
    {0x94, LOW_O LOW_DIAERESIS},
    {0x95, LOW_O LOW_GRAVE},
    {0x96, LOW_U LOW_CIRCUMFLEX},
    {0x97, LOW_U LOW_GRAVE},
    {0x98, LOW_Y LOW_DIAERESIS},
    {0x99, CAP_O CAP_DIAERESIS},
    {0x9A, CAP_U CAP_DIAERESIS},
    {0x9B, LOW_C " | 0,4 0,-8"},                                      // cent
    {0x9C, "4,4 2,6 0,6 -2,4 -2,-4 -4,-6 4,-6 | -4,0 2,0"},           // pound
    {0x9D, CAP_Y " | -3,-1 3,-1 | -3,-3 3,-3"},                       // yen
    {0x9E, "-5,-6 -5,6 -1,6 1,4 1,2 -1,0 -5,0 | 3,4 3,-5 4,-6 5,-6 | 2,2 5,2"},  // peseta
    {0x9F, "4,5 3,6 2,6 1,5 -1,-9 -2,-10 -3,-10 -4,-9 | -2,0 3,0"},   // florin
    {0xA0, LOW_A LOW_ACUTE},
    {0xA1, LOW_DOTLESS_I LOW_ACUTE},
    {0xA2, LOW_O LOW_ACUTE},
    {0xA3, LOW_U LOW_ACUTE},
    {0xA4, LOW_N LOW_TILDE},
    {0xA5, CAP_N CAP_TILDE},
    {0xA6, "-2,6 1,6 2,5 2,1 | 2,3 -1,3 -2,2 -1,1 2,1 | -2,-1 2,-1"},                // ordinal a
    {0xA7, "-1,6 1,6 2,5 2,2 1,1 -1,1 -2,2 -2,5 -1,6 | -2,-1 2,-1"},                 // ordinal o
    {0xA8, "4,-8 2,-10 -2,-10 -4,-8 -4,-6 0,-4 0,-2 | 0,2 0,2"},      // inverted ?
    {0xA9, "-4,-2 -4,2 4,2"},                                         // reversed not
    {0xAA, "-4,2 4,2 4,-2"},                                          // not
    {0xAB, "-4,-6 4,6 | -5,5 -4,6 -4,0 | 1,-1 2,0 4,0 5,-1 5,-2 1,-6 5,-6"},       // one half
    {0xAC, "-4,-6 4,6 | -5,5 -4,6 -4,0 | 4,-6 4,0 1,-3 5,-3"},        // one quarter
    {0xAD, "0,2 0,2 | 0,-2 0,-10"},                                   // inverted !
    {0xAE, "-1,2 -4,-1 -1,-4 | 3,2 0,-1 3,-4"},                       // <<
    {0xAF, "-3,2 0,-1 -3,-4 | 1,2 4,-1 1,-4"},                        // >>
    // Greek letters and mathematical signs
    {0xE0, "4,2 3,0 3,-4 4,-6 | " BOWL_RIGHT},                        // alpha
    {0xE1, "-3,-8 -3,4 -1,6 1,6 3,4 3,2 1,0 3,-2 3,-4 1,-6 -1,-6"},   // sharp s / beta
    {0xE2, "-4,-6 -4,6 4,6 4,4"},                                     // Gamma
    {0xE3, "-4,2 4,2 | -2,2 -2,-6 | 2,2 2,-5 3,-6"},                  // pi
    {0xE4, "4,4 4,6 -4,6 1,0 -4,-6 4,-6 4,-4"},                       // Sigma
    {0xE5, "4,2 -1,2 -3,0 -3,-4 -1,-6 1,-6 3,-4 3,0 1,2"},            // sigma
    {0xE6, "-3,2 -3,-10 | -3,-4 -1,-6 1,-6 3,-4 | 3,2 3,-5 4,-6"},    // mu
    {0xE7, "-4,1 -3,2 4,2 | 0,2 0,-5 1,-6 2,-6"},                     // tau
    {0xE8, "0,6 0,-6 | -2,6 2,6 | -2,-6 2,-6 | -2,4 2,4 4,2 4,-2 2,-4 -2,-4 -4,-2 -4,2 -2,4"},  // Phi
    {0xE9, CAP_O " | -2,0 2,0"},                                      // Theta
    {0xEA, "-4,-6 -2,-6 -2,-4 -4,-2 -4,4 -2,6 2,6 4,4 4,-2 2,-4 2,-6 4,-6"},        // Omega
    {0xEB, LOW_O " -3,4 -2,6 2,6 3,5"},                               // delta
    {0xEC, "0,0 -2,2 -4,2 -5,1 -5,-1 -4,-2 -2,-2 2,2 4,2 5,1 5,-1 4,-2 2,-2 0,0"},  // infinity
    {0xED, "0,4 0,-9 | " LOW_O},                                      // phi
    {0xEE, "3,2 -1,2 -3,0 -3,-4 -1,-6 3,-6 | -3,-2 2,-2"},            // epsilon
    {0xEF, "-4,-6 -4,4 -2,6 2,6 4,4 4,-6"},                           // intersection
    {0xF0, "-4,4 4,4 | -4,0 4,0 | -4,-4 4,-4"},                       // identical to
    {0xF1, "0,4 0,-2 | -4,1 4,1 | -4,-5 4,-5"},                       // plus-minus
    {0xF2, "-4,4 4,1 -4,-2 | -4,-5 4,-5"},                            // greater or equal
    {0xF3, "4,4 -4,1 4,-2 | -4,-5 4,-5"},                             // less or equal
    {0xF4, "3,5 2,6 1,6 0,5 0,-10"},                                  // upper integral
    {0xF5, "0,6 0,-5 -1,-6 -2,-6 -3,-5"},                             // lower integral
    {0xF6, "-4,0 4,0 | 0,3 0,3 | 0,-3 0,-3"},                         // division
    {0xF7, "-4,1 -2,3 2,1 4,3 | -4,-3 -2,-1 2,-3 4,-1"},              // almost equal
    {0xF8, "-1,6 1,6 2,5 2,3 1,2 -1,2 -2,3 -2,5 -1,6"},               // degree
    {0xF9, "-1,-1 1,-1 1,1 -1,1 -1,-1 | -1,0 1,0"},                   // bullet
    {0xFA, "0,0 0,0"},                                                // middle dot
    {0xFB, "-4,-1 -2,-1 0,-6 3,6 5,6"},                               // square root
    {0xFC, "-2,6 -2,1 | -2,5 -1,6 1,6 2,5 2,1"},                      // superscript n
    {0xFD, "-2,5 -1,6 1,6 2,5 2,4 -2,1 2,1"},                         // superscript 2
    {0xFE, "-3,3 3,3 3,2 -3,2 -3,1 3,1 3,0 -3,0 -3,-1 3,-1 3,-2 -3,-2 -3,-3 3,-3"},  // block
};

// ---------------------------------------------------------------------------
// Parsing the point lists (compile time only)

struct Cursor {
    // Must end in a zero byte: that is what stops every scan below, as there is no length.
    const char* s;
    size_t i = 0;
    // Can't run past the end, because the terminating zero is not a blank.
    constexpr void skip_blanks() {
        while (s[i] == ' ') ++i;
    }
    // Skips blanks first, so trailing blanks don't count as another point. That moves the cursor,
    // which is why the test isn't const.
    constexpr bool at_end() {
        skip_blanks();
        return s[i] == '\0';
    }
    // Consumes the bar only when there is one; otherwise the cursor stays at the next item, ready
    // for number().
    constexpr bool at_pen_up() {
        skip_blanks();
        if (s[i] != '|') return false;
        ++i;
        return true;
    }
    // Reads an optional minus and at least one digit, and leaves the cursor on the first character
    // after them. For "-10,4" it returns -10 and stops at the comma.
    constexpr int number() {
        skip_blanks();
        bool negative = false;
        if (s[i] == '-') {
            negative = true;
            ++i;
        }
        // A throw reached during constant evaluation is a compile error, so here and below it
        // serves as a message for a malformed list and never runs in the program. This one catches
        // a missing coordinate, as in "3, | 1,2".
        if (s[i] < '0' || s[i] > '9') throw "digit expected";
        int v = 0;
        while (s[i] >= '0' && s[i] <= '9') v = 10 * v + (s[i++] - '0');
        return negative ? -v : v;
    }
    // Doesn't skip blanks, so the comma must directly follow x. A blank after it is accepted,
    // because number() skips it.
    constexpr void comma() {
        if (s[i++] != ',') throw "comma expected";
    }
};

// Walk one glyph's strokes; `point` gets each point with a flag telling
// that a pen lift stands before it.
template <typename F>
constexpr void walk_glyph(const char* strokes, F point) {
    // For "0,6 0,-2 | 0,-6 0,-6" the calls are (0,6,false), (0,-2,false), (0,-6,true),
    // (0,-6,false): the flag is set only on the first point after a bar, never on a glyph's first
    // point.
    Cursor c{strokes};
    bool lift = false;
    int in_stroke = 0;
    while (!c.at_end()) {
        // Tested before reading a number, since number() would throw on the bar.
        if (c.at_pen_up()) {
            // Also rejects a bar at the start and two bars in a row, as the count is then 0.
            if (in_stroke < 2) throw "a stroke needs two points";
            lift = true;
            in_stroke = 0;
            continue;
        }
        int x = c.number();
        c.comma();
        int y = c.number();
        // These limits also keep the packed form unambiguous. As bytes, -6 is 0xFA and -10 is
        // 0xF6, so no coordinate can equal GLYPH_PEN_UP (0x80, which is -128), and every value
        // fits the int8_t fields of GlyphBox.
        if (x < -6 || x > 6 || y < -10 || y > 10) throw "point outside the font's extents";
        point(x, y, lift);
        lift = false;
        ++in_stroke;
    }
    // The last stroke has no bar after it to trigger the check in the loop. This also rejects an
    // empty list and one that ends in a bar.
    if (in_stroke < 2) throw "a stroke needs two points";
}

// Counts two bytes a point and one more for each pen lift, exactly as build_font writes them. The
// exclamation mark has four points and one lift: 4 * 2 + 1 = 9 bytes.
constexpr size_t total_point_bytes() {
    size_t n = 0;
    for (const GlyphSource& g : GLYPH_SOURCES)
        walk_glyph(g.strokes, [&n](int, int, bool lift) { n += lift ? 3 : 2; });
    return n;
}

// The header needs the array size as a plain constant, so it is written there by hand and compared
// here. Too large a value would otherwise leave unused zero bytes at the end of glyph_points.
static_assert(total_point_bytes() == STROKE_FONT_POINT_BYTES,
              "STROKE_FONT_POINT_BYTES must equal the size of the point lists");
// Together with the order and coverage checks in build_font this proves that no glyph is missing:
// the ranges hold 143 + 31 = 174 codes, and 174 different codes within them must be all of them.
static_assert(sizeof(GLYPH_SOURCES) / sizeof(GLYPH_SOURCES[0]) == STROKE_FONT_GLYPH_COUNT);

constexpr bool covered_code(int code) { return (code >= 0x21 && code <= 0xAF) || (code >= 0xE0 && code <= 0xFE); }

// Packs the rows one after another into glyph_points and fills the tables indexed by character
// code. Everything starts at zero, so a code without a row keeps a segment count of 0, which is
// what has_glyph tests. Its offset is 0 as well, but so is that of the first glyph, so the offset
// can't tell whether a glyph exists.
constexpr StrokeFont build_font() {
    StrokeFont f{};
    // Next free byte of glyph_points, carried across all glyphs; it ends at
    // STROKE_FONT_POINT_BYTES.
    size_t at = 0;
    int previous = -1;
    for (const GlyphSource& g : GLYPH_SOURCES) {
        // Starting from -1 lets any first code pass. Equal codes fail too, so a duplicate row
        // can't silently replace an earlier one.
        if (g.code <= previous) throw "glyphs must be listed in code order";
        if (!covered_code(g.code)) throw "code outside the font's coverage";
        previous = g.code;
        // Taken before the glyph's points are written. The first glyph gets 0 and the second gets
        // 9, the size of the first. All offsets are below 2925, so 16 bits are enough.
        f.glyph_offsets[g.code] = static_cast<uint16_t>(at);
        int points = 0, lifts = 0;
        // Starts inside out, so the first point replaces all four sides. walk_glyph rejects a
        // glyph without points, so these starting values never reach the table.
        GlyphBox box{127, 127, -127, -127};
        walk_glyph(g.strokes, [&](int x, int y, bool lift) {
            // The mark goes in front of the point that starts the new stroke, where a reader would
            // otherwise find that point's x.
            if (lift) {
                f.glyph_points[at++] = GLYPH_PEN_UP;
                ++lifts;
            }
            // Stored as two's complement, so -4 becomes 0xFC; a reader must convert the byte back
            // to int8_t to recover the sign.
            f.glyph_points[at++] = static_cast<uint8_t>(static_cast<int8_t>(x));
            f.glyph_points[at++] = static_cast<uint8_t>(static_cast<int8_t>(y));
            ++points;
            // Four separate tests, not else-if pairs, because one point may set both the lower and
            // the upper side. In the minus sign every y is 0, and y1 and y2 must both become 0.
            if (x < box.x1) box.x1 = static_cast<int8_t>(x);
            if (y < box.y1) box.y1 = static_cast<int8_t>(y);
            if (x > box.x2) box.x2 = static_cast<int8_t>(x);
            if (y > box.y2) box.y2 = static_cast<int8_t>(y);
        });
        // Each stroke of k points draws k - 1 segments.
        if (points - 1 - lifts > STROKE_FONT_MAX_SEGMENTS) throw "too many segments in a glyph";
        // A glyph has lifts + 1 strokes, so points - (lifts + 1) segments. The ae glyph (0x91) has
        // 20 points and 2 lifts, giving 17, the most allowed. Every stroke has at least two
        // points, so a listed glyph never gets 0, the value that means no glyph. The packed list
        // has no end mark, so this count is what bounds it.
        f.glyph_segment_counts[g.code] = static_cast<uint8_t>(points - 1 - lifts);
        f.glyph_boxes[g.code] = box;
    }
    return f;
}

#undef CAP_A
#undef CAP_C
#undef CAP_E
#undef CAP_N
#undef CAP_O
#undef CAP_U
#undef CAP_Y
#undef LOW_A
#undef LOW_C
#undef LOW_E
#undef LOW_DOTLESS_I
#undef LOW_N
#undef LOW_O
#undef LOW_U
#undef LOW_Y
#undef BOWL_RIGHT
#undef LOW_ACUTE
#undef LOW_GRAVE
#undef LOW_CIRCUMFLEX
#undef LOW_DIAERESIS
#undef LOW_TILDE
#undef LOW_RING
#undef CAP_ACUTE
#undef CAP_DIAERESIS
#undef CAP_TILDE
#undef CAP_RING
#undef CEDILLA

} // namespace

// constinit makes the compiler evaluate build_font, so any throw above stops the build. It also
// means the tables are ready before any start-up code runs, and static initialisers elsewhere may
// use them. The extern declaration in the header gives this const object external linkage; without
// it the name would be local to this source file.
constinit const StrokeFont stroke_font = build_font();
