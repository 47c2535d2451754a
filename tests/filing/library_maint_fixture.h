// Library maintenance driven by direct calls with the keys scheduled
// ahead: a design to add, libraries on a fresh drive C:, and the files
// read back.
#pragma once
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "database/definitions.h"
#include "filing/library_fixture.h"
#include "filing/library_maintenance.h"
#include "filing/shared_operations.h"
#include "support/design_items.h"

// The last error number before any error.
inline constexpr uint8_t NO_ERROR_SHOWN = 6;

// Items of the design, built record by record.
namespace design {

using design_items::add_definition;
using design_items::add_pad;
using design_items::add_text;
using design_items::add_track;
inline void add_symbol(uint16_t x, uint16_t y, uint16_t row) {
    ASSERT_TRUE(append_symbol(x, y, row, 0, 1));
}

} // namespace design

class LibraryMaintTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        shell.symbol_creation_mode = 1;
        shell.origin_x = 0;
        shell.origin_y = 0;
    }

    std::filesystem::path file(const std::string& name) const { return std::filesystem::path(dir) / name; }
    Bytes read_file(const std::string& name) const {
        std::ifstream f(file(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
    // The names of the files on the drive.
    std::vector<std::string> files() const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }

    // Keys scheduled from now on: the calls before may have waited past the
    // times scheduled so far.
    void keys_from_now() {
        if (at < fe->now + 20 * MS) at = fe->now + 20 * MS;
    }
    // The answers to the library and symbol name prompts: Return on the
    // offered library name (set here), the symbol name and Return.
    void answer_names(const char* library, const char* symbol) {
        keys_from_now();
        set_library(library);
        press("Return");
        type(symbol);
        press("Return");
    }
    static void set_library(const char* library) {
        std::strcpy(filing.library_file_name, library);
        filing.library_file_name_length = uint8_t(std::strlen(library));
    }

    // The body of a name looked up in a library, or empty when the lookup
    // fails.
    Bytes lookup(const char* library, const char* name) {
        reset_design_database();
        enter_name(name);
        if (!load_definition_from_library_file(library)) return {};
        return loaded_body(1);
    }
};
