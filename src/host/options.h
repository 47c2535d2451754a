// The machine's command line, the same for both programs and both front
// ends (the program itself reads no arguments).  Every option is described
// in docs/machine-options.md.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace host {

struct DriveMapping {
    int drive = 2;  // 0 = A
    std::string directory;
};

struct MachineOptions {
    bool headless = false;
    std::string script;        // headless input script
    std::string screenshot;    // PNG of the screen at the end of the run
    std::string text_dump;     // text of the screen at the end of the run
    std::string tone_log;      // speaker log at the end of the run
    std::string printer;       // a file, or "|command"
    std::vector<DriveMapping> drives;
    int scale = 2;
    bool square_pixels = false;
    bool fullscreen = false;
    bool mouse = true;
    bool time_given = false;
    int hour = 0, minute = 0, second = 0;
    bool help = false;
};

// False with a message on a bad command line.
bool parse_options(int argc, const char* const* argv, MachineOptions* options, std::string* error);
// A name as the messages show it, on one line: bytes that are not
// printable ASCII as \xHH.
std::string printable_name(std::string_view name);
// The usage text.
std::string usage_text(const char* program_name);

// The whole machine: parse the options, run entry as the program in the
// chosen front end, write the outputs asked for.  Returns the exit status:
// the program's exit code (0 when a script ended the run or the window was
// closed), 2 on a bad command line, a bad script, an output that could not
// be written or no display for the window.  Every message starts with
// program_name.  A stop signal (stop_signals.h) ends the run; the files
// the program wrote and the printer's bytes go out, the end-of-run outputs
// are not written, and the process dies of the signal (128 + the signal's
// number is returned only when it did not).
int machine_main(int argc, const char* const* argv, pc::Adapter adapter, const char* program_name,
                 void (*entry)());

} // namespace host
