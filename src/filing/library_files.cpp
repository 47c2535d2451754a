// Opening a library to change it, and writing its new version beside it.
#include <cstring>

#include "database/definitions.h"
#include "filing/filing.h"
#include "filing/library_files.h"
#include "filing/library_maintenance.h"
#include "pc/dos.h"
#include "ui/ui.h"

// Changes a symbol library by building a complete new file beside it and swapping the two by
// renames. Opening reads the header and directory, checks them and leaves the directory image in
// library_maintenance, where the row helpers read and alter it. A change then runs from
// begin_new_library through the body writes to finish_new_library, which writes the image and
// header, verifies the file and swaps it in; abandon_new_library cleans up after a failure.
// Results are message numbers, and the first failure is the one returned. The move buffer is
// shared by copying and verification, so neither may expect its contents to last.
LibraryMaintenanceState library_maintenance;

namespace {

constexpr FileResult NOT_OPENED = 25;
constexpr FileResult DISK_FULL = 28;
constexpr FileResult NOT_VALID = 27;
constexpr FileResult DISK_PROBLEM = 43;

// Exactly count bytes: FILE_OK, 43 for a DOS error, 27 for fewer bytes.
FileResult read_exact(uint16_t handle, void* buffer, uint16_t count) {
    const pc::DosResult r = pc::dos.read(handle, buffer, count);
    if (!r.ok) return DISK_PROBLEM;
    return r.ax == count ? FILE_OK : NOT_VALID;
}

FileResult seek_to(uint16_t handle, uint32_t offset) {
    uint32_t position = 0;
    return pc::dos.seek(handle, pc::DOS_SEEK_SET, int32_t(offset), &position).ok ? FILE_OK : DISK_PROBLEM;
}

FileResult file_length(uint16_t handle, uint32_t& length) {
    return pc::dos.seek(handle, pc::DOS_SEEK_END, 0, &length).ok ? FILE_OK : DISK_PROBLEM;
}

FileResult write_all(uint16_t handle, const void* data, uint16_t count) {
    const pc::DosResult r = pc::dos.write(handle, data, count);
    if (!r.ok) return DISK_PROBLEM;
    // DOS reports a full disk as a successful write of fewer bytes, so only the count reveals it.
    return r.ax == count ? FILE_OK : DISK_FULL;
}

// The header and directory of an open library, checked.
FileResult read_checked_library(uint16_t handle, LibraryHeader& header) {
    uint32_t length = 0;
    // Measuring the length leaves the file pointer at the end, hence the seek back to 0. The
    // directory read further down needs no seek, because the header read stops at byte 8, where
    // the directory starts.
    FileResult r = file_length(handle, length);
    if (r == FILE_OK) r = seek_to(handle, 0);
    uint8_t bytes[LIBRARY_HEADER_SIZE];
    if (r == FILE_OK) r = read_exact(handle, bytes, sizeof bytes);
    if (r != FILE_OK) return r;
    if (!parse_library_header(bytes, header) || !library_header_sound(header, length)) return NOT_VALID;
    // A sound header puts the whole directory inside the file.
    r = read_exact(handle, library_maintenance.directory, LIBRARY_DIRECTORY_SIZE);
    if (r != FILE_OK) return r;
    // The header check has limited entry_count to 250, so the loop stays inside the directory
    // image. Rows beyond the count are not checked.
    for (uint16_t k = 1; k <= header.entry_count; ++k)
        if (!library_row_sound(directory_row(k), header)) return NOT_VALID;
    return FILE_OK;
}

// The library name with the extension of mask row m; false when it would
// be too long.
bool library_name_variant(int mask, char* out) {
    uint8_t length = 0;
    bool too_long = false;
    // Only the extension changes, so the variant stays in the library's own directory, where a
    // rename can swap them: SYMB.LLB gives SYMB.$$$ and SYMB.###.
    return name_with_extension(filing.library_file_name, filing.library_file_name_length, mask_extension(mask),
                               out, length, too_long);
}

bool exists(const char* name) {
    const pc::DosResult r = pc::dos.open(name, pc::DOS_OPEN_READ);
    if (!r.ok) return false;
    pc::dos.close(r.ax);
    return true;
}

// The new version read back: its length, header and directory as written.
FileResult check_new_library(const char* name, const LibraryHeader& header) {
    const pc::DosResult opened = pc::dos.open(name, pc::DOS_OPEN_READ);
    if (!opened.ok) return DISK_PROBLEM;
    const uint16_t handle = opened.ax;
    uint8_t* back = library_maintenance.move_buffer;
    static_assert(LIBRARY_MOVE_CHUNK >= LIBRARY_DATA_START);
    uint32_t length = 0;
    FileResult r = file_length(handle, length);
    // The bodies are packed up to next_free, so the file must be exactly that long; a lost or
    // surplus tail shows up here.
    if (r == FILE_OK && length != header.next_free) r = DISK_PROBLEM;
    if (r == FILE_OK) r = seek_to(handle, 0);
    // A short read would be 27, which speaks of a bad library; in a file just written it counts as
    // a disk problem, 43.
    if (r == FILE_OK && read_exact(handle, back, LIBRARY_DATA_START) != FILE_OK) r = DISK_PROBLEM;
    LibraryHeader read_back{};
    if (r == FILE_OK && (!parse_library_header(back, read_back) || read_back.entry_count != header.entry_count ||
                         read_back.next_free != header.next_free ||
                         std::memcmp(back + LIBRARY_HEADER_SIZE, library_maintenance.directory,
                                     LIBRARY_DIRECTORY_SIZE) != 0))
        r = DISK_PROBLEM;
    if (!pc::dos.close(handle).ok && r == FILE_OK) r = DISK_PROBLEM;
    return r;
}

// The checked new version takes the library's name; the old library goes.
// It is first renamed to the staged name, so that a failed step can put it
// back: the disk never holds neither version under the library's name for
// longer than between two renames.
bool put_new_library_in_place(const char* library, const char* temporary, const char* staged) {
    // A DOS rename fails when the target name exists, so a leftover staged file has to go first.
    pc::dos.remove(staged);
    const bool had_library = exists(library);
    if (had_library && !pc::dos.rename(library, staged).ok) return false;
    if (!pc::dos.rename(temporary, library).ok) {
        // Puts the old library back under its name; the new version still has its temporary name
        // for the caller to delete.
        if (had_library) pc::dos.rename(staged, library);
        return false;
    }
    if (had_library) pc::dos.remove(staged);
    return true;
}

} // namespace

uint8_t* directory_row(uint16_t k) {
    // Rows count from 1: row 1 is at byte 0 of the image and row 250 at byte 3984. Row 0 would
    // point before the image.
    return library_maintenance.directory + uint32_t(LIBRARY_ENTRY_SIZE) * (k - 1u);
}
uint16_t directory_first(uint16_t k) { return load_le16(directory_row(k) + LIBRARY_ENTRY_FIRST); }
uint16_t directory_last(uint16_t k) { return load_le16(directory_row(k) + LIBRARY_ENTRY_LAST); }
void set_directory_offsets(uint16_t k, uint16_t first, uint16_t last) {
    store_le16(directory_row(k) + LIBRARY_ENTRY_FIRST, first);
    store_le16(directory_row(k) + LIBRARY_ENTRY_LAST, last);
}

// The handle is the caller's to close only when the result is opened; on a refusal after the open
// it is closed here, before the message.
LibraryOpen open_current_library(bool missing_is_refused, uint16_t& handle, LibraryHeader& header) {
    const pc::DosResult opened = pc::dos.open(filing.library_file_name, pc::DOS_OPEN_READ_WRITE);
    if (!opened.ok) {
        if (!missing_is_refused && opened.ax == pc::DOS_FILE_NOT_FOUND) return LibraryOpen::missing;
        show_message(NOT_OPENED);
        return LibraryOpen::refused;
    }
    handle = opened.ax;
    const FileResult r = read_checked_library(handle, header);
    if (r == FILE_OK) return LibraryOpen::opened;
    pc::dos.close(handle);
    show_message(r);
    return LibraryOpen::refused;
}

uint16_t find_directory_row(uint16_t entries) {
    // All 12 bytes are compared, so the key must be padded with blanks as the stored names are.
    // Since rows start at 1, 0 is free to mean not found.
    for (uint16_t k = 1; k <= entries; ++k)
        if (std::memcmp(directory_row(k), db.symbol_name_key, SYMBOL_NAME_LENGTH) == 0) return k;
    return 0;
}

// Copies front to back in pieces, seeking before each read and write, so from and to may be the
// same handle. Within one file, overlapping ranges need a destination at or below the source, or
// unread bytes would be overwritten. A length of 0 touches neither file.
FileResult move_library_tail(uint16_t from, uint32_t source, uint16_t to, uint32_t destination,
                             uint32_t length) {
    uint8_t* buffer = library_maintenance.move_buffer;
    while (length > 0) {
        const uint16_t piece = uint16_t(length < LIBRARY_MOVE_CHUNK ? length : LIBRARY_MOVE_CHUNK);
        length -= piece;
        FileResult r = seek_to(from, source);
        if (r == FILE_OK && read_exact(from, buffer, piece) != FILE_OK) r = DISK_PROBLEM;
        if (r == FILE_OK) r = seek_to(to, destination);
        if (r == FILE_OK) r = write_all(to, buffer, piece);
        if (r != FILE_OK) return r;
        source += piece;
        destination += piece;
    }
    return FILE_OK;
}

FileResult begin_new_library(NewLibrary& file) {
    // Both names are made before anything is created, so a name that is too long fails with no
    // file on the disk.
    if (!library_name_variant(MASK_TEMPORARY, file.temporary) ||
        !library_name_variant(MASK_ALTERNATE_TEMPORARY, file.staged))
        return DISK_PROBLEM;
    const pc::DosResult created = pc::dos.create(file.temporary, 0);
    if (!created.ok) return DISK_PROBLEM;
    file.handle = created.ax;
    file.open = true;
    return FILE_OK;
}

FileResult write_new_library(NewLibrary& file, uint32_t at, const void* data, uint16_t count) {
    // Each write seeks to its own offset, so the parts may be written in any order.
    const FileResult r = seek_to(file.handle, at);
    return r != FILE_OK ? r : write_all(file.handle, data, count);
}

FileResult finish_new_library(NewLibrary& file, const LibraryHeader& header) {
    uint8_t bytes[LIBRARY_HEADER_SIZE];
    std::memcpy(bytes, LIBRARY_MAGIC, sizeof LIBRARY_MAGIC);
    store_le16(bytes + 4, header.entry_count);
    store_le16(bytes + 6, header.next_free);
    FileResult r = write_new_library(file, LIBRARY_HEADER_SIZE, library_maintenance.directory, LIBRARY_DIRECTORY_SIZE);
    if (r == FILE_OK) r = write_new_library(file, 0, bytes, sizeof bytes);
    // Cleared before the close, even if that fails, so that abandon_new_library does not close the
    // handle a second time.
    file.open = false;
    if (!pc::dos.close(file.handle).ok && r == FILE_OK) r = DISK_PROBLEM;
    // The check opens the file again by name, so it has to follow the close. The old library is
    // untouched until it passes.
    if (r == FILE_OK) r = check_new_library(file.temporary, header);
    if (r == FILE_OK && !put_new_library_in_place(filing.library_file_name, file.temporary, file.staged))
        r = DISK_PROBLEM;
    return r;
}

void abandon_new_library(NewLibrary& file) {
    if (file.open) pc::dos.close(file.handle);
    file.open = false;
    // The name is empty when begin_new_library could not form it, and then there is nothing to
    // delete. After a failed create or finish the name is set and the file is removed.
    if (file.temporary[0] != '\0') pc::dos.remove(file.temporary);
}
