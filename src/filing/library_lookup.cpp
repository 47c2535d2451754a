// Fetching one symbol definition from a library file by its name.
#include <cstring>

#include "database/definitions.h"
#include "filing/library.h"
#include "pc/dos.h"
#include "ui/ui.h"

// Finds a symbol by name in a library file and loads its body for the last definition row. The
// header is checked against the file's length, directory rows are read in order until one matches
// db.symbol_name_key, and the body goes to the free end of the definition area, where
// commit_definition_body takes it over. The caller must have set the key and counted the new row
// in db.definition_count. The header functions at the top also serve the library scan.
bool parse_library_header(const uint8_t bytes[LIBRARY_HEADER_SIZE], LibraryHeader& header) {
    if (std::memcmp(bytes, LIBRARY_MAGIC, sizeof LIBRARY_MAGIC) != 0) return false;
    header.entry_count = load_le16(bytes + 4);
    header.next_free = load_le16(bytes + 6);
    return true;
}

// next_free is the offset just past the last body, so it may equal the file length: an empty
// library has next_free 4008 in a file of 4008 bytes.
bool library_header_sound(const LibraryHeader& header, uint32_t file_length) {
    return header.entry_count <= LIBRARY_DIRECTORY_ENTRIES && header.next_free >= LIBRARY_DATA_START &&
           header.next_free <= file_length;
}

bool library_row_sound(const uint8_t row[LIBRARY_ENTRY_SIZE], const LibraryHeader& header) {
    const uint16_t first = load_le16(row + LIBRARY_ENTRY_FIRST);
    const uint16_t last = load_le16(row + LIBRARY_ENTRY_LAST);
    // Both offsets are inclusive, so first == last is a body of one byte and last must stay below
    // next_free.
    return first >= LIBRARY_DATA_START && first <= last && last < header.next_free;
}

namespace {

constexpr uint8_t MESSAGE_NOT_OPENED = 25;
constexpr uint8_t MESSAGE_NOT_VALID = 27;
constexpr uint8_t MESSAGE_DISK_PROBLEM = 43;
constexpr uint8_t MESSAGE_TABLE_FULL = 47;

// One open library.  Every failure shows its message (when it has one)
// and closes the file.
class OpenLibrary {
public:
    explicit OpenLibrary(uint16_t handle) : handle_(handle) {}
    ~OpenLibrary() { pc::dos.close(handle_); }
    // A copy would close the same DOS handle a second time.
    OpenLibrary(const OpenLibrary&) = delete;
    OpenLibrary& operator=(const OpenLibrary&) = delete;

    // Exactly `count` bytes from the current position: a DOS error gives
    // message 43, fewer bytes `short_message`.
    bool read(void* buffer, uint16_t count, uint8_t short_message) {
        const pc::DosResult r = pc::dos.read(handle_, buffer, count);
        if (!r.ok) return fail(MESSAGE_DISK_PROBLEM);
        // DOS reports the end of the file as a successful read with a smaller count in ax, so ok
        // alone does not prove the buffer full.
        if (r.ax != count) return fail(short_message);
        return true;
    }
    bool seek(uint8_t whence, int32_t offset, uint32_t* position) {
        if (!pc::dos.seek(handle_, whence, offset, position).ok) return fail(MESSAGE_DISK_PROBLEM);
        return true;
    }
    static bool fail(uint8_t message) {
        show_message(message);
        return false;
    }

private:
    uint16_t handle_;
};

// The header, checked against the file's length.
bool read_sound_header(OpenLibrary& file, LibraryHeader& header) {
    uint32_t length = 0;
    uint32_t position = 0;
    // The seek to the end yields the length; the seek back is needed because the header is read
    // from the current position.
    if (!file.seek(pc::DOS_SEEK_END, 0, &length) || !file.seek(pc::DOS_SEEK_SET, 0, &position)) return false;
    uint8_t bytes[LIBRARY_HEADER_SIZE];
    if (!file.read(bytes, sizeof bytes, MESSAGE_NOT_VALID)) return false;
    if (!parse_library_header(bytes, header) || !library_header_sound(header, length))
        return OpenLibrary::fail(MESSAGE_NOT_VALID);
    return true;
}

// The first of rows 1 to N whose name is symbol_name_key, into `row`.
bool find_library_row(OpenLibrary& file, const LibraryHeader& header, uint8_t row[LIBRARY_ENTRY_SIZE],
                      bool& found) {
    found = false;
    // Rows are read from the current position, so this must directly follow the header read.
    for (uint16_t k = 1; k <= header.entry_count; ++k) {
        if (!file.read(row, LIBRARY_ENTRY_SIZE, MESSAGE_NOT_VALID)) return false;
        if (std::memcmp(row, db.symbol_name_key, SYMBOL_NAME_LENGTH) == 0) {
            found = true;
            return true;
        }
    }
    // An absent name is no failure: the result is true with found false, and no message is shown.
    // False means a read failed and its message is out.
    return true;
}

} // namespace

bool load_definition_from_library_file(const char* file_name) {
    if (db.definition_count == 0 || db.definition_count > MAX_DEFINITIONS) return false;
    const pc::DosResult opened = pc::dos.open(file_name, pc::DOS_OPEN_READ);
    if (!opened.ok) return OpenLibrary::fail(MESSAGE_NOT_OPENED);
    OpenLibrary file(opened.ax);

    LibraryHeader header{};
    if (!read_sound_header(file, header)) return false;
    if (header.entry_count == 0) return false;

    uint8_t row[LIBRARY_ENTRY_SIZE];
    bool found = false;
    if (!find_library_row(file, header, row, found) || !found) return false;
    if (!library_row_sound(row, header)) return OpenLibrary::fail(MESSAGE_NOT_VALID);

    const uint16_t first = load_le16(row + LIBRARY_ENTRY_FIRST);
    // Both ends count, hence the + 1: first 4008 and last 4107 give 100 bytes.
    const uint16_t length = uint16_t(load_le16(row + LIBRARY_ENTRY_LAST) - first + 1);
    // Room must be checked before the read, which writes directly into the definition area.
    if (!definition_area().has_room(length)) return OpenLibrary::fail(MESSAGE_TABLE_FULL);

    uint32_t position = 0;
    if (!file.seek(pc::DOS_SEEK_SET, first, &position)) return false;
    // Read straight to the used end; the bytes count only once committed.
    if (!file.read(definition_area().used_end(), length, MESSAGE_DISK_PROBLEM)) return false;
    switch (commit_definition_body(db.definition_count, length)) {
    case BodyLoad::loaded: return true;
    case BodyLoad::no_room: return OpenLibrary::fail(MESSAGE_TABLE_FULL);
    case BodyLoad::invalid: break;
    }
    return OpenLibrary::fail(MESSAGE_NOT_VALID);
}
