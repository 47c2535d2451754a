// Library files made byte by byte, and a machine whose drive C: is a fresh
// directory for them.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/definitions.h"
#include "filing/body_builder.h"
#include "filing/filing.h"
#include "filing/library.h"
#include "support/temp_directory.h"
#include "ui/ui_fixture.h"

// A library as the writer lays it out: header, 250 directory rows, bodies.
class LibraryBuilder {
public:
    LibraryBuilder& entry(const std::string& name, const Bytes& body) {
        entries_.push_back({name, body});
        return *this;
    }
    Bytes build() const {
        Bytes b(LIBRARY_DATA_START, 0);
        std::memcpy(b.data(), LIBRARY_MAGIC, 4);
        set_word(b, 4, uint16_t(entries_.size()));
        size_t next = LIBRARY_DATA_START;
        for (size_t k = 0; k < entries_.size(); ++k) {
            const size_t row = library_row_offset(uint16_t(k + 1));
            std::memset(&b[row], ' ', SYMBOL_NAME_LENGTH);
            std::memcpy(&b[row], entries_[k].name.data(), entries_[k].name.size());
            set_word(b, row + LIBRARY_ENTRY_FIRST, uint16_t(next));
            set_word(b, row + LIBRARY_ENTRY_LAST, uint16_t(next + entries_[k].body.size() - 1));
            b.insert(b.end(), entries_[k].body.begin(), entries_[k].body.end());
            next += entries_[k].body.size();
        }
        set_word(b, 6, uint16_t(next));
        return b;
    }

private:
    struct Entry {
        std::string name;
        Bytes body;
    };
    std::vector<Entry> entries_;
};

// The front end of the library tests: also keeps copies of the whole text
// screen (characters and attributes) as it stood just before the inputs
// due at the given times.
struct PageSnoop : SnoopFrontEnd {
    static constexpr int TEXT_SCREEN_BYTES = 80 * 25 * 2;
    std::vector<uint64_t> page_times;
    std::vector<std::vector<uint8_t>> pages;
    void poll_input() override {
        while (pages.size() < page_times.size() && now >= page_times[pages.size()])
            pages.emplace_back(pc::b800, pc::b800 + TEXT_SCREEN_BYTES);
        SnoopFrontEnd::poll_input();
    }
};

// One text screen copied by PageSnoop.
struct TextPage {
    const std::vector<uint8_t>& bytes;
    std::string text(int row, int column, int length) const {
        std::string s;
        for (int c = column; c < column + length; ++c) s += char(bytes[(row * 80 + c) * 2]);
        return s;
    }
    uint8_t attr(int row, int column) const { return bytes[(row * 80 + column) * 2 + 1]; }
};

class LibraryTest : public UiTest {
protected:
    void SetUp() override {
        dir = make_temp_directory("library");
        ASSERT_FALSE(dir.empty());
        start(drive_c_on(dir));
        // The same machine and scheduled inputs, with page copies.
        page_snoop = PageSnoop{};
        static_cast<SnoopFrontEnd&>(page_snoop) = snoop;
        pc::set_front_end(&page_snoop);
        fe = &page_snoop;
        reset_design_database();
        reset_filing_state();
    }
    // The message row just before the next scheduled input (on this
    // fixture's front end).
    void snap_before_next_input() {
        page_snoop.snap_at = at;
        page_snoop.snapped = false;
    }
    const std::string& snapped_row() const { return page_snoop.snap; }
    // Copy the text screen just before the next scheduled input.
    void page_before_next_input() { page_snoop.page_times.push_back(at); }
    TextPage page(size_t n) const { return TextPage{page_snoop.pages.at(n)}; }
    void TearDown() override { EXPECT_TRUE(remove_temp_directory(dir)); }

    void write_file(const std::string& name, const Bytes& bytes) const {
        std::ofstream f(std::filesystem::path(dir) / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Enters a name into the next row of the definition table as New
    // Symbol does before the lookup, and counts it.
    void enter_name(const char* typed) {
        set_symbol_name_key(typed, std::strlen(typed));
        uint16_t row = 0;
        ASSERT_TRUE(find_or_add_definition_name(row));
        ASSERT_EQ(row, db.definition_count + 1);
        ++db.definition_count;
    }
    static Bytes loaded_body(uint16_t n) {
        return Bytes(definition_body(n), definition_body(n) + definition_body_length(n));
    }

    std::string dir;
    static inline PageSnoop page_snoop;
};
