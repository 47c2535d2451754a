// The printer BIOS (INT 17h) for the first printer, with a printer model
// that can be switched off, run out of paper or fail, and byte sinks.
#pragma once
#include <cstdint>
#include <cstdio>

namespace pc {

inline constexpr uint8_t PRN_TIMEOUT = 0x01;
inline constexpr uint8_t PRN_IO_ERROR = 0x08;
inline constexpr uint8_t PRN_SELECTED = 0x10;
inline constexpr uint8_t PRN_OUT_OF_PAPER = 0x20;
inline constexpr uint8_t PRN_ACK = 0x40;
inline constexpr uint8_t PRN_NOT_BUSY = 0x80;

enum class PrinterState : uint8_t { Ready, Off, OutOfPaper, Failing };

struct Printer {
    static constexpr uint32_t MEMORY_SINK_SIZE = 1u << 22;

    // INT 17h AH=01h, 02h, 00h; port 0 only, other ports answer time-out.
    uint8_t initialise(uint16_t port);
    uint8_t status(uint16_t port);
    uint8_t print(uint16_t port, uint8_t byte);

    // Model and faults.
    PrinterState state = PrinterState::Ready;
    // When non-negative: after this many more bytes the printer fails with
    // an I/O error (state becomes Failing).
    int64_t fail_after_bytes = -1;

    // Sinks (any may be set): memory (always kept, for tests), a file
    // (appended), a pipe to a command.
    bool open_file_sink(const char* path);
    bool open_pipe_sink(const char* command);
    void close_sinks();

    uint32_t memory_count = 0;
    uint8_t memory[MEMORY_SINK_SIZE];
    std::FILE* file_ = nullptr;
    std::FILE* pipe_ = nullptr;
};

extern Printer printer;

} // namespace pc
