// Writing a design file, and putting it in place of the old one without
// ever leaving the disk with neither the old nor the new version.
#include <cstring>

#include "database/definitions.h"
#include "filing/design_file.h"
#include "filing/filing.h"
#include "filing/shared_operations.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr FileResult DISK_PROBLEM = 43;
constexpr FileResult DISK_FULL = 28;

constexpr uint16_t SAVE_ALARM_LOW = 0x0C00;
constexpr uint16_t SAVE_ALARM_HIGH = 0x0700;
constexpr uint8_t SAVE_ALARM_UNITS = 5;
constexpr int SAVE_ALARM_PAIRS = 5;

// Writes go through a buffer, so that records narrowed one by one reach
// DOS in few calls.
struct Writer {
    uint16_t handle;
    FileResult result = FILE_OK;
    uint16_t fill = 0;
    uint8_t buffer[4096];

    void flush() {
        if (result != FILE_OK || fill == 0) {
            fill = 0;
            return;
        }
        const pc::DosResult r = pc::dos.write(handle, buffer, fill);
        if (!r.ok) result = DISK_PROBLEM;
        else if (r.ax != fill) result = DISK_FULL;
        fill = 0;
    }
    void put(const void* data, uint32_t count) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        if (count >= sizeof buffer) {
            flush();
            while (count > 0 && result == FILE_OK) {
                const uint16_t part = uint16_t(count > 0xF000 ? 0xF000 : count);
                const pc::DosResult r = pc::dos.write(handle, p, part);
                if (!r.ok) result = DISK_PROBLEM;
                else if (r.ax != part) result = DISK_FULL;
                p += part;
                count -= part;
            }
            return;
        }
        if (fill + count > sizeof buffer) flush();
        std::memcpy(buffer + fill, p, count);
        fill = uint16_t(fill + count);
    }
    void put_byte(uint8_t v) { put(&v, 1); }
};

Writer writer;

void write_sections(Writer& w) {
    w.put(DESIGN_FILE_SIGNATURE, sizeof DESIGN_FILE_SIGNATURE);
    uint8_t header[DesignFileHeader::SIZE];
    DesignFileHeader(header).set(db.track_count, db.pad_count, db.text_count, db.symbol_count,
                                 db.definition_count, filing.design_header_word5);
    w.put(header, sizeof header);
    for (uint16_t t = 1; t <= db.track_count; ++t) w.put_byte(track_entry(t).count());
    w.put(db.pad_area, uint32_t(db.pad_count) * PadRecord::SIZE);
    for (uint16_t t = 1; t <= db.text_count; ++t) {
        const TextRecord r = text_record(t);
        uint8_t bytes[DesignFileText::SIZE];
        const DesignFileText f(bytes);
        f.set_x_word(r.x_word());
        f.set_y_word(r.y_word());
        f.set_length(r.length());
        f.set_attribute(r.attribute());
        w.put(bytes, sizeof bytes);
    }
    for (uint16_t s = 1; s <= db.symbol_count; ++s) {
        const SymbolRecord r = symbol_record(s);
        uint8_t bytes[DesignFileSymbol::SIZE];
        const DesignFileSymbol f(bytes);
        f.set_x_word(r.x_word());
        f.set_y_word(r.y_word());
        f.set_definition(r.definition());
        f.set_length(r.length());
        f.set_orientation(r.orientation());
        w.put(bytes, sizeof bytes);
    }
    // The data runs: the areas are packed in list order, so each section is
    // the used part of its area; a block with room to spare is written by
    // its contents only.
    for (uint16_t t = 1; t <= db.track_count; ++t) {
        const TrackIndexEntry e = track_entry(t);
        w.put(db.track_point_area + e.first_point(), uint32_t(e.count()) * TrackPoint::SIZE);
    }
    for (uint16_t t = 1; t <= db.text_count; ++t) {
        const TextRecord r = text_record(t);
        w.put(text_chars(r), r.length());
    }
    for (uint16_t s = 1; s <= db.symbol_count; ++s) {
        const SymbolRecord r = symbol_record(s);
        w.put(symbol_text_chars(r), r.length() > 0 ? r.length() : 1);
    }
    for (uint16_t n = 1; n <= db.definition_count; ++n) {
        const uint16_t length = definition_body_length(n);
        uint8_t bytes[DefinitionHeader::SIZE];
        const DefinitionHeader h(bytes);
        std::memcpy(h.name(), definition_row(n).name, SYMBOL_NAME_LENGTH);
        h.set_body_length(length);
        w.put(bytes, sizeof bytes);
        w.put(definition_body(n), length);
    }
    w.put(&settings.user_defaults.drawing_defaults, sizeof(DrawingDefaults));
    w.flush();
}

// The design name with another extension.
void name_variant(int mask, char* out) {
    uint8_t length = 0;
    bool too_long = false;
    if (!name_with_extension(filing.design_file_name, filing.design_file_name_length,
                             mask_extension(mask), out, length, too_long))
        out[0] = '\0';
}

bool exists(const char* name) {
    const pc::DosResult r = pc::dos.open(name, pc::DOS_OPEN_READ);
    if (!r.ok) return false;
    pc::dos.close(r.ax);
    return true;
}

} // namespace

FileResult write_design_file(const char* name) {
    const pc::DosResult created = pc::dos.create(name, 0);
    if (!created.ok) return DISK_PROBLEM;
    writer.handle = created.ax;
    writer.result = FILE_OK;
    writer.fill = 0;
    write_sections(writer);
    const bool closed = pc::dos.close(created.ax).ok;
    FileResult r = writer.result;
    if (r == FILE_OK && !closed) r = DISK_PROBLEM;
    if (r != FILE_OK) pc::dos.remove(name);
    return r;
}

void report_save_failure() {
    show_message(28);
    for (int i = 0; i < SAVE_ALARM_PAIRS; ++i) {
        play_tone(SAVE_ALARM_LOW, SAVE_ALARM_UNITS);
        play_tone(SAVE_ALARM_HIGH, SAVE_ALARM_UNITS);
    }
    show_message(93);
    for (int i = 0; i < SAVE_ALARM_PAIRS; ++i) {
        play_tone(SAVE_ALARM_LOW, SAVE_ALARM_UNITS);
        play_tone(SAVE_ALARM_HIGH, SAVE_ALARM_UNITS);
    }
}

namespace {

// The new file, complete under the temporary name, takes the design
// name; the old design file becomes the backup and the old backup goes.
// Every step that fails puts back the names changed before it.
bool put_new_file_in_place(const char* design, const char* temporary, const char* backup,
                           const char* staged) {
    pc::dos.remove(staged);
    const bool had_backup = exists(backup);
    if (had_backup && !pc::dos.rename(backup, staged).ok) return false;
    const bool had_design = exists(design);
    if (had_design && !pc::dos.rename(design, backup).ok) {
        if (had_backup) pc::dos.rename(staged, backup);
        return false;
    }
    if (!pc::dos.rename(temporary, design).ok) {
        if (had_design) pc::dos.rename(backup, design);
        if (had_backup) pc::dos.rename(staged, backup);
        return false;
    }
    if (had_backup) pc::dos.remove(staged);
    return true;
}

} // namespace

FileResult store_design_file() {
    char temporary[FILE_NAME_SIZE];
    char backup[FILE_NAME_SIZE];
    char staged[FILE_NAME_SIZE];
    name_variant(MASK_TEMPORARY, temporary);
    name_variant(MASK_BACKUP, backup);
    name_variant(MASK_ALTERNATE_TEMPORARY, staged);

    const FileResult r = write_design_file(temporary);
    if (r != FILE_OK) return r;
    if (!put_new_file_in_place(filing.design_file_name, temporary, backup, staged)) {
        pc::dos.remove(temporary);
        return DISK_PROBLEM;
    }
    return FILE_OK;
}

bool save_design_file() {
    purge_orphan_definitions();
    compact_design_areas();
    if (!prompt_design_file_name()) return false;
    const FileResult r = store_design_file();
    if (r == DISK_FULL) {
        report_save_failure();
        return false;
    }
    if (r != FILE_OK) {
        show_message(r);
        return false;
    }
    shell.design_modified = 0;
    return true;
}
