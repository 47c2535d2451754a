// The PC speaker: PIT channel 2 (ports 42h, 43h) and port 61h.
#pragma once
#include <cstdint>

namespace pc {

// One sounded tone: when it started, the divisor and how long it lasted.
struct ToneLogEntry {
    uint64_t start_ns = 0;
    uint16_t divisor = 0;
    uint64_t duration_ns = 0;
    double frequency_hz() const { return divisor ? 1193182.0 / divisor : 0.0; }
};

struct Speaker {
    static constexpr int LOG_SIZE = 4096;

    // Port handlers (called by Cpu::in/out).
    uint8_t read_port61() const { return port61_; }
    void write_port61(uint8_t v);
    void write_port43(uint8_t v);
    void write_port42(uint8_t v);

    // Sounding: timer 2 gate (bit 0) and speaker data (bit 1) both on.
    bool sounding() const { return (port61_ & 3) == 3; }
    // Heard: sounding while channel 2 counts.  Channel 2 has no count at
    // power-on, and a control word stops it until the new count is loaded.
    // Every change of what is heard (on, off, a new divisor while on) is
    // reported to the front end; a tone's log entry is written when it
    // stops (or its divisor changes).  Glitches shorter than
    // MIN_LOGGED_TONE_NS (the old divisor heard for the few microseconds
    // between setting port 61h and reprogramming the channel) are not
    // logged.
    bool audible() const { return sounding() && counting_; }
    static constexpr uint64_t MIN_LOGGED_TONE_NS = 100000;
    // Power-on state (silent, empty log).
    void reset();
    uint16_t divisor() const { return divisor_; }

    // The tone log (oldest first); entries past LOG_SIZE are dropped.
    int log_count = 0;
    ToneLogEntry log[LOG_SIZE];
    void clear_log() { log_count = 0; }

    // -- state --
    uint8_t port61_ = 0;
    uint16_t divisor_ = 0;
    uint16_t latch_ = 0;
    bool low_next_ = true;
    uint8_t access_ = 3;
    bool counting_ = false;  // channel 2 access mode: 1 low, 2 high, 3 low then high
    uint64_t started_ns_ = 0;
};

extern Speaker speaker;

} // namespace pc
