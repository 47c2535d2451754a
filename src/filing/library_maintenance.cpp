// Creating an empty library, Erase Item and Add to Lib.
#include <cstring>

#include "database/definitions.h"
#include "editors/track_editor.h"
#include "filing/filing.h"
#include "filing/library_files.h"
#include "filing/library_maintenance.h"
#include "filing/shared_operations.h"
#include "pc/dos.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr FileResult DISK_FULL = 28;
constexpr FileResult NOT_VALID = 27;
constexpr FileResult DISK_PROBLEM = 43;
constexpr uint8_t MESSAGE_CREATE_LIBRARY = 48;
constexpr uint8_t MESSAGE_DUPLICATE_NAME = 53;
constexpr uint8_t MESSAGE_LIBRARY_FULL = 54;
constexpr uint8_t MESSAGE_NESTED_SYMBOLS = 55;
constexpr uint8_t MESSAGE_NO_ENTRIES = 81;
constexpr uint8_t MESSAGE_CONFIRM_DELETE = 82;
constexpr uint8_t MESSAGE_SYMBOL_ABSENT = 83;

// The zeroed directory of a new library goes out in pieces of this size.
constexpr uint16_t EMPTY_DIRECTORY_PIECE = 250;

// The library name, then the symbol name; true when both were given.  The
// status line is refreshed after them either way.
bool prompt_library_and_symbol() {
    const bool given = prompt_library_name() && prompt_symbol_name();
    update_status_line();
    return given;
}

// -- Erase Item ---------------------------------------------------------

// The bodies of every row of the open library `handle` (header `old`) but
// row k, copied to the new version in directory order from 4008, a run of
// adjacent bodies in one move; their rows follow with their new offsets,
// the rows after k one row up.  The row that was N keeps its old contents
// and is no longer counted.  `header` gets the new header.
FileResult copy_bodies_without(uint16_t handle, const LibraryHeader& old, uint16_t k, NewLibrary& file,
                               LibraryHeader& header) {
    uint32_t run_source = 0;
    uint32_t run_length = 0;
    uint32_t run_destination = LIBRARY_DATA_START;
    uint32_t next = LIBRARY_DATA_START;
    for (uint16_t r = 1; r <= old.entry_count; ++r) {
        if (r == k) continue;
        const uint16_t first = directory_first(r);
        const uint32_t length = uint32_t(directory_last(r)) - first + 1;
        if (run_length > 0 && first != run_source + run_length) {
            const FileResult moved = move_library_tail(handle, run_source, file.handle, run_destination, run_length);
            if (moved != FILE_OK) return moved;
            run_length = 0;
        }
        if (run_length == 0) {
            run_source = first;
            run_destination = next;
        }
        run_length += length;
        const uint16_t row = r < k ? r : uint16_t(r - 1);
        std::memmove(directory_row(row), directory_row(r), LIBRARY_ENTRY_SIZE);
        set_directory_offsets(row, uint16_t(next), uint16_t(next + length - 1));
        next += length;
    }
    if (run_length > 0) {
        const FileResult moved = move_library_tail(handle, run_source, file.handle, run_destination, run_length);
        if (moved != FILE_OK) return moved;
    }
    header = {uint16_t(old.entry_count - 1), uint16_t(next)};
    return FILE_OK;
}

// Where the bodies of every row but k end in the new version; beyond a
// word only when rows share their bytes.
uint32_t next_free_without(const LibraryHeader& old, uint16_t k) {
    uint32_t next = LIBRARY_DATA_START;
    for (uint16_t r = 1; r <= old.entry_count; ++r)
        if (r != k) next += uint32_t(directory_last(r)) - directory_first(r) + 1;
    return next;
}

// -- Add to Lib ---------------------------------------------------------

// Relative coordinates of a 13-bit design position against the user
// origin, as signed words.
int16_t relative_x(uint16_t x) { return int16_t(x - uint16_t(shell.origin_x)); }
int16_t relative_y(uint16_t y) { return int16_t(y - uint16_t(shell.origin_y)); }

uint8_t silk_flag(uint8_t layer) { return layer == LAYER_SILK_LOWER ? 1 : 0; }

// The half-width of a track width code; codes above 7 name no width.
uint8_t track_half_width(uint8_t code) {
    const DrawingDefaults& d = settings.user_defaults.drawing_defaults;
    return code < sizeof d.track_widths ? d.track_widths[code] : 0;
}

// The tracks that go into the body: those with at least one point.
uint16_t body_track_count() {
    uint16_t n = 0;
    for (uint16_t t = 1; t <= db.track_count; ++t)
        if (track_entry(t).count() > 0) ++n;
    return n;
}

uint32_t body_parts_size() {
    uint32_t size = DEFINITION_HEADER_SIZE;
    for (uint16_t t = 1; t <= db.track_count; ++t) {
        const uint8_t points = track_entry(t).count();
        if (points > 0) size += definition_track_size(uint8_t(points - 1));
    }
    for (uint16_t t = 1; t <= db.text_count; ++t) size += definition_text_size(text_record(t).length());
    return size;
}

// The body goes out through the work buffer, written at the new version's
// next free offset and on.
struct BodyWriter {
    NewLibrary& file;
    uint32_t at;
    FileResult result = FILE_OK;
    uint16_t fill = 0;

    void flush() {
        if (result == FILE_OK && fill > 0) result = write_new_library(file, at, library_maintenance.move_buffer, fill);
        at += fill;
        fill = 0;
    }
    void put(const void* data, size_t count) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        while (count > 0) {
            if (fill == LIBRARY_MOVE_CHUNK) flush();
            const size_t part = count < size_t(LIBRARY_MOVE_CHUNK - fill) ? count : size_t(LIBRARY_MOVE_CHUNK - fill);
            std::memcpy(library_maintenance.move_buffer + fill, p, part);
            fill = uint16_t(fill + part);
            p += part;
            count -= part;
        }
    }
    void put_byte(uint8_t v) { put(&v, 1); }
    void put_word(uint16_t v) {
        uint8_t b[2];
        store_le16(b, v);
        put(b, 2);
    }
};

// The SymbolDefinition of the design: the inverse of the explode, so that
// exploding it with the cursor at the user origin gives back the items.
void write_symbol_body(BodyWriter& out) {
    out.put_word(body_track_count());
    out.put_word(db.text_count);
    out.put_word(db.pad_count);
    out.put_word(uint16_t(body_parts_size()));
    for (uint16_t t = 1; t <= db.track_count; ++t) {
        const TrackIndexEntry e = track_entry(t);
        if (e.count() == 0) continue;
        out.put_byte(uint8_t(e.count() - 1));
        out.put_byte(silk_flag(track_point(e, 0).layer()));
        for (unsigned k = 0; k < e.count(); ++k) {
            const TrackPoint p = track_point(e, k);
            out.put_word(uint16_t(relative_x(p.x())));
            out.put_word(uint16_t(relative_y(p.y())));
            out.put_byte(track_half_width(p.width_code()));
        }
    }
    for (uint16_t n = 1; n <= db.text_count; ++n) {
        const TextRecord r = text_record(n);
        out.put_byte(r.length());
        out.put_word(uint16_t(relative_x(r.x())));
        out.put_word(uint16_t(relative_y(r.y())));
        out.put_byte(r.attribute());
        out.put_byte(silk_flag(r.layer()));
        out.put(text_chars(r), r.length());
    }
    const DrawingDefaults& d = settings.user_defaults.drawing_defaults;
    for (uint16_t n = 1; n <= db.pad_count; ++n) {
        const PadRecord r = pad_record(n);
        out.put_word(uint16_t(relative_x(r.x())));
        out.put_word(uint16_t(relative_y(r.y())));
        out.put_byte(uint8_t(r.flags() & ~PAD_WIDTH_BIT0));
        out.put_byte(d.pad_sizes[r.width_index()]);
        out.put_byte(d.pad_hole_sizes[r.width_index()]);
    }
    out.flush();
}

// The symbol as row N + 1 of the open library `handle` (header `old`):
// the bodies as they are, the new body at the old next free offset, and
// the new row in the directory image.  `header` gets the new header.
FileResult copy_bodies_with_symbol(uint16_t handle, const LibraryHeader& old, uint16_t body_length,
                                   NewLibrary& file, LibraryHeader& header) {
    const FileResult r = move_library_tail(handle, LIBRARY_DATA_START, file.handle, LIBRARY_DATA_START,
                                           uint32_t(old.next_free) - LIBRARY_DATA_START);
    if (r != FILE_OK) return r;
    BodyWriter out{file, old.next_free};
    write_symbol_body(out);
    if (out.result != FILE_OK) return out.result;
    const uint16_t row = uint16_t(old.entry_count + 1);
    std::memcpy(directory_row(row), db.symbol_name_key, SYMBOL_NAME_LENGTH);
    set_directory_offsets(row, old.next_free, uint16_t(old.next_free + body_length - 1));
    header = {row, uint16_t(old.next_free + body_length)};
    return FILE_OK;
}

} // namespace

uint32_t symbol_body_size() { return body_parts_size() + uint32_t(DEFINITION_PAD_SIZE) * db.pad_count; }

bool create_library_file() {
    const pc::DosResult created = pc::dos.create(filing.library_file_name, 0);
    if (!created.ok) {
        show_message(DISK_PROBLEM);
        return false;
    }
    const uint16_t handle = created.ax;
    static constexpr uint8_t zeros[EMPTY_DIRECTORY_PIECE] = {};
    uint8_t header[LIBRARY_HEADER_SIZE];
    std::memcpy(header, LIBRARY_MAGIC, sizeof LIBRARY_MAGIC);
    store_le16(header + 4, 0);
    store_le16(header + 6, LIBRARY_DATA_START);

    FileResult r = FILE_OK;
    auto write = [&](const void* data, uint16_t count) {
        if (r != FILE_OK) return;
        const pc::DosResult w = pc::dos.write(handle, data, count);
        if (!w.ok) r = DISK_PROBLEM;
        else if (w.ax != count) r = DISK_FULL;
    };
    write(header, sizeof header);
    for (uint16_t done = 0; done < LIBRARY_DIRECTORY_SIZE; done = uint16_t(done + EMPTY_DIRECTORY_PIECE))
        write(zeros, EMPTY_DIRECTORY_PIECE);
    write(zeros, 0);  // the file ends here
    if (!pc::dos.close(handle).ok && r == FILE_OK) r = DISK_PROBLEM;
    if (r == FILE_OK) return true;
    pc::dos.remove(filing.library_file_name);
    show_message(r);
    return false;
}

void erase_library_entry() {
    if (!prompt_library_and_symbol()) return;
    uint16_t handle = 0;
    LibraryHeader old{};
    if (open_current_library(true, handle, old) != LibraryOpen::opened) return;
    if (old.entry_count == 0) {
        pc::dos.close(handle);
        show_message(MESSAGE_NO_ENTRIES);
        return;
    }
    const uint16_t k = find_directory_row(old.entry_count);
    if (k == 0) {
        pc::dos.close(handle);
        show_message(MESSAGE_SYMBOL_ABSENT);
        return;
    }
    if (next_free_without(old, k) > LIBRARY_MAX_OFFSET) {
        pc::dos.close(handle);
        show_message(NOT_VALID);
        return;
    }
    show_message(MESSAGE_CONFIRM_DELETE);
    if (!wait_yes_no()) {
        pc::dos.close(handle);
        return;
    }
    NewLibrary file;
    LibraryHeader header{};
    FileResult r = begin_new_library(file);
    if (r == FILE_OK) r = copy_bodies_without(handle, old, k, file, header);
    pc::dos.close(handle);
    if (r == FILE_OK) r = finish_new_library(file, header);
    if (r == FILE_OK) return;
    // Whatever failed, the library is the one that was there before.
    abandon_new_library(file);
    show_message(DISK_PROBLEM);
}

bool add_symbol_to_library() {
    if (db.symbol_count > 0) {
        show_message(MESSAGE_NESTED_SYMBOLS);
        return false;
    }
    if (!prompt_library_and_symbol()) return false;
    uint16_t handle = 0;
    LibraryHeader old{};
    switch (open_current_library(false, handle, old)) {
    case LibraryOpen::opened: break;
    case LibraryOpen::refused: return false;
    case LibraryOpen::missing:
        show_message(MESSAGE_CREATE_LIBRARY);
        if (!wait_yes_no() || !create_library_file()) return false;
        if (open_current_library(true, handle, old) != LibraryOpen::opened) return false;
        break;
    }
    const uint32_t length = symbol_body_size();
    uint8_t refusal = 0;
    if (find_directory_row(old.entry_count) != 0) refusal = MESSAGE_DUPLICATE_NAME;
    else if (old.entry_count >= LIBRARY_DIRECTORY_ENTRIES || length > DEFINITION_AREA_SIZE ||
             old.next_free + length > LIBRARY_MAX_OFFSET)
        refusal = MESSAGE_LIBRARY_FULL;
    if (refusal != 0) {
        pc::dos.close(handle);
        show_message(refusal);
        return false;
    }
    NewLibrary file;
    LibraryHeader header{};
    FileResult r = begin_new_library(file);
    if (r == FILE_OK) r = copy_bodies_with_symbol(handle, old, uint16_t(length), file, header);
    pc::dos.close(handle);
    if (r == FILE_OK) r = finish_new_library(file, header);
    if (r == FILE_OK) return true;
    // The library is the one that was there before.
    abandon_new_library(file);
    show_message(r);
    return false;
}
