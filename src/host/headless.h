// The headless front end: a purely virtual clock, scripted input, and the
// readback of screen, printer and speaker.  Runner is also the C++ API
// through which tests drive a program.
//
// The program runs as a fiber on its own stack.  The runner hands it a run
// step (run_for, run_until_idle); the program runs until the step is over
// and then hands control back from inside the pc service it was in.  Virtual
// time advances only when the program spends it (busy loops, the quantum of
// each interrupt window) or idles (it then jumps to the next queued input,
// the pc's deadline or the end of the step, whichever is first), so the
// same script gives the same run, byte for byte, at any host speed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"
#include "pc/machine.h"

namespace host {

inline constexpr uint64_t NS_PER_MS = 1000000;

// Pace of the scripted keyboard and mouse.  Each input action starts at the
// current virtual time or, when earlier actions are still queued, one
// INPUT_GAP_NS after the last of them; a tap holds its key TAP_HOLD_NS.
inline constexpr uint64_t INPUT_GAP_NS = 20 * NS_PER_MS;
inline constexpr uint64_t TAP_HOLD_NS = 40 * NS_PER_MS;
// Typematic repeat of a held key: the first repeat make 500 ms after the
// make, then 10.9 makes a second (every 91.743 ms).
inline constexpr uint64_t TYPEMATIC_DELAY_NS = 500 * NS_PER_MS;
inline constexpr uint64_t TYPEMATIC_PERIOD_NS = 91743119;
// run_until_idle: the program counts as idle when it waits with no input
// queued or undelivered and at least SETTLE_NS have passed since input was
// last handed over; it gives up after the cap.
inline constexpr uint64_t SETTLE_NS = 500 * NS_PER_MS;
inline constexpr uint64_t IDLE_CAP_MS = 60000;
// The longest duration a script may give (wait, hold): 24 hours.
inline constexpr uint64_t SCRIPT_MAX_DURATION_NS = 24ull * 3600 * 1000 * NS_PER_MS;

// Length of n timer ticks in ns.
inline uint64_t ticks_ns(uint64_t n) {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(n) * pc::TICK_NS_NUM / pc::PIT_HZ);
}

struct InputEvent {
    enum Kind : uint8_t { KeyByte, MouseMove, MouseButton };
    uint64_t at_ns = 0;
    Kind kind = KeyByte;
    int a = 0, b = 0;  // byte; dx, dy; button, down
};

// A held key's typematic repeats, made as time passes: a make at next_ns,
// then every TYPEMATIC_PERIOD_NS, while before end_ns.
struct HeldKey {
    uint64_t next_ns = 0;
    uint64_t end_ns = 0;
    PcKey key;
};

struct HeadlessFrontEnd : pc::FrontEnd {
    uint64_t now = 0;
    std::vector<InputEvent> events;  // in time order
    size_t next_event = 0;
    std::vector<HeldKey> holds;      // in time order, one after the other
    size_t next_hold = 0;
    uint64_t last_input_ns = 0;      // when input was last handed over

    // The current run step: it ends at end_ns, or (until_idle) when the
    // program is idle.
    uint64_t step_end_ns = 0;
    bool step_until_idle = false;
    bool step_reached_idle = false;

    bool terminated = false;
    uint8_t exit_code = 0;
    // A stop signal (stop_signals.h) ended the run.
    bool interrupted = false;

    uint64_t now_ns() override { return now; }
    void spend(uint64_t ns) override;
    void idle(uint64_t deadline_ns) override;
    void poll_input() override;
    [[noreturn]] void terminate(uint8_t exit_code) override;
    uint64_t* quantum_clock() override { return &now; }
    uint64_t quiet_until(uint64_t next_tick) override;

    bool input_pending() const;
    // When the next input is due (queued or a held key's repeat), or ~0.
    uint64_t next_input_ns() const;

  private:
    bool step_over();
    uint64_t next_repeat_ns() const;
};

class Runner {
  public:
    Runner() = default;
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Power on the machine and prepare entry as the program (it starts with
    // the first run step).  Only one Runner may run at a time.
    void start(void (*entry)(), const pc::MachineConfig& config);

    // Input, queued at the current virtual time (after input still queued).
    // Key names as host::key_by_name; false for an unknown name or a
    // character no key types.
    bool press(std::string_view key);
    bool release(std::string_view key);
    bool tap(std::string_view key);
    // Make and break of every character, with Left Shift around capitals
    // and shifted punctuation (US layout; Caps Lock is not considered).
    bool type(std::string_view text);
    // Make, typematic repeat makes, then the break after ms.
    bool hold(std::string_view key, uint64_t ms);
    void press_key(PcKey key);
    void release_key(PcKey key);
    // A raw byte from the keyboard (e.g. 0xFF overrun).
    void send_byte(uint8_t byte);
    // Mouse motion in mickeys (dy positive = down); buttons 0 left,
    // 1 right, 2 middle.
    void mouse_move(int dx, int dy);
    void mouse_down(int button);
    void mouse_up(int button);
    void mouse_click(int button);

    // Run steps.
    void run_for(uint64_t ms);
    void run_for_ns(uint64_t ns);
    void run_ticks(uint64_t ticks) { run_for_ns(ticks_ns(ticks)); }
    // Until the program is idle (see SETTLE_NS); false when the cap came
    // first or the program ended.
    bool run_until_idle(uint64_t cap_ms = IDLE_CAP_MS);

    // Machine state changes, at once.
    void set_time_of_day(int hour, int minute, int second);

    // Readback.
    uint64_t now_ns() const { return fe_.now; }
    bool screenshot(const char* path) const;
    bool text_dump(const char* path) const;
    std::vector<std::string> text_rows() const;
    std::string printer_bytes() const;
    std::vector<pc::ToneLogEntry> tones() const;
    bool exited() const { return exited_; }
    int exit_code() const { return exit_code_; }
    // A stop signal ended the run at the program's next look at the host;
    // later run steps and script commands do nothing.
    bool interrupted() const { return fe_.interrupted; }
    bool started() const { return started_; }

    // Scripts (format in docs/machine-options.md).  Runs the commands in
    // order; false with a message "line N: ..." at the first bad line.
    // A "stop" command ends the script early and sets stopped(); so does a
    // stop signal (no error), which ends a run step it comes in with
    // interrupted().
    bool run_script(std::string_view text, std::string* error);
    bool run_script_file(const char* path, std::string* error);
    bool stopped() const { return stopped_; }

    HeadlessFrontEnd& front_end() { return fe_; }

  private:
    uint64_t action_start();
    void queue(uint64_t at_ns, InputEvent::Kind kind, int a, int b = 0);
    void queue_key(uint64_t at_ns, PcKey key, bool make);
    void run_step();
    bool run_command(const std::vector<std::string>& words, std::string* error);

    HeadlessFrontEnd fe_;
    pc::FrontEnd* previous_front_end_ = nullptr;
    std::string drive_c_;
    uint64_t input_cursor_ = 0;  // earliest start of the next input action
    bool started_ = false;
    bool exited_ = false;
    int exit_code_ = 0;
    bool stopped_ = false;
};

} // namespace host
