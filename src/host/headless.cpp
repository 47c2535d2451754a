// The headless front end and the scripted runner.
#include "host/headless.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "host/fiber.h"
#include "host/options.h"
#include "host/screen.h"
#include "host/stop_signals.h"

namespace host {

// ---------------------------------------------------------------------------
// HeadlessFrontEnd

bool HeadlessFrontEnd::input_pending() const {
    return next_event < events.size() || next_repeat_ns() != ~0ull || pc::keyboard.has_pending();
}

uint64_t HeadlessFrontEnd::next_repeat_ns() const {
    return next_hold < holds.size() ? holds[next_hold].next_ns : ~0ull;
}

uint64_t HeadlessFrontEnd::next_input_ns() const {
    uint64_t t = next_repeat_ns();
    if (next_event < events.size() && events[next_event].at_ns < t) t = events[next_event].at_ns;
    return t;
}

bool HeadlessFrontEnd::step_over() {
    if (!Fiber::inside()) return false;
    if (now >= step_end_ns) return true;
    if (step_until_idle && !input_pending() && now >= last_input_ns + SETTLE_NS) {
        step_reached_idle = true;
        return true;
    }
    return false;
}

void HeadlessFrontEnd::spend(uint64_t ns) {
    now += ns;
    // A busy program gives control back once its time is up; the idle
    // condition is only judged when it waits.
    if (Fiber::inside() && now >= step_end_ns) Fiber::yield();
}

void HeadlessFrontEnd::idle(uint64_t deadline_ns) {
    if (step_over()) {
        Fiber::yield();
        poll_input();
        return;
    }
    uint64_t t = deadline_ns;
    const uint64_t input = next_input_ns();
    if (input < t) t = input;
    // Outside a run step (pc used directly by a test) only the deadline and
    // the input bound the jump.
    if (Fiber::inside()) {
        if (step_end_ns < t) t = step_end_ns;
        if (step_until_idle && !input_pending() && last_input_ns + SETTLE_NS < t)
            t = last_input_ns + SETTLE_NS;
    }
    if (t > now) now = t;
    poll_input();
}

uint64_t HeadlessFrontEnd::quiet_until(uint64_t next_tick) {
    uint64_t t = next_tick;
    const uint64_t input = next_input_ns();
    if (input < t) t = input;
    // A busy program gives control back at the end of its step.
    if (Fiber::inside() && step_end_ns < t) t = step_end_ns;
    return t;
}

void HeadlessFrontEnd::poll_input() {
    if (stop_signal() && Fiber::inside()) {
        // The run ends where the program is, as in the window.
        interrupted = true;
        Fiber::finish();
    }
    for (;;) {
        // A held key's repeat lies strictly between its make and its break:
        // it goes before a queued event that is not earlier.
        const uint64_t repeat = next_repeat_ns();
        if (repeat <= now && (next_event >= events.size() || repeat < events[next_event].at_ns)) {
            HeldKey& h = holds[next_hold];
            if (h.key.extended) pc::keyboard.send(pc::SCAN_EXTENDED_PREFIX);
            pc::keyboard.send(h.key.scan);
            last_input_ns = now;
            h.next_ns += TYPEMATIC_PERIOD_NS;
            if (h.next_ns >= h.end_ns) ++next_hold;
            continue;
        }
        if (next_event >= events.size() || events[next_event].at_ns > now) break;
        const InputEvent& e = events[next_event++];
        switch (e.kind) {
        case InputEvent::KeyByte: pc::keyboard.send(static_cast<uint8_t>(e.a)); break;
        case InputEvent::MouseMove: pc::mouse.host_move(e.a, e.b); break;
        case InputEvent::MouseButton: pc::mouse.host_button(e.a, e.b != 0); break;
        }
        last_input_ns = now;
    }
}

void HeadlessFrontEnd::terminate(uint8_t code) {
    terminated = true;
    exit_code = code;
    if (Fiber::inside()) Fiber::finish();
    std::fprintf(stderr, "headless: the program ended outside a run step\n");
    std::abort();
}

// ---------------------------------------------------------------------------
// Runner: set-up and run steps

Runner::~Runner() {
    if (started_ && previous_front_end_ && &pc::front_end() == &fe_) pc::set_front_end(previous_front_end_);
}

void Runner::start(void (*entry)(), const pc::MachineConfig& config) {
    pc::MachineConfig c = config;
    if (config.drive_c) {
        drive_c_ = config.drive_c;
        c.drive_c = drive_c_.c_str();
    }
    previous_front_end_ = &pc::reset_machine(c);
    fe_ = HeadlessFrontEnd{};
    pc::set_front_end(&fe_);
    Fiber::prepare(entry);
    input_cursor_ = 0;
    started_ = true;
    exited_ = false;
    exit_code_ = 0;
    stopped_ = false;
}

void Runner::run_step() {
    if (!started_ || exited_ || fe_.interrupted) return;
    pc::cpu.input_queued();  // the step's end bounds the windows' fast path
    Fiber::resume();
    if (Fiber::finished() && !fe_.interrupted) {
        exited_ = true;
        exit_code_ = fe_.terminated ? fe_.exit_code : 0;
    }
}

void Runner::run_for_ns(uint64_t ns) {
    fe_.step_end_ns = fe_.now + ns;
    fe_.step_until_idle = false;
    run_step();
}

void Runner::run_for(uint64_t ms) { run_for_ns(ms * NS_PER_MS); }

bool Runner::run_until_idle(uint64_t cap_ms) {
    fe_.step_end_ns = fe_.now + cap_ms * NS_PER_MS;
    fe_.step_until_idle = true;
    fe_.step_reached_idle = false;
    run_step();
    fe_.step_until_idle = false;
    return !exited_ && !fe_.interrupted && fe_.step_reached_idle;
}

// ---------------------------------------------------------------------------
// Runner: input

uint64_t Runner::action_start() { return fe_.now > input_cursor_ ? fe_.now : input_cursor_; }

void Runner::queue(uint64_t at_ns, InputEvent::Kind kind, int a, int b) {
    InputEvent e;
    e.at_ns = at_ns;
    e.kind = kind;
    e.a = a;
    e.b = b;
    fe_.events.push_back(e);
    pc::cpu.input_queued();
}

void Runner::queue_key(uint64_t at_ns, PcKey key, bool make) {
    if (key.extended) queue(at_ns, InputEvent::KeyByte, pc::SCAN_EXTENDED_PREFIX);
    queue(at_ns, InputEvent::KeyByte, make ? key.scan : key.scan | 0x80);
}

void Runner::press_key(PcKey key) {
    uint64_t t = action_start();
    queue_key(t, key, true);
    input_cursor_ = t + INPUT_GAP_NS;
}

void Runner::release_key(PcKey key) {
    uint64_t t = action_start();
    queue_key(t, key, false);
    input_cursor_ = t + INPUT_GAP_NS;
}

bool Runner::press(std::string_view name) {
    PcKey k;
    if (!key_by_name(name, &k)) return false;
    press_key(k);
    return true;
}

bool Runner::release(std::string_view name) {
    PcKey k;
    if (!key_by_name(name, &k)) return false;
    release_key(k);
    return true;
}

bool Runner::tap(std::string_view name) {
    PcKey k;
    if (!key_by_name(name, &k)) return false;
    uint64_t t = action_start();
    queue_key(t, k, true);
    queue_key(t + TAP_HOLD_NS, k, false);
    input_cursor_ = t + TAP_HOLD_NS + INPUT_GAP_NS;
    return true;
}

bool Runner::type(std::string_view text) {
    // Check the whole text first, so that nothing is typed on an error.
    for (char c : text) {
        PcKey k;
        bool shifted;
        if (!key_for_char(c, &k, &shifted)) return false;
    }
    const PcKey shift{SCAN_LSHIFT, false};
    for (char c : text) {
        PcKey k;
        bool shifted = false;
        key_for_char(c, &k, &shifted);
        uint64_t t = action_start();
        if (shifted) {
            queue_key(t, shift, true);
            t += INPUT_GAP_NS;
        }
        queue_key(t, k, true);
        t += TAP_HOLD_NS;
        queue_key(t, k, false);
        if (shifted) {
            t += INPUT_GAP_NS;
            queue_key(t, shift, false);
        }
        input_cursor_ = t + INPUT_GAP_NS;
    }
    return true;
}

bool Runner::hold(std::string_view name, uint64_t ms) {
    PcKey k;
    if (!key_by_name(name, &k)) return false;
    if (ms > SCRIPT_MAX_DURATION_NS / NS_PER_MS) return false;
    uint64_t t = action_start();
    uint64_t end = t + ms * NS_PER_MS;
    queue_key(t, k, true);
    // The repeats are made as time passes (HeldKey), not queued ahead.
    if (t + TYPEMATIC_DELAY_NS < end) {
        HeldKey h;
        h.next_ns = t + TYPEMATIC_DELAY_NS;
        h.end_ns = end;
        h.key = k;
        fe_.holds.push_back(h);
    }
    queue_key(end, k, false);
    input_cursor_ = end + INPUT_GAP_NS;
    return true;
}

void Runner::send_byte(uint8_t byte) {
    uint64_t t = action_start();
    queue(t, InputEvent::KeyByte, byte);
    input_cursor_ = t + INPUT_GAP_NS;
}

void Runner::mouse_move(int dx, int dy) {
    uint64_t t = action_start();
    queue(t, InputEvent::MouseMove, dx, dy);
    input_cursor_ = t + INPUT_GAP_NS;
}

void Runner::mouse_down(int button) {
    uint64_t t = action_start();
    queue(t, InputEvent::MouseButton, button, 1);
    input_cursor_ = t + INPUT_GAP_NS;
}

void Runner::mouse_up(int button) {
    uint64_t t = action_start();
    queue(t, InputEvent::MouseButton, button, 0);
    input_cursor_ = t + INPUT_GAP_NS;
}

void Runner::mouse_click(int button) {
    uint64_t t = action_start();
    queue(t, InputEvent::MouseButton, button, 1);
    queue(t + TAP_HOLD_NS, InputEvent::MouseButton, button, 0);
    input_cursor_ = t + TAP_HOLD_NS + INPUT_GAP_NS;
}

void Runner::set_time_of_day(int hour, int minute, int second) {
    pc::bios_clock.count = pc::time_to_ticks(static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
                                             static_cast<uint8_t>(second));
    pc::bios_clock.midnight_flag = false;
    pc::sync_clock_bda();
}

// ---------------------------------------------------------------------------
// Runner: readback

bool Runner::screenshot(const char* path) const { return write_screenshot(path); }
bool Runner::text_dump(const char* path) const { return write_text_dump(path); }
std::vector<std::string> Runner::text_rows() const { return screen_text_rows(); }

std::string Runner::printer_bytes() const {
    return std::string(reinterpret_cast<const char*>(pc::printer.memory), pc::printer.memory_count);
}

std::vector<pc::ToneLogEntry> Runner::tones() const {
    return std::vector<pc::ToneLogEntry>(pc::speaker.log, pc::speaker.log + pc::speaker.log_count);
}

// ---------------------------------------------------------------------------
// Scripts

namespace {

bool split_words(std::string_view line, std::vector<std::string>* words, std::string* error) {
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#') break;
        std::string w;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    if (e == 'n') d = '\n';
                    else if (e == 't') d = '\t';
                    else d = e;
                }
                w.push_back(d);
            }
            if (!closed) {
                *error = "unterminated string";
                return false;
            }
            words->push_back("\"" + w);  // marks a quoted word
            continue;
        }
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w.push_back(line[i++]);
        words->push_back(w);
    }
    return true;
}

bool lower_equal(const std::string& a, const char* b) {
    size_t n = 0;
    for (; b[n]; ++n) {
        if (n >= a.size() || std::tolower(static_cast<unsigned char>(a[n])) != b[n]) return false;
    }
    return n == a.size();
}

// A whole number of decimal digits: Ok, Bad (no such number) or TooLarge
// (digits only, but beyond what the command takes).
enum class Number { Ok, Bad, TooLarge };

Number parse_number(std::string_view s, uint64_t max, uint64_t* v) {
    if (s.empty()) return Number::Bad;
    uint64_t r = 0;
    bool over = false;
    for (char c : s) {
        if (c < '0' || c > '9') return Number::Bad;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        if (over || r > (max - d) / 10) over = true;
        else r = r * 10 + d;
    }
    if (over) return Number::TooLarge;
    *v = r;
    return Number::Ok;
}

bool parse_uint(std::string_view s, uint64_t* v) { return parse_number(s, UINT64_MAX, v) == Number::Ok; }

constexpr uint64_t MOUSE_MOVE_MAX = 1000000000;

Number parse_int(std::string_view s, int* v) {
    const bool sign = !s.empty() && (s[0] == '-' || s[0] == '+');
    uint64_t u;
    const Number n = parse_number(sign ? s.substr(1) : s, MOUSE_MOVE_MAX, &u);
    if (n == Number::Ok) *v = (s[0] == '-') ? -static_cast<int>(u) : static_cast<int>(u);
    return n;
}

std::string does_not_fit(std::string_view word) { return "the number " + std::string(word) + " does not fit"; }

constexpr const char* DURATION_LIMIT_ERROR = "a duration is at most 24 hours (86400 s)";

// A duration from words[i] (and an optional unit word after it): "500ms",
// "2s", "500 ms", "10 ticks".  Advances i past what it used.  False with
// *why set when the duration is too long or its number does not fit, with
// *why empty when it is no duration.
bool parse_duration(const std::vector<std::string>& words, size_t* i, uint64_t* ns, std::string* why) {
    why->clear();
    if (*i >= words.size()) return false;
    std::string w = words[*i];
    size_t digits = 0;
    while (digits < w.size() && w[digits] >= '0' && w[digits] <= '9') ++digits;
    uint64_t n;
    const Number number = parse_number(std::string_view(w).substr(0, digits), UINT64_MAX, &n);
    if (number == Number::TooLarge) {
        *why = does_not_fit(std::string_view(w).substr(0, digits)) + "; " + DURATION_LIMIT_ERROR;
        return false;
    }
    if (number != Number::Ok) return false;
    std::string unit = w.substr(digits);
    ++*i;
    if (unit.empty()) {
        if (*i >= words.size()) return false;
        unit = words[*i];
        ++*i;
    }
    // Checked before the multiplication: a value that does not fit is no
    // duration, never a wrapped one.
    uint64_t per;
    if (lower_equal(unit, "ms")) per = NS_PER_MS;
    else if (lower_equal(unit, "s")) per = 1000 * NS_PER_MS;
    else if (lower_equal(unit, "tick") || lower_equal(unit, "ticks")) per = 0;
    else return false;
    if (per ? n > SCRIPT_MAX_DURATION_NS / per : n > SCRIPT_MAX_DURATION_NS / 54000000) {
        *why = DURATION_LIMIT_ERROR;
        return false;
    }
    *ns = per ? n * per : ticks_ns(n);
    if (*ns > SCRIPT_MAX_DURATION_NS) {
        *why = DURATION_LIMIT_ERROR;
        return false;
    }
    return true;
}

bool parse_button(const std::string& w, int* button) {
    if (lower_equal(w, "left")) *button = 0;
    else if (lower_equal(w, "right")) *button = 1;
    else if (lower_equal(w, "middle")) *button = 2;
    else return false;
    return true;
}

bool parse_time(const std::string& w, int* h, int* m, int* s) {
    int parts[3] = {0, 0, 0};
    int n = 0;
    size_t start = 0;
    while (n < 3) {
        size_t colon = w.find(':', start);
        std::string_view p = std::string_view(w).substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        uint64_t v;
        if (!parse_uint(p, &v) || v > 59) return false;
        parts[n++] = static_cast<int>(v);
        if (colon == std::string::npos) break;
        if (n == 3) return false;  // a fourth part: HH:MM:SS is the most
        start = colon + 1;
    }
    if (n < 2 || parts[0] > 23) return false;
    *h = parts[0];
    *m = parts[1];
    *s = parts[2];
    return true;
}

bool is_quoted(const std::string& w) { return !w.empty() && w[0] == '"'; }
std::string unquote(const std::string& w) { return is_quoted(w) ? w.substr(1) : w; }

} // namespace

bool Runner::run_command(const std::vector<std::string>& words, std::string* error) {
    const std::string& cmd = words[0];
    size_t n = words.size();
    auto need = [&](size_t count) {
        if (n == count) return true;
        *error = "'" + cmd + "' takes " + std::to_string(count - 1) + " argument(s)";
        return false;
    };
    auto bad_key = [&](const std::string& k) {
        *error = "unknown key '" + unquote(k) + "'";
        return false;
    };

    if (lower_equal(cmd, "press") || lower_equal(cmd, "release") || lower_equal(cmd, "tap")) {
        if (n < 2) return need(2);
        for (size_t i = 1; i < n; ++i) {
            PcKey k;
            if (!key_by_name(unquote(words[i]), &k)) return bad_key(words[i]);
        }
        for (size_t i = 1; i < n; ++i) {
            std::string k = unquote(words[i]);
            if (lower_equal(cmd, "press")) press(k);
            else if (lower_equal(cmd, "release")) release(k);
            else tap(k);
        }
        return true;
    }
    if (lower_equal(cmd, "type")) {
        if (!need(2)) return false;
        if (!type(unquote(words[1]))) {
            *error = "a character of the text has no key";
            return false;
        }
        return true;
    }
    if (lower_equal(cmd, "hold")) {
        size_t i = 2;
        uint64_t ns;
        std::string why;
        if (n < 3 || !parse_duration(words, &i, &ns, &why) || i != n) {
            *error = !why.empty() ? why : "use: hold KEY DURATION";
            return false;
        }
        PcKey k;
        if (!key_by_name(unquote(words[1]), &k)) return bad_key(words[1]);
        hold(unquote(words[1]), ns / NS_PER_MS);
        return true;
    }
    if (lower_equal(cmd, "byte")) {
        char* end = nullptr;
        unsigned long v = n == 2 ? std::strtoul(words[1].c_str(), &end, 16) : 256;
        if (n != 2 || !end || *end || v > 255) {
            *error = "use: byte HEX (00-FF)";
            return false;
        }
        send_byte(static_cast<uint8_t>(v));
        return true;
    }
    if (lower_equal(cmd, "wait")) {
        if (n == 2 && lower_equal(words[1], "idle")) {
            run_until_idle();
            return true;
        }
        size_t i = 1;
        uint64_t ns;
        std::string why;
        if (!parse_duration(words, &i, &ns, &why) || i != n) {
            *error = !why.empty() ? why : "use: wait DURATION (500ms, 2s, 10 ticks) or wait idle";
            return false;
        }
        run_for_ns(ns);
        return true;
    }
    if (lower_equal(cmd, "mouse")) {
        if (n >= 2 && lower_equal(words[1], "move")) {
            int d[2];
            bool ok = n == 4;
            for (size_t k = 0; ok && k < 2; ++k) {
                const Number number = parse_int(words[2 + k], &d[k]);
                if (number == Number::TooLarge) {
                    *error = does_not_fit(words[2 + k]) + "; a motion is at most 1000000000 mickeys either way";
                    return false;
                }
                ok = number == Number::Ok;
            }
            if (!ok) {
                *error = "use: mouse move DX DY";
                return false;
            }
            const int dx = d[0], dy = d[1];
            mouse_move(dx, dy);
            return true;
        }
        int b;
        if (n != 3 || !parse_button(words[2], &b)) {
            *error = "use: mouse down|up|click left|right|middle";
            return false;
        }
        if (lower_equal(words[1], "down")) mouse_down(b);
        else if (lower_equal(words[1], "up")) mouse_up(b);
        else if (lower_equal(words[1], "click")) mouse_click(b);
        else {
            *error = "use: mouse move|down|up|click ...";
            return false;
        }
        return true;
    }
    if (lower_equal(cmd, "time")) {
        int h, m, s;
        if (n != 2 || !parse_time(words[1], &h, &m, &s)) {
            *error = "use: time HH:MM[:SS]";
            return false;
        }
        set_time_of_day(h, m, s);
        return true;
    }
    if (lower_equal(cmd, "screenshot") || lower_equal(cmd, "textdump")) {
        if (!need(2)) return false;
        std::string path = unquote(words[1]);
        bool ok = lower_equal(cmd, "screenshot") ? screenshot(path.c_str()) : text_dump(path.c_str());
        if (!ok) {
            *error = "cannot write " + path;
            return false;
        }
        return true;
    }
    if (lower_equal(cmd, "printer")) {
        pc::printer.flush_sinks();  // the bytes so far go out in the old state
        if (n == 2 && lower_equal(words[1], "off")) pc::printer.state = pc::PrinterState::Off;
        else if (n == 2 && lower_equal(words[1], "paper-out")) pc::printer.state = pc::PrinterState::OutOfPaper;
        else if (n == 2 && lower_equal(words[1], "ready")) {
            pc::printer.state = pc::PrinterState::Ready;
            pc::printer.fail_after_bytes = -1;
        } else if (n == 3 && lower_equal(words[1], "fail-after")) {
            uint64_t v;
            const Number number = parse_number(words[2], INT64_MAX, &v);
            if (number != Number::Ok) {
                *error = number == Number::TooLarge ? does_not_fit(words[2]) : "use: printer fail-after N";
                return false;
            }
            pc::printer.fail_after_bytes = static_cast<int64_t>(v);
        } else {
            *error = "use: printer off|ready|paper-out|fail-after N";
            return false;
        }
        return true;
    }
    if (lower_equal(cmd, "disk-full")) {
        uint64_t v;
        const Number number = n == 2 ? parse_number(words[1], INT64_MAX, &v) : Number::Bad;
        if (n == 2 && lower_equal(words[1], "off")) pc::dos.disk_free_bytes = -1;
        else if (number == Number::Ok) pc::dos.disk_free_bytes = static_cast<int64_t>(v);
        else {
            *error = number == Number::TooLarge ? does_not_fit(words[1]) : "use: disk-full N|off";
            return false;
        }
        return true;
    }
    if (lower_equal(cmd, "fault")) {
        if (n != 3 || words[1].size() < 1 || words[1].size() > 2 ||
            !std::isalpha(static_cast<unsigned char>(words[1][0])) ||
            (words[1].size() == 2 && words[1][1] != ':')) {
            *error = "use: fault DRIVE write-protect|not-ready|general-failure|none";
            return false;
        }
        int drive = std::toupper(static_cast<unsigned char>(words[1][0])) - 'A';
        pc::DiskFault f;
        if (lower_equal(words[2], "write-protect")) f = pc::DiskFault::WriteProtected;
        else if (lower_equal(words[2], "not-ready")) f = pc::DiskFault::NotReady;
        else if (lower_equal(words[2], "general-failure")) f = pc::DiskFault::GeneralFailure;
        else if (lower_equal(words[2], "none")) f = pc::DiskFault::None;
        else {
            *error = "use: fault DRIVE write-protect|not-ready|general-failure|none";
            return false;
        }
        pc::dos.fault[drive] = f;
        return true;
    }
    if (lower_equal(cmd, "stop")) {
        if (!need(1)) return false;
        stopped_ = true;
        return true;
    }
    *error = "unknown command '" + unquote(cmd) + "'";
    return false;
}

bool Runner::run_script(std::string_view text, std::string* error) {
    size_t pos = 0;
    int line_no = 0;
    std::vector<std::string> words;
    while (pos <= text.size() && !stopped_) {
        if (stop_signal() || fe_.interrupted) {
            stopped_ = true;
            break;
        }
        size_t eol = text.find('\n', pos);
        std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
        ++line_no;
        std::string msg;
        if (!split_words(line, &words, &msg) || (!words.empty() && !run_command(words, &msg))) {
            if (error) *error = "line " + std::to_string(line_no) + ": " + printable_name(msg);
            return false;
        }
    }
    return true;
}

bool Runner::run_script_file(const char* path, std::string* error) {
    // A directory, a device or a missing file is no script.
    struct stat st;
    std::ifstream in;
    if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) in.open(path, std::ios::binary);
    if (!in.is_open() || !in) {
        if (error) *error = "cannot read the script " + printable_name(path);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return run_script(ss.str(), error);
}

} // namespace host
