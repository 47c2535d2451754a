// The machine's command line and the run it starts.
#include "host/options.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "host/headless.h"
#include "host/output_file.h"
#include "host/screen.h"
#include "host/stop_signals.h"
#include "host/window.h"

namespace host {
namespace {

// HH:MM or HH:MM:SS, each part one or more digits.  A part's value stops
// growing once it is past any limit, so that no number wraps.
bool parse_clock(const std::string& s, int* h, int* m, int* sec) {
    unsigned parts[3] = {0, 0, 0};
    int n = 0;
    size_t i = 0;
    for (;;) {
        if (n == 3) return false;
        const size_t start = i;
        unsigned v = 0;
        for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
            if (v < 100) v = v * 10 + static_cast<unsigned>(s[i] - '0');
        if (i == start) return false;  // an empty part: "12:", ":30", "12::30"
        parts[n++] = v;
        if (i == s.size()) break;
        if (s[i] != ':') return false;
        ++i;
    }
    if (n < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
    *h = static_cast<int>(parts[0]);
    *m = static_cast<int>(parts[1]);
    *sec = static_cast<int>(parts[2]);
    return true;
}

// Options applied after the machine's power-on, before the program runs.
const MachineOptions* applying = nullptr;
bool apply_failed = false;
// The program's name, at the start of every message.
const char* program = "vortel";

bool apply_after_reset() {
    const MachineOptions& o = *applying;
    // C: is part of the machine configuration, mapped at power-on (to the
    // last --drive C=DIR, or the current directory); one the machine could
    // not map (a directory gone, a real path too long) is refused as any
    // other drive is.
    if (pc::dos.host_root(2) == nullptr) {
        const DriveMapping* c = nullptr;
        for (const DriveMapping& d : o.drives)
            if (d.drive == 2) c = &d;
        std::fprintf(stderr, "%s: cannot map drive C: to %s\n", program,
                     c ? printable_name(c->directory).c_str() : "the current directory");
        apply_failed = true;
    }
    for (const DriveMapping& d : o.drives) {
        if (d.drive == 2) continue;
        if (!pc::dos.map_drive(static_cast<uint8_t>(d.drive), d.directory.c_str())) {
            std::fprintf(stderr, "%s: cannot map drive %c: to %s\n", program, 'A' + d.drive,
                         printable_name(d.directory).c_str());
            apply_failed = true;
        }
    }
    if (!o.printer.empty()) {
        // A FIFO waits for its reader here.
        StopEndsWaits waits;
        bool ok = o.printer[0] == '|' ? pc::printer.open_pipe_sink(o.printer.c_str() + 1)
                                      : pc::printer.open_file_sink(o.printer.c_str());
        if (!ok) {
            if (!stop_signal())
                std::fprintf(stderr, "%s: cannot open the printer output %s\n", program,
                             printable_name(o.printer).c_str());
            apply_failed = true;
        }
    }
    return !apply_failed;
}

bool write_tone_log(const char* path) {
    std::string text = "# start_us divisor frequency_hz duration_us\n";
    for (int i = 0; i < pc::speaker.log_count; ++i) {
        const pc::ToneLogEntry& t = pc::speaker.log[i];
        char line[96];
        std::snprintf(line, sizeof line, "%llu %u %.1f %llu\n", static_cast<unsigned long long>(t.start_ns / 1000),
                      static_cast<unsigned>(t.divisor), t.frequency_hz(),
                      static_cast<unsigned long long>(t.duration_ns / 1000));
        text += line;
    }
    return write_output_file(path, text.data(), text.size());
}

// The outputs of the run's end; one that a stop signal interrupts, and
// those after it, are not written.
bool write_outputs(const MachineOptions& o) {
    struct Output {
        const std::string& path;
        bool (*write)(const char*);
        const char* what;
    };
    const Output outputs[] = {{o.screenshot, write_screenshot, "screenshot"},
                              {o.text_dump, write_text_dump, "text dump"},
                              {o.tone_log, write_tone_log, "tone log"}};
    bool ok = true;
    for (const Output& out : outputs) {
        if (out.path.empty()) continue;
        const bool written = !stop_signal() && out.write(out.path.c_str());
        if (stop_signal()) break;
        if (!written) {
            std::fprintf(stderr, "%s: cannot write the %s %s\n", program, out.what, printable_name(out.path).c_str());
            ok = false;
        }
    }
    return ok;
}

// Closes the printer's sinks: the command gets the end of its input and is
// waited for.  A command that failed is reported.
bool close_printer(const MachineOptions& o) {
    if (pc::printer.close_sinks() || stop_signal()) return true;
    const int st = pc::printer.command_status_;
    if (WIFSIGNALED(st))
        std::fprintf(stderr, "%s: the printer command %s was ended by signal %d (%s)\n", program,
                     printable_name(o.printer).c_str(), WTERMSIG(st), strsignal(WTERMSIG(st)));
    else
        std::fprintf(stderr, "%s: the printer command %s exited with status %d\n", program,
                     printable_name(o.printer).c_str(), WEXITSTATUS(st));
    return false;
}

} // namespace

std::string printable_name(std::string_view name) {
    std::string out;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out.push_back(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

std::string usage_text(const char* program_name) {
    std::string p = program_name;
    return "usage: " + p +
           " [options]\n"
           "  --headless            run without a window, driven by a script\n"
           "  --script FILE         the headless input script\n"
           "  --screenshot FILE     write a PNG of the screen at the end of the run\n"
           "  --text-dump FILE      write the text on the screen at the end of the run\n"
           "  --tone-log FILE       write the speaker's tones at the end of the run\n"
           "  --printer FILE        append the printer's bytes to FILE\n"
           "  --printer '|COMMAND'  pipe the printer's bytes to COMMAND\n"
           "  --drive X=DIR         map drive X: to the host directory DIR (C: defaults\n"
           "                        to the current directory)\n"
           "  --scale N             window size at start: N x 640 pixels wide, for both\n"
           "                        programs (1 to 8, default 2)\n"
           "  --aspect 4:3|square   picture shape (default 4:3)\n"
           "  --fullscreen          start in fullscreen (Alt+Enter toggles)\n"
           "  --no-mouse            no mouse driver\n"
           "  --time HH:MM[:SS]     time of day at power-on (default: the host's local\n"
           "                        time; headless: 00:00:00)\n"
           "  --help                this text\n";
}

bool parse_options(int argc, const char* const* argv, MachineOptions* o, std::string* error) {
    *o = MachineOptions{};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string value;
        size_t eq = a.find('=');
        bool inline_value = a.rfind("--", 0) == 0 && eq != std::string::npos && a.rfind("--drive", 0) != 0;
        if (inline_value) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
        }
        auto take = [&](std::string* out) {
            if (inline_value) {
                *out = value;
                return true;
            }
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        // A file option with an empty value names no file: refused, not
        // taken as the option left out.
        auto take_file = [&](std::string* out) {
            if (!take(out)) return false;
            if (out->empty()) {
                *error = a + " needs a file";
                return false;
            }
            return true;
        };
        std::string v;
        const bool flag = a == "--headless" || a == "--fullscreen" || a == "--no-mouse" || a == "--help";
        if (flag && inline_value) {
            *error = a + " takes no value";
            return false;
        }
        if (a == "--headless") o->headless = true;
        else if (a == "--fullscreen") o->fullscreen = true;
        else if (a == "--no-mouse") o->mouse = false;
        else if (a == "--help" || a == "-h") o->help = true;
        else if (a == "--script") { if (!take_file(&o->script)) return false; }
        else if (a == "--screenshot") { if (!take_file(&o->screenshot)) return false; }
        else if (a == "--text-dump") { if (!take_file(&o->text_dump)) return false; }
        else if (a == "--tone-log") { if (!take_file(&o->tone_log)) return false; }
        else if (a == "--printer") {
            if (!take(&o->printer)) return false;
            if (o->printer.empty() || o->printer == "|") {
                *error = "--printer needs a file or '|command'";
                return false;
            }
        } else if (a == "--drive" || a.rfind("--drive=", 0) == 0) {
            if (a == "--drive") {
                if (!take(&v)) return false;
            } else {
                v = a.substr(8);
            }
            if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
                *error = "--drive takes X=DIR";
                return false;
            }
            DriveMapping d;
            d.drive = std::toupper(static_cast<unsigned char>(v[0])) - 'A';
            d.directory = v.substr(2);
            std::error_code ec;
            if (!std::filesystem::is_directory(d.directory, ec)) {
                *error = "--drive: no directory " + printable_name(d.directory);
                return false;
            }
            o->drives.push_back(d);
        } else if (a == "--scale") {
            if (!take(&v)) return false;
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || n < 1 || n > 8) {
                *error = "--scale takes 1 to 8";
                return false;
            }
            o->scale = static_cast<int>(n);
        } else if (a == "--aspect") {
            if (!take(&v)) return false;
            if (v == "4:3") o->square_pixels = false;
            else if (v == "square") o->square_pixels = true;
            else {
                *error = "--aspect takes 4:3 or square";
                return false;
            }
        } else if (a == "--time") {
            if (!take(&v)) return false;
            if (!parse_clock(v, &o->hour, &o->minute, &o->second)) {
                *error = "--time takes HH:MM or HH:MM:SS";
                return false;
            }
            o->time_given = true;
        } else {
            *error = "unknown option " + printable_name(a);
            return false;
        }
    }
    if (!o->script.empty() && !o->headless) {
        *error = "--script needs --headless";
        return false;
    }
    return true;
}

int machine_main(int argc, const char* const* argv, pc::Adapter adapter, const char* program_name,
                 void (*entry)()) {
    program = program_name;
    MachineOptions o;
    std::string error;
    if (!parse_options(argc, argv, &o, &error)) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program_name, error.c_str(), program_name);
        return 2;
    }
    if (o.help) {
        std::fputs(usage_text(program_name).c_str(), stdout);
        return 0;
    }

    pc::MachineConfig config;
    config.adapter = adapter;
    config.mouse_installed = o.mouse;
    std::string drive_c;
    for (const DriveMapping& d : o.drives)
        if (d.drive == 2) drive_c = d.directory;
    if (!drive_c.empty()) config.drive_c = drive_c.c_str();
    if (o.time_given) {
        config.start_ticks = pc::time_to_ticks(static_cast<uint8_t>(o.hour), static_cast<uint8_t>(o.minute),
                                               static_cast<uint8_t>(o.second));
    } else if (!o.headless) {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        config.start_ticks = pc::time_to_ticks(static_cast<uint8_t>(local.tm_hour),
                                               static_cast<uint8_t>(local.tm_min),
                                               static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec));
    }

    applying = &o;
    apply_failed = false;
    catch_stop_signals();
    int status = 0;
    if (o.headless) {
        // Virtual time: any wait of the run is on an output.
        StopEndsWaits waits;
        Runner runner;
        runner.start(entry, config);
        apply_after_reset();
        bool ok = !apply_failed;
        if (ok && !o.script.empty() && !runner.run_script_file(o.script.c_str(), &error)) {
            // A bad line is said after the script's name; a script that
            // cannot be read is named in the message itself.
            if (error.rfind("line ", 0) == 0)
                std::fprintf(stderr, "%s: %s: %s\n", program_name, printable_name(o.script).c_str(), error.c_str());
            else
                std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
            ok = false;
        }
        // A spent script lets the program finish with the input it has.
        if (ok && !runner.stopped() && !runner.exited()) runner.run_until_idle();
        status = !ok ? 2 : runner.exited() ? runner.exit_code() : 0;
    } else {
        const std::string title = std::string("VORTEL - ") + program_name;
        WindowOptions w;
        w.scale = o.scale;
        w.square_pixels = o.square_pixels;
        w.fullscreen = o.fullscreen;
        w.mouse = o.mouse;
        w.title = title.c_str();
        w.program_name = program_name;
        w.after_reset = apply_after_reset;
        int code = run_window(entry, config, w);
        status = code >= 0 && !apply_failed ? code : 2;
    }
    {
        // A run that was stopped may leave files open: their bytes go out.
        // So do the printer's, also after a stop signal; the outputs of the
        // run's end (screenshot, text dump, tone log) are then not written:
        // the run did not reach its end.  A stop signal ends a wait on the
        // printer's command or on an output.
        StopEndsWaits waits;
        pc::dos.flush_buffers();
        if (!close_printer(o)) status = 2;
        if (!write_outputs(o)) status = 2;
    }
    applying = nullptr;
    const int sig = stop_signal();
    release_stop_signals();
    if (sig) {
        die_of_signal(sig);
        return 128 + sig;
    }
    return status;
}

} // namespace host
