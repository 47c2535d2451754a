// The one file a loader's fuzz target reads: each input is written to it
// before the loader runs, in a temporary folder of its own (in /dev/shm
// where it can) that is the machine's drive C:, removed at exit.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz_input {

inline const char* target_name = "fuzz target";
inline std::string directory;
inline std::string file_path;

// An invariant broke: says which and ends the run (libFuzzer keeps the input).
[[noreturn]] inline void broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s: %s\n", target_name, what, detail.c_str());
    std::abort();
}

// Makes the folder; file_path names file_name in it.  The folder is for
// the machine's drive C:.
inline const char* make_folder(const char* target, const char* file_name) {
    target_name = target;
    char templ[] = "/tmp/vortel-fuzz-XXXXXX";
    char shm_templ[] = "/dev/shm/vortel-fuzz-XXXXXX";
    const char* made = ::access("/dev/shm", W_OK) == 0 ? mkdtemp(shm_templ) : nullptr;
    if (!made) made = mkdtemp(templ);
    if (!made) broken("setup", "no temporary directory");
    directory = made;
    file_path = directory + "/" + file_name;
    std::atexit([] {
        std::remove(file_path.c_str());
        ::rmdir(directory.c_str());
    });
    return directory.c_str();
}

inline void write_input(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(file_path.c_str(), "wb");
    if (!f) broken("setup", "cannot write the input");
    if (size && std::fwrite(data, 1, size, f) != size) broken("setup", "short write");
    std::fclose(f);
}

// The loader only reads: the file holds the input still.
inline void check_file_unchanged(const uint8_t* data, size_t size, const char* after) {
    FILE* f = std::fopen(file_path.c_str(), "rb");
    if (!f) broken("the file is gone after", after);
    std::vector<uint8_t> now(size + 1);
    const size_t got = std::fread(now.data(), 1, now.size(), f);
    std::fclose(f);
    if (got != size || (size && std::memcmp(now.data(), data, size) != 0)) broken("the file changed in", after);
}

} // namespace fuzz_input
