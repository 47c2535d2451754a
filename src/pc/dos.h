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

inline constexpr int DOS_DTA_SIZE = 43;
inline constexpr int DOS_DTA_NAME = 0x1E;
inline constexpr int DOS_MAX_DRIVES = 26;
inline constexpr int DOS_MAX_HANDLES = 20;  // 0-4 are the standard devices

// Faults that tests inject.
enum class DiskFault : uint8_t {
    None,
    WriteProtected,   // writes, creates, deletes, renames: critical error
    NotReady,         // every access: critical error
    GeneralFailure,   // every access: critical error
};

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
    DosResult remove(const char* name);
    DosResult rename(const char* old_name, const char* new_name);
    // 1Ah set transfer area, 4Eh find first, 4Fh find next (normal files).
    void set_dta(uint8_t* dta);
    uint8_t* get_dta() const { return dta_; }
    DosResult find_first(const char* mask, uint16_t attributes);
    DosResult find_next();
    // 19h current drive (0 = A), 0Eh select drive (returns drive count),
    // 47h current directory (drive 0 = default; no drive, no leading '\';
    // 64 bytes), 3Bh change directory.
    uint8_t current_drive() const { return current_drive_; }
    uint8_t select_drive(uint8_t drive);
    DosResult current_directory(uint8_t drive, char* buffer64);
    DosResult change_directory(const char* path);
    // 2Ch time of day, 2Eh verify, 25h / 35h vectors.
    struct Time { uint8_t hour, minute, second, hundredths; };
    Time get_time();
    void set_verify(bool on) { verify_ = on; }
    void set_vector(uint8_t n, FarPtr p);
    FarPtr get_vector(uint8_t n);
    // 4Ch terminate: ends the run through the front end; never returns.
    [[noreturn]] void terminate(uint8_t exit_code);

    // The critical-error handler calls this to end the failing service at
    // once, returning to the caller with its own values (see DosResult).
    void critical_error_fail_to_caller() { critical_fail_ = true; }

    // Machine options and faults.
    // Map a drive (0 = A) to a host directory; false when it does not exist.
    bool map_drive(uint8_t drive, const char* host_directory);
    void unmap_drive(uint8_t drive);
    const char* host_root(uint8_t drive) const;
    DiskFault fault[DOS_MAX_DRIVES] = {};
    // When non-negative: writes on any drive store only this many more
    // bytes, then report short counts (a full disk).
    int64_t disk_free_bytes = -1;
    // The host path a DOS name maps to (for tests); false when it cannot
    // be mapped (bad drive, bad component).
    bool host_path(const char* dos_name, char* out, int out_size);

    // -- state --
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

} // namespace pc
