// Byte layouts of the design's records and of symbol definition bodies.
//
// Every record lives as bytes in its area (or in a file buffer), 16-bit
// words little-endian, exactly as the design and library files store them.
// The classes below are views over those bytes: all packing of fields into
// bits happens here, so no other code does bit arithmetic on a record.
//
// Position words: bits 0-12 hold the coordinate, bits 13-15 carry other
// fields.  Readers of a position get the 13-bit value only; writers of a
// position keep bits 13-15 as they are.
#pragma once
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Little-endian words and position words

inline constexpr uint16_t DESIGN_COORD_MASK = 0x1FFF;
inline constexpr uint16_t POSITION_TOP_MASK = 0xE000;
inline constexpr uint16_t design_max_x = 8160;
inline constexpr uint16_t design_max_y = 8160;
inline constexpr uint8_t CAPACITY_LIMIT = 255;

inline uint16_t load_le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void store_le16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The coordinate held in a position word.
inline constexpr uint16_t position_of(uint16_t word) { return word & DESIGN_COORD_MASK; }
// Bits 13-15 of a position word, as a value 0 to 7.
inline constexpr uint8_t top_bits_of(uint16_t word) { return uint8_t(word >> 13); }
// The word with a new coordinate and its bits 13-15 kept.
inline constexpr uint16_t with_position(uint16_t word, uint16_t coord) {
    return uint16_t((word & POSITION_TOP_MASK) | (coord & DESIGN_COORD_MASK));
}
// The word with new bits 13-15 (value 0 to 7) and its coordinate kept.
inline constexpr uint16_t with_top_bits(uint16_t word, uint8_t bits) {
    return uint16_t((word & DESIGN_COORD_MASK) | ((bits & 7u) << 13));
}

// ---------------------------------------------------------------------------
// Views.  A record class holds only a pointer to the record's first byte, so
// a copy of it is a view of the same bytes; nothing is copied out.

class RecordView {
public:
    explicit RecordView(uint8_t* bytes) : p_(bytes) {}
    uint8_t* bytes() const { return p_; }

protected:
    uint16_t word_at(unsigned at) const { return load_le16(p_ + at); }
    void set_word_at(unsigned at, uint16_t v) const { store_le16(p_ + at, v); }
    int16_t signed_at(unsigned at) const { return int16_t(load_le16(p_ + at)); }
    void set_signed_at(unsigned at, int16_t v) const { store_le16(p_ + at, uint16_t(v)); }

    uint8_t* p_;
};

// A design record whose first two words are its x and y position words
// (track points, pads, texts, placed symbols).  x() and y() give the 13-bit
// coordinates; set_x() and set_y() keep bits 13-15 of the word.
class PositionRecord : public RecordView {
public:
    using RecordView::RecordView;

    uint16_t x_word() const { return word_at(0); }
    void set_x_word(uint16_t w) const { set_word_at(0, w); }
    uint16_t y_word() const { return word_at(2); }
    void set_y_word(uint16_t w) const { set_word_at(2, w); }

    uint16_t x() const { return position_of(x_word()); }
    void set_x(uint16_t v) const { set_x_word(with_position(x_word(), v)); }
    uint16_t y() const { return position_of(y_word()); }
    void set_y(uint16_t v) const { set_y_word(with_position(y_word(), v)); }

protected:
    // Bits 13-15 of the x or y word as 0 to 7; the coordinate is kept.
    uint8_t x_top_bits() const { return top_bits_of(x_word()); }
    void set_x_top_bits(uint8_t bits) const { set_x_word(with_top_bits(x_word(), bits)); }
    uint8_t y_top_bits() const { return top_bits_of(y_word()); }
    void set_y_top_bits(uint8_t bits) const { set_y_word(with_top_bits(y_word(), bits)); }
};

// A part of a definition body that starts with a signed x and y word at
// byte XAt (a body's texts and pins), relative to the symbol origin.
template <unsigned XAt>
class BodyPointView : public RecordView {
public:
    using RecordView::RecordView;

    int16_t x() const { return signed_at(XAt); }
    void set_x(int16_t v) const { set_signed_at(XAt, v); }
    int16_t y() const { return signed_at(XAt + 2); }
    void set_y(int16_t v) const { set_signed_at(XAt + 2, v); }
};

// ---------------------------------------------------------------------------
// TrackIndexEntry: 4 bytes.  +0 word first point (offset in the track point
// area), +2 capacity in point slots, +3 points in use.

class TrackIndexEntry : public RecordView {
public:
    static constexpr uint16_t SIZE = 4;
    using RecordView::RecordView;

    uint16_t first_point() const { return word_at(0); }
    void set_first_point(uint16_t offset) const { set_word_at(0, offset); }
    uint8_t capacity() const { return p_[2]; }
    void set_capacity(uint8_t v) const { p_[2] = v; }
    uint8_t count() const { return p_[3]; }
    void set_count(uint8_t v) const { p_[3] = v; }
};

// ---------------------------------------------------------------------------
// TrackPoint: 5 bytes.  +0 x word, +2 y word (bits 13-15 zero in both),
// +4 attribute of the segment to the next point: bits 7-4 layer, bits 3-0
// track width code.

class TrackPoint : public PositionRecord {
public:
    static constexpr uint16_t SIZE = 5;
    using PositionRecord::PositionRecord;

    uint8_t attribute() const { return p_[4]; }
    void set_attribute(uint8_t a) const { p_[4] = a; }
    uint8_t layer() const { return uint8_t(p_[4] >> 4); }
    void set_layer(uint8_t layer) const { p_[4] = uint8_t((p_[4] & 0x0F) | (layer << 4)); }
    uint8_t width_code() const { return uint8_t(p_[4] & 0x0F); }
    void set_width_code(uint8_t code) const { p_[4] = uint8_t((p_[4] & 0xF0) | (code & 0x0F)); }
};

// The attribute byte of a track segment.
inline constexpr uint8_t track_attribute(uint8_t layer, uint8_t width_code) {
    return uint8_t((layer << 4) | (width_code & 0x0F));
}

// ---------------------------------------------------------------------------
// Pad flags, the same byte in a pad record and in a body's pin: bits 0-3
// variant (shapes A to L), bit 4 mark C, bit 5 mark O, bit 6 single layer,
// bit 7 (pad records only) width index bit 0.

inline constexpr uint8_t PAD_VARIANT_MASK = 0x0F;
inline constexpr uint8_t PAD_MARK_C = 0x10;
inline constexpr uint8_t PAD_MARK_O = 0x20;
inline constexpr uint8_t PAD_SINGLE_LAYER = 0x40;
inline constexpr uint8_t PAD_WIDTH_BIT0 = 0x80;
inline constexpr uint8_t PAD_VARIANT_COUNT = 12;  // shapes A to L

inline constexpr uint8_t pad_variant(uint8_t flags) { return uint8_t(flags & PAD_VARIANT_MASK); }
inline constexpr bool pad_mark_c(uint8_t flags) { return (flags & PAD_MARK_C) != 0; }
inline constexpr bool pad_mark_o(uint8_t flags) { return (flags & PAD_MARK_O) != 0; }
inline constexpr bool pad_single_layer(uint8_t flags) { return (flags & PAD_SINGLE_LAYER) != 0; }

// ---------------------------------------------------------------------------
// PadRecord: 5 bytes.  +0 x word (bits 13-15: copper layer - 1 when the pad
// is single-layer, otherwise carried along unread), +2 y word (bits 13-15:
// width index bits 3-1), +4 flags.

class PadRecord : public PositionRecord {
public:
    static constexpr uint16_t SIZE = 5;
    using PositionRecord::PositionRecord;

    uint8_t flags() const { return p_[4]; }
    void set_flags(uint8_t f) const { p_[4] = f; }

    // Bits 13-15 of the x word (copper layer - 1 for a single-layer pad).
    uint8_t layer_bits() const { return x_top_bits(); }
    void set_layer_bits(uint8_t bits) const { set_x_top_bits(bits); }
    bool single_layer() const { return pad_single_layer(p_[4]); }
    void set_single_layer(bool on) const { set_flag(PAD_SINGLE_LAYER, on); }
    // Copper layer 1 to 8 of a single-layer pad; 0 for a pad on all layers.
    uint8_t copper_layer() const { return single_layer() ? uint8_t(layer_bits() + 1) : 0; }
    // Puts the pad on one copper layer (1 to 8), or on all layers (0): then
    // the x word's top bits are left as they were.
    void set_copper_layer(uint8_t layer) const {
        if (layer == 0) {
            set_single_layer(false);
        } else {
            set_layer_bits(uint8_t(layer - 1));
            set_single_layer(true);
        }
    }

    uint8_t variant() const { return pad_variant(p_[4]); }
    void set_variant(uint8_t v) const { p_[4] = uint8_t((p_[4] & ~PAD_VARIANT_MASK) | (v & PAD_VARIANT_MASK)); }
    bool mark_c() const { return pad_mark_c(p_[4]); }
    void set_mark_c(bool on) const { set_flag(PAD_MARK_C, on); }
    bool mark_o() const { return pad_mark_o(p_[4]); }
    void set_mark_o(bool on) const { set_flag(PAD_MARK_O, on); }

    // Width index 0 to 15: y bits 13-15 are its bits 3-1, flags bit 7 its bit 0.
    uint8_t width_index() const { return uint8_t((y_top_bits() << 1) | ((p_[4] & PAD_WIDTH_BIT0) ? 1 : 0)); }
    void set_width_index(uint8_t w) const {
        set_y_top_bits(uint8_t((w >> 1) & 7));
        set_flag(PAD_WIDTH_BIT0, (w & 1) != 0);
    }

private:
    void set_flag(uint8_t bit, bool on) const { p_[4] = uint8_t(on ? (p_[4] | bit) : (p_[4] & ~bit)); }
};

// ---------------------------------------------------------------------------
// TextRecord: 9 bytes.  +0 x word (bits 13-15: layer bits 3-1), +2 y word
// (bit 15: layer bit 0; bits 13-14 zero), +4 word offset of the characters,
// +6 capacity, +7 length, +8 attribute (bits 0-2 pen code, 3-4 quarter
// turns, 5 mirrored, 6-7 size code).

inline constexpr uint8_t TEXT_PEN_MASK = 0x07;
inline constexpr uint8_t TEXT_ANGLE_MASK = 0x18;
inline constexpr uint8_t TEXT_MIRRORED = 0x20;
inline constexpr uint8_t TEXT_SIZE_MASK = 0xC0;

// Fields of a text attribute byte (also the attribute of a body's text).
inline constexpr uint8_t text_pen_code(uint8_t attr) { return attr & TEXT_PEN_MASK; }
inline constexpr uint8_t text_angle(uint8_t attr) { return uint8_t((attr >> 3) & 3); }
inline constexpr bool text_mirrored(uint8_t attr) { return (attr & TEXT_MIRRORED) != 0; }
inline constexpr uint8_t text_size_code(uint8_t attr) { return uint8_t(attr >> 6); }
inline constexpr uint8_t text_attribute(uint8_t pen, uint8_t angle, bool mirrored, uint8_t size_code) {
    return uint8_t((pen & 7) | ((angle & 3) << 3) | (mirrored ? TEXT_MIRRORED : 0) | ((size_code & 3) << 6));
}

class TextRecord : public PositionRecord {
public:
    static constexpr uint16_t SIZE = 9;
    using PositionRecord::PositionRecord;

    // Layer 0 to 9: x bits 13-15 are its bits 3-1, y bit 15 its bit 0.
    uint8_t layer() const { return uint8_t((x_top_bits() << 1) | (y_word() >> 15)); }
    void set_layer(uint8_t layer) const {
        set_x_top_bits(uint8_t((layer >> 1) & 7));
        set_y_word(uint16_t((y_word() & 0x7FFF) | ((layer & 1) << 15)));
    }

    uint16_t chars() const { return word_at(4); }
    void set_chars(uint16_t offset) const { set_word_at(4, offset); }
    uint8_t capacity() const { return p_[6]; }
    void set_capacity(uint8_t v) const { p_[6] = v; }
    uint8_t length() const { return p_[7]; }
    void set_length(uint8_t v) const { p_[7] = v; }

    uint8_t attribute() const { return p_[8]; }
    void set_attribute(uint8_t a) const { p_[8] = a; }
    uint8_t pen_code() const { return text_pen_code(p_[8]); }
    uint8_t angle() const { return text_angle(p_[8]); }
    bool mirrored() const { return text_mirrored(p_[8]); }
    uint8_t size_code() const { return text_size_code(p_[8]); }
};

// ---------------------------------------------------------------------------
// SymbolRecord: 11 bytes.  +0 x word (bits 13-15: layer - 1), +2 y word
// (bits 13-15 zero; like every position word, read without them), +4 word
// definition row (1-based), +6 word offset of the symbol text, +8 capacity
// (at least 1), +9 length, +10 orientation (bits 0-1 quarter turns, bit 2
// mirrored).

inline constexpr uint8_t ORIENT_TURNS_MASK = 0x03;
inline constexpr uint8_t ORIENT_MIRRORED = 0x04;

class SymbolRecord : public PositionRecord {
public:
    static constexpr uint16_t SIZE = 11;
    using PositionRecord::PositionRecord;

    // Layer 1 to 8, kept as layer - 1 in x bits 13-15.
    uint8_t layer_bits() const { return x_top_bits(); }
    void set_layer_bits(uint8_t bits) const { set_x_top_bits(bits); }
    uint8_t layer() const { return uint8_t(layer_bits() + 1); }
    void set_layer(uint8_t layer) const { set_layer_bits(uint8_t(layer - 1)); }

    uint16_t definition() const { return word_at(4); }
    void set_definition(uint16_t row) const { set_word_at(4, row); }
    uint16_t text() const { return word_at(6); }
    void set_text(uint16_t offset) const { set_word_at(6, offset); }
    uint8_t capacity() const { return p_[8]; }
    void set_capacity(uint8_t v) const { p_[8] = v; }
    uint8_t length() const { return p_[9]; }
    void set_length(uint8_t v) const { p_[9] = v; }

    uint8_t orientation() const { return p_[10]; }
    void set_orientation(uint8_t o) const { p_[10] = o; }
    uint8_t turns() const { return uint8_t(p_[10] & ORIENT_TURNS_MASK); }
    bool mirrored() const { return (p_[10] & ORIENT_MIRRORED) != 0; }
};

inline constexpr uint8_t symbol_orientation(uint8_t turns, bool mirrored) {
    return uint8_t((turns & ORIENT_TURNS_MASK) | (mirrored ? ORIENT_MIRRORED : 0));
}

// ---------------------------------------------------------------------------
// Symbol definition bodies.  Offsets from the start of the body, words
// little-endian, coordinates signed and relative to the symbol origin.
// A body is a header, T tracks, X texts and P pins with nothing between.

inline constexpr uint16_t DEFINITION_HEADER_SIZE = 8;
inline constexpr uint16_t DEFINITION_PAD_SIZE = 7;
inline constexpr uint8_t DEFINITION_MAX_SEGMENTS = 254;
inline constexpr uint8_t DEFINITION_MAX_TEXT_LENGTH = 250;

// Layer flag of a body's track or text: 0 upper silk, otherwise lower silk.
inline constexpr uint8_t definition_flag_layer(uint8_t flag) { return flag == 0 ? 0 : 9; }

// Size in bytes of a track of n segments and of a text of L characters.
inline constexpr size_t definition_track_size(uint8_t segments) { return 2 + 5 * (size_t(segments) + 1); }
inline constexpr size_t definition_text_size(uint8_t length) { return 7 + size_t(length); }

// DefinitionBodyHeader: +0 T tracks, +2 X texts, +4 P pins, +6 offset of the
// first pin.
class DefinitionBodyHeader : public RecordView {
public:
    static constexpr uint16_t SIZE = DEFINITION_HEADER_SIZE;
    using RecordView::RecordView;

    uint16_t track_count() const { return word_at(0); }
    void set_track_count(uint16_t v) const { set_word_at(0, v); }
    uint16_t text_count() const { return word_at(2); }
    void set_text_count(uint16_t v) const { set_word_at(2, v); }
    uint16_t pad_count() const { return word_at(4); }
    void set_pad_count(uint16_t v) const { set_word_at(4, v); }
    uint16_t pad_offset() const { return word_at(6); }
    void set_pad_offset(uint16_t v) const { set_word_at(6, v); }

    // The first track, right after the header.
    uint8_t* first_part() const { return p_ + SIZE; }
    uint8_t* first_pad() const { return p_ + pad_offset(); }
};

// DefinitionTrack: +0 segments n, +1 layer flag, then n + 1 points of 5
// bytes: x, y (signed words) and the half-width of the segment that starts
// at the point.
class DefinitionTrack : public RecordView {
public:
    using RecordView::RecordView;

    uint8_t segments() const { return p_[0]; }
    void set_segments(uint8_t n) const { p_[0] = n; }
    unsigned point_count() const { return unsigned(p_[0]) + 1; }
    uint8_t layer_flag() const { return p_[1]; }
    void set_layer_flag(uint8_t f) const { p_[1] = f; }
    uint8_t layer() const { return definition_flag_layer(p_[1]); }

    int16_t point_x(unsigned k) const { return signed_at(2 + 5 * k); }
    void set_point_x(unsigned k, int16_t v) const { set_signed_at(2 + 5 * k, v); }
    int16_t point_y(unsigned k) const { return signed_at(4 + 5 * k); }
    void set_point_y(unsigned k, int16_t v) const { set_signed_at(4 + 5 * k, v); }
    uint8_t half_width(unsigned k) const { return p_[6 + 5 * k]; }
    void set_half_width(unsigned k, uint8_t v) const { p_[6 + 5 * k] = v; }

    size_t size() const { return definition_track_size(p_[0]); }
    uint8_t* next() const { return p_ + size(); }
};

// DefinitionText: +0 length L, +1 x, +3 y (signed words), +5 attribute (as a
// text record's), +6 layer flag, +7 the L characters.
class DefinitionText : public BodyPointView<1> {
public:
    using BodyPointView::BodyPointView;

    uint8_t length() const { return p_[0]; }
    void set_length(uint8_t v) const { p_[0] = v; }
    uint8_t attribute() const { return p_[5]; }
    void set_attribute(uint8_t a) const { p_[5] = a; }
    uint8_t layer_flag() const { return p_[6]; }
    void set_layer_flag(uint8_t f) const { p_[6] = f; }
    uint8_t layer() const { return definition_flag_layer(p_[6]); }
    uint8_t* chars() const { return p_ + 7; }

    size_t size() const { return definition_text_size(p_[0]); }
    uint8_t* next() const { return p_ + size(); }
};

// DefinitionPad (a pin): +0 x, +2 y (signed words), +4 flags (bits 0-3
// variant, 4 mark C: not drawn, 5 mark O, 6 single layer), +5 outside
// half-size, +6 hole half-size.
class DefinitionPad : public BodyPointView<0> {
public:
    static constexpr uint16_t SIZE = DEFINITION_PAD_SIZE;
    using BodyPointView::BodyPointView;

    uint8_t flags() const { return p_[4]; }
    void set_flags(uint8_t f) const { p_[4] = f; }
    uint8_t variant() const { return pad_variant(p_[4]); }
    bool mark_c() const { return pad_mark_c(p_[4]); }
    bool mark_o() const { return pad_mark_o(p_[4]); }
    bool single_layer() const { return pad_single_layer(p_[4]); }
    uint8_t outside_size() const { return p_[5]; }
    void set_outside_size(uint8_t v) const { p_[5] = v; }
    uint8_t hole_size() const { return p_[6]; }
    void set_hole_size(uint8_t v) const { p_[6] = v; }

    uint8_t* next() const { return p_ + SIZE; }
};
