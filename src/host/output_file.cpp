// Output files written whole or not at all.
#include "host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "host/stop_signals.h"

namespace host {
namespace {

// A call that failed with EINTR is made again, unless a stop signal
// came: then the output is given up.
bool interrupted_for_good() { return errno != EINTR || stop_signal() != 0; }

bool write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t w = ::write(fd, p, size);
        if (w < 0) {
            if (interrupted_for_good()) return false;
            continue;
        }
        if (w == 0) return false;
        p += w;
        size -= static_cast<size_t>(w);
    }
    return true;
}

// A new file beside target: dir/.NAME.PID-N.tmp, NAME cut short so that
// the name stays within NAME_MAX.
int create_beside(const std::string& target, std::string* temp) {
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > 200) name.resize(200);
    for (int n = 0; n < 100; ++n) {
        *temp = dir + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
        const int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The bytes in a new file renamed over target (old: the file there, or
// nullptr).
bool replace_file(const std::string& target, const struct stat* old, const void* data, size_t size) {
    std::string temp;
    const int fd = create_beside(target, &temp);
    if (fd < 0) return false;
    bool ok = (!old || ::fchmod(fd, old->st_mode & 07777) == 0) && write_all(fd, data, size) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// A regular file at path (also behind symbolic links): replaced where it
// really is, so that the links stay.
bool replace_regular(const char* path, const struct stat& st, const void* data, size_t size) {
    char* real = ::realpath(path, nullptr);
    const std::string target = real ? real : path;
    std::free(real);
    return replace_file(target, &st, data, size);
}

} // namespace

bool write_output_file(const char* path, const void* data, size_t size) {
    if (stop_signal()) return false;
    struct stat st;
    if (::stat(path, &st) == 0) {
        if (S_ISREG(st.st_mode)) return replace_regular(path, st, data, size);
    } else {
        if (errno != ENOENT) return false;
        // Nothing there; a dangling symbolic link is written through.
        if (::lstat(path, &st) != 0) return errno == ENOENT && replace_file(path, nullptr, data, size);
    }
    int fd;
    do {
        fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && !interrupted_for_good());
    if (fd < 0) return false;
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
        // A regular file after all (made through a dangling link, or put
        // there meanwhile): replaced, never truncated.
        ::close(fd);
        return replace_regular(path, opened, data, size);
    }
    bool ok = write_all(fd, data, size);
    if (::close(fd) != 0) ok = false;
    return ok;
}

} // namespace host
