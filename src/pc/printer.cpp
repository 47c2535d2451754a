// The printer BIOS (INT 17h) for printer 0 and its byte sinks.
#include "pc/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "pc/machine.h"

namespace pc {

Printer printer;

namespace {

uint8_t state_status(PrinterState s) {
    switch (s) {
    case PrinterState::Ready:
        return PRN_NOT_BUSY | PRN_SELECTED;
    case PrinterState::Off:
        return PRN_IO_ERROR;
    case PrinterState::OutOfPaper:
        return PRN_OUT_OF_PAPER | PRN_SELECTED | PRN_IO_ERROR;
    case PrinterState::Failing:
        return PRN_NOT_BUSY | PRN_SELECTED | PRN_IO_ERROR;
    }
    return PRN_TIMEOUT;
}

} // namespace

void Printer::reset() {
    close_sinks();
    state = PrinterState::Ready;
    fail_after_bytes = -1;
    memory_count = 0;
}

uint8_t Printer::initialise(uint16_t port) {
    cpu.window();
    if (port != 0) return PRN_TIMEOUT;
    return state_status(state);
}

uint8_t Printer::status(uint16_t port) {
    // Not an idle poll: the program's busy-wait of 8 x 65536 status reads is
    // its time-out, and each read costs its quantum.
    cpu.window();
    if (port != 0) return PRN_TIMEOUT;
    return state_status(state);
}

uint8_t Printer::print(uint16_t port, uint8_t byte) {
    cpu.window();
    if (port != 0) return PRN_TIMEOUT;
    if (state == PrinterState::Ready && fail_after_bytes < 0) {
        // The common case: a ready printer without an injected fault.
        uint32_t m = memory_count;
        if (m < MEMORY_SINK_SIZE) {
            memory[m] = byte;
            memory_count = m + 1;
        }
        if (file_fd_ >= 0 || pipe_fd_ >= 0) {
            const uint32_t n = sink_count_;
            sink_buffer_[n] = byte;
            sink_count_ = n + 1;
            if (n + 1 == SINK_BUFFER_SIZE && !flush_sinks()) return state_status(state);
        }
        return PRN_NOT_BUSY | PRN_SELECTED;
    }
    uint8_t st = state_status(state);
    if (!(st & PRN_NOT_BUSY)) {
        // The BIOS waits for the printer until its time-out runs out.
        uint32_t t = bda.bytes[0x78];
        if (t == 0) t = 256;
        cpu.busy_loop(t * 16384u);
        st = state_status(state);
        if (!(st & PRN_NOT_BUSY)) return static_cast<uint8_t>(st | PRN_TIMEOUT);
    }
    if (state == PrinterState::Failing) return st;
    if (fail_after_bytes == 0) {
        flush_sinks();
        state = PrinterState::Failing;
        fail_after_bytes = -1;
        return state_status(state);
    }
    if (fail_after_bytes > 0) --fail_after_bytes;
    if (memory_count < MEMORY_SINK_SIZE) memory[memory_count++] = byte;
    if (file_fd_ >= 0 || pipe_fd_ >= 0) {
        sink_buffer_[sink_count_++] = byte;
        if (sink_count_ == SINK_BUFFER_SIZE && !flush_sinks()) return state_status(state);
    }
    return st;
}

namespace {

// All n bytes to fd; false on an error, also on EINTR (see printer.h).
bool write_all(int fd, const uint8_t* p, uint32_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<uint32_t>(w);
    }
    return true;
}

} // namespace

bool Printer::flush_sinks() {
    if (sink_count_ == 0) return true;
    const uint32_t n = sink_count_;
    sink_count_ = 0;
    bool ok = true;
    if (file_fd_ >= 0 && !write_all(file_fd_, sink_buffer_, n)) ok = false;
    if (pipe_fd_ >= 0 && !write_all(pipe_fd_, sink_buffer_, n)) ok = false;
    if (!ok) state = PrinterState::Failing;
    return ok;
}

namespace {

// Bytes still collected when the process ends are written then.
void flush_at_exit() { printer.flush_sinks(); }

void flush_sinks_at_exit() {
    static bool registered = false;
    if (!registered) registered = std::atexit(flush_at_exit) == 0;
}

// Ends the command's input and waits for it: its wait status, or -1 when
// the wait was interrupted (the command goes on alone).
int end_command(int* fd, int* pid) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
    if (*pid < 0) return 0;
    int status = 0;
    const pid_t p = ::waitpid(*pid, &status, 0);
    *pid = -1;
    return p < 0 ? -1 : status;
}

} // namespace

bool Printer::open_file_sink(const char* path) {
    flush_sinks();
    flush_sinks_at_exit();
    if (file_fd_ >= 0) {
        ::close(file_fd_);
        file_fd_ = -1;
    }
    if (!path) return false;
    file_fd_ = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    return file_fd_ >= 0;
}

bool Printer::open_pipe_sink(const char* command) {
    flush_sinks();
    flush_sinks_at_exit();
    end_command(&pipe_fd_, &command_pid_);
    if (!command) return false;
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawnattr_init(&attributes);
    // The command takes SIGPIPE as any program does.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char sh[] = "sh", c[] = "-c";
    char* argv[] = {sh, c, const_cast<char*>(command), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (spawned != 0) {
        ::close(ends[1]);
        return false;
    }
    pipe_fd_ = ends[1];
    command_pid_ = pid;
    return true;
}

bool Printer::close_sinks() {
    flush_sinks();
    sink_count_ = 0;
    if (file_fd_ >= 0) ::close(file_fd_);
    file_fd_ = -1;
    const bool had_command = command_pid_ >= 0;
    const int status = end_command(&pipe_fd_, &command_pid_);
    command_status_ = status < 0 ? 0 : status;
    return !had_command || status <= 0;
}

} // namespace pc
