// The whole emulated PC: configuration, power-on reset, and the interface
// through which pc/ asks its front end for time, sleep and input.
#pragma once
#include <cstdint>
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/printer.h"
#include "pc/speaker.h"
#include "pc/types.h"
#include "pc/video.h"

namespace pc {

// What the front end provides.  pc/ calls it; it never calls the program.
struct FrontEnd {
    virtual ~FrontEnd() = default;
    // Virtual time since power-on.
    virtual uint64_t now_ns() = 0;
    // Let time pass by ns (busy loops, window quanta).  Headless: add it;
    // window: sleep until the real clock catches up.
    virtual void spend(uint64_t ns) = 0;
    // The program waits for something: return at the latest at deadline_ns
    // or earlier when input arrived.  Headless: jump to the next scripted
    // event or the deadline.  May not return when the run ends.
    virtual void idle(uint64_t deadline_ns) = 0;
    // Called at interrupt windows: hand over input due by now_ns() to the
    // keyboard controller and the mouse (rate-limited as it likes).
    virtual void poll_input() = 0;
    // The cost of one interrupt window.  Headless: spend(WINDOW_QUANTUM_NS);
    // the window front end, on the host's clock, gives it no time of its own.
    virtual void spend_window_quantum() { spend(WINDOW_QUANTUM_NS); }
    // A counted busy loop starts: its slices follow as spend() calls.
    virtual void busy_loop_begins() {}
    // The fast path of interrupt windows.  A front end that counts window
    // quanta in a clock of its own returns that clock; a window then only
    // adds WINDOW_QUANTUM_NS to it while the clock stays below
    // quiet_until(), the first moment at which the front end may have
    // something to do (input, the end of a run step, a poll of the host)
    // or the timer's next tick (next_tick) falls due.  nullptr: every
    // window takes the full path.
    virtual uint64_t* quantum_clock() { return nullptr; }
    virtual uint64_t quiet_until(uint64_t next_tick) { return next_tick; }
    // Speaker on or off (frequency in Hz when on).
    virtual void speaker_changed(bool on, double frequency_hz) { (void)on; (void)frequency_hz; }
    // DOS terminate: end the run.  Never returns.
    [[noreturn]] virtual void terminate(uint8_t exit_code) = 0;
};

// The front end in use.  reset_machine() installs a VirtualFrontEnd unless
// another is set afterwards.
void set_front_end(FrontEnd* f);
FrontEnd& front_end();

// A front end of pure virtual time with a queue of timed inputs, used by
// unit tests and as the base of the headless runner.
struct VirtualFrontEnd : FrontEnd {
    static constexpr int MAX_EVENTS = 4096;
    struct Event {
        uint64_t at_ns;
        enum Kind : uint8_t { KeyByte, MouseMove, MouseButton } kind;
        int a, b;
    };
    uint64_t now = 0;
    // A run whose virtual time passes this is a hung test: abort with a
    // message (so that it fails instead of hanging).
    uint64_t budget_ns = 3600ull * 1000000000ull;
    Event events[MAX_EVENTS];
    int event_count = 0, next_event = 0;

    void at(uint64_t at_ns, Event::Kind k, int a, int b = 0);
    uint64_t now_ns() override { return now; }
    void spend(uint64_t ns) override;
    void idle(uint64_t deadline_ns) override;
    void poll_input() override;
    uint64_t* quantum_clock() override { return &now; }
    uint64_t quiet_until(uint64_t next_tick) override;
    // Ends the process with the exit code (tests use EXPECT_EXIT); the
    // headless runner has its own front end that unwinds the program.
    [[noreturn]] void terminate(uint8_t exit_code) override;
    bool terminated = false;
    uint8_t exit_code = 0;
};

struct MachineConfig {
    Adapter adapter = Adapter::Ega;
    bool mouse_installed = true;
    // Time of day at power-on, in ticks since midnight.
    uint32_t start_ticks = 0;
    // Host directory of drive C: (nullptr: the current directory).
    const char* drive_c = nullptr;
};

// Power-on: every device to its boot state, the vector table with the BIOS
// and DOS handlers, the clock at the configured time of day, a fresh
// VirtualFrontEnd (returned) in use.
VirtualFrontEnd& reset_machine(const MachineConfig& config);

// Power-on parts of the other subsystems, called by reset_machine().
void reset_video(const MachineConfig& config);
void reset_dos(const MachineConfig& config);

} // namespace pc
