// The records of a design file that differ from their memory form: the
// header after the signature, the narrowed text and symbol records, and
// the header of each symbol definition.  Views over bytes, as in
// database/records.h.
#pragma once
#include <cstdint>

#include "database/database.h"
#include "filing/filing.h"

// DesignFileHeader: six words: track count T (low 13 bits), pad count P,
// text count X (low 10 bits), placed-symbol count S, definition count D,
// the reserved word.
class DesignFileHeader : public RecordView {
public:
    static constexpr uint16_t SIZE = DESIGN_FILE_HEADER_SIZE;
    using RecordView::RecordView;

    uint16_t tracks() const { return uint16_t(word_at(0) & TRACK_COUNT_MASK); }
    uint16_t pads() const { return word_at(2); }
    uint16_t texts() const { return uint16_t(word_at(4) & TEXT_COUNT_MASK); }
    uint16_t symbols() const { return word_at(6); }
    uint16_t definitions() const { return word_at(8); }
    uint16_t reserved() const { return word_at(10); }
    void set(uint16_t t, uint16_t p, uint16_t x, uint16_t s, uint16_t d, uint16_t reserved) const {
        set_word_at(0, t);
        set_word_at(2, p);
        set_word_at(4, x);
        set_word_at(6, s);
        set_word_at(8, d);
        set_word_at(10, reserved);
    }
};

// DesignFileText: 6 bytes: the x and y words of a TextRecord, its
// character count and its attribute.
class DesignFileText : public PositionRecord {
public:
    static constexpr uint16_t SIZE = DESIGN_FILE_TEXT_SIZE;
    using PositionRecord::PositionRecord;

    uint8_t length() const { return p_[4]; }
    void set_length(uint8_t v) const { p_[4] = v; }
    uint8_t attribute() const { return p_[5]; }
    void set_attribute(uint8_t a) const { p_[5] = a; }
};

// DesignFileSymbol: 8 bytes: the x, y and definition words of a
// SymbolRecord (the definition as its position in the file's definition
// section), its text length and its orientation.
class DesignFileSymbol : public PositionRecord {
public:
    static constexpr uint16_t SIZE = DESIGN_FILE_SYMBOL_SIZE;
    using PositionRecord::PositionRecord;

    uint16_t definition() const { return word_at(4); }
    void set_definition(uint16_t n) const { set_word_at(4, n); }
    uint8_t length() const { return p_[6]; }
    void set_length(uint8_t v) const { p_[6] = v; }
    uint8_t orientation() const { return p_[7]; }
    void set_orientation(uint8_t o) const { p_[7] = o; }
};

// DefinitionHeader: 14 bytes: the 12-byte symbol name and the body length.
class DefinitionHeader : public RecordView {
public:
    static constexpr uint16_t SIZE = DEFINITION_FILE_HEADER_SIZE;
    using RecordView::RecordView;

    uint8_t* name() const { return p_; }
    uint16_t body_length() const { return word_at(SYMBOL_NAME_LENGTH); }
    void set_body_length(uint16_t v) const { set_word_at(SYMBOL_NAME_LENGTH, v); }
};
