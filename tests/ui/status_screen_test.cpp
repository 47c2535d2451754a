// The STATUS INFORMATION screen: its texts, the counts and percentages of
// each kind of item, the tidying before it, and the way back.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/definitions.h"
#include "filing/filing.h"
#include "ui/text_screens.h"
#include "ui/ui_fixture.h"

namespace {

// Takes the whole text screen just before the input due at snap_at.
struct ScreenSnoop : SnoopFrontEnd {
    std::vector<std::string> screen;
    void poll_input() override {
        if (!snapped && now >= snap_at) screen = host::screen_text_rows();
        SnoopFrontEnd::poll_input();
    }
};

class StatusScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        screen_snoop.now = snoop.now;
        pc::set_front_end(&screen_snoop);
        fe = &screen_snoop;
        reset_design_database();
        reset_filing_state();
    }

    // Shows the screen, takes its text, then a key returns from it.
    std::vector<std::string> show() {
        at = fe->now + 500 * MS;
        screen_snoop.snap_at = at;
        screen_snoop.snapped = false;
        press("Space");
        run_status_screen();
        return screen_snoop.screen;
    }

    // "Label        " then the count and percentage fields, as a row shows.
    static std::string usage_row(const char* label, const char* count, const char* percent) {
        return std::string(25, ' ') + label + count + "       " + percent;
    }

    // A definition named `name` with an empty body, and optionally a
    // placed symbol of it.
    static void add_definition(const std::string& name, bool placed) {
        set_symbol_name_key(name.c_str(), name.size());
        uint16_t row = 0;
        ASSERT_TRUE(find_or_add_definition_name(row));
        ++db.definition_count;
        const uint8_t body[8] = {0, 0, 0, 0, 0, 0, 8, 0};
        ASSERT_EQ(load_definition_body(row, body, sizeof body), BodyLoad::loaded);
        if (placed) {
            ASSERT_TRUE(append_symbol(1000, 1000, row, 0, 1));
        }
    }

    static inline ScreenSnoop screen_snoop;
};

TEST_F(StatusScreenTest, EmptyLayoutDesign) {
    const std::vector<std::string> s = show();
    ASSERT_EQ(s.size(), 25u);
    EXPECT_EQ(s[1].substr(31, 18), "STATUS INFORMATION");
    EXPECT_EQ(s[4], std::string(32, ' ') + "Mode : Layout");
    EXPECT_EQ(s[5], std::string(32, ' ') + "Last error number : 6");
    EXPECT_EQ(s[8].substr(34, 12), "MEMORY USAGE");
    EXPECT_EQ(s[10], std::string(40, ' ') + "Total      % Used");
    EXPECT_EQ(s[11], usage_row("Tracks       ", "    0", "    0"));
    EXPECT_EQ(s[12], usage_row("Pads         ", "    0", "    0"));
    EXPECT_EQ(s[13], usage_row("Text         ", "    0", "    0"));
    EXPECT_EQ(s[14], usage_row("Symbols      ", "    0", "    0"));
    EXPECT_EQ(s[15], usage_row("Definitions  ", "    0", "    0"));
    EXPECT_EQ(s[18].substr(33, 13), "FILING SYSTEM");
    EXPECT_EQ(s[20], std::string(25, ' ') + "Current data file : NEWBOARD.PCB");
    EXPECT_EQ(s[21], std::string(25, ' ') + "Current library   : SYMB.LLB");
    EXPECT_EQ(s[24], "Press any key to continue.");
    // Back in the graphics view; the status line is to be redrawn.
    EXPECT_EQ(pc::video_bios.get_mode().mode, EGA_GRAPHICS_MODE);
}

TEST_F(StatusScreenTest, ModeLineOfEachDesignMode) {
    struct Case {
        uint8_t schematic, symbol;
        const char* line;
    } cases[] = {
        {0, 0, "Mode : Layout"},
        {1, 0, "Mode : Schematic"},
        {0, 1, "Mode : Layout - Symbol definition"},
        {1, 1, "Mode : Schematic - Symbol definition"},
    };
    for (const Case& c : cases) {
        shell.schematic_mode = c.schematic;
        shell.symbol_creation_mode = c.symbol;
        EXPECT_EQ(show()[4], std::string(32, ' ') + c.line);
    }
}

TEST_F(StatusScreenTest, TheLargerPercentageOfAKindsTwoAreasIsShown) {
    // 48 full tracks of 255 points: the point area is 99 % full, the
    // track index 0 %.
    for (int i = 0; i < 48; ++i) {
        ASSERT_TRUE(append_track(255));
        current_track().set_count(255);
    }
    // 90 texts of 60 characters: records 810 of 9000 (9 %), characters
    // 5400 of 6000 (90 %).
    for (int i = 0; i < 90; ++i) {
        ASSERT_TRUE(append_text(100, 100, 0, 60));
        current_text().set_length(60);
    }
    // 1500 pads: 7500 of 20000 bytes, 37.5 % shown as 37.
    for (int i = 0; i < 1500; ++i) {
        ASSERT_TRUE(append_pad(200, 200, 0));
    }
    ui.last_error_number = 28;
    std::strcpy(filing.design_file_name, "C:\\WORK\\MAIN.PCB");
    filing.design_file_name_length = 16;
    const std::vector<std::string> s = show();
    EXPECT_EQ(s[5], std::string(32, ' ') + "Last error number : 28");
    EXPECT_EQ(s[11], usage_row("Tracks       ", "   48", "   99"));
    EXPECT_EQ(s[12], usage_row("Pads         ", " 1500", "   37"));
    EXPECT_EQ(s[13], usage_row("Text         ", "   90", "   90"));
    EXPECT_EQ(s[20], std::string(25, ' ') + "Current data file : C:\\WORK\\MAIN.PCB");
}

TEST_F(StatusScreenTest, SlackSpaceIsPackedBeforeTheCount) {
    // Symbols with texts of 200 slots holding 1 character: 1000 of 5000
    // bytes (20 %) before packing, 5 bytes after; records 55 of 16500.
    add_definition("R", false);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(append_symbol(1000, 1000, 1, 0, 200));
        current_symbol().set_length(1);
    }
    const std::vector<std::string> s = show();
    EXPECT_EQ(s[14], usage_row("Symbols      ", "    5", "    0"));
    EXPECT_EQ(db.symbol_text_used, 5);
}

TEST_F(StatusScreenTest, AHundredSmallDefinitionsShowAHundredPercent) {
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "D%d", i);
        add_definition(name, true);
    }
    const std::vector<std::string> s = show();
    EXPECT_EQ(s[14], usage_row("Symbols      ", "  100", "    6"));  // 1100 of 16500 bytes
    EXPECT_EQ(s[15], usage_row("Definitions  ", "  100", "  100"));
}

TEST_F(StatusScreenTest, DefinitionsNoSymbolUsesAreGoneAfterTheScreen) {
    add_definition("USED", true);
    add_definition("ORPHAN", false);
    ASSERT_EQ(db.definition_count, 2);
    const std::vector<std::string> s = show();
    EXPECT_EQ(s[15], usage_row("Definitions  ", "    1", "    1"));
    EXPECT_EQ(db.definition_count, 1);
}

}  // namespace
