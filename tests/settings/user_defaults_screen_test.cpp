// The USER DEFAULTS screen: its layout, every option's cycle with its effect
// on the user defaults and its display, the refusals, the layer marks in
// text memory, saving through option A and leaving with Return or Esc.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "block/block.h"
#include "database/database.h"
#include "pc/video.h"
#include "settings/defaults_screens.h"
#include "ui/text_screens.h"
#include "ui/ui_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string spaces(size_t n) { return std::string(n, ' '); }

// Text memory holds two bytes for a cell, the character first and its attribute second, in rows of
// 80 counted from 0. Row 3, column 21 is cell 261, so its character is byte 522 and its attribute
// byte 523.
uint8_t attribute_at(int row, int column) { return pc::b800[2 * (row * 80 + column) + 1]; }
uint8_t char_at(int row, int column) { return pc::b800[2 * (row * 80 + column)]; }

// `length` characters of text memory from a row and column.
std::string text_at(int row, int column, size_t length) {
    std::string s;
    for (size_t i = 0; i < length; ++i) s.push_back(char(char_at(row, column + int(i))));
    return s;
}

}  // namespace

// Draws the screen and hands keys straight to run_user_defaults_option, without the input loop.
// The loop itself, with its prompt and its exit keys, is run by UserDefaultsScreenRun further
// down.
class UserDefaultsScreenTest : public UiTest {
protected:
    // The block state is cleared before the drawing because the screen looks at it:
    // block_box_shown decides whether the print arrows appear. The text screen is wiped first so
    // that the row comparisons see nothing left from before.
    void SetUp() override {
        UiTest::SetUp();
        reset_design_database();
        block = BlockState{};
        clear_text_screen();
        show_user_defaults_screen();
    }
    // The option key; the beeps it gave.
    int option(uint8_t key) {
        // beeps() is a running count, so the difference is what this one key gave: 0 where the
        // tests expect it to be accepted, 1 where they expect a refusal.
        const int before = beeps();
        run_user_defaults_option(key);
        return beeps() - before;
    }
    // Rows count from 0. The expected texts end at their last visible character, so the
    // comparisons rely on rows that come without trailing blanks.
    static std::string row_text(int r) { return host::screen_text_rows()[r]; }
};

TEST_F(UserDefaultsScreenTest, LayoutWithTheStartValues) {
    EXPECT_EQ(row_text(1), spaces(26) + "\xBAUSER DEFAULTS SCREEN\xBA");
    EXPECT_EQ(row_text(3), spaces(21) + "A.Save current defaults (USER.DEF)");
    EXPECT_EQ(row_text(4), spaces(21) + "B.Select mouse speed     : 3 (2 KEY)");
    EXPECT_EQ(row_text(5), spaces(21) + "C.Select pickup distance : 2\"");
    EXPECT_EQ(row_text(6), spaces(21) + "D.Set backup time (mins) : 0");
    EXPECT_EQ(row_text(7), spaces(21) + "E.Select printer type    : WIDE   (LF=1/216) 9  PIN");
    EXPECT_EQ(row_text(8), spaces(21) + "F.Select printout scale  : x 1");
    EXPECT_EQ(row_text(9), spaces(21) + "G.Select cursor size     : 5");
    // The literal is split after \xBA because a hex escape takes in every hex digit that follows
    // it: in one piece, the B of BLOCK would become part of the number. The other two headings go
    // on with U and L, which are not hex digits.
    EXPECT_EQ(row_text(11), spaces(29) + "\xBA" "BLOCK SUBMENU\xBA");
    EXPECT_EQ(row_text(13), spaces(7) + "H.Tracks   : ON       I.Pads     : ON          J.Text     : ON");
    EXPECT_EQ(row_text(14), spaces(7) + "K.Symbols  : ON       L.Track pickup : WHOLE   Q.Printbox : ON");
    EXPECT_EQ(row_text(16), spaces(28) + "\xBALAYER SELECTION\xBA");
    EXPECT_EQ(row_text(17).substr(0, 21), spaces(16) + "Upper");
    EXPECT_EQ(row_text(17).substr(52), "Lower");
    EXPECT_EQ(row_text(18), spaces(16) + "Silk" + spaces(32) + "Silk");
    EXPECT_EQ(row_text(19), spaces(9) + "Layer :  0   1   2   3   4   5   6   7   8   9");
    // Layer n stands in column 18 + 4 * n, so layer 0 is at 18 and layer 9 at 54. Rows 20 to 22
    // list the values a layer can take; which one is in force is told by the attributes, not by
    // this text.
    EXPECT_EQ(row_text(20), spaces(18) + "0   0   0   0   0   0   0   0   0   0");
    EXPECT_EQ(row_text(21), spaces(18) + "3   1   1   1   1   1   1   1   1   3");
    EXPECT_EQ(row_text(22), spaces(22) + "2   2   2   2   2   2   2   2");
    EXPECT_EQ(row_text(23),
              spaces(3) + "M.Pads only     : OFF    N.Solder resist : OFF" + spaces(6) + "P.Auto via : OFF");
    // Option letters in the item colour, their texts and the values white.
    EXPECT_EQ(attribute_at(3, 21), 0x1A);
    EXPECT_EQ(attribute_at(3, 22), 0x1F);
    EXPECT_EQ(attribute_at(14, 54), 0x1A);
    EXPECT_EQ(attribute_at(4, 48), 0x1F);
    EXPECT_EQ(attribute_at(19, 18 + 4 * 7), 0x1A);
    // No block: no arrows.
    EXPECT_EQ(char_at(7, 17), ' ');
    EXPECT_EQ(char_at(21, 9), ' ');
}

// Every list of steps is one full turn that ends on the start value (6, 2, 0 and 5), so the wrap
// is covered too. For the mouse, half the value is the speed shown and an odd value means 3 keys:
// 7 shows as 3 (3 KEY), 10 as 5 (2 KEY). After 11 comes 2, so 0 and 1 do not occur in the cycle.
TEST_F(UserDefaultsScreenTest, CyclesOfTheValueOptions) {
    struct Step {
        int value;          // the field after the key
        const char* shown;  // the display from the value column
    };
    struct Case {
        uint8_t key;
        int row, column;
        // A lambda without captures converts to this plain function pointer. Each one widens its
        // field to int, so that one table can hold fields of different sizes.
        int (*field)();
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {'b', 4, 48, [] { return int(settings.user_defaults.pointer_speed); },
         {{7, "3 (3 KEY)"}, {8, "4 (2 KEY)"}, {9, "4 (3 KEY)"}, {10, "5 (2 KEY)"},
          {11, "5 (3 KEY)"}, {2, "1 (2 KEY)"}, {3, "1 (3 KEY)"}, {4, "2 (2 KEY)"},
          {5, "2 (3 KEY)"}, {6, "3 (2 KEY)"}}},
        {'c', 5, 48, [] { return int(settings.user_defaults.pickup_distance); },
         {{3, "3\""}, {4, "4\""}, {1, "1\""}, {2, "2\""}}},
        {'d', 6, 48, [] { return int(settings.user_defaults.backup_minutes); },
         {{5, "5 "}, {10, "10"}, {15, "15"}, {20, "20"}, {25, "25"}, {30, "30"}, {0, "0 "}}},
        {'g', 9, 48, [] { return int(settings.user_defaults.cursor_size_default); },
         {{8, "8 "}, {11, "11"}, {2, "2 "}, {5, "5 "}}},
    };
    for (const Case& c : cases) {
        for (const Step& s : c.steps) {
            EXPECT_EQ(option(c.key), 0);
            EXPECT_EQ(c.field(), s.value) << c.key;
            // One character more than the text is compared and must be blank, so that a shorter
            // value leaves nothing of a longer one behind. Going from 30 to 0, for example, the
            // cells must read "0" and two blanks.
            EXPECT_EQ(text_at(c.row, c.column, std::strlen(s.shown) + 1), std::string(s.shown) + " ")
                << c.key << " at " << s.value;
        }
    }
}

TEST_F(UserDefaultsScreenTest, MouseSpeedSetsTheButtonCount) {
    // Ten presses are the whole cycle of the speed, so both button counts are met for every speed
    // from 1 to 5.
    for (int i = 0; i < 10; ++i) {
        option('b');
        EXPECT_EQ(platform.pointer_buttons, (settings.user_defaults.pointer_speed & 1) ? 3 : 2);
    }
}

TEST_F(UserDefaultsScreenTest, PickupDistanceRecomputesTheRange) {
    // The key takes the distance through 3, 4, 1 and 2, and one step of distance is 480 units: 3
    // gives 1440 and a square of 2073600. The range is kept squared, and must follow the key at
    // once.
    const uint32_t expect[] = {1440u * 1440u, 1920u * 1920u, 480u * 480u, 960u * 960u};
    for (uint32_t e : expect) {
        option('c');
        EXPECT_EQ(settings.pickup_range_squared, e);
    }
    EXPECT_EQ(settings.pickup_range_squared, 921600u);
}

TEST_F(UserDefaultsScreenTest, BackupTimeArmsTheTimerFromNowAndZeroSwitchesItOff) {
    for (int i = 1; i <= 7; ++i) {
        option('d');
        if (i < 7) {
            // The due time has the hour in its high byte and the minute in its low byte. Turning
            // it into minutes lets it be compared by plain addition even when the interval runs
            // into the next hour: 0x0A19 is 10:25, or 625 minutes.
            const unsigned minute = (settings.backup_due_time >> 8) * 60 + (settings.backup_due_time & 0xFF);
            const pc::Dos::Time now = pc::dos.get_time();
            EXPECT_EQ(minute, now.hour * 60u + now.minute + 5u * unsigned(i)) << i;
        } else {
            EXPECT_EQ(settings.user_defaults.backup_minutes, 0);
            EXPECT_EQ(settings.backup_due_time, BACKUP_OFF);
        }
    }
}

TEST_F(UserDefaultsScreenTest, PrinterTypeAndPaperWidthCycleThroughSixStates) {
    struct State {
        uint8_t printer;
        uint16_t width;
        const char* shown;
    };
    // From the start state of 18 and 1632, a press on WIDE only narrows the paper, and a press on
    // NARROW goes back to WIDE and moves the printer on, 18 to 15 to 12 to 18. The sixth press is
    // therefore back at the start.
    const State states[] = {
        {18, 960, "NARROW (LF=1/216) 9  PIN"}, {15, 1632, "WIDE   (LF=1/180) 9  PIN"},
        {15, 960, "NARROW (LF=1/180) 9  PIN"}, {12, 1632, "WIDE   (LF=1/180) 24 PIN"},
        {12, 960, "NARROW (LF=1/180) 24 PIN"}, {18, 1632, "WIDE   (LF=1/216) 9  PIN"},
    };
    for (const State& s : states) {
        option('e');
        EXPECT_EQ(settings.user_defaults.printer_type, s.printer);
        EXPECT_EQ(settings.user_defaults.paper_width, s.width);
        EXPECT_EQ(text_at(7, 48, 24), s.shown);
    }
}

TEST_F(UserDefaultsScreenTest, ExtraWidePaperShowsWideAndIsNeverStored) {
    // A width that this program never writes (an older file's 2448) shows
    // WIDE; the next e stores one of the two widths there are.
    settings.user_defaults.paper_width = 2448;
    show_user_defaults_screen();
    EXPECT_EQ(text_at(7, 48, 7), "WIDE   ");
    // Twelve presses are two full turns of the six states, enough to show that 2448 does not come
    // back once it has been left.
    for (int i = 0; i < 12; ++i) {
        option('e');
        const uint16_t w = settings.user_defaults.paper_width;
        EXPECT_TRUE(w == PAPER_WIDTH_WIDE || w == PAPER_WIDTH_NARROW) << w;
    }
    // Not taken for the wide width: the printer type moves on as from NARROW.
    settings.user_defaults.paper_width = 2448;
    settings.user_defaults.printer_type = PRINTER_9PIN_LF216;
    option('e');
    EXPECT_EQ(settings.user_defaults.paper_width, PAPER_WIDTH_WIDE);
    EXPECT_EQ(settings.user_defaults.printer_type, PRINTER_9PIN_LF180);
}

TEST_F(UserDefaultsScreenTest, PrintScaleCyclesByPrinterType) {
    // 9-pin: 0 to 4 (x4, x2, x1, x1/2, x1/4) from the start value 2.
    const struct {
        // The sign is the last part of the shown scale: the value starts in column 48 with "x" and
        // a blank, so column 50 holds the digit or fraction. 0xAB and 0xAC are one half and one
        // quarter in code page 437.
        uint8_t scale;
        uint8_t sign;
    } nine[] = {{3, 0xAB}, {4, 0xAC}, {0, '4'}, {1, '2'}, {2, '1'}};
    for (const auto& s : nine) {
        option('f');
        EXPECT_EQ(settings.user_defaults.print_scale, s.scale);
        EXPECT_EQ(char_at(8, 50), s.sign);
    }
    // 24-pin: 0 to 3 (x2, x1, x1/2, x1/4).
    settings.user_defaults.printer_type = PRINTER_24PIN;
    // Starting from the last 24-pin scale makes the first press the wrap to 0. The same number
    // means another ratio on each kind of printer: 1 is x2 on a 9-pin printer and x1 on the 24-pin
    // one.
    settings.user_defaults.print_scale = 3;
    const struct {
        uint8_t scale;
        uint8_t sign;
    } twenty_four[] = {{0, '2'}, {1, '1'}, {2, 0xAB}, {3, 0xAC}, {0, '2'}};
    for (const auto& s : twenty_four) {
        option('f');
        EXPECT_EQ(settings.user_defaults.print_scale, s.scale);
        EXPECT_EQ(char_at(8, 50), s.sign);
    }
}

// Drawing the screen is not read-only here: it lowers a scale the 24-pin printer does not have and
// stores the result. The ratio survives, since 4 on a 9-pin printer and 3 on the 24-pin one are
// both x1/4.
TEST_F(UserDefaultsScreenTest, A9PinScaleOf4ShownFor24PinBecomes3) {
    settings.user_defaults.print_scale = 4;
    settings.user_defaults.printer_type = PRINTER_24PIN;
    show_user_defaults_screen();
    EXPECT_EQ(settings.user_defaults.print_scale, 3);
    EXPECT_EQ(char_at(8, 50), 0xAC);
    // Changing the printer to 24 pins shows the scale again at once.
    settings.user_defaults.printer_type = PRINTER_9PIN_LF180;
    settings.user_defaults.paper_width = PAPER_WIDTH_NARROW;
    settings.user_defaults.print_scale = 4;
    show_user_defaults_screen();
    // From 15 on narrow paper, one press reaches 12 on wide paper. The scale must be corrected by
    // that same key, with no redraw of the screen asked for by the caller.
    option('e');
    EXPECT_EQ(settings.user_defaults.printer_type, PRINTER_24PIN);
    EXPECT_EQ(settings.user_defaults.print_scale, 3);
    EXPECT_EQ(char_at(8, 50), 0xAC);
    // x1 on the 9-pin printer is x1 on the 24-pin one, shown as such.
    settings.user_defaults.printer_type = PRINTER_9PIN_LF180;
    settings.user_defaults.paper_width = PAPER_WIDTH_NARROW;
    settings.user_defaults.print_scale = 1;
    option('e');
    EXPECT_EQ(char_at(8, 50), '1');
}

// The key steps cursor_size_default and copies it into cursor_size, except while cursor_size is
// 0xFB or 0xFF, which must survive. The default moves on in any case: 8, then 11 and 2 in the
// loop, and 5 at the end.
TEST_F(UserDefaultsScreenTest, CursorSizeFollowsTheDefaultUnlessALargeShapeIsInUse) {
    settings.user_defaults.cursor_size = 7;
    option('g');
    EXPECT_EQ(settings.user_defaults.cursor_size, 8);
    for (uint8_t shape : {uint8_t(0xFB), uint8_t(0xFF)}) {
        settings.user_defaults.cursor_size = shape;
        option('g');
        EXPECT_EQ(settings.user_defaults.cursor_size, shape);
    }
    // 0xFA is the value just below the protected ones, so it pins the lower edge of that range:
    // here the default is copied again.
    settings.user_defaults.cursor_size = 0xFA;
    option('g');
    EXPECT_EQ(settings.user_defaults.cursor_size, settings.user_defaults.cursor_size_default);
}

TEST_F(UserDefaultsScreenTest, BlockOptionsToggleAndAreRefusedWhileABlockIsShown) {
    struct Case {
        uint8_t key, bit;
        int row, column;
        const char *on, *off;
    };
    const Case cases[] = {
        {'h', BLOCK_TRACKS, 13, 20, "ON ", "OFF"},  {'i', BLOCK_PADS, 13, 42, "ON ", "OFF"},
        {'j', BLOCK_TEXT, 13, 67, "ON ", "OFF"},    {'k', BLOCK_SYMBOLS, 14, 20, "ON ", "OFF"},
        {'l', BLOCK_WHOLE_TRACKS, 14, 46, "WHOLE  ", "PARTIAL"},
    };
    for (const Case& c : cases) {
        const uint8_t before = settings.user_defaults.block_options;
        EXPECT_EQ(option(c.key), 0);
        // The key flips one bit and must leave the rest alone. The first press shows the off text,
        // so the bit was set at the start; the second press restores the byte exactly.
        EXPECT_EQ(settings.user_defaults.block_options, before ^ c.bit) << c.key;
        EXPECT_EQ(text_at(c.row, c.column, std::strlen(c.off) + 1), std::string(c.off) + " ");
        option(c.key);
        EXPECT_EQ(settings.user_defaults.block_options, before);
        EXPECT_EQ(text_at(c.row, c.column, std::strlen(c.on)), c.on);
    }
    // The print box is kept in settings.print_frame and not in block_options, which is why it is
    // tested apart from the table.
    EXPECT_EQ(option('q'), 0);
    EXPECT_EQ(settings.print_frame, 0);
    EXPECT_EQ(text_at(14, 67, 3), "OFF");

    // With a block on display the five block options must beep and leave 0x8F as it was. The print
    // box is not tied to the block, so q still works and takes the 0 from above back to 1.
    block.block_box_shown = 1;
    clear_text_screen();
    show_user_defaults_screen();
    for (const Case& c : cases) {
        EXPECT_EQ(option(c.key), 1) << c.key;
        EXPECT_EQ(settings.user_defaults.block_options, 0x8F);
    }
    EXPECT_EQ(option('q'), 0);
    EXPECT_EQ(settings.print_frame, 1);
    EXPECT_EQ(text_at(14, 67, 3), "ON ");
}

TEST_F(UserDefaultsScreenTest, PrintArrowsWhileABlockIsShown) {
    block.block_box_shown = 1;
    clear_text_screen();
    show_user_defaults_screen();
    const struct {
        int row, column;
        const char* text;
    } arrows[] = {{7, 17, "-->"}, {8, 17, "-->"}, {21, 9, "PRINT-->"}, {21, 56, "<--PRINT"}};
    for (const auto& a : arrows) {
        EXPECT_EQ(text_at(a.row, a.column, std::strlen(a.text)), a.text);
        // The colour is checked cell by cell, as an arrow is several characters wide. 0x1E is
        // yellow on blue.
        for (size_t i = 0; i < std::strlen(a.text); ++i)
            EXPECT_EQ(attribute_at(a.row, a.column + int(i)), 0x1E);
    }
}

TEST_F(UserDefaultsScreenTest, LayerKeysStepTheLayerDisplay) {
    // Copper layers: 0 -> 1 -> 2 -> 0; silk layers: 3 <-> 0.
    const struct {
        // Each list begins with the value after the start value: layer 1 starts at 1, layer 2 at
        // 0, layer 8 at 2, and the silk layers 0 and 9 at 3. A list ends on the start value again.
        uint8_t key;
        std::vector<uint8_t> values;
    } cases[] = {
        {'1', {2, 0, 1}}, {'2', {1, 2, 0}}, {'8', {0, 1, 2}}, {'0', {0, 3}}, {'9', {0, 3}},
    };
    for (const auto& c : cases) {
        for (uint8_t v : c.values) {
            EXPECT_EQ(option(c.key), 0);
            EXPECT_EQ(settings.layer_display[c.key - '0'], v) << c.key;
        }
    }
    // Layer 2 from hidden: three presses bring it back to hidden.
    for (int i = 0; i < 3; ++i) option('2');
    EXPECT_EQ(settings.layer_display[2], 0);
}

TEST_F(UserDefaultsScreenTest, LayerKeysAreRefusedOutsideLayoutDesign) {
    // These are the start values of layer_display. Comparing all ten bytes after ten refused keys
    // shows that no key changed its own layer or another one.
    const uint8_t start[10] = {3, 1, 0, 0, 0, 0, 0, 0, 2, 3};
    const struct {
        // Either flag alone is enough for the refusal, so each is tried by itself and then both
        // together.
        uint8_t schematic, symbol;
    } modes[] = {{1, 0}, {0, 1}, {1, 1}};
    for (const auto& m : modes) {
        shell.schematic_mode = m.schematic;
        shell.symbol_creation_mode = m.symbol;
        for (uint8_t key = '0'; key <= '9'; ++key) EXPECT_EQ(option(key), 1);
        EXPECT_EQ(std::memcmp(settings.layer_display, start, 10), 0);
    }
}

TEST_F(UserDefaultsScreenTest, LayerMarksInTheSchemesColours) {
    // layer_display: hidden, upper, lower and silk states of both kinds.
    const uint8_t layers[10] = {3, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    // These values differ from the ones SetUp drew. Layer 2, for example, was hidden and marked in
    // row 20; now its mark belongs in row 22, so show_layer_marks must also take old marks away.
    std::memcpy(settings.layer_display, layers, 10);
    for (uint8_t scheme = 0; scheme <= 6; ++scheme) {
        display.colour_scheme = scheme;
        show_layer_marks();
        // The colour table is read up to row 4, and schemes 5 and 6 share that row. Within a row,
        // entry 0 is the upper colour, 1 the lower and 2 the silk.
        const uint8_t* c = display_params.layer_colour_marks[scheme < 5 ? scheme : 4];
        for (int layer = 0; layer < 10; ++layer) {
            const int column = 18 + 4 * layer;
            uint8_t want[3] = {0x1F, 0x1F, 0x1F};  // rows 20, 21, 22
            const uint8_t v = layers[layer];
            // A layer has one marked cell out of three, and the other two stay 0x1F. Hidden marks
            // row 20 in a fixed 0x71. Silk layers have no lower side, so a value other than 0
            // marks row 21. Layer 5 with value 2 marks row 22 with 0x90 and the lower colour.
            if (v == 0)
                want[0] = 0x71;
            else if (layer == 0 || layer == 9)
                want[1] = uint8_t(0x90 | c[2]);
            else if (v == 1)
                want[1] = uint8_t(0x90 | c[0]);
            else
                want[2] = uint8_t(0x90 | c[1]);
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(attribute_at(20 + r, column), want[r])
                    << "scheme " << int(scheme) << " layer " << layer << " row " << 20 + r;
        }
    }
}

TEST_F(UserDefaultsScreenTest, TheEgaColumnOfTheColourMarks) {
    // The expected values here are written out, where the test above takes them from the table
    // itself and would follow a changed table without failing.
    display.colour_scheme = 1;
    show_layer_marks();
    EXPECT_EQ(attribute_at(21, 18), 0x9F);  // silk 0x0F
    EXPECT_EQ(attribute_at(21, 22), 0x9C);  // layer 1 upper 0x0C
    EXPECT_EQ(attribute_at(22, 50), 0x9B);  // layer 8 lower 0x0B
    EXPECT_EQ(attribute_at(20, 26), 0x71);  // layer 2 hidden
}

// n and m share the two view flags. The first n sets both and leaves the allowance at 3, shown as
// 12; further presses step the allowance. m clears both flags if they are on, but from the normal
// view it sets pads_only alone.
TEST_F(UserDefaultsScreenTest, PadsOnlySolderResistAndAutoVia) {
    UserDefaults& u = settings.user_defaults;
    // n from the normal view turns on both.
    EXPECT_EQ(option('n'), 0);
    EXPECT_EQ(u.pads_only, 1);
    EXPECT_EQ(u.solder_resist_view, 1);
    EXPECT_EQ(text_at(23, 21, 3), "ON ");
    EXPECT_EQ(text_at(23, 46, 8), "ON (12) ");
    // Then the allowance steps, 5 wrapping to 0.
    const char* sizes[] = {"ON (17)", "ON (0) ", "ON (4) ", "ON (8) ", "ON (12)"};
    for (const char* s : sizes) {
        option('n');
        EXPECT_EQ(text_at(23, 46, 7), s);
    }
    // Five steps through five allowances end where they began: 3, 4, 0, 1, 2 and 3 again, shown as
    // 12, 17, 0, 4, 8 and 12.
    EXPECT_EQ(settings.solder_resist_size, 3);
    // m turns both off.
    EXPECT_EQ(option('m'), 0);
    EXPECT_EQ(u.pads_only, 0);
    EXPECT_EQ(u.solder_resist_view, 0);
    EXPECT_EQ(row_text(23), spaces(3) + "M.Pads only     : OFF    N.Solder resist : OFF" + spaces(6) +
                                "P.Auto via : OFF");
    option('m');
    EXPECT_EQ(u.pads_only, 1);
    EXPECT_EQ(u.solder_resist_view, 0);
    EXPECT_EQ(text_at(23, 21, 3), "ON ");
    EXPECT_EQ(option('p'), 0);
    EXPECT_EQ(u.auto_via, 1);
    EXPECT_EQ(text_at(23, 68, 3), "ON ");
    option('p');
    EXPECT_EQ(u.auto_via, 0);
}

TEST_F(UserDefaultsScreenTest, UpperCaseAndOtherKeysBeepAndChangeNothing) {
    // Copies taken by value before the keys, so that the comparisons at the end do not look at the
    // live settings twice.
    const UserDefaults before = settings.user_defaults;
    const SettingsState s = settings;
    // The option handler takes lower case as it comes and does not fold upper case. The letter o
    // is in the list because the options go from N to P without it.
    for (uint8_t key : {uint8_t('A'), uint8_t('B'), uint8_t('E'), uint8_t('H'), uint8_t('M'),
                        uint8_t('Q'), uint8_t('o'), uint8_t('z'), uint8_t(' '), KEY_GREY_PLUS,
                        KEY_F1, KEY_SHIFT_F2}) {
        EXPECT_EQ(option(key), 1) << int(key);
    }
    EXPECT_EQ(std::memcmp(&settings.user_defaults, &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(settings.layer_display, s.layer_display, 10), 0);
    EXPECT_EQ(settings.print_frame, s.print_frame);
}

// The whole screen, run with keys from the keyboard.
class UserDefaultsScreenRun : public UiTest {
protected:
    // The machine gets a new directory as drive C, so that option A writes a real file that the
    // test can read. mkdtemp replaces the X characters in templ, which is why it is a writable
    // array and not a literal.
    void SetUp() override {
        char templ[] = "/tmp/vortel-udscreen-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        pc::MachineConfig config;
        config.drive_c = dir.c_str();
        start(config);
        reset_design_database();
        block = BlockState{};
    }
    void TearDown() override { fs::remove_all(dir); }
    // A file that is absent gives an empty vector, just as an empty file does, so empty() stands
    // for nothing saved.
    std::vector<uint8_t> user_def() const {
        std::ifstream f(fs::path(dir) / "USER.DEF", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    std::string dir;
};

TEST_F(UserDefaultsScreenRun, EscKeepsEveryChangeAndReturnsFalse) {
    // Keys are queued before the call because the screen does not return until a leaving key is
    // read. The four letters change one field each: distance 2 to 3, cursor 5 to 8, paper to
    // narrow and pads_only to 1.
    type("cgem");
    press("Esc");
    EXPECT_FALSE(run_user_defaults_screen());
    EXPECT_EQ(settings.user_defaults.pickup_distance, 3);
    EXPECT_EQ(settings.user_defaults.cursor_size_default, 8);
    EXPECT_EQ(settings.user_defaults.paper_width, PAPER_WIDTH_NARROW);
    EXPECT_EQ(settings.user_defaults.pads_only, 1);
    // Leaving must put the graphics mode back, whichever way the screen is left.
    EXPECT_EQ(pc::video_bios.get_mode().mode, EGA_GRAPHICS_MODE);
    EXPECT_TRUE(user_def().empty());  // nothing saved
}

TEST_F(UserDefaultsScreenRun, ReturnLeavesWithSuccess) {
    type("d");
    press("Return");
    EXPECT_TRUE(run_user_defaults_screen());
    EXPECT_EQ(settings.user_defaults.backup_minutes, 5);
    EXPECT_NE(settings.backup_due_time, BACKUP_OFF);
}

TEST_F(UserDefaultsScreenRun, CapsLockIsCompensated) {
    // With Caps Lock on, the key arrives as a capital, which the option handler refuses with a
    // beep. The running screen has to undo that before it passes the key on.
    caps_lock();
    type("c");  // "C" from the keyboard with Caps Lock on
    press("Esc");
    run_user_defaults_screen();
    EXPECT_EQ(settings.user_defaults.pickup_distance, 3);
}

TEST_F(UserDefaultsScreenRun, OptionASavesTheBlockAsItStands) {
    type("cb");
    type("a");
    // Captures the screen just before Esc is read, when the save is done and the prompt row should
    // be unchanged.
    snap_before_next_input();
    press("Esc");
    run_user_defaults_screen();
    const std::vector<uint8_t> f = user_def();
    // Ends the test on a wrong length, since the lines below index into the bytes.
    ASSERT_EQ(f.size(), USER_DEFAULTS_FILE_SIZE);
    EXPECT_EQ(std::memcmp(f.data(), "TARV", 4), 0);
    EXPECT_EQ(std::memcmp(f.data() + 4, &settings.user_defaults, sizeof(UserDefaults)), 0);
    EXPECT_EQ(f[4 + 0], 3);   // pickup distance
    // The speed takes two bytes; this is the low one at offset 10, and one press of b took it from
    // 6 to 7.
    EXPECT_EQ(f[4 + 10], 7);  // mouse speed
    // The prompt stays after a save that worked.
    EXPECT_EQ(snapped_row(), "Select option or <RETURN> to continue.");
}

TEST_F(UserDefaultsScreenRun, MouseButtonsLeave) {
    platform.has_mouse = 1;
    type("c");
    fe->at(at, pc::VirtualFrontEnd::Event::MouseButton, 1, 1);  // right: Esc
    fe->at(at + 20 * MS, pc::VirtualFrontEnd::Event::MouseButton, 1, 0);
    EXPECT_FALSE(run_user_defaults_screen());
    EXPECT_EQ(settings.user_defaults.pickup_distance, 3);

    // The first run moved the clock on, so the next press is placed 50 ms after the present time
    // and its release 20 ms later.
    at = fe->now + 50 * MS;
    fe->at(at, pc::VirtualFrontEnd::Event::MouseButton, 0, 1);  // left: Return
    fe->at(at + 20 * MS, pc::VirtualFrontEnd::Event::MouseButton, 0, 0);
    EXPECT_TRUE(run_user_defaults_screen());
}
