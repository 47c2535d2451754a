// Crash points: an operation run again and again in a child process that
// ends at once, with no cleanup at all (as a kill or a crash ends the
// program), right after each step in turn that the DOS services take on
// the host's files; what the drive holds is checked after each end.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace crash_points {

// The files of a host directory by name (dot-files too), with their bytes.
using Files = std::map<std::string, std::vector<uint8_t>>;

inline Files read_directory(const std::string& dir) {
    Files files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Makes the directory hold exactly these files (each a file of its own).
inline void write_directory(const std::string& dir, const Files& files) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) std::filesystem::remove(e.path());
    for (const auto& [name, bytes] : files) {
        std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

inline std::vector<std::string> names_of(const Files& files) {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.first);
    return names;
}

enum class Outcome { Crashed, Succeeded, Failed, Lost };

struct Run {
    Outcome outcome = Outcome::Lost;
    uint32_t steps = 0;  // host steps the operation took (when it got through)
};

namespace detail {
inline uint32_t crash_at = 0;
inline void end_here(uint32_t step) {
    if (step == crash_at) _exit(77);
}
} // namespace detail

// Runs op in a child that ends right after host step crash_at of the DOS
// services (counted from the start of op; 0: never).  After op the child
// lets the program wait, as it does after every operation.
inline Run run(uint32_t crash_at, const std::function<bool()>& op) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(out[0]);
        const uint32_t base = pc::dos.host_steps;
        detail::crash_at = crash_at == 0 ? 0 : base + crash_at;
        pc::dos.after_host_step = detail::end_here;
        const bool ok = op();
        pc::dos.program_waits();
        const uint32_t steps = pc::dos.host_steps - base;
        (void)!write(out[1], &steps, sizeof steps);
        _exit(ok ? 0 : 1);
    }
    close(out[1]);
    Run r;
    if (read(out[0], &r.steps, sizeof r.steps) != sizeof r.steps) r.steps = 0;
    close(out[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return r;
    switch (WEXITSTATUS(status)) {
        case 0: r.outcome = Outcome::Succeeded; break;
        case 1: r.outcome = Outcome::Failed; break;
        case 77: r.outcome = Outcome::Crashed; break;
        default: break;
    }
    return r;
}

// What every_step checks after an end at a step, and after the next
// operation (the same again unless next_run is given; it must get through)
// was run from there to its end.
struct Checks {
    std::function<void(const Files&, uint32_t step)> after_end;
    std::function<void(const Files&)> after_next_run;
    std::function<bool()> next_run = nullptr;
    // Whether the next operation is run from what an end left (always
    // when not given).
    std::function<bool(const Files&)> next_run_if = nullptr;
};

// From the directory state before, op ended after each of its host steps
// in turn; after each end, the next operation run to its end.  Returns the number of
// steps (0 when op did not get through a run without ends).
inline uint32_t every_step(const std::string& dir, const Files& before, const std::function<bool()>& op,
                           const Checks& checks) {
    write_directory(dir, before);
    const Run whole = run(0, op);
    EXPECT_NE(whole.outcome, Outcome::Crashed);
    EXPECT_NE(whole.outcome, Outcome::Lost);
    if (whole.outcome == Outcome::Lost || whole.steps == 0) return 0;
    for (uint32_t step = 1; step <= whole.steps; ++step) {
        SCOPED_TRACE("ended after host step " + std::to_string(step) + " of " + std::to_string(whole.steps));
        write_directory(dir, before);
        EXPECT_EQ(run(step, op).outcome, Outcome::Crashed);
        const Files left = read_directory(dir);
        checks.after_end(left, step);
        if (checks.next_run_if && !checks.next_run_if(left)) continue;
        if (checks.next_run) {
            EXPECT_EQ(run(0, checks.next_run).outcome, Outcome::Succeeded);
        } else {
            EXPECT_EQ(run(0, op).outcome, whole.outcome);
        }
        checks.after_next_run(read_directory(dir));
    }
    return whole.steps;
}

} // namespace crash_points
