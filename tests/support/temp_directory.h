// Fresh host directories for the tests: drive C: of a test machine, or a
// place for files a test writes.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "pc/machine.h"

// A new empty directory /tmp/vortel-<name>-XXXXXX; empty when none could be
// made.
inline std::string make_temp_directory(const std::string& name) {
    std::string templ = "/tmp/vortel-" + name + "-XXXXXX";
    return mkdtemp(templ.data()) != nullptr ? templ : std::string();
}

// A machine configuration with drive C: on `dir` (the machine takes its own
// copy of the path at power-on).
inline pc::MachineConfig drive_c_on(const std::string& dir, pc::MachineConfig config = {}) {
    config.drive_c = dir.c_str();
    return config;
}

// Removes `dir` and everything in it; false when something could not be
// removed.
inline bool remove_temp_directory(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return !ec;
}
