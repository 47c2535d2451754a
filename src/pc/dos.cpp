// DOS services on the host file system.
//
// Every DOS name is resolved component by component from its drive's
// host directory: each component is looked up among the host entries
// whose names are valid 8.3 names (case-insensitively), and a symbolic
// link is followed only when its target stays inside the drive's
// directory.  New files get the upper-case DOS name.
//
// Critical errors: when an injected fault hits a service, DOS calls the
// handler on vector 24h.  A handler that calls
// critical_error_fail_to_caller() ends the service with carry set and the
// caller's own AX; any other answer counts as "Fail", and the service
// fails with DOS_FAIL_ON_INT24.  DOS's own handler (installed by
// reset_dos, never called by the services) answers "Fail" as well: there
// is no console to ask Abort, Retry or Fail.
#include "pc/dos.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/machine.h"

namespace pc {

Dos dos;
DiskBios disk_bios;
BiosDataArea bda;

namespace {

constexpr int MAX_DEPTH = 32;
constexpr uint8_t INT_CRITICAL_ERROR = 0x24;

// DOS's own critical-error handler: answers "Fail".
void default_critical_error_handler() {}

// -- parsed DOS names --------------------------------------------------

enum class Purpose : uint8_t { File, Directory, Find };
enum class ParseError : uint8_t { None, BadDrive, BadName };

struct DosPath {
    uint8_t drive = 0;
    int depth = 0;                  // directory components from the root
    char dirs[MAX_DEPTH][13] = {};
    bool has_name = false;          // a final file name (not for Directory)
    char name[13] = {};
    bool wildcards = false;
};

bool is_separator(char c) { return c == '\\' || c == '/'; }

ParseError parse(const char* text, Purpose purpose, DosPath& p) {
    if (text == nullptr) return ParseError::BadName;
    const char* s = text;
    uint8_t drive = dos.current_drive_;
    if (s[0] != 0 && s[1] == ':') {
        char letter = s[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z') return ParseError::BadDrive;
        drive = static_cast<uint8_t>(letter - 'A');
        s += 2;
    }
    if (drive >= DOS_MAX_DRIVES || !dos.drives_[drive].mapped) return ParseError::BadDrive;
    p = DosPath{};
    p.drive = drive;
    if (*s == 0) return ParseError::BadName;

    if (is_separator(*s)) {
        ++s;
    } else {
        // Relative: start in the drive's current directory.
        const char* c = dos.drives_[drive].current;
        while (*c) {
            const char* end = c;
            while (*end && *end != '\\') ++end;
            if (p.depth >= MAX_DEPTH) return ParseError::BadName;
            const int n = static_cast<int>(end - c);
            std::memcpy(p.dirs[p.depth], c, static_cast<size_t>(n));
            p.dirs[p.depth][n] = 0;
            ++p.depth;
            c = *end ? end + 1 : end;
        }
    }

    while (*s) {
        const char* end = s;
        while (*end && !is_separator(*end)) ++end;
        const int n = static_cast<int>(end - s);
        const bool last = *end == 0;
        if (n == 0) return ParseError::BadName;  // "A\\B"
        if (n == 1 && s[0] == '.') {
            // stays
        } else if (n == 2 && s[0] == '.' && s[1] == '.') {
            if (p.depth > 0) --p.depth;          // the root stays the root
        } else if (last && purpose != Purpose::Directory) {
            const bool wild = purpose == Purpose::Find;
            if (!dos_component_name(s, n, wild, p.name)) return ParseError::BadName;
            p.has_name = true;
            p.wildcards = std::strpbrk(p.name, "*?") != nullptr;
        } else {
            if (p.depth >= MAX_DEPTH) return ParseError::BadName;
            if (!dos_component_name(s, n, false, p.dirs[p.depth])) return ParseError::BadName;
            ++p.depth;
        }
        s = last ? end : end + 1;
    }
    return ParseError::None;
}

// -- host side ---------------------------------------------------------

bool join(char* out, const char* dir, const char* name) {
    const size_t n = std::strlen(dir);
    const char* sep = (n > 0 && dir[n - 1] == '/') ? "" : "/";
    const int w = std::snprintf(out, DOS_HOST_PATH_MAX, "%s%s%s", dir, sep, name);
    return w > 0 && w < DOS_HOST_PATH_MAX;
}

bool inside(const char* root, const char* path) {
    const size_t n = std::strlen(root);
    if (n == 1 && root[0] == '/') return path[0] == '/';
    return std::strncmp(path, root, n) == 0 && (path[n] == 0 || path[n] == '/');
}

// Calls f(name) for each entry of a host directory (not "." and "..")
// until f returns false.  False when the directory cannot be read.
template <class F>
bool for_each_entry(const char* dir, F&& f) {
    const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(8) char buffer[8192];
    bool go_on = true;
    while (go_on) {
        const ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t off = 0; off < n && go_on;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer + off);
            off += d->d_reclen;
            if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
            go_on = f(d->d_name);
        }
    }
    ::close(fd);
    return true;
}

// -- host steps, hidden names and new files ----------------------------

void host_step() {
    ++dos.host_steps;
    if (dos.after_host_step) dos.after_host_step(dos.host_steps);
}

struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};

// What a host entry itself is (a link is not followed).
bool entry_id(const char* path, FileId& id) {
    struct stat st;
    if (::lstat(path, &st) != 0) return false;
    id = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

FileId id_of(const Dos::Hidden& h) { return FileId{h.device, h.inode}; }

bool any_hidden() {
    for (const Dos::Hidden& h : dos.hidden_)
        if (h.used) return true;
    return false;
}

// Whether the entry host_name of dir is a hidden name.
bool hidden_entry(const char* dir, const char* host_name) {
    if (!any_hidden()) return false;
    char path[DOS_HOST_PATH_MAX];
    if (!join(path, dir, host_name)) return false;
    for (const Dos::Hidden& h : dos.hidden_)
        if (h.used && std::strcmp(h.path, path) == 0) return true;
    return false;
}

// The hidden name in dir whose DOS name is name83, or -1.
int hidden_named(const char* dir, const char* name83) {
    const size_t n = std::strlen(dir);
    const bool root = n > 0 && dir[n - 1] == '/';
    for (int i = 0; i < DOS_MAX_HIDDEN; ++i) {
        const Dos::Hidden& h = dos.hidden_[i];
        if (!h.used || std::strncmp(h.path, dir, n) != 0) continue;
        const char* base = h.path + n + (root ? 0 : 1);
        if (!root && h.path[n] != '/') continue;
        if (std::strchr(base, '/') != nullptr) continue;
        char n83[13];
        if (dos_host_entry_name(base, n83) && std::strcmp(n83, name83) == 0) return i;
    }
    return -1;
}

bool room_to_hide() {
    for (const Dos::Hidden& h : dos.hidden_)
        if (!h.used) return true;
    return false;
}

void hide(const char* path, const FileId& id) {
    for (Dos::Hidden& h : dos.hidden_) {
        if (h.used) continue;
        h.used = true;
        h.device = id.device;
        h.inode = id.inode;
        std::strcpy(h.path, path);
        return;
    }
}

void forget_hidden(int i) { dos.hidden_[i] = Dos::Hidden{}; }

// The hidden name goes from the host, unless something else has taken
// its place there since.
void remove_hidden(int i) {
    FileId now;
    if (entry_id(dos.hidden_[i].path, now) && now == id_of(dos.hidden_[i])) {
        ::unlink(dos.hidden_[i].path);
        host_step();
    }
    forget_hidden(i);
}

int new_file_index(const FileId& id) {
    for (int i = 0; i < DOS_MAX_NEW_FILES; ++i) {
        const Dos::NewFile& f = dos.new_files_[i];
        if (f.used && f.device == id.device && f.inode == id.inode) return i;
    }
    return -1;
}

void note_new_file(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return;
    const FileId id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    if (new_file_index(id) >= 0) return;
    int slot = 0;
    for (int i = 0; i < DOS_MAX_NEW_FILES; ++i) {
        if (!dos.new_files_[i].used) {
            slot = i;
            break;
        }
        if (dos.new_files_[i].made < dos.new_files_[slot].made) slot = i;
    }
    Dos::NewFile& f = dos.new_files_[slot];
    f.used = true;
    f.made = ++dos.new_file_clock_;
    f.device = id.device;
    f.inode = id.inode;
}

void forget_new_file(const FileId& id) {
    const int i = new_file_index(id);
    if (i >= 0) dos.new_files_[i] = Dos::NewFile{};
}

// A new file's bytes reach the disk before it takes a name (with verify
// on, as DOS then checks every write): a power cut cannot leave the name
// on a file whose bytes were lost.
bool sync_before_naming(const char* path) {
    if (!dos.verify_) return true;
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    host_step();
    ::close(fd);
    return synced;
}

// The host cannot make a hard link here (a file system without them, or
// a file with as many as it takes).
bool no_hard_links(int err) { return err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS; }

// Replace the entry over with a second link to from, in one rename: the
// link is made under a spare name beside it first.  errno on failure.
bool link_over(const char* from, const char* over, const char* dir, const char* name83) {
    char spare[DOS_HOST_PATH_MAX];
    char spare_name[32];
    std::snprintf(spare_name, sizeof spare_name, ".%s.link", name83);
    if (!join(spare, dir, spare_name)) {
        errno = ENAMETOOLONG;
        return false;
    }
    bool linked = ::link(from, spare) == 0;
    host_step();
    if (!linked && errno == EEXIST) {
        // Left by a run that ended here.
        ::unlink(spare);
        host_step();
        linked = ::link(from, spare) == 0;
        host_step();
    }
    if (!linked) return false;
    if (::rename(spare, over) == 0) {
        host_step();
        return true;
    }
    const int err = errno;
    host_step();
    ::unlink(spare);
    host_step();
    errno = err;
    return false;
}

uint16_t rename_error(int err) { return err == EXDEV ? DOS_NOT_SAME_DEVICE : DOS_ACCESS_DENIED; }

enum class Lookup : uint8_t { Missing, Escaped, Found };

struct Entry {
    char path[DOS_HOST_PATH_MAX] = {};  // the directory entry itself
    char real[DOS_HOST_PATH_MAX] = {};  // what it is (links resolved)
    struct stat st = {};
};

// The entry named host_name in dir (a resolved directory of the drive).
Lookup examine(uint8_t drive, const char* dir, const char* host_name, Entry& e) {
    if (!join(e.path, dir, host_name)) return Lookup::Escaped;
    struct stat st;
    if (::lstat(e.path, &st) != 0) return Lookup::Missing;
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(e.path, resolved) == nullptr) return Lookup::Escaped;
        if (!inside(dos.drives_[drive].root, resolved)) return Lookup::Escaped;
        if (std::strlen(resolved) >= sizeof e.real) return Lookup::Escaped;
        std::strcpy(e.real, resolved);
        if (::stat(e.real, &e.st) != 0) return Lookup::Escaped;
    } else {
        std::strcpy(e.real, e.path);
        e.st = st;
    }
    return Lookup::Found;
}

// The host entry of dir whose DOS name is name83 (an exact upper-case
// host name wins over other spellings).
bool find_host_name(const char* dir, const char* name83, char host_name[256]) {
    bool found = false;
    for_each_entry(dir, [&](const char* entry) {
        char n83[13];
        if (!dos_host_entry_name(entry, n83) || std::strcmp(n83, name83) != 0) return true;
        if (hidden_entry(dir, entry)) return true;
        const bool exact = std::strcmp(entry, name83) == 0;
        if (!found || exact || std::strcmp(entry, host_name) < 0) {
            std::strcpy(host_name, entry);
            found = true;
        }
        return !exact;
    });
    return found;
}

Lookup lookup(uint8_t drive, const char* dir, const char* name83, Entry& e) {
    char host_name[256];
    if (!find_host_name(dir, name83, host_name)) return Lookup::Missing;
    return examine(drive, dir, host_name, e);
}

// The host directory of the first count directory components of p.
bool walk(const DosPath& p, int count, char out[DOS_HOST_PATH_MAX]) {
    std::strcpy(out, dos.drives_[p.drive].root);
    Entry e;
    for (int i = 0; i < count; ++i) {
        if (lookup(p.drive, out, p.dirs[i], e) != Lookup::Found) return false;
        if (!S_ISDIR(e.st.st_mode)) return false;
        std::strcpy(out, e.real);
    }
    return true;
}

bool writable(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

bool directory_writable(const char* dir) {
    struct stat st;
    return ::stat(dir, &st) == 0 && writable(st);
}

uint16_t host_error(int err) {
    switch (err) {
        case ENOENT: return DOS_FILE_NOT_FOUND;
        case ENOTDIR: return DOS_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return DOS_TOO_MANY_FILES;
        default: return DOS_ACCESS_DENIED;
    }
}

// -- results -----------------------------------------------------------

DosResult ok(uint16_t ax) { return {true, ax}; }
DosResult fail(uint16_t code) { return {false, code}; }

DosResult critical_error(uint8_t drive, uint8_t code, bool writing, uint16_t ax) {
    dos.critical_drive_ = drive;
    dos.critical_code_ = code;
    dos.critical_writing_ = writing;
    dos.critical_fail_ = false;
    const FarPtr handler = cpu.get_vector(INT_CRITICAL_ERROR);
    if (!(handler == dos.default_critical_vector_)) cpu.call_as_interrupt(handler);
    const bool to_caller = dos.critical_fail_;
    dos.critical_fail_ = false;
    return to_caller ? fail(ax) : fail(DOS_FAIL_ON_INT24);
}

// The critical error an injected fault raises for this access, if any.
bool faulted(uint8_t drive, bool writing, uint16_t ax, DosResult& r) {
    switch (dos.fault[drive]) {
        case DiskFault::None: return false;
        case DiskFault::WriteProtected:
            if (!writing) return false;
            r = critical_error(drive, DOS_CRITICAL_WRITE_PROTECT, true, ax);
            return true;
        case DiskFault::NotReady:
            r = critical_error(drive, DOS_CRITICAL_NOT_READY, writing, ax);
            return true;
        case DiskFault::GeneralFailure:
            r = critical_error(drive, DOS_CRITICAL_GENERAL_FAILURE, writing, ax);
            return true;
    }
    return false;
}

int free_handle() {
    for (int h = DOS_FIRST_FILE_HANDLE; h < DOS_MAX_HANDLES; ++h) {
        if (dos.handles_[h].fd < 0) return h;
    }
    return -1;
}

Dos::Handle* file_handle(uint16_t h) {
    if (h < DOS_FIRST_FILE_HANDLE || h >= DOS_MAX_HANDLES) return nullptr;
    Dos::Handle* f = &dos.handles_[h];
    return f->fd >= 0 ? f : nullptr;
}

bool standard_device(uint16_t h) { return h < DOS_FIRST_FILE_HANDLE; }

// -- buffered files ----------------------------------------------------
//
// Each file handle reads ahead and writes behind through a buffer of its
// own, so that a load or save of many small records is a handful of host
// calls.  The host file position follows the buffer's state:
//   Idle     the host position is the DOS position;
//   Reading  data[0..length) holds the file from start, the DOS position
//            is start + pos, the host position start + length;
//   Writing  data[0..length) waits to be written at start, the host
//            position is start, the DOS position start + length.
// Before another handle's reading refills, every handle's pending writes go
// out, and a write drops the other handles' read-ahead, so that handles on
// one file see each other's bytes as they would unbuffered.  A failure that
// shows only when pending bytes are written is kept and reported by the
// handle's next write and at the latest by its close.

constexpr uint32_t FILE_BUFFER_SIZE = 16384;

struct FileBuffer {
    enum Mode : uint8_t { Idle, Reading, Writing };
    Mode mode = Idle;
    bool failed = false;  // pending bytes could not be written
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t pos = 0;
    uint8_t data[FILE_BUFFER_SIZE];
};
FileBuffer file_buffers[DOS_MAX_HANDLES];

// Write data[0..n) at the host position; false on a failure.
bool write_all(int fd, const uint8_t* data, uint32_t n) {
    uint32_t done = 0;
    while (done < n) {
        const ssize_t k = ::write(fd, data + done, n - done);
        host_step();
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        done += static_cast<uint32_t>(k);
    }
    return true;
}

// Bring a handle's buffer to Idle with the host position at the DOS
// position.  False when pending bytes could not be written (kept failed).
bool settle(int h) {
    FileBuffer& b = file_buffers[h];
    const int fd = dos.handles_[h].fd;
    bool ok = true;
    if (b.mode == FileBuffer::Writing && b.length > 0) {
        if (!write_all(fd, b.data, b.length)) {
            b.failed = true;
            ok = false;
            ::lseek(fd, static_cast<off_t>(b.start) + b.length, SEEK_SET);
        }
    } else if (b.mode == FileBuffer::Reading && b.pos != b.length) {
        ::lseek(fd, static_cast<off_t>(b.start) + b.pos, SEEK_SET);
    }
    b.mode = FileBuffer::Idle;
    b.length = b.pos = 0;
    return ok;
}

// Every handle's pending writes out (before anything looks at the files).
void flush_all_writes() {
    for (int h = DOS_FIRST_FILE_HANDLE; h < DOS_MAX_HANDLES; ++h)
        if (dos.handles_[h].fd >= 0 && file_buffers[h].mode == FileBuffer::Writing) settle(h);
}

// The other handles' read-ahead may hold bytes that a write replaces.
void drop_other_reads(int writer) {
    for (int h = DOS_FIRST_FILE_HANDLE; h < DOS_MAX_HANDLES; ++h)
        if (h != writer && dos.handles_[h].fd >= 0 && file_buffers[h].mode == FileBuffer::Reading) settle(h);
}

DosResult take_handle(int h, int fd, uint8_t drive, uint8_t access) {
    dos.handles_[h].fd = fd;
    dos.handles_[h].drive = drive;
    dos.handles_[h].access = access;
    FileBuffer& b = file_buffers[h];
    b.mode = FileBuffer::Idle;
    b.failed = false;
    b.start = b.length = b.pos = 0;
    return ok(static_cast<uint16_t>(h));
}

// Close a handle's host file after its pending bytes; false when they or
// earlier pending bytes could not be written.
bool close_buffered(int h) {
    bool ok = settle(h);
    if (file_buffers[h].failed) ok = false;
    file_buffers[h].failed = false;
    if (::close(dos.handles_[h].fd) != 0 && errno != EINTR) ok = false;
    host_step();
    dos.handles_[h] = Dos::Handle{};
    return ok;
}

// -- find --------------------------------------------------------------

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void pack_time(time_t t, uint16_t& dos_time, uint16_t& dos_date) {
    struct tm tm = {};
    if (::localtime_r(&t, &tm) == nullptr || tm.tm_year + 1900 < 1980) {
        dos_time = 0;
        dos_date = (1 << 5) | 1;  // 1 January 1980
        return;
    }
    if (tm.tm_year + 1900 > 2107) {
        dos_time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        dos_date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        return;
    }
    dos_time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    dos_date = static_cast<uint16_t>(((tm.tm_year + 1900 - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

// DTA search state: +00h drive (1 = A), +01h template, +0Ch attributes,
// +0Dh slot, +0Fh slot serial.
constexpr int STATE_SLOT = 0x0D;
constexpr int STATE_SERIAL = 0x0F;

int slot_of_dta(const uint8_t* dta) {
    const int slot = get16(dta + STATE_SLOT);
    if (slot >= DOS_MAX_SEARCHES) return -1;
    const Dos::Search& s = dos.searches_[slot];
    if (!s.used || s.serial != get16(dta + STATE_SERIAL)) return -1;
    return slot;
}

int allocate_search(const uint8_t* dta) {
    int slot = slot_of_dta(dta);  // a listing again on the same area
    if (slot >= 0) return slot;
    for (int i = 0; i < DOS_MAX_SEARCHES; ++i) {
        if (!dos.searches_[i].used) return i;
    }
    slot = 0;
    for (int i = 1; i < DOS_MAX_SEARCHES; ++i) {
        if (dos.searches_[i].last_use < dos.searches_[slot].last_use) slot = i;
    }
    return slot;
}

// The next entry of a search, in name order after the last one found;
// fills the transfer area.  False when there is none.
bool search_step(int slot, uint8_t* dta) {
    Dos::Search& s = dos.searches_[slot];
    char best[13] = {};
    struct stat best_st = {};
    bool found = false;
    const bool directories = (s.attributes & DOS_ATTR_DIRECTORY) != 0;
    if (s.attributes == DOS_ATTR_VOLUME) return false;  // no volume labels
    Entry e;
    for_each_entry(s.directory, [&](const char* host_name) {
        char n83[13];
        if (!dos_host_entry_name(host_name, n83)) return true;
        if (!dos_template_matches(s.templ, n83)) return true;
        if (std::strcmp(n83, s.last_name) <= 0) return true;
        if (found && std::strcmp(n83, best) > 0) return true;
        if (hidden_entry(s.directory, host_name)) return true;
        // Of two spellings of one DOS name, the one lookup would pick.
        if (std::strcmp(host_name, n83) != 0) {
            char preferred[256];
            if (!find_host_name(s.directory, n83, preferred) || std::strcmp(preferred, host_name) != 0) return true;
        }
        if (examine(s.drive, s.directory, host_name, e) != Lookup::Found) return true;
        const bool is_dir = S_ISDIR(e.st.st_mode);
        if (!(S_ISREG(e.st.st_mode) || (is_dir && directories))) return true;
        std::strcpy(best, n83);
        best_st = e.st;
        found = true;
        return true;
    });
    if (!found) return false;

    std::strcpy(s.last_name, best);
    s.last_use = ++dos.search_clock_;
    std::memset(dta, 0, DOS_DTA_SIZE);
    dta[0] = static_cast<uint8_t>(s.drive + 1);
    std::memcpy(dta + 1, s.templ, 11);
    dta[0x0C] = s.attributes;
    put16(dta + STATE_SLOT, static_cast<uint16_t>(slot));
    put16(dta + STATE_SERIAL, s.serial);
    uint8_t attribute = S_ISDIR(best_st.st_mode) ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
    if (!writable(best_st)) attribute |= DOS_ATTR_READ_ONLY;
    dta[DOS_DTA_ATTRIBUTE] = attribute;
    uint16_t t = 0, d = 0;
    pack_time(best_st.st_mtime, t, d);
    put16(dta + DOS_DTA_TIME, t);
    put16(dta + DOS_DTA_DATE, d);
    const uint32_t size = S_ISDIR(best_st.st_mode) ? 0
        : best_st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(best_st.st_size);
    put16(dta + DOS_DTA_FILE_SIZE, static_cast<uint16_t>(size));
    put16(dta + DOS_DTA_FILE_SIZE + 2, static_cast<uint16_t>(size >> 16));
    std::memcpy(dta + DOS_DTA_NAME, best, std::strlen(best) + 1);
    return true;
}

} // namespace

// -- files -------------------------------------------------------------

DosResult Dos::create(const char* name, uint16_t attribute) {
    cpu.window();
    flush_all_writes();  // what the host shows includes every byte written
    DosPath p;
    if (parse(name, Purpose::File, p) != ParseError::None || !p.has_name) return fail(DOS_PATH_NOT_FOUND);
    if (attribute & (DOS_ATTR_VOLUME | DOS_ATTR_DIRECTORY)) return fail(DOS_ACCESS_DENIED);
    DosResult r;
    if (faulted(p.drive, true, 0x3C00, r)) return r;
    char dir[DOS_HOST_PATH_MAX];
    if (!walk(p, p.depth, dir)) return fail(DOS_PATH_NOT_FOUND);
    const int h = free_handle();
    if (h < 0) return fail(DOS_TOO_MANY_FILES);
    Entry e;
    int fd = -1;
    switch (lookup(p.drive, dir, p.name, e)) {
        case Lookup::Escaped: return fail(DOS_ACCESS_DENIED);
        case Lookup::Found: {
            if (!S_ISREG(e.st.st_mode) || !writable(e.st)) return fail(DOS_ACCESS_DENIED);
            struct stat own;
            if (::lstat(e.path, &own) == 0 && S_ISREG(own.st_mode) && own.st_nlink > 1) {
                // The file has another name too (one a rename hid, or a
                // copy a run that ended mid-rename left): the name gets a
                // new file, and the other name keeps its bytes.
                if (!directory_writable(dir)) return fail(DOS_ACCESS_DENIED);
                const bool removed = ::unlink(e.path) == 0;
                host_step();
                if (!removed) return fail(host_error(errno));
                fd = ::open(e.path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, own.st_mode & 07777);
                host_step();
                break;
            }
            fd = ::open(e.real, O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
            host_step();
            break;
        }
        case Lookup::Missing: {
            if (!directory_writable(dir)) return fail(DOS_ACCESS_DENIED);
            char path[DOS_HOST_PATH_MAX];
            if (!join(path, dir, p.name)) return fail(DOS_PATH_NOT_FOUND);
            // A hidden name is absent: a file created under it is new.
            for (int i = hidden_named(dir, p.name); i >= 0; i = hidden_named(dir, p.name)) remove_hidden(i);
            fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            host_step();
            if (fd >= 0 && (attribute & DOS_ATTR_READ_ONLY)) {
                struct stat st;
                if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
                host_step();
            }
            break;
        }
    }
    if (fd < 0) return fail(errno == ENOENT ? DOS_PATH_NOT_FOUND : host_error(errno));
    note_new_file(fd);
    return take_handle(h, fd, p.drive, DOS_OPEN_READ_WRITE);
}

DosResult Dos::open(const char* name, uint8_t mode) {
    cpu.window();
    flush_all_writes();  // what the host shows includes every byte written
    DosPath p;
    if (parse(name, Purpose::File, p) != ParseError::None || !p.has_name) return fail(DOS_PATH_NOT_FOUND);
    const uint8_t access = mode & 7;
    if (access > DOS_OPEN_READ_WRITE) return fail(DOS_INVALID_ACCESS);
    DosResult r;
    if (faulted(p.drive, false, static_cast<uint16_t>(0x3D00 | mode), r)) return r;
    char dir[DOS_HOST_PATH_MAX];
    if (!walk(p, p.depth, dir)) return fail(DOS_PATH_NOT_FOUND);
    Entry e;
    if (lookup(p.drive, dir, p.name, e) != Lookup::Found) return fail(DOS_FILE_NOT_FOUND);
    if (!S_ISREG(e.st.st_mode)) return fail(DOS_ACCESS_DENIED);
    if (access != DOS_OPEN_READ && !writable(e.st)) return fail(DOS_ACCESS_DENIED);
    const int h = free_handle();
    if (h < 0) return fail(DOS_TOO_MANY_FILES);
    const int flags = access == DOS_OPEN_READ ? O_RDONLY : access == DOS_OPEN_WRITE ? O_WRONLY : O_RDWR;
    const int fd = ::open(e.real, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(host_error(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(DOS_ACCESS_DENIED);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return take_handle(h, fd, p.drive, access);
}

DosResult Dos::close(uint16_t handle) {
    cpu.window();
    if (standard_device(handle)) return ok(0);
    Handle* f = file_handle(handle);
    if (f == nullptr) return fail(DOS_INVALID_HANDLE);
    // Bytes that could not be written show here at the latest.
    if (!close_buffered(handle)) return fail(DOS_ACCESS_DENIED);
    return ok(0);
}

DosResult Dos::read(uint16_t handle, void* buffer, uint16_t count) {
    cpu.window();
    if (standard_device(handle)) return ok(0);  // no console input
    Handle* f = file_handle(handle);
    if (f == nullptr) return fail(DOS_INVALID_HANDLE);
    if (f->access == DOS_OPEN_WRITE) return fail(DOS_ACCESS_DENIED);
    DosResult r;
    if (faulted(f->drive, false, 0x3F00, r)) return r;
    FileBuffer& b = file_buffers[handle];
    if (b.mode == FileBuffer::Writing) settle(handle);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint16_t done = 0;
    while (done < count) {
        if (b.mode == FileBuffer::Reading && b.pos < b.length) {
            uint32_t n = b.length - b.pos;
            if (n > uint32_t(count - done)) n = count - done;
            std::memcpy(out + done, b.data + b.pos, n);
            b.pos += n;
            done = static_cast<uint16_t>(done + n);
            continue;
        }
        // The buffer is used up (the host position is the DOS position):
        // refill it, or read a large rest straight into the caller's buffer.
        const off_t at = b.mode == FileBuffer::Reading ? off_t(b.start) + b.length : ::lseek(f->fd, 0, SEEK_CUR);
        b.mode = FileBuffer::Idle;
        b.length = b.pos = 0;
        flush_all_writes();
        const bool direct = uint32_t(count - done) >= FILE_BUFFER_SIZE;
        uint8_t* into = direct ? out + done : b.data;
        const uint32_t want = direct ? uint32_t(count - done) : FILE_BUFFER_SIZE;
        const ssize_t n = ::read(f->fd, into, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (done > 0) break;
            if (errno == EIO) return critical_error(f->drive, DOS_CRITICAL_GENERAL_FAILURE, false, 0x3F00);
            return fail(DOS_ACCESS_DENIED);
        }
        if (n == 0) break;  // end of file: a short count, no error
        if (direct) {
            done = static_cast<uint16_t>(done + n);
        } else if (at >= 0) {
            b.mode = FileBuffer::Reading;
            b.start = static_cast<uint32_t>(at);
            b.length = static_cast<uint32_t>(n);
            b.pos = 0;
        } else {
            // No position to keep the buffer at: hand the bytes over at once.
            uint32_t k = static_cast<uint32_t>(n);
            if (k > uint32_t(count - done)) k = count - done;
            std::memcpy(out + done, b.data, k);
            done = static_cast<uint16_t>(done + k);
            ::lseek(f->fd, off_t(k) - n, SEEK_CUR);
        }
    }
    return ok(done);
}

DosResult Dos::write(uint16_t handle, const void* buffer, uint16_t count) {
    cpu.window();
    if (standard_device(handle)) return ok(count);  // console output goes nowhere
    Handle* f = file_handle(handle);
    if (f == nullptr) return fail(DOS_INVALID_HANDLE);
    if (f->access == DOS_OPEN_READ) return fail(DOS_ACCESS_DENIED);
    if (++write_calls == fail_write_call) return fail(DOS_ACCESS_DENIED);
    DosResult r;
    if (faulted(f->drive, true, 0x4000, r)) return r;
    FileBuffer& b = file_buffers[handle];
    drop_other_reads(handle);
    if (b.mode == FileBuffer::Reading) settle(handle);
    if (b.failed) {
        // Bytes taken earlier could not be written: nothing more goes.
        if (b.mode == FileBuffer::Writing) settle(handle);
        return fail(DOS_ACCESS_DENIED);
    }
    if (count == 0) {
        if (!settle(handle)) return fail(DOS_ACCESS_DENIED);
        const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
        if (at < 0) return fail(DOS_ACCESS_DENIED);
        const bool cut = ::ftruncate(f->fd, at) == 0;
        host_step();
        if (!cut) return fail(DOS_ACCESS_DENIED);
        return ok(0);
    }
    uint16_t limit = count;
    if (disk_free_bytes >= 0 && disk_free_bytes < limit) limit = static_cast<uint16_t>(disk_free_bytes);
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    if (limit == 0) return ok(0);
    if (b.mode == FileBuffer::Writing && b.length + limit > FILE_BUFFER_SIZE && !settle(handle))
        return fail(DOS_ACCESS_DENIED);
    if (limit < FILE_BUFFER_SIZE) {
        if (b.mode == FileBuffer::Idle) {
            const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
            if (at >= 0) {
                b.mode = FileBuffer::Writing;
                b.start = static_cast<uint32_t>(at);
                b.length = 0;
            }
        }
        if (b.mode == FileBuffer::Writing) {
            std::memcpy(b.data + b.length, in, limit);
            b.length += limit;
            if (disk_free_bytes >= 0) disk_free_bytes -= limit;
            return ok(limit);
        }
    }
    settle(handle);  // a large write goes straight to the host
    uint16_t done = 0;
    while (done < limit) {
        const ssize_t n = ::write(f->fd, in + done, limit - done);
        host_step();
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A full disk (or a file the host will not let grow) is a short count.
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || done > 0) break;
            if (errno == EIO) return critical_error(f->drive, DOS_CRITICAL_GENERAL_FAILURE, true, 0x4000);
            return fail(DOS_ACCESS_DENIED);
        }
        if (n == 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    if (disk_free_bytes >= 0) disk_free_bytes -= done;
    return ok(done);
}

DosResult Dos::seek(uint16_t handle, uint8_t whence, int32_t offset, uint32_t* position) {
    cpu.window();
    if (standard_device(handle)) {
        if (position) *position = 0;
        return ok(0);
    }
    Handle* f = file_handle(handle);
    if (f == nullptr) return fail(DOS_INVALID_HANDLE);
    if (whence > DOS_SEEK_END) return fail(DOS_INVALID_FUNCTION);
    DosResult r;
    if (faulted(f->drive, false, static_cast<uint16_t>(0x4200 | whence), r)) return r;
    FileBuffer& b = file_buffers[handle];
    if (b.mode == FileBuffer::Reading && whence != DOS_SEEK_END) {
        // Within the read-ahead: no host call.
        const int64_t from = whence == DOS_SEEK_SET ? 0 : int64_t(b.start) + b.pos;
        const int64_t target = whence == DOS_SEEK_SET ? int64_t(static_cast<uint32_t>(offset)) : from + offset;
        if (target >= int64_t(b.start) && target <= int64_t(b.start) + b.length) {
            b.pos = static_cast<uint32_t>(target - b.start);
            const uint32_t pos = static_cast<uint32_t>(target);
            if (position) *position = pos;
            return ok(static_cast<uint16_t>(pos));
        }
    }
    settle(handle);
    const int how = whence == DOS_SEEK_SET ? SEEK_SET : whence == DOS_SEEK_CUR ? SEEK_CUR : SEEK_END;
    // From the start the offset is unsigned (CX:DX), from elsewhere signed.
    const off_t delta = whence == DOS_SEEK_SET ? static_cast<off_t>(static_cast<uint32_t>(offset)) : offset;
    const off_t at = ::lseek(f->fd, delta, how);
    if (at < 0) return fail(DOS_INVALID_FUNCTION);  // before the start of the file
    const uint32_t pos = static_cast<uint32_t>(at);
    if (position) *position = pos;
    return ok(static_cast<uint16_t>(pos));
}

DosResult Dos::remove(const char* name) {
    cpu.window();
    flush_all_writes();  // what the host shows includes every byte written
    DosPath p;
    if (parse(name, Purpose::File, p) != ParseError::None || !p.has_name) return fail(DOS_PATH_NOT_FOUND);
    DosResult r;
    if (faulted(p.drive, true, 0x4100, r)) return r;
    char dir[DOS_HOST_PATH_MAX];
    if (!walk(p, p.depth, dir)) return fail(DOS_PATH_NOT_FOUND);
    Entry e;
    if (lookup(p.drive, dir, p.name, e) != Lookup::Found) return fail(DOS_FILE_NOT_FOUND);
    if (!S_ISREG(e.st.st_mode) || !writable(e.st) || !directory_writable(dir)) return fail(DOS_ACCESS_DENIED);
    FileId id;
    const bool known = entry_id(e.path, id);
    // The entry goes, not what a link points at.
    const bool removed = ::unlink(e.path) == 0;
    const int err = errno;
    host_step();
    if (!removed) return fail(host_error(err));
    if (known) forget_new_file(id);
    return ok(0);
}

DosResult Dos::rename(const char* old_name, const char* new_name) {
    cpu.window();
    flush_all_writes();  // what the host shows includes every byte written
    DosPath from, to;
    if (parse(old_name, Purpose::File, from) != ParseError::None || !from.has_name) return fail(DOS_PATH_NOT_FOUND);
    if (parse(new_name, Purpose::File, to) != ParseError::None || !to.has_name) return fail(DOS_PATH_NOT_FOUND);
    if (from.drive != to.drive) return fail(DOS_NOT_SAME_DEVICE);
    DosResult r;
    if (faulted(from.drive, true, 0x5600, r)) return r;
    char from_dir[DOS_HOST_PATH_MAX], to_dir[DOS_HOST_PATH_MAX];
    if (!walk(from, from.depth, from_dir)) return fail(DOS_PATH_NOT_FOUND);
    Entry e;
    if (lookup(from.drive, from_dir, from.name, e) != Lookup::Found) return fail(DOS_FILE_NOT_FOUND);
    if (!S_ISREG(e.st.st_mode)) return fail(DOS_ACCESS_DENIED);
    if (!walk(to, to.depth, to_dir)) return fail(DOS_PATH_NOT_FOUND);
    {
        Entry target;
        if (lookup(to.drive, to_dir, to.name, target) != Lookup::Missing) return fail(DOS_ACCESS_DENIED);
    }
    if (!directory_writable(from_dir) || !directory_writable(to_dir)) return fail(DOS_ACCESS_DENIED);
    char target[DOS_HOST_PATH_MAX];
    if (!join(target, to_dir, to.name)) return fail(DOS_PATH_NOT_FOUND);
    FileId source;
    if (!entry_id(e.path, source)) return fail(DOS_FILE_NOT_FOUND);
    const int new_file = new_file_index(source);
    const int over = hidden_named(to_dir, to.name);

    if (over >= 0) {
        // The target is a name a rename hid: its file is replaced at once.
        // A file this run made and has not renamed yet, put in the place of
        // a name that was just renamed away, ends a replacement: it moves.
        // Any other file keeps its name too, hidden.
        if (id_of(hidden_[over]) == source) {
            // The name gets back the file it had; no host step.
            forget_hidden(over);
            hide(e.path, source);
            return ok(0);
        }
        char over_path[DOS_HOST_PATH_MAX];
        std::strcpy(over_path, hidden_[over].path);
        if (new_file < 0) {
            if (link_over(e.path, over_path, to_dir, to.name)) {
                forget_hidden(over);
                hide(e.path, source);
                return ok(0);
            }
            if (!no_hard_links(errno)) return fail(rename_error(errno));
        } else if (!sync_before_naming(e.path)) {
            return fail(DOS_ACCESS_DENIED);
        }
        // A new file, or a host without hard links: moved over it.
        const bool moved = ::rename(e.path, over_path) == 0;
        const int err = errno;
        host_step();
        if (!moved) return fail(rename_error(err));
        forget_hidden(over);
        forget_new_file(source);
        return ok(0);
    }

    if (new_file >= 0 && !sync_before_naming(e.path)) return fail(DOS_ACCESS_DENIED);
    if (room_to_hide()) {
        // The old name stays on the host, hidden, until the operation is over.
        const bool linked = ::link(e.path, target) == 0;
        const int err = errno;
        host_step();
        if (linked) {
            hide(e.path, source);
            forget_new_file(source);
            return ok(0);
        }
        if (!no_hard_links(err)) return fail(rename_error(err));
    }
    // Never replace an existing entry, even one DOS cannot see.
    bool moved = ::renameat2(AT_FDCWD, e.path, AT_FDCWD, target, RENAME_NOREPLACE) == 0;
    int err = errno;
    host_step();
    if (!moved && (err == EINVAL || err == ENOSYS)) {
        moved = ::link(e.path, target) == 0;
        err = errno;
        host_step();
        if (moved) {
            ::unlink(e.path);
            host_step();
        }
    }
    if (!moved) return fail(rename_error(err));
    forget_new_file(source);
    return ok(0);
}

// -- searches ----------------------------------------------------------

void Dos::set_dta(uint8_t* dta) {
    cpu.window();
    dta_ = dta;
}

DosResult Dos::find_first(const char* mask, uint16_t attributes) {
    cpu.window();
    flush_all_writes();  // what the host shows includes every byte written
    DosPath p;
    if (parse(mask, Purpose::Find, p) != ParseError::None || !p.has_name) return fail(DOS_PATH_NOT_FOUND);
    DosResult r;
    if (faulted(p.drive, false, 0x4E00, r)) return r;
    char dir[DOS_HOST_PATH_MAX];
    if (!walk(p, p.depth, dir)) return fail(DOS_PATH_NOT_FOUND);
    uint8_t* dta = dta_ ? dta_ : psp_dta_;
    const int slot = allocate_search(dta);
    Search& s = searches_[slot];
    s = Search{};
    s.used = true;
    s.drive = p.drive;
    s.attributes = static_cast<uint8_t>(attributes);
    if (++search_serial_ == 0) ++search_serial_;
    s.serial = search_serial_;
    dos_search_template(p.name, s.templ);
    std::strcpy(s.directory, dir);
    if (!search_step(slot, dta)) {
        s.used = false;
        return fail(p.wildcards ? DOS_NO_MORE_FILES : DOS_FILE_NOT_FOUND);
    }
    return ok(0);
}

DosResult Dos::find_next() {
    cpu.window();
    flush_all_writes();  // what the host shows includes every byte written
    uint8_t* dta = dta_ ? dta_ : psp_dta_;
    const int slot = slot_of_dta(dta);
    if (slot < 0) return fail(DOS_NO_MORE_FILES);
    DosResult r;
    if (faulted(searches_[slot].drive, false, 0x4F00, r)) return r;
    if (!search_step(slot, dta)) {
        searches_[slot].used = false;
        return fail(DOS_NO_MORE_FILES);
    }
    return ok(0);
}

// -- drives and directories --------------------------------------------

uint8_t Dos::current_drive() {
    cpu.window();
    return current_drive_;
}

uint8_t Dos::select_drive(uint8_t drive) {
    cpu.window();
    if (drive < DOS_MAX_DRIVES && drives_[drive].mapped) current_drive_ = drive;
    return DOS_MAX_DRIVES;
}

DosResult Dos::current_directory(uint8_t drive, char* buffer64) {
    cpu.window();
    const int d = drive == 0 ? current_drive_ : drive - 1;
    if (d >= DOS_MAX_DRIVES || !drives_[d].mapped) return fail(DOS_INVALID_DRIVE);
    std::strcpy(buffer64, drives_[d].current);
    return ok(0x0100);
}

DosResult Dos::change_directory(const char* path) {
    cpu.window();
    DosPath p;
    const ParseError e = parse(path, Purpose::Directory, p);
    if (e == ParseError::BadDrive) return fail(DOS_INVALID_DRIVE);
    if (e != ParseError::None) return fail(DOS_PATH_NOT_FOUND);
    DosResult r;
    if (faulted(p.drive, false, 0x3B00, r)) return r;
    char dir[DOS_HOST_PATH_MAX];
    if (!walk(p, p.depth, dir)) return fail(DOS_PATH_NOT_FOUND);
    char current[DOS_MAX_DIRECTORY];
    int n = 0;
    for (int i = 0; i < p.depth; ++i) {
        const int len = static_cast<int>(std::strlen(p.dirs[i]));
        if (n + (i > 0) + len >= DOS_MAX_DIRECTORY) return fail(DOS_PATH_NOT_FOUND);
        if (i > 0) current[n++] = '\\';
        std::memcpy(current + n, p.dirs[i], static_cast<size_t>(len));
        n += len;
    }
    current[n] = 0;
    std::strcpy(drives_[p.drive].current, current);
    return ok(0);
}

// -- time, vectors, exit -------------------------------------------------

Dos::Time Dos::get_time() {
    // A clock read: a loop that waits on the time of day idles like one
    // that waits on the tick count.
    cpu.poll_window();
    // The tick count as it stands: reading it through the BIOS service
    // would clear the midnight flag that the program may still be owed.
    const DosTime t = ticks_to_time(bios_clock.count);
    return Time{t.hour, t.minute, t.second, t.hundredths};
}

void Dos::set_verify(bool on) {
    cpu.window();
    verify_ = on;
}

void Dos::set_vector(uint8_t n, FarPtr p) {
    cpu.window();
    cpu.set_vector(n, p);
}

FarPtr Dos::get_vector(uint8_t n) {
    cpu.window();
    return cpu.get_vector(n);
}

void Dos::terminate(uint8_t exit_code) {
    cpu.window();
    for (int h = 0; h < DOS_MAX_HANDLES; ++h) {
        if (handles_[h].fd >= 0) close_buffered(h);
        handles_[h] = Handle{};
    }
    last_exit_code_ = exit_code;
    program_waits();  // the program's file operations are over
    printer.flush_sinks();
    front_end().terminate(exit_code);
    std::abort();  // a front end's terminate never comes back
}

// -- machine options -----------------------------------------------------

bool Dos::map_drive(uint8_t drive, const char* host_directory) {
    if (drive >= DOS_MAX_DRIVES || host_directory == nullptr) return false;
    char resolved[PATH_MAX];
    if (::realpath(host_directory, resolved) == nullptr) return false;
    struct stat st;
    if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (std::strlen(resolved) >= sizeof drives_[drive].root) return false;
    std::strcpy(drives_[drive].root, resolved);
    drives_[drive].current[0] = 0;
    drives_[drive].mapped = true;
    return true;
}

void Dos::unmap_drive(uint8_t drive) {
    if (drive >= DOS_MAX_DRIVES) return;
    drives_[drive].mapped = false;
    drives_[drive].root[0] = 0;
    drives_[drive].current[0] = 0;
}

const char* Dos::host_root(uint8_t drive) const {
    if (drive >= DOS_MAX_DRIVES || !drives_[drive].mapped) return nullptr;
    return drives_[drive].root;
}

bool Dos::host_path(const char* dos_name, char* out, int out_size) {
    flush_all_writes();  // what the host shows includes every byte written
    DosPath p;
    if (parse(dos_name, Purpose::File, p) != ParseError::None) return false;
    char dir[DOS_HOST_PATH_MAX];
    if (!walk(p, p.depth, dir)) return false;
    const char* result = dir;
    Entry e;
    char fresh[DOS_HOST_PATH_MAX];
    if (p.has_name) {
        switch (lookup(p.drive, dir, p.name, e)) {
            case Lookup::Escaped: return false;
            case Lookup::Found: result = e.real; break;
            case Lookup::Missing:
                if (!join(fresh, dir, p.name)) return false;
                result = fresh;
                break;
        }
    }
    const int n = static_cast<int>(std::strlen(result));
    if (out == nullptr || n >= out_size) return false;
    std::memcpy(out, result, static_cast<size_t>(n) + 1);
    return true;
}

void Dos::flush_buffers() { flush_all_writes(); }

void Dos::program_waits() {
    for (int i = 0; i < DOS_MAX_HIDDEN; ++i)
        if (hidden_[i].used) remove_hidden(i);
}

namespace {

void flush_files_at_exit() { dos.flush_buffers(); }

} // namespace

void Dos::reset() {
    static const bool at_exit_registered = std::atexit(flush_files_at_exit) == 0;
    (void)at_exit_registered;
    for (int h = 0; h < DOS_MAX_HANDLES; ++h) {
        if (handles_[h].fd >= 0) close_buffered(h);
        handles_[h] = Handle{};
    }
    for (Drive& d : drives_) {
        d.mapped = false;
        d.root[0] = 0;
        d.current[0] = 0;
    }
    for (Search& s : searches_) s = Search{};
    // Names hidden by a run that did not end its file operation stay on
    // the host, as they would after a power cut.
    for (Hidden& n : hidden_) n = Hidden{};
    for (NewFile& n : new_files_) n = NewFile{};
    new_file_clock_ = 0;
    after_host_step = nullptr;
    host_steps = 0;
    for (DiskFault& f : fault) f = DiskFault::None;
    search_serial_ = 0;
    search_clock_ = 0;
    std::memset(psp_dta_, 0, sizeof psp_dta_);
    disk_free_bytes = -1;
    write_calls = 0;
    fail_write_call = 0;
    critical_drive_ = 0;
    critical_code_ = 0;
    critical_writing_ = false;
    default_critical_vector_ = FarPtr{};
    current_drive_ = 2;
    verify_ = false;
    critical_fail_ = false;
    dta_ = psp_dta_;
    last_exit_code_ = 0;
}

void reset_dos(const MachineConfig& config) {
    dos.reset();
    dos.map_drive(2, config.drive_c != nullptr ? config.drive_c : ".");
    dos.default_critical_vector_ = cpu.register_handler_in(&default_critical_error_handler, DOS_CODE_SEGMENT);
    cpu.set_vector(INT_CRITICAL_ERROR, dos.default_critical_vector_);
    disk_bios = DiskBios{};
    // The BIOS data area is filled by the machine's power-on, not here.
}

} // namespace pc
