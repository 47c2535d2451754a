// Filing: the design and library names with their extensions, the design
// file (loading, merging, saving), Set Path and the directory listings,
// and the commands of the filing loop.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pc/dos.h"

// ---------------------------------------------------------------------------
// Names

inline constexpr uint8_t MAX_FILE_NAME_LENGTH = 62;
inline constexpr uint8_t MAX_LIBRARY_NAME_LENGTH = 60;
inline constexpr uint8_t MAX_BASE_NAME_LENGTH = 8;
inline constexpr uint8_t MAX_PATH_LENGTH = 63;
inline constexpr int FILE_NAME_SIZE = 64;
inline constexpr int EXTENSION_LENGTH = 4;

// The rows of file_mask_table.
inline constexpr int MASK_DESIGN = 0;
inline constexpr int MASK_LIBRARY = 1;
inline constexpr int MASK_BACKUP = 2;
inline constexpr int MASK_TEMPORARY = 3;
inline constexpr int MASK_ALTERNATE_TEMPORARY = 4;
inline constexpr int MASK_COUNT = 5;
inline constexpr int MASK_SIZE = 6;

// ---------------------------------------------------------------------------
// The design file

// The first four bytes of every design file, layout and schematic alike.
inline constexpr uint8_t DESIGN_FILE_SIGNATURE[4] = {'V', 'R', 'T', 'D'};
inline constexpr uint16_t DESIGN_FILE_HEADER_SIZE = 12;
inline constexpr uint16_t DESIGN_FILE_TEXT_SIZE = 6;
inline constexpr uint16_t DESIGN_FILE_SYMBOL_SIZE = 8;
inline constexpr uint16_t DEFINITION_FILE_HEADER_SIZE = 14;
inline constexpr uint16_t TRACK_COUNT_MASK = 0x1FFF;
inline constexpr uint16_t TEXT_COUNT_MASK = 0x03FF;
inline constexpr uint8_t MAX_ITEM_TEXT_LENGTH = 250;
// The largest pin size or track half-width of a body that the circle span
// tables cover.
inline constexpr uint8_t BODY_SIZE_MAX = 131;

struct FilingState {
    // The current design name, NUL-terminated, and its length.
    char design_file_name[FILE_NAME_SIZE] = "NEWBOARD.PCB";
    uint8_t design_file_name_length = 12;
    // The current library name.
    char library_file_name[FILE_NAME_SIZE] = "SYMB.LLB";
    uint8_t library_file_name_length = 8;
    // Design, library, backup and the two temporary masks.
    char file_mask_table[MASK_COUNT][MASK_SIZE] = {"*.PCB", "*.LLB", "*.BK1", "*.$$$", "*.###"};
    // The new name of a rename.
    char rename_target_name[FILE_NAME_SIZE] = {};
    // The DOS transfer area of the directory searches.
    uint8_t find_dta[pc::DOS_DTA_SIZE] = {};
    // The reserved header word of the last design file read in.
    uint16_t design_header_word5 = 0;
    // The name length that a cancelled name prompt puts back, when the
    // command cleared the name before the prompt.
    uint8_t name_length_on_cancel = 0;
    bool name_cleared_for_prompt = false;
};

extern FilingState filing;

// Back to the program-load state.
void reset_filing_state();

// The masks of the design mode: "*.PCB", "*.LLB", "*.BK1" for layouts,
// "*.SCH", "*.SLB", "*.BK2" for schematics.
void set_file_masks(bool schematic);
// The extension of mask row m (from its '.', four characters).
inline const char* mask_extension(int m) { return filing.file_mask_table[m] + 1; }

// The index of the '.' that starts the extension of a name (the first '.'
// after the last '\', '/' or ':'), or -1 when the last component has none.
int extension_dot(const char* name, size_t length);

// The extension rule: name (length bytes) with its extension replaced by
// ext, or ext appended when it has none, written to out with a NUL.  False
// for an empty name (no message) or a result beyond the limits (too_long
// set, out unchanged).
bool name_with_extension(const char* name, size_t length, const char* ext, char* out,
                         uint8_t& out_length, bool& too_long);

// Give the design name or the library name an extension; message 74 and
// false when the result would be too long (the name stays as it was).
bool apply_design_extension();
bool apply_library_extension();
bool apply_backup_extension();
bool apply_temporary_extension();
bool apply_alternate_temporary_extension();

// Whether the base name (the last component before its '.') has at most 8
// characters.
bool base_name_fits(const char* name, size_t length);

// Sets the design name from text (for the main menu); no checks.
void set_design_file_name(const char* name);

// Make the next prompt_design_file_name start empty; a cancelled prompt
// then puts the present name back.
void clear_name_for_prompt();

// Message 51 and the line editor for a file name (the same characters from
// the filing loop and from the backup prompt): true with the typed name
// stored with the design extension; false when cancelled or refused
// (message 74).
bool prompt_design_file_name();

// Rename and delete on the design name.
void copy_name_to_rename_target();
bool rename_design_file();
bool delete_design_file();

// ---------------------------------------------------------------------------
// Reading and writing design files

// The outcome of reading a design file: 0 when it was read and committed,
// otherwise the number of the message that reports the failure.
using FileResult = uint8_t;
inline constexpr FileResult FILE_OK = 0;

// Reads the named design file into the design after its present items and
// commits it in one step (the loader without its name prompt and its
// messages).  On failure the file is closed, the disk system reset and the
// unused definitions purged; items, counts and drawing defaults are as
// they were.
FileResult read_design_file(const char* name);

// Writes the design to the named file as it stands (purged and compacted
// by the caller).  The result is 0, 43 (create or write error, or a failed
// close) or 28 (disk full).  On failure the file is deleted.
FileResult write_design_file(const char* name);

// The design written under the temporary name of the design name, then
// put in its place: the old design file becomes the backup, the old backup
// goes.  0, 43 or 28; on failure the design file and backup are as they were
// and the temporary file is gone.
FileResult store_design_file();

// Load and Merge: purge, compact, the name prompt, then the read; the
// failure's message is shown.
bool load_design_file();
// Clears the mark bit of every pad and of the pad default flags; nothing
// when there are no pads.
void unmark_all_pads();

// Save: purge, compact, the name prompt, then the file written under the
// temporary name and put in place of the design file, whose old version
// becomes the backup.  design_modified is cleared when all that succeeded.
bool save_design_file();
// Message 28, five tone pairs, message 93, five more.
void report_save_failure();

// ---------------------------------------------------------------------------
// The filing loops and their commands

// F9: the filing loop, and Shift+F5: the library loop.  Each serves its
// editor number (6, 7) through the command loop until the leave code (or
// Update Def) and returns to the top of the command loop.
void enter_filing_system();
void enter_library_filing();

// One command of the filing loop, by the key that the command loop
// returned: l Load, s Save, M Merge, d Dir, P Set Path; other keys do
// nothing.  False for the leave code: the loop ends.
bool run_filing_command(uint8_t key);

// One command of the library loop: a Add to Lib and e Erase Item (only
// while a symbol is being created: messages 56 and 50 otherwise), d Dir,
// s Scan Lib, U Update Def; other keys do nothing.  False for the leave
// code and after Update Def, which ends the loop itself.
bool run_library_command(uint8_t key);

// 'l': confirm or clear, then load into the empty design.
void filing_load_command();
// 'M': merge into the design as it is.
void filing_merge_command();
// 'P'.
void set_path();
// 'd' of the two loops.
void list_design_files();
void list_library_files();
