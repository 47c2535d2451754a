// Scan Lib: the listing's pages and columns, and the libraries it refuses.
#include <cstdio>
#include <functional>
#include <string>

#include "filing/library_fixture.h"

namespace {

constexpr uint8_t NO_MESSAGE = 6;

Bytes library_of(int entries) {
    LibraryBuilder lib;
    char name[16];
    for (int k = 1; k <= entries; ++k) {
        std::snprintf(name, sizeof name, "E%d", k);
        lib.entry(name, small_body());
    }
    return lib.build();
}

std::string padded(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

} // namespace

class ScanLibrary : public LibraryTest {
protected:
    uint8_t video_mode() const { return pc::video_bios.get_mode().mode; }
};

TEST_F(ScanLibrary, ListsFourEntriesARowAndSeventySixAPage) {
    write_file("SYMB.LLB", library_of(101));
    press("Return");  // the offered name SYMB.LLB
    at += 500 * MS;
    page_before_next_input();
    press("x");
    at += 500 * MS;
    page_before_next_input();
    press("x");
    scan_library();
    ASSERT_EQ(page_snoop.pages.size(), 2u);

    const TextPage first = page(0);
    EXPECT_EQ(first.text(1, 33, 12), "LIBRARY SCAN");
    EXPECT_EQ(first.attr(1, 33), 0x1F);
    EXPECT_EQ(first.attr(1, 32), 0x1B);  // the box
    struct Cell {
        int row, column;
        const char* entry;
    };
    const Cell first_cells[] = {
        {4, 0, "  1.E1"}, {4, 20, "  2.E2"}, {4, 40, "  3.E3"}, {4, 60, "  4.E4"},
        {5, 0, "  5.E5"}, {6, 20, " 10.E10"}, {22, 0, " 73.E73"}, {22, 60, " 76.E76"},
    };
    for (const Cell& c : first_cells) {
        EXPECT_EQ(first.text(c.row, c.column, 16), padded(c.entry, 16)) << c.entry;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(first.attr(c.row, c.column + i), 0x17) << c.entry;
        EXPECT_EQ(first.attr(c.row, c.column + 3), 0x1F) << c.entry;
        for (int i = 4; i < 16; ++i) EXPECT_EQ(first.attr(c.row, c.column + i), 0x1F) << c.entry;
    }
    EXPECT_EQ(first.text(23, 0, 80), std::string(80, ' '));
    EXPECT_EQ(first.text(24, 0, 26), "Press any key to continue.");
    EXPECT_EQ(first.attr(24, 0), 0x1F);

    // The second page goes on numbering from 77.
    const TextPage second = page(1);
    EXPECT_EQ(second.text(1, 33, 12), "LIBRARY SCAN");
    const Cell second_cells[] = {{4, 0, " 77.E77"}, {9, 60, "100.E100"}, {10, 0, "101.E101"}};
    for (const Cell& c : second_cells) EXPECT_EQ(second.text(c.row, c.column, 16), padded(c.entry, 16)) << c.entry;
    EXPECT_EQ(second.text(10, 20, 20), std::string(20, ' '));
    EXPECT_EQ(second.text(24, 0, 26), "Press any key to continue.");

    // Back in the graphics view with message 76.
    EXPECT_EQ(video_mode(), EGA_GRAPHICS_MODE);
    EXPECT_EQ(message_row(), "Select library filing function.");
    EXPECT_EQ(ui.last_error_number, NO_MESSAGE);
}

TEST_F(ScanLibrary, SeventySixEntriesFillOnePageAndEscEndsTheListing) {
    struct Case {
        int entries;
        const char* key;
        size_t pages;
    };
    const Case cases[] = {{76, "x", 1}, {77, "Esc", 1}, {77, "x", 2}};
    for (const Case& c : cases) {
        write_file("SYMB.LLB", library_of(c.entries));
        page_snoop.pages.clear();
        page_snoop.page_times.clear();
        press("Return");
        at += 500 * MS;
        page_before_next_input();
        press(c.key);
        at += 500 * MS;
        page_before_next_input();
        press("y");  // read by the second page, if there is one
        at += 500 * MS;
        scan_library();
        run_until(at);
        ASSERT_GE(page_snoop.pages.size(), 1u);
        EXPECT_EQ(page(0).text(22, 60, 7), " 76.E76") << c.entries;
        EXPECT_EQ(video_mode(), EGA_GRAPHICS_MODE) << c.entries;
        EXPECT_EQ(message_row(), "Select library filing function.") << c.entries;
        // A second page was shown when its key stayed unread by the first.
        const bool second_page = key_ring_count() == 0;
        EXPECT_EQ(second_page, c.pages == 2) << c.entries << c.key;
        while (key_ring_count() > 0) get_key();
        if (c.pages == 2) {
            EXPECT_EQ(page(1).text(4, 0, 8), " 77.E77 ");
        }
    }
}

TEST_F(ScanLibrary, RefusedLibrariesKeepTheGraphicsView) {
    const Bytes good = library_of(3);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        uint8_t message;
    };
    const Case cases[] = {
        {"missing", nullptr, 25},
        {"wrong magic", [](Bytes& b) { b[0] = 0; }, 27},
        {"header cut short", [](Bytes& b) { b.resize(7); }, 27},
        {"N above 250", [](Bytes& b) { set_word(b, 4, 300); }, 27},
        {"next free past the file", [](Bytes& b) { set_word(b, 6, uint16_t(b.size() + 1)); }, 27},
        {"next free inside the directory", [](Bytes& b) { set_word(b, 6, 100); }, 27},
        {"no entries", [](Bytes& b) { set_word(b, 4, 0); }, 81},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(std::filesystem::path(dir) / "SYMB.LLB");
        if (c.damage) {
            Bytes lib = good;
            c.damage(lib);
            write_file("SYMB.LLB", lib);
        }
        reset_ui_state();
        press("Return");
        scan_library();
        EXPECT_EQ(ui.last_error_number, c.message) << c.what;
        EXPECT_EQ(video_mode(), EGA_GRAPHICS_MODE) << c.what;
    }
}

TEST_F(ScanLibrary, EscAtTheNamePromptListsNothing) {
    write_file("SYMB.LLB", library_of(3));
    press("Esc");
    scan_library();
    EXPECT_EQ(video_mode(), EGA_GRAPHICS_MODE);
    EXPECT_EQ(ui.last_error_number, NO_MESSAGE);
    EXPECT_NE(message_row(), "Select library filing function.");
}

TEST_F(ScanLibrary, IsTheLibraryLoopsCommandS) {
    write_file("SYMB.LLB", library_of(2));
    press("Return");
    at += 500 * MS;
    page_before_next_input();
    press("x");
    EXPECT_TRUE(run_library_command('s'));
    ASSERT_EQ(page_snoop.pages.size(), 1u);
    EXPECT_EQ(page(0).text(4, 0, 26), "  1.E1                2.E2");
    EXPECT_EQ(message_row(), "Select library filing function.");
}
