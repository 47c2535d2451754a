// The printer BIOS (INT 17h) for printer 0 and its byte sinks.
#include "pc/printer.h"

#include <csignal>
#include <cstdio>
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
        if (file_ || pipe_) {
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
    if (file_ || pipe_) {
        sink_buffer_[sink_count_++] = byte;
        if (sink_count_ == SINK_BUFFER_SIZE && !flush_sinks()) return state_status(state);
    }
    return st;
}

bool Printer::flush_sinks() {
    if (sink_count_ == 0) return true;
    const uint32_t n = sink_count_;
    sink_count_ = 0;
    bool ok = true;
    if (file_ && (std::fwrite(sink_buffer_, 1, n, file_) != n || std::fflush(file_) != 0)) ok = false;
    if (pipe_ && (std::fwrite(sink_buffer_, 1, n, pipe_) != n || std::fflush(pipe_) != 0)) ok = false;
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

} // namespace

bool Printer::open_file_sink(const char* path) {
    flush_sinks();
    flush_sinks_at_exit();
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!path) return false;
    file_ = std::fopen(path, "ab");
    return file_ != nullptr;
}

bool Printer::open_pipe_sink(const char* command) {
    flush_sinks();
    flush_sinks_at_exit();
    if (pipe_) {
        pclose(pipe_);
        pipe_ = nullptr;
    }
    if (!command) return false;
    std::signal(SIGPIPE, SIG_IGN);
    pipe_ = popen(command, "w");
    return pipe_ != nullptr;
}

void Printer::close_sinks() {
    flush_sinks();
    sink_count_ = 0;
    if (file_) std::fclose(file_);
    if (pipe_) pclose(pipe_);
    file_ = nullptr;
    pipe_ = nullptr;
}

} // namespace pc
