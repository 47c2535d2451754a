// The directory listings: pages of five names a row, the prompt between
// pages, Esc, and the empty search.
#include <cstdio>
#include <sstream>

#include "filing/filing_fixture.h"

namespace {

// Keeps a copy of the whole screen each time scheduled input is about to
// be handed over, so that each page of a listing can be read while it
// waits for its key.
struct PageSnoop : SnoopFrontEnd {
    std::vector<std::vector<std::string>> pages;
    void poll_input() override {
        if (next_event < event_count && events[next_event].at_ns <= now) {
            std::vector<std::string> rows = host::screen_text_rows();
            if (pages.empty() || pages.back() != rows) pages.push_back(rows);
        }
        SnoopFrontEnd::poll_input();
    }
};

int names_on(const std::vector<std::string>& page, const char* ext) {
    int n = 0;
    const std::string suffix = std::string(".") + ext;
    for (int r = 4; r <= 22; ++r) {
        std::istringstream words(page[r]);
        std::string w;
        while (words >> w)
            if (w.size() > suffix.size() && w.compare(w.size() - suffix.size(), suffix.size(), suffix) == 0) ++n;
    }
    return n;
}

} // namespace

class ListingTest : public FilingTest {
protected:
    void SetUp() override {
        FilingTest::SetUp();
        page_snoop = PageSnoop{};
        page_snoop.now = fe->now;
        pc::set_front_end(&page_snoop);
        fe = &page_snoop;
        at = fe->now + 20 * MS;
    }
    void make_files(int n, const char* ext) {
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "F%d.%.3s", i, ext);
            write_file(name, {1});
        }
    }
    // The pages shown, without the graphics screen after the listing.
    std::vector<std::vector<std::string>> pages() const {
        std::vector<std::vector<std::string>> v;
        for (const auto& p : page_snoop.pages)
            if (p[1].find("FILES") != std::string::npos) v.push_back(p);
        return v;
    }
    PageSnoop page_snoop;
};

TEST_F(ListingTest, NinetyFiveNamesFillOnePage) {
    make_files(95, "PCB");
    make_files(3, "LLB");
    at += 200 * MS;
    press("Space");
    list_design_files();
    const auto p = pages();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0][1].substr(33, 13), "ARTWORK FILES");
    EXPECT_EQ(names_on(p[0], "PCB"), 95);
    EXPECT_EQ(names_on(p[0], "LLB"), 0);
    EXPECT_EQ(p[0][24].substr(0, 26), "Press any key to continue.");
    // Five names a row, 16 columns apart.
    EXPECT_NE(p[0][4][64], ' ');
    EXPECT_NE(p[0][22][64], ' ');
}

TEST_F(ListingTest, TheNinetySixthNameStartsASecondPage) {
    make_files(96, "PCB");
    at += 200 * MS;
    press("Space");
    at += 200 * MS;
    press("Space");
    list_design_files();
    const auto p = pages();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(names_on(p[0], "PCB"), 95);
    EXPECT_EQ(names_on(p[1], "PCB"), 1);
    EXPECT_EQ(p[1][1].substr(33, 13), "ARTWORK FILES");
}

TEST_F(ListingTest, EscBetweenPagesEndsTheListing) {
    make_files(120, "LLB");
    at += 200 * MS;
    press("Esc");
    list_library_files();
    const auto p = pages();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0][1].substr(33, 13), "LIBRARY FILES");
    EXPECT_EQ(names_on(p[0], "LLB"), 95);
    // Back on the graphics screen without a further key.
    EXPECT_EQ(pc::video_bios.get_mode().mode, EGA_GRAPHICS_MODE);
}

TEST_F(ListingTest, NoFilesFound) {
    set_file_masks(true);
    make_files(2, "PCB");
    at += 200 * MS;
    press("Space");
    list_design_files();
    const auto p = pages();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0][4].substr(0, 15), "No files found.");
}
