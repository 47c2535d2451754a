// A freshly reset machine in the EGA graphics mode with the program's
// interrupt vectors installed, keys scheduled through the emulated
// keyboard, and the message row read back as text.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>
#include <string>
#include <string_view>

#include "display/display.h"
#include "host/keys.h"
#include "host/screen.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

inline constexpr uint64_t MS = 1000000ull;
// One BIOS clock tick in nanoseconds.
inline constexpr double TICK_NS = 65536.0 * 1e9 / 1193182.0;

// The virtual front end that also takes a copy of the message row just
// before the input due at snap_at is handed over.
struct SnoopFrontEnd : pc::VirtualFrontEnd {
    uint64_t snap_at = UINT64_MAX;
    bool snapped = false;
    std::string snap;
    void poll_input() override {
        if (!snapped && now >= snap_at) {
            snap = host::screen_text_rows()[MESSAGE_ROW];
            snapped = true;
        }
        pc::VirtualFrontEnd::poll_input();
    }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { start(pc::MachineConfig{}); }

    void start(const pc::MachineConfig& config) {
        pc::reset_machine(config);
        snoop = SnoopFrontEnd{};
        pc::set_front_end(&snoop);
        fe = &snoop;
        reset_platform();
        reset_display_state();
        reset_ui_state();
        reset_settings();
        shell = ShellState{};
        install_interrupt_vectors();
        set_graphics_mode();
        pc::speaker.clear_log();
        at = fe->now + 20 * MS;
    }

    // -- keys, scheduled from `at` on, `gap` apart --------------------------

    void scan(uint8_t byte) { fe->at(at, pc::VirtualFrontEnd::Event::KeyByte, byte); }
    void press(std::string_view name, uint64_t hold = 10 * MS) {
        host::PcKey k;
        ASSERT_TRUE(host::key_by_name(name, &k)) << name;
        if (k.extended) scan(0xE0);
        scan(k.scan);
        at += hold;
        if (k.extended) scan(0xE0);
        scan(uint8_t(k.scan | 0x80));
        at += gap;
    }
    void type(std::string_view text) {
        for (char c : text) {
            host::PcKey k;
            bool shifted = false;
            ASSERT_TRUE(host::key_for_char(c, &k, &shifted)) << c;
            if (shifted) scan(host::SCAN_LSHIFT);
            scan(k.scan);
            at += 5 * MS;
            scan(uint8_t(k.scan | 0x80));
            if (shifted) scan(uint8_t(host::SCAN_LSHIFT | 0x80));
            at += gap;
        }
    }
    // Caps Lock pressed and released at `at`.
    void caps_lock() { press("CapsLock"); }

    // -- the screen ---------------------------------------------------------

    static std::string row(int r) { return host::screen_text_rows()[r]; }
    static std::string message_row() { return row(MESSAGE_ROW); }

    // -- sound --------------------------------------------------------------

    // Tones sounded (a change of pitch while the speaker is on leaves a
    // blip of the old pitch in the log; those are not counted), optionally
    // only those of a length in units.
    static std::vector<pc::ToneLogEntry> sounded() {
        std::vector<pc::ToneLogEntry> v;
        for (int i = 0; i < pc::speaker.log_count; ++i)
            if (pc::speaker.log[i].duration_ns >= 1 * MS) v.push_back(pc::speaker.log[i]);
        return v;
    }
    static int tones(uint16_t divisor, uint64_t duration_units = 0) {
        const double unit_ns = double(TONE_UNIT_LOOPS) * double(pc::BUSY_LOOP_ITERATION_NS);
        int n = 0;
        for (const pc::ToneLogEntry& e : sounded()) {
            if (e.divisor != divisor) continue;
            if (duration_units && std::abs(double(e.duration_ns) - double(duration_units) * unit_ns) > 1e6)
                continue;
            ++n;
        }
        return n;
    }
    static int beeps() { return tones(BEEP_DIVISOR); }

    // Let the machine run (interrupts delivered as they come) until t.
    void run_until(uint64_t t) {
        while (fe->now < t) pc::cpu.hlt();
    }

    double ticks_since(uint64_t t0) const { return double(fe->now - t0) / TICK_NS; }

    // The message row as it stood when the next scheduled input arrived.
    void snap_before_next_input() {
        snoop.snap_at = at;
        snoop.snapped = false;
    }
    const std::string& snapped_row() const { return snoop.snap; }

    static inline SnoopFrontEnd snoop;
    SnoopFrontEnd* fe = nullptr;
    uint64_t at = 0;
    uint64_t gap = 30 * MS;
};
