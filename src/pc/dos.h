// DOS services (INT 21h) on the host file system, the disk BIOS reset
// (INT 13h AH=00h) and the BIOS data area.
//
// Drives: C: maps to a host directory (the current directory at start
// unless the machine options name another); further drives only when
// mapped.  Names are DOS names: drive letter and ':', '\' separators, 8.3
// components, case-insensitive; no path ever leaves its drive's mapped
// directory.
#pragma once
#include <cstdint>
#include "pc/types.h"

namespace pc {

struct MachineConfig;

// DOS error codes.
inline constexpr uint16_t DOS_INVALID_FUNCTION = 1;
inline constexpr uint16_t DOS_FILE_NOT_FOUND = 2;
inline constexpr uint16_t DOS_PATH_NOT_FOUND = 3;
inline constexpr uint16_t DOS_TOO_MANY_FILES = 4;
inline constexpr uint16_t DOS_ACCESS_DENIED = 5;
inline constexpr uint16_t DOS_INVALID_HANDLE = 6;
inline constexpr uint16_t DOS_INVALID_ACCESS = 12;
inline constexpr uint16_t DOS_INVALID_DRIVE = 15;
inline constexpr uint16_t DOS_NOT_SAME_DEVICE = 17;
inline constexpr uint16_t DOS_NO_MORE_FILES = 18;
// A critical error that the handler answered with "Fail" (DOS's own
// default handler always does).
inline constexpr uint16_t DOS_FAIL_ON_INT24 = 83;

// Critical-error codes as DOS hands them to the INT 24h handler (DI).
inline constexpr uint8_t DOS_CRITICAL_WRITE_PROTECT = 0x00;
inline constexpr uint8_t DOS_CRITICAL_NOT_READY = 0x02;
inline constexpr uint8_t DOS_CRITICAL_GENERAL_FAILURE = 0x0C;

// Result of a DOS call: carry clear (ok) with AX, or carry set with the
// error code in AX.  When the program's critical-error handler ends a
// failing call, ok is false and ax holds the AX the caller passed.
struct DosResult {
    bool ok = false;
    uint16_t ax = 0;
};

inline constexpr uint8_t DOS_OPEN_READ = 0;
inline constexpr uint8_t DOS_OPEN_WRITE = 1;
inline constexpr uint8_t DOS_OPEN_READ_WRITE = 2;
inline constexpr uint8_t DOS_SEEK_SET = 0;
inline constexpr uint8_t DOS_SEEK_CUR = 1;
inline constexpr uint8_t DOS_SEEK_END = 2;

// File attributes.
inline constexpr uint8_t DOS_ATTR_READ_ONLY = 0x01;
inline constexpr uint8_t DOS_ATTR_HIDDEN = 0x02;
inline constexpr uint8_t DOS_ATTR_SYSTEM = 0x04;
inline constexpr uint8_t DOS_ATTR_VOLUME = 0x08;
inline constexpr uint8_t DOS_ATTR_DIRECTORY = 0x10;
inline constexpr uint8_t DOS_ATTR_ARCHIVE = 0x20;

// The find transfer area (43 bytes).
inline constexpr int DOS_DTA_SIZE = 43;
inline constexpr int DOS_DTA_ATTRIBUTE = 0x15;
inline constexpr int DOS_DTA_TIME = 0x16;
inline constexpr int DOS_DTA_DATE = 0x18;
inline constexpr int DOS_DTA_FILE_SIZE = 0x1A;
inline constexpr int DOS_DTA_NAME = 0x1E;

inline constexpr int DOS_MAX_DRIVES = 26;      // LASTDRIVE=Z
inline constexpr int DOS_MAX_HANDLES = 20;     // 0-4 are the standard devices
inline constexpr int DOS_FIRST_FILE_HANDLE = 5;
inline constexpr int DOS_MAX_SEARCHES = 8;     // find first/next in progress
inline constexpr int DOS_MAX_DIRECTORY = 64;   // 47h buffer, NUL included
inline constexpr int DOS_HOST_PATH_MAX = 4096;
// Names a rename took away while their files stay on the host (below).
inline constexpr int DOS_MAX_HIDDEN = 16;
// Files made by create that have not been renamed since.
inline constexpr int DOS_MAX_NEW_FILES = 16;

// Faults that tests inject.
enum class DiskFault : uint8_t {
    None,
    WriteProtected,   // writes, creates, deletes, renames: critical error
    NotReady,         // every access: critical error
    GeneralFailure,   // every access: critical error
};

// DOS name rules, usable on their own.
// One path component (no separators) as DOS stores it: upper case, base
// truncated to 8, extension to 3 ("NAME.EXT" or "NAME", NUL-terminated in
// out[13]).  False for a name DOS refuses (empty base, a second '.', a
// character DOS forbids; '*' and '?' only when wildcards are allowed).
bool dos_component_name(const char* component, int length, bool wildcards, char out[13]);
// A host directory entry's DOS name: true only when the host name already
// is a valid 8.3 name (any case); out gets it upper case.
bool dos_host_entry_name(const char* host_name, char out[13]);
// A search mask component as the 11-character blank-padded template DOS
// matches against ("*" fills the rest of its part with '?').
void dos_search_template(const char* name83, char out[11]);
// Whether an 8.3 name ("NAME.EXT") matches a template.
bool dos_template_matches(const char templ[11], const char* name83);

struct Dos {
    // 3Ch create (attribute normal), 3Dh open, 3Eh close.
    DosResult create(const char* name, uint16_t attribute);
    DosResult open(const char* name, uint8_t mode);
    DosResult close(uint16_t handle);
    // 3Fh read, 40h write (count 0 truncates or extends at the position).
    DosResult read(uint16_t handle, void* buffer, uint16_t count);
    DosResult write(uint16_t handle, const void* buffer, uint16_t count);
    // 42h seek; *position gets DX:AX.
    DosResult seek(uint16_t handle, uint8_t whence, int32_t offset, uint32_t* position);
    // 41h delete, 56h rename (fails when the target exists).
    //
    // A rename never leaves a moment in which neither name holds the file
    // on the host, so that a run ended at any instant (a signal, a kill, a
    // crash) leaves every name the program was replacing complete, old or
    // new.  An existing file renamed to a new name gets the new name as a
    // hard link; the old name stays on the host, hidden: every service
    // sees it absent.  A file renamed onto a hidden name replaces it in
    // one atomic rename; a file this run created and has not renamed yet
    // is moved there (it ends a replacement), any other keeps its old name
    // hidden too.  The hidden names go from the host when the program next
    // waits (its file operation is over), when it ends, or when it creates
    // a file under one of them; a run that ends in the middle of a file
    // operation leaves them, each a complete file.  With verify on, a new
    // file's bytes are on the disk before it takes a name.  Where the host
    // has no hard links, renames are plain moves.
    DosResult remove(const char* name);
    DosResult rename(const char* old_name, const char* new_name);
    // 1Ah set transfer area, 4Eh find first, 4Fh find next (normal files;
    // attribute bit 10h adds subdirectories; hidden and system files, which
    // the host shows as dot-files, are never found).
    void set_dta(uint8_t* dta);
    uint8_t* get_dta() const { return dta_; }
    DosResult find_first(const char* mask, uint16_t attributes);
    DosResult find_next();
    // 19h current drive (0 = A), 0Eh select drive (returns drive count),
    // 47h current directory (drive 0 = default; no drive, no leading '\';
    // 64 bytes), 3Bh change directory.
    uint8_t current_drive();
    uint8_t select_drive(uint8_t drive);
    DosResult current_directory(uint8_t drive, char* buffer64);
    DosResult change_directory(const char* path);
    // 2Ch time of day, 2Eh verify, 25h / 35h vectors.
    struct Time { uint8_t hour, minute, second, hundredths; };
    Time get_time();
    void set_verify(bool on);
    void set_vector(uint8_t n, FarPtr p);
    FarPtr get_vector(uint8_t n);
    // 4Ch terminate: closes the files and ends the run through the front
    // end; never returns.
    [[noreturn]] void terminate(uint8_t exit_code);

    // The critical-error handler calls this to end the failing service at
    // once, returning to the caller with its own values (see DosResult).
    // A handler that returns without it has answered "Fail": the service
    // fails with DOS_FAIL_ON_INT24, as it does under DOS's own handler.
    void critical_error_fail_to_caller() { critical_fail_ = true; }
    // What the handler is told (DOS: AH bits, AL drive, DI error code).
    uint8_t critical_drive_ = 0;
    uint8_t critical_code_ = 0;
    bool critical_writing_ = false;
    // DOS's own handler on vector 24h (set by reset_dos).
    FarPtr default_critical_vector_ = {};

    // Machine options and faults.
    // Map a drive (0 = A) to a host directory; false when it does not exist.
    bool map_drive(uint8_t drive, const char* host_directory);
    void unmap_drive(uint8_t drive);
    // The host directory of a drive (resolved, no trailing '/'), or
    // nullptr when the drive is not mapped.
    const char* host_root(uint8_t drive) const;
    DiskFault fault[DOS_MAX_DRIVES] = {};
    // When non-negative: writes on any drive store only this many more
    // bytes, then report short counts (a full disk).
    int64_t disk_free_bytes = -1;
    // Writes (40h on a file handle) counted since power-on; when
    // fail_write_call is non-zero, the write of that number fails with
    // DOS_ACCESS_DENIED and stores nothing, and the writes after it go on.
    uint32_t write_calls = 0;
    uint32_t fail_write_call = 0;
    // Test seam: called after each step the services take on the host's
    // files (a file opened or created, bytes written, a size set, data
    // synced, a file closed, a name linked, renamed or removed), with the
    // number of the step since power-on.
    void (*after_host_step)(uint32_t step) = nullptr;
    uint32_t host_steps = 0;
    // The program waits: its file operation is over, and the names it hid
    // go from the host.  The machine calls it when the program waits.
    void program_waits();
    // The host path a DOS name maps to (for tests); false when it cannot
    // be mapped (bad drive, bad component, missing directory, a link that
    // leaves the drive).
    bool host_path(const char* dos_name, char* out, int out_size);

    // Close every host file and forget all state (power-on).
    void reset();
    // Write every handle's pending bytes to the host (the front ends call
    // it when a run ends with files open; it also runs at process exit).
    void flush_buffers();

    // -- state --
    struct Drive {
        bool mapped = false;
        char root[DOS_HOST_PATH_MAX] = {};        // resolved host directory
        char current[DOS_MAX_DIRECTORY] = {};     // "WORK\PCB", no leading '\'
    };
    struct Handle {
        int fd = -1;
        uint8_t drive = 0;
        uint8_t access = 0;   // DOS_OPEN_READ / _WRITE / _READ_WRITE
    };
    struct Search {
        bool used = false;
        uint8_t drive = 0;
        uint8_t attributes = 0;
        uint16_t serial = 0;                 // stamped into the DTA
        uint32_t last_use = 0;
        char templ[11] = {};
        char last_name[13] = {};             // "" before the first match
        char directory[DOS_HOST_PATH_MAX] = {};
    };
    // A name hidden by a rename: its host entry and what it held then.
    struct Hidden {
        bool used = false;
        uint64_t device = 0;
        uint64_t inode = 0;
        char path[DOS_HOST_PATH_MAX] = {};
    };
    // A file made by create and not renamed since.
    struct NewFile {
        bool used = false;
        uint32_t made = 0;  // for choosing the oldest when the table is full
        uint64_t device = 0;
        uint64_t inode = 0;
    };
    Drive drives_[DOS_MAX_DRIVES];
    Hidden hidden_[DOS_MAX_HIDDEN];
    NewFile new_files_[DOS_MAX_NEW_FILES];
    uint32_t new_file_clock_ = 0;
    Handle handles_[DOS_MAX_HANDLES];
    Search searches_[DOS_MAX_SEARCHES];
    uint16_t search_serial_ = 0;
    uint32_t search_clock_ = 0;
    uint8_t psp_dta_[128] = {};              // the transfer area at start

    uint8_t current_drive_ = 2;
    bool verify_ = false;
    bool critical_fail_ = false;
    uint8_t* dta_ = nullptr;
    uint8_t last_exit_code_ = 0;
};

extern Dos dos;

struct DiskBios {
    // INT 13h AH=00h.
    bool reset(uint8_t /*drive*/) { return true; }
};
extern DiskBios disk_bios;

// The BIOS data area (segment 40h).
struct BiosDataArea {
    uint8_t bytes[256] = {};
    uint16_t equipment() const { return bytes[0x10] | (bytes[0x11] << 8); }
};
extern BiosDataArea bda;

// Power-on state of DOS: drives, handles, searches, the default
// critical-error handler on vector 24h.
void reset_dos(const MachineConfig& config);

} // namespace pc
