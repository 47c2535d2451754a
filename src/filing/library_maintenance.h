// Library maintenance: creating an empty library, and the library loop's
// Erase Item, Add to Lib and Update Def (declared with the other library
// commands in filing/shared_operations.h).
//
// A library is never changed in place.  Erase Item and Add to Lib write the
// new version of the library under its temporary name (the library name
// with the temporary extension), read it back, and only then put it in
// place of the old one; a failure at any step leaves the library as it was
// and removes the temporary file.
#pragma once
#include <cstdint>

#include "filing/filing.h"
#include "filing/library.h"

inline constexpr uint16_t LIBRARY_DIRECTORY_SIZE = LIBRARY_DIRECTORY_ENTRIES * LIBRARY_ENTRY_SIZE;  // 4000
// The largest piece of bodies moved through the work buffer at once.
inline constexpr uint16_t LIBRARY_MOVE_CHUNK = 17200;
// Every offset in a library is a word.
inline constexpr uint32_t LIBRARY_MAX_OFFSET = 0xFFFF;

struct LibraryMaintenanceState {
    // During Update Def: the definition row whose symbols move to the
    // fresh copy.
    uint16_t replaced_definition_index = 0;
    // The directory of the library being changed, as its new version
    // holds it.
    uint8_t directory[LIBRARY_DIRECTORY_SIZE] = {};
    // The work buffer: pieces of bodies on their way to the new version,
    // the new body as it is written, the new version read back.
    uint8_t move_buffer[LIBRARY_MOVE_CHUNK] = {};
};

extern LibraryMaintenanceState library_maintenance;

// Creates the library named by library_file_name as an empty library: the
// header (no entries, next free 4008) and a zeroed directory, 4008 bytes.
// A create or write error gives message 43, a short write message 28; the
// incomplete file is then deleted and the result is false.
bool create_library_file();

// Moves `length` bytes from offset `source` of the file `from` to offset
// `destination` of the file `to`, from the front in pieces of at most
// LIBRARY_MOVE_CHUNK bytes.  When both are one file, the destination lies
// below the source, so no byte is overwritten before it has been read.
// The result is FILE_OK, 43 (a DOS error or a short read) or 28 (a short
// write).
FileResult move_library_tail(uint16_t from, uint32_t source, uint16_t to, uint32_t destination,
                             uint32_t length);

// The size in bytes of the symbol being created as a library body: the
// header, every track that has points, every text and every pad of the
// design.
uint32_t symbol_body_size();
