// Reading a design file: every record and data block goes straight into
// the free space of its area past the used end, and only when the whole
// file has been read and checked are the used ends and counts advanced.
#include <cstring>

#include "database/definitions.h"
#include "editors/item_defaults.h"
#include "filing/design_file.h"
#include "filing/filing.h"
#include "filing/shared_operations.h"
#include "settings/settings.h"
#include "ui/ui.h"

namespace {

constexpr FileResult DISK_PROBLEM = 43;
constexpr FileResult NOT_VALID = 27;
constexpr FileResult MEMORY_FULL = 8;
constexpr FileResult SYMBOL_TABLE_FULL = 47;

// The table row that each definition of the file got, by its 1-based
// position in the file.
uint16_t definition_number_map[MAX_DEFINITIONS + 1];

// A read of exactly count bytes: an error is a disk problem, too few bytes
// a file that is too short.
FileResult read_exact(uint16_t handle, void* buffer, uint16_t count,
                      FileResult when_short = NOT_VALID) {
    const pc::DosResult r = pc::dos.read(handle, buffer, count);
    if (!r.ok) return DISK_PROBLEM;
    return r.ax == count ? FILE_OK : when_short;
}

// Pins and track widths of a body that the drawing code can draw: pad
// shapes A to L, sizes within the circle span tables.  The body's layout
// has been checked already.
bool body_sizes_valid(const uint8_t* body) {
    const uint8_t* base = body;
    DefinitionBodyHeader h(const_cast<uint8_t*>(base));
    const uint8_t* part = h.first_part();
    for (unsigned t = 0; t < h.track_count(); ++t) {
        DefinitionTrack track(const_cast<uint8_t*>(part));
        for (unsigned k = 0; k < track.point_count(); ++k)
            if (track.half_width(k) > BODY_SIZE_MAX) return false;
        part = track.next();
    }
    const uint8_t* pin = h.first_pad();
    for (unsigned p = 0; p < h.pad_count(); ++p, pin += DefinitionPad::SIZE) {
        DefinitionPad pad(const_cast<uint8_t*>(pin));
        if (pad.variant() >= PAD_VARIANT_COUNT || pad.outside_size() > BODY_SIZE_MAX ||
            pad.hole_size() > BODY_SIZE_MAX)
            return false;
    }
    return true;
}

// Where the records and data of this file go until the commit.
struct Staging {
    uint16_t tracks, pads, texts, symbols, definitions, reserved;
    uint32_t track_end, pad_end, text_end, symbol_end;   // record write positions
    uint32_t point_end, char_end, symbol_text_end;       // staged data ends
    uint32_t point_sum, char_sum, symbol_text_sum;       // bytes of each data section
    uint32_t file_length;
    DrawingDefaults drawing_defaults;
};

FileResult read_header(uint16_t handle, Staging& s) {
    uint8_t signature[4];
    FileResult r = read_exact(handle, signature, sizeof signature);
    if (r != FILE_OK) return r;
    if (std::memcmp(signature, DESIGN_FILE_SIGNATURE, sizeof signature) != 0) return NOT_VALID;
    uint8_t bytes[DesignFileHeader::SIZE];
    r = read_exact(handle, bytes, sizeof bytes);
    if (r != FILE_OK) return r;
    const DesignFileHeader header(bytes);
    s.tracks = header.tracks();
    s.pads = header.pads();
    s.texts = header.texts();
    s.symbols = header.symbols();
    s.definitions = header.definitions();
    s.reserved = header.reserved();
    return FILE_OK;
}

// More definitions than the table has rows, or symbols with no definition
// to use, break the format.
FileResult check_definition_count(const Staging& s) {
    if (s.definitions > MAX_DEFINITIONS) return NOT_VALID;
    if (s.symbols > 0 && s.definitions == 0) return NOT_VALID;
    return FILE_OK;
}

FileResult check_record_room(const Staging& s) {
    if (uint32_t(s.tracks) * TrackIndexEntry::SIZE > track_index_area().free_bytes() ||
        uint32_t(s.pads) * PadRecord::SIZE > pad_area().free_bytes() ||
        uint32_t(s.texts) * TextRecord::SIZE > text_record_area().free_bytes() ||
        uint32_t(s.symbols) * SymbolRecord::SIZE > symbol_record_area().free_bytes())
        return MEMORY_FULL;
    return FILE_OK;
}

// Sections 1, 3 and 4 are each read with one read into the free space of
// their record area, at the distance from the write position where every
// file record can be widened in place into its memory record, front to
// back, without reaching a file record not yet widened.  Records are taken
// in file order, and a section that the file cuts short counts as short
// only after its complete records, so every file meets the same refusal as
// it would record by record.
struct SectionRead {
    FileResult result;
    uint16_t records;   // complete records read
};

SectionRead read_section(uint16_t handle, uint8_t* at, uint16_t count, uint16_t file_size) {
    if (count == 0) return {FILE_OK, 0};
    const uint32_t bytes = uint32_t(count) * file_size;
    const pc::DosResult r = pc::dos.read(handle, at, uint16_t(bytes));
    if (!r.ok) return {DISK_PROBLEM, 0};
    return {r.ax == bytes ? FILE_OK : NOT_VALID, uint16_t(r.ax / file_size)};
}

FileResult read_tracks(uint16_t handle, Staging& s) {
    uint8_t* entries = db.track_index_area + s.track_end;
    const uint8_t* counts = entries + 3 * uint32_t(s.tracks);
    const SectionRead read = read_section(handle, const_cast<uint8_t*>(counts), s.tracks, 1);
    if (read.result == DISK_PROBLEM) return DISK_PROBLEM;
    for (uint16_t t = 0; t < read.records; ++t) {
        const uint8_t n = counts[t];
        TrackIndexEntry e(entries + t * TrackIndexEntry::SIZE);
        e.set_first_point(uint16_t(s.point_end));
        e.set_capacity(n);
        e.set_count(n);
        s.track_end += TrackIndexEntry::SIZE;
        s.point_sum += n;
        s.point_end += uint32_t(n) * TrackPoint::SIZE;
        if (s.point_end > track_points_limit) return MEMORY_FULL;
    }
    return read.result;
}

FileResult read_pads(uint16_t handle, Staging& s) {
    if (s.pads == 0) return FILE_OK;
    uint8_t* at = db.pad_area + s.pad_end;
    const FileResult r = read_exact(handle, at, uint16_t(s.pads * PadRecord::SIZE));
    if (r != FILE_OK) return r;
    for (uint16_t p = 0; p < s.pads; ++p)
        if (PadRecord(at + p * PadRecord::SIZE).variant() >= PAD_VARIANT_COUNT) return NOT_VALID;
    s.pad_end += uint32_t(s.pads) * PadRecord::SIZE;
    return FILE_OK;
}

FileResult read_texts(uint16_t handle, Staging& s) {
    uint8_t* records = db.text_record_area + s.text_end;
    uint8_t* file = records + 3 * uint32_t(s.texts);
    const SectionRead read = read_section(handle, file, s.texts, DesignFileText::SIZE);
    if (read.result == DISK_PROBLEM) return DISK_PROBLEM;
    for (uint16_t t = 0; t < read.records; ++t) {
        const DesignFileText f(file + t * DesignFileText::SIZE);
        const uint16_t x_word = f.x_word();
        const uint16_t y_word = f.y_word();
        const uint8_t length = f.length();
        const uint8_t attribute = f.attribute();
        if (length > MAX_ITEM_TEXT_LENGTH) return NOT_VALID;
        TextRecord rec(records + t * TextRecord::SIZE);
        rec.set_x_word(x_word);
        rec.set_y_word(y_word);
        rec.set_chars(uint16_t(s.char_end));
        rec.set_capacity(length);
        rec.set_length(length);
        rec.set_attribute(attribute);
        s.text_end += TextRecord::SIZE;
        s.char_sum += length;
        s.char_end += length;
        if (s.char_end > text_chars_limit) return MEMORY_FULL;
    }
    return read.result;
}

FileResult read_symbols(uint16_t handle, Staging& s) {
    uint8_t* records = db.symbol_record_area + s.symbol_end;
    uint8_t* file = records + 3 * uint32_t(s.symbols);
    const SectionRead read = read_section(handle, file, s.symbols, DesignFileSymbol::SIZE);
    if (read.result == DISK_PROBLEM) return DISK_PROBLEM;
    for (uint16_t n = 0; n < read.records; ++n) {
        const DesignFileSymbol f(file + n * DesignFileSymbol::SIZE);
        const uint16_t x_word = f.x_word();
        const uint16_t y_word = f.y_word();
        const uint16_t definition = f.definition();
        const uint8_t length = f.length();
        const uint8_t orientation = f.orientation();
        if (definition < 1 || definition > s.definitions) return NOT_VALID;
        if (length > MAX_ITEM_TEXT_LENGTH) return NOT_VALID;
        const uint8_t capacity = length > 0 ? length : 1;
        SymbolRecord rec(records + n * SymbolRecord::SIZE);
        rec.set_x_word(x_word);
        rec.set_y_word(y_word);
        rec.set_definition(definition);
        rec.set_text(uint16_t(s.symbol_text_end));
        rec.set_capacity(capacity);
        rec.set_length(length);
        rec.set_orientation(orientation);
        s.symbol_end += SymbolRecord::SIZE;
        s.symbol_text_sum += capacity;
        s.symbol_text_end += capacity;
        if (s.symbol_text_end > symbol_text_limit) return MEMORY_FULL;
    }
    return read.result;
}

FileResult read_data_section(uint16_t handle, uint8_t* at, uint32_t count) {
    if (count == 0) return FILE_OK;
    return read_exact(handle, at, uint16_t(count));
}

FileResult read_definitions(uint16_t handle, Staging& s) {
    for (uint16_t k = 1; k <= s.definitions; ++k) {
        uint8_t bytes[DefinitionHeader::SIZE];
        FileResult r = read_exact(handle, bytes, sizeof bytes);
        if (r != FILE_OK) return r;
        const DefinitionHeader header(bytes);
        std::memcpy(db.symbol_name_key, header.name(), SYMBOL_NAME_LENGTH);
        const uint16_t length = header.body_length();
        uint16_t row = 0;
        if (!find_or_add_definition_name(row)) return SYMBOL_TABLE_FULL;
        if (row <= db.definition_count) {
            // Known by name: the copy in memory stays.
            uint32_t position = 0;
            if (!pc::dos.seek(handle, pc::DOS_SEEK_CUR, length, &position).ok) return DISK_PROBLEM;
            // A body skipped past the end of the file is a file too short.
            if (position > s.file_length) return NOT_VALID;
        } else {
            if (!definition_area().has_room(length)) return SYMBOL_TABLE_FULL;
            r = read_data_section(handle, definition_area().used_end(), length);
            if (r != FILE_OK) return r;
            if (!check_definition_body(definition_area().used_end(), length) ||
                !body_sizes_valid(definition_area().used_end()))
                return NOT_VALID;
            const BodyLoad loaded = commit_definition_body(row, length);
            if (loaded == BodyLoad::no_room) return SYMBOL_TABLE_FULL;
            if (loaded != BodyLoad::loaded) return NOT_VALID;
            ++db.definition_count;
        }
        definition_number_map[k] = row;
    }
    // The staged symbols now name their rows.
    for (uint32_t at = db.symbol_records_used; at < s.symbol_end; at += SymbolRecord::SIZE) {
        SymbolRecord rec(db.symbol_record_area + at);
        rec.set_definition(definition_number_map[rec.definition()]);
    }
    return FILE_OK;
}

FileResult read_drawing_defaults(uint16_t handle, Staging& s) {
    FileResult r = read_exact(handle, &s.drawing_defaults, sizeof(DrawingDefaults), DISK_PROBLEM);
    if (r != FILE_OK) return r;
    const uint8_t* v = s.drawing_defaults.track_widths;
    for (size_t i = 0; i < sizeof(DrawingDefaults); ++i)
        if (v[i] > DRAWING_DEFAULT_MAX) return NOT_VALID;
    return FILE_OK;
}

void commit(const Staging& s) {
    db.track_points_used = uint16_t(s.point_end);
    db.text_chars_used = uint16_t(s.char_end);
    db.symbol_text_used = uint16_t(s.symbol_text_end);
    db.track_count = uint16_t(db.track_count + s.tracks);
    db.pad_count = uint16_t(db.pad_count + s.pads);
    db.text_count = uint16_t(db.text_count + s.texts);
    db.symbol_count = uint16_t(db.symbol_count + s.symbols);
    filing.design_header_word5 = s.reserved;
    db.track_index_used = uint16_t(s.track_end);
    db.pads_used = uint16_t(s.pad_end);
    db.text_records_used = uint16_t(s.text_end);
    db.symbol_records_used = uint16_t(s.symbol_end);
    settings.user_defaults.drawing_defaults = s.drawing_defaults;
}

FileResult read_open_file(uint16_t handle) {
    Staging s{};
    uint32_t start = 0;
    if (!pc::dos.seek(handle, pc::DOS_SEEK_END, 0, &s.file_length).ok ||
        !pc::dos.seek(handle, pc::DOS_SEEK_SET, 0, &start).ok)
        return DISK_PROBLEM;
    FileResult r = read_header(handle, s);
    if (r != FILE_OK) return r;
    if ((r = check_record_room(s)) != FILE_OK) return r;
    if ((r = check_definition_count(s)) != FILE_OK) return r;
    s.track_end = db.track_index_used;
    s.pad_end = db.pads_used;
    s.text_end = db.text_records_used;
    s.symbol_end = db.symbol_records_used;
    s.point_end = db.track_points_used;
    s.char_end = db.text_chars_used;
    s.symbol_text_end = db.symbol_text_used;
    if ((r = read_tracks(handle, s)) != FILE_OK) return r;
    if ((r = read_pads(handle, s)) != FILE_OK) return r;
    if ((r = read_texts(handle, s)) != FILE_OK) return r;
    if ((r = read_symbols(handle, s)) != FILE_OK) return r;
    if ((r = read_data_section(handle, track_point_area().used_end(), s.point_sum * TrackPoint::SIZE)) != FILE_OK)
        return r;
    if ((r = read_data_section(handle, text_char_area().used_end(), s.char_sum)) != FILE_OK) return r;
    if ((r = read_data_section(handle, symbol_text_area().used_end(), s.symbol_text_sum)) != FILE_OK)
        return r;
    if ((r = read_definitions(handle, s)) != FILE_OK) return r;
    if ((r = read_drawing_defaults(handle, s)) != FILE_OK) return r;
    pc::dos.close(handle);
    commit(s);
    return FILE_OK;
}

} // namespace

FileResult read_design_file(const char* name) {
    const pc::DosResult opened = pc::dos.open(name, pc::DOS_OPEN_READ);
    FileResult r = FILE_OK;
    if (!opened.ok) {
        r = opened.ax == pc::DOS_FILE_NOT_FOUND ? 24 : opened.ax == pc::DOS_ACCESS_DENIED ? 25 : DISK_PROBLEM;
    } else {
        r = read_open_file(opened.ax);
        if (r != FILE_OK) pc::dos.close(opened.ax);
    }
    if (r == FILE_OK) {
        unmark_all_pads();
        return FILE_OK;
    }
    pc::disk_bios.reset(0);
    purge_orphan_definitions();
    return r;
}

void unmark_all_pads() {
    if (db.pad_count == 0) return;
    for (uint16_t n = 1; n <= db.pad_count; ++n) {
        PadRecord p = pad_record(n);
        p.set_flags(uint8_t(p.flags() & ~PAD_MARK_C));
    }
    item_defaults.pad_default_flags = uint8_t(item_defaults.pad_default_flags & ~PAD_MARK_C);
}

bool load_design_file() {
    purge_orphan_definitions();
    compact_design_areas();
    if (!prompt_design_file_name()) return false;
    apply_design_extension();
    const FileResult r = read_design_file(filing.design_file_name);
    if (r != FILE_OK) {
        show_message(r);
        return false;
    }
    redraw_all();
    return true;
}
