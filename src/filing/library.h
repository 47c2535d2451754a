// Symbol library files: the LibraryFile format, fetching one definition by
// name into the definition area, the library and symbol name prompts, and
// the Scan Lib listing.
//
// A library is a header, a directory of 250 rows and the bodies packed one
// after another in directory order from LIBRARY_DATA_START.  Every offset
// in the file is a word, so a library is shorter than 65536 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// LibraryFile

inline constexpr uint16_t LIBRARY_HEADER_SIZE = 8;
inline constexpr uint16_t LIBRARY_DIRECTORY_ENTRIES = 250;
inline constexpr uint16_t LIBRARY_ENTRY_SIZE = 16;
inline constexpr uint16_t LIBRARY_DATA_START =
    LIBRARY_HEADER_SIZE + LIBRARY_DIRECTORY_ENTRIES * LIBRARY_ENTRY_SIZE;  // 4008
static_assert(LIBRARY_DATA_START == 4008);

// The first four bytes of every library (the words 0x441A, 0x5441).
inline constexpr uint8_t LIBRARY_MAGIC[4] = {0x1A, 0x44, 0x41, 0x54};

// LibraryHeader, 8 bytes: +0 magic, +4 word N (rows in use, 0 to 250),
// +6 word next free offset (just past the last body; 4008 when empty).
struct LibraryHeader {
    uint16_t entry_count;
    uint16_t next_free;
};
// The header's fields from its 8 bytes; false when the magic is wrong.
bool parse_library_header(const uint8_t bytes[LIBRARY_HEADER_SIZE], LibraryHeader& header);

// Whether a header read from a file of file_length bytes can be trusted:
// at most 250 rows, and the bodies' end between the directory's end and
// the file's end.
bool library_header_sound(const LibraryHeader& header, uint32_t file_length);

// LibraryDirectoryEntry, 16 bytes, row k (1-based) at 8 + 16 (k - 1):
// +0 the 12-byte symbol name, +12 word offset of the body's first byte,
// +14 word offset of its last byte (inclusive).
inline constexpr uint32_t library_row_offset(uint16_t k) {
    return LIBRARY_HEADER_SIZE + uint32_t(LIBRARY_ENTRY_SIZE) * (k - 1u);
}
inline constexpr unsigned LIBRARY_ENTRY_FIRST = 12;
inline constexpr unsigned LIBRARY_ENTRY_LAST = 14;

// Whether a directory row's body lies wholly within the bodies of the
// library: 4008 <= first <= last < next free.
bool library_row_sound(const uint8_t row[LIBRARY_ENTRY_SIZE], const LibraryHeader& header);

// ---------------------------------------------------------------------------
// Lookup

// Reads the body of the name in symbol_name_key from the library file
// `file_name` (NUL-terminated) into the definition area and gives it to the last row of the
// definition table (row definition_count, whose name the caller has
// entered).  Shows the message of every failure but two: an empty library
// and a name the library lacks are false without a message.  Nothing in
// memory changes on false.
bool load_definition_from_library_file(const char* file_name);

// ---------------------------------------------------------------------------
// Prompts

// Message 64 and an empty line of at most 12 characters.  Return with a
// name: symbol_name_key holds it (letters a to z upper-cased, blanks to 12
// bytes), the status line is refreshed, true.  Return on an empty line:
// the key is 12 blanks, false.  Esc: status line refreshed, key unchanged,
// false.
bool prompt_symbol_name();

// Message 52 and the line editor, at most 60 characters (the filing
// state's MAX_LIBRARY_NAME_LENGTH), starting with the current library name.
// Esc: status line refreshed, name unchanged, false.  Return: the typed
// length becomes the name's length; an empty answer is false (the name's
// characters stay, so the next prompt starts empty); otherwise the name is
// stored, the status line refreshed, and the mode's library extension
// applied (false when that refuses the name with message 74).
bool prompt_library_name();

// The lookup of symbol_name_key in the current library (the filing
// state's library_file_name).
bool load_definition_from_library();

// The library dialogue of New Symbol and Update Def: asks for a library
// until the name in the last definition row has been read from one (true),
// or the user gives no library name (false).  Every failed lookup is
// followed by two value-repeat pauses, message 16 and a key.
bool fetch_definition();

// ---------------------------------------------------------------------------
// Scan Lib

// Entries shown on one page: 4 a row on rows 4 to 22.
inline constexpr uint8_t SCAN_FIRST_ROW = 4;
inline constexpr uint8_t SCAN_LAST_ROW = 22;
inline constexpr uint8_t SCAN_COLUMN_STEP = 20;
inline constexpr uint8_t SCAN_LAST_COLUMN = 60;
inline constexpr uint8_t SCAN_PAGE_ENTRIES = 76;

// The library loop's command 's': asks for a library and lists its entries
// by number on the text screen, page by page; back to the graphics view
// and the library loop.
void scan_library();
