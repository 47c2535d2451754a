// The file steps that Erase Item and Add to Lib share: opening the current
// library with every check of the lookup on its whole directory, and
// writing its new version under the temporary name, reading that back and
// putting it in place of the old library.
#pragma once
#include <cstdint>

#include "filing/filing.h"
#include "filing/library.h"

// The outcome of opening the current library.
enum class LibraryOpen : uint8_t {
    opened,   // header and directory read and sound; the file is open
    missing,  // no such file (no message shown)
    refused,  // its message has been shown; nothing is open
};

// Opens library_file_name for reading and writing, reads its header and
// its whole directory (into library_maintenance.directory) and checks them
// as the lookup does: at most 250 rows, the bodies' end between the
// directory's end and the file's end, and every row's body within the
// bodies.  The failures: a file that is not there (missing, unless
// missing_is_refused: then message 25), any other failure to open
// (message 25), a DOS error (43), a short, foreign or unsound file (27).
LibraryOpen open_current_library(bool missing_is_refused, uint16_t& handle, LibraryHeader& header);

// The first of rows 1 to N of the directory image whose name is
// symbol_name_key, or 0.
uint16_t find_directory_row(uint16_t entries);

// Offsets of row k (1-based) of the directory image.
uint16_t directory_first(uint16_t k);
uint16_t directory_last(uint16_t k);
void set_directory_offsets(uint16_t k, uint16_t first, uint16_t last);
uint8_t* directory_row(uint16_t k);

// The new version of the current library, under its temporary name.
struct NewLibrary {
    char temporary[FILE_NAME_SIZE] = {};
    char staged[FILE_NAME_SIZE] = {};
    uint16_t handle = 0;
    bool open = false;
};

// Creates the temporary file; FILE_OK or 43.
FileResult begin_new_library(NewLibrary& file);

// Writes count bytes at offset `at` of the new version: FILE_OK, 43 (a DOS
// error) or 28 (a short write).
FileResult write_new_library(NewLibrary& file, uint32_t at, const void* data, uint16_t count);

// Writes the directory image at offset 8 and then the header, closes the
// file, reads it back (its length, header and directory must be what was
// written) and puts it in place of the library.  FILE_OK, 43 or 28.
FileResult finish_new_library(NewLibrary& file, const LibraryHeader& header);

// After a failure: the temporary file closed and deleted.
void abandon_new_library(NewLibrary& file);
