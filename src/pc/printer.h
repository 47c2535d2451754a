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

// Status (INT 17h AH=02h) of each state, as a BIOS reads it from a real
// printer port:
//   Ready       0x90  not busy, selected
//   Off         0x08  busy, not selected, I/O error (the unpowered printer
//                     holds its error line); printing waits the BIOS's
//                     time-out and answers 0x09 (time-out added)
//   OutOfPaper  0x38  busy, paper out, selected, I/O error; printing waits
//                     the time-out and answers 0x39
//   Failing     0x98  not busy, selected, I/O error: bytes are taken and
//                     lost, printing answers 0x98
// Only printer 0 exists: other printers answer 0x01 (time-out) at once.
// While busy, AH=00h waits the BIOS time-out of BIOS data area 0x78
// (value x 16384 busy-loop iterations, 0 counting as 256) before it gives up.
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

    // Sinks (any may be set): memory (always kept, for tests; bytes past
    // its size are not kept there), a file (appended), a pipe to a command
    // run by /bin/sh (its input; SIGPIPE is ignored from then on, so a
    // command that ends early makes the printer fail instead of ending the
    // run).  A sink that cannot take the bytes makes the printer fail
    // (state Failing).
    //
    // The file and pipe sinks collect the bytes and write them when the
    // program next waits (pc calls flush_sinks from its idle paths), when
    // the printer's state is changed from outside (call flush_sinks
    // first), when the collection is full, when a sink is opened or closed,
    // at DOS terminate and at process exit.
    //
    // Opening the file (a FIFO waits for its reader), writing (a pipe that
    // is not read waits) and waiting for the command can block; a call
    // interrupted by a signal (EINTR: the host's stop signals arrange it)
    // gives up: the open fails, the bytes not yet written are dropped (the
    // printer fails), the command is left to end on its own.
    bool open_file_sink(const char* path);
    bool open_pipe_sink(const char* command);
    // Closes the sinks; the pipe's command gets the end of its input and is
    // waited for.  False when the command ended with a failure: it exited
    // with a status other than 0 or was ended by a signal (its wait status
    // in command_status_).
    bool close_sinks();
    // Write the collected bytes; false (and state Failing) when a sink
    // could not take them.
    bool flush_sinks();
    // Power-on state: ready, no fault, empty memory sink, sinks closed.
    void reset();

    uint32_t memory_count = 0;
    uint8_t memory[MEMORY_SINK_SIZE];
    int file_fd_ = -1;
    int pipe_fd_ = -1;
    int command_pid_ = -1;
    // How the last closed pipe's command ended: its wait status (as
    // waitpid gives it), 0 when it was not waited for.
    int command_status_ = 0;
    static constexpr uint32_t SINK_BUFFER_SIZE = 1u << 16;
    uint32_t sink_count_ = 0;
    uint8_t sink_buffer_[SINK_BUFFER_SIZE];
};

extern Printer printer;

} // namespace pc
