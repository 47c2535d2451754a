// Text drawing with the stroke font: the text layout (advance, cell, pen,
// four sizes, four quarter turns, mirror), the greeked form of text too
// small to read, the text item drawer and the turn of a text attribute
// inside a placed symbol.
#pragma once
#include <cstdint>

#include "render/stroke_font.h"

// Advance per character before the size shift, from the title on.
inline constexpr uint16_t TEXT_BASE_ADVANCE = 12;
// The advance while the title is lettered.
inline constexpr uint16_t TEXT_TITLE_BASE_ADVANCE = 10;
// Cell height before the size shift.
inline constexpr uint16_t TEXT_CELL_HEIGHT = 8;
// Text points must lie in 0..TEXT_COORD_LIMIT - 1; the first one outside
// ends the text.
inline constexpr int32_t TEXT_COORD_LIMIT = 8160;
// The greeked box is clamped into 0..TEXT_BOX_LIMIT.
inline constexpr int32_t TEXT_BOX_LIMIT = 8160;
// Greeked when zoom_shift - size shift reaches this.
inline constexpr int TEXT_GREEK_ZOOM_DIFFERENCE = 3;

// Program-wide text drawing state, set by the caller before
// draw_stroke_text (draw_text_record sets it from the record).
struct TextDrawState {
    // Origin of the next character in design units; advanced per character.
    int16_t text_origin_x = 0;
    int16_t text_origin_y = 0;
    // Bits 0-2 pen code, 3-4 quarter turns, 5 mirror, 6-7 size code.
    uint8_t text_attribute = 0;
    // Characters to draw, and where they are.
    uint8_t text_length = 0;
    const uint8_t* text_chars = nullptr;
    // Shift of the glyph points and of the advance.
    uint8_t text_size_shift = 1;
    uint16_t text_base_advance = TEXT_BASE_ADVANCE;
    // Advance per character in design units (computed by draw_stroke_text).
    uint16_t text_advance = 0;
};
extern TextDrawState text_draw;

// Back to the start state (base advance 12).
void reset_text_state();

// Draw the TextRecord at render.scan_text, whose characters lie in the
// area render.scan_text_chars names.  A text of length 0, longer than its
// capacity, on a layer above 9, with its characters beyond the end of the
// area, or on a hidden layer draws nothing.
void draw_text_record();
// Draw text_draw.text_length characters from text_draw.text_chars in the
// colour and mode already selected, with pen_half_width set; one filled
// box instead when the text is too small to read.
void draw_stroke_text();
// The greeked form: one filled box over the text's cells.
void fill_text_box();
// The attribute of a text inside a symbol of this orientation (bits 0-1
// quarter turns, bit 2 mirror).
uint8_t rotate_text_attribute(uint8_t attribute, uint8_t orientation);

// The advance and the cell height of the current state's size shift and
// pen code, in design units.
uint16_t text_advance_of(uint16_t base_advance, uint8_t size_shift, uint8_t pen_code);
uint16_t text_cell_of(uint8_t size_shift, uint8_t pen_code);
