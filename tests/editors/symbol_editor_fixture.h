// The symbol editor driven headless through the command loop, with drive
// C: a fresh directory that holds the library files the tests write.
#pragma once
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "database/definitions.h"
#include "editors/symbol_editor.h"
#include "filing/body_builder.h"
#include "filing/filing.h"
#include "filing/library.h"
#include "pc/dos.h"
#include "shell/loop_fixture.h"

namespace symbol_test {

// A library file as the library writer lays it out.
inline Bytes library_bytes(const std::vector<std::pair<std::string, Bytes>>& entries) {
    Bytes b(LIBRARY_DATA_START, 0);
    std::memcpy(b.data(), LIBRARY_MAGIC, 4);
    set_word(b, 4, uint16_t(entries.size()));
    size_t next = LIBRARY_DATA_START;
    for (size_t k = 0; k < entries.size(); ++k) {
        const size_t row = library_row_offset(uint16_t(k + 1));
        std::memset(&b[row], ' ', SYMBOL_NAME_LENGTH);
        std::memcpy(&b[row], entries[k].first.data(), entries[k].first.size());
        set_word(b, row + LIBRARY_ENTRY_FIRST, uint16_t(next));
        set_word(b, row + LIBRARY_ENTRY_LAST, uint16_t(next + entries[k].second.size() - 1));
        b.insert(b.end(), entries[k].second.begin(), entries[k].second.end());
        next += entries[k].second.size();
    }
    set_word(b, 6, uint16_t(next));
    return b;
}

// An outline of two tracks, a text and three pins.
inline Bytes part_body() {
    return BodyBuilder()
        .track({{-100, -100, 4}, {100, -100, 4}, {100, 100, 4}, {-100, 100, 4}, {-100, -100, 4}})
        .track({{-20, 100, 2}, {0, 80, 2}, {20, 100, 2}}, 1)
        .text(-60, 120, 0x41, "U1")
        .pin(-150, 0, 0x01, 25, 10)
        .pin(150, 0, 0x01, 25, 10)
        .pin(0, -150, 0x02, 20, 8)
        .build();
}

class SymbolEditorTest : public loop_test::LoopTest {
protected:
    void configure() override {
        reset_filing_state();
        settings.user_defaults.snap_mode = SNAP_FREE;
    }
    void SetUp() override {
        char templ[] = "/tmp/vortel-symbols-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        LoopTest::SetUp();
        ASSERT_TRUE(pc::dos.map_drive(2, dir.c_str()));
        // Every layer shown, so that Edit Symbol finds symbols on any.
        for (int layer = 0; layer < 10; ++layer) settings.layer_display[layer] = uint8_t(1 + layer % 3);
        write_library("SYMB.LLB", {{"DIP", part_body()}, {"R12", small_body()}});
    }
    void TearDown() override {
        LoopTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    void write_library(const char* name, const std::vector<std::pair<std::string, Bytes>>& entries) {
        const Bytes b = library_bytes(entries);
        std::ofstream(std::filesystem::path(dir) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // New Symbol at the cursor: the name, then the library prompt taken
    // as it is offered (unless the name is in memory already).
    void place(int16_t x, int16_t y, const char* name, bool ask_library = true) {
        cursor_at(x, y);
        tap("F8");
        type(name);
        tap("Return");
        if (ask_library) tap("Return");
    }
    // A definition row loaded straight into memory.
    uint16_t load_row(const char* name, const Bytes& body) {
        set_symbol_name_key(name, std::strlen(name));
        uint16_t row = 0;
        EXPECT_TRUE(find_or_add_definition_name(row));
        if (row > db.definition_count) {
            ++db.definition_count;
            EXPECT_EQ(load_definition_body(row, body.data(), uint16_t(body.size())), BodyLoad::loaded);
        }
        return row;
    }
    // A placed symbol put straight into the design.
    void put_symbol(int16_t x, int16_t y, uint16_t row, uint8_t orientation = 0, const std::string& text = "",
                    uint8_t layer_bits = 0) {
        const uint8_t block = text.empty() ? 1 : uint8_t(text.size());
        ASSERT_TRUE(append_symbol(with_top_bits(uint16_t(x), layer_bits), uint16_t(y), row, orientation, block));
        std::memcpy(symbol_text_chars(current_symbol()), text.data(), text.size());
        current_symbol().set_length(uint8_t(text.size()));
    }
    std::string symbol_text(uint16_t n) const {
        const SymbolRecord s = symbol_record(n);
        return std::string(reinterpret_cast<const char*>(symbol_text_chars(s)), s.length());
    }
    // An error message waits up to 80 ticks: let it end before the test
    // goes on, so that the next key is a command and not the end of the wait.
    void expect_error(uint8_t n) {
        runner.run_for(5000);
        EXPECT_EQ(ui.last_error_number, n);
        ui.last_error_number = 0;
    }
    // Types the keys and returns whether message n is on the message row a
    // moment later, while a warning it caused is still shown.
    bool type_shows(const char* keys, uint8_t n) {
        runner.type(keys);
        runner.run_for(200);
        const bool shown = message_shown(n);
        settle();
        return shown;
    }
    std::string dir;
};

} // namespace symbol_test
