// The menus' rows against their layouts and key codes, and the EGA forms
// of the buttons, the pop-up's background, rows and highlight.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pc/video.h"
#include "ui/menu.h"
#include "ui/ui_fixture.h"
#include "support/ega_planes.h"

namespace {

// Expected rows: '^' stands for the shift mark.
struct Row {
    const char* text;
    uint8_t code;
};

std::string shown(const char* expected) {
    std::string s(expected);
    for (char& c : s)
        if (c == '^') c = MENU_SHIFT_MARK;
    return s;
}

std::string record_text(const MenuRecord& r) { return std::string(r.text, MENU_RECORD_CHARS); }

    const Row functions_rows[] = {
        {" Edit Track   F1  ", 0x02},
        {" New  Track   F2  ", 0x03},
        {" Edit Pad     F3  ", 0x04},
        {" New  Pad     F4  ", 0x05},
        {" Edit Text    F5  ", 0x06},
        {" New  Text    F6  ", 0x07},
        {" Edit Symbol  F7  ", 0x08},
        {" New  Symbol  F8  ", 0x09},
        {" Filing Sys   F9  ", 0x0A},
        {" Block Mode   F10 ", 0x0B},
        {" Symbol Lib  ^F5  ", 0x16},
        {" Draw Dflts  ^F1  ", 0x12},
        {" User Dflts  ^F2  ", 0x13},
        {" Clear All   ^F3  ", 0x14},
        {" Status      ^F4  ", 0x15},
        {" Quit        ^F10 ", 0x1B},
    };
    const Row track_rows[] = {
        {" Home           H ", 'h'},
        {" Back           B ", 'b'},
        {" Next           N ", 'n'},
        {" End            E ", 'e'},
        {" Arc/Circle     A ", 'a'},
        {" Current        C ", 'c'},
        {" Delete         D ", 'd'},
        {" All Layer     ^L ", 'L'},
        {" Seg Layer      L ", 'l'},
        {" All Width      W ", 'w'},
        {" Seg Width     ^W ", 'W'},
        {" Repeat         R ", 'r'},
        {" Invert        ^I ", 'I'},
        {" Flip           F ", 'f'},
        {" Shift          S ", 's'},
        {" Zap           ^Z ", 'Z'},
    };
    const Row pad_rows[] = {
        {" Current        C ", 'c'},
        {" Layer          L ", 'l'},
        {" Width          W ", 'w'},
        {" Variant        V ", 'v'},
        {" Repeat         R ", 'r'},
        {" Delete         D ", 'd'},
    };
    const Row text_rows[] = {
        {" Edit Text      T ", 't'},
        {" Current        C ", 'c'},
        {" Layer          L ", 'l'},
        {" Size           S ", 's'},
        {" Width          W ", 'w'},
        {" Angle          A ", 'a'},
        {" Flip           F ", 'f'},
        {" Repeat         R ", 'r'},
        {" Zap           ^Z ", 'Z'},
    };
    const Row symbol_rows[] = {
        {" Edit Text      T ", 't'},
        {" Current        C ", 'c'},
        {" Layer          L ", 'l'},
        {" Angle          A ", 'a'},
        {" Flip           F ", 'f'},
        {" Repeat         R ", 'r'},
        {" Zap           ^Z ", 'Z'},
    };
    const Row block_rows[] = {
        {" Shift          S ", 's'},
        {" Repeat         R ", 'r'},
        {" Clockwise      C ", 'c'},
        {" Anticlock      A ", 'a'},
        {" Flip           F ", 'f'},
        {" Draft          D ", 'd'},
        {" Normal         N ", 'n'},
        {" Bold           B ", 'b'},
        {" Zap           ^Z ", 'Z'},
        {" Page Print    ^L ", 'L'},
    };
    const Row filing_layout_rows[] = {
        {" Save           S ", 's'},
        {" Load           L ", 'l'},
        {" Merge         ^M ", 'M'},
        {" Dir *.PCB      D ", 'd'},
        {" Set Path      ^P ", 'P'},
    };
    const Row filing_schematic_rows[] = {
        {" Save           S ", 's'},
        {" Load           L ", 'l'},
        {" Merge         ^M ", 'M'},
        {" Dir *.SCH      D ", 'd'},
        {" Set Path      ^P ", 'P'},
    };
    const Row library_layout_rows[] = {
        {" Dir *.LLB      D ", 'd'},
        {" Add to Lib     A ", 'a'},
        {" Scan Lib       S ", 's'},
        {" Erase Item     E ", 'e'},
        {" Update Def    ^U ", 'U'},
    };
    const Row library_schematic_rows[] = {
        {" Dir *.SLB      D ", 'd'},
        {" Add to Lib     A ", 'a'},
        {" Scan Lib       S ", 's'},
        {" Erase Item     E ", 'e'},
        {" Update Def    ^U ", 'U'},
    };
    const Row view_rows[] = {
        {" Zoom           Z ", 'z'},
        {" Unzoom         U ", 'u'},
        {" Pan            P ", 'p'},
        {" Angle Fix     ^A ", 'A'},
        {" Grid           G ", 'g'},
        {" Scale         ^G ", 'G'},
        {" Snap Mode      M ", 'm'},
        {" Set Origin     O ", 'o'},
        {" Go Origin     ^H ", 'H'},
        {" Units          I ", 'i'},
        {" Rel/Abs       ^R ", 'R'},
        {" Rubberband     X ", 'x'},
        {" Border        ^B ", 'B'},
        {" Cursor        ^C ", 'C'},
        {" Foreground    ^F ", 'F'},
    };
    const char* const snap_rows[] = {
        " Grid             ",
        " Half             ",
        " Quarter          ",
        " Freehand         ",
        " Near Point       ",
    };

struct MenuCase {
    const char* name;
    const MenuRecord* records;
    int count;
    const Row* rows;
    int row_count;
    int key_table;  // offset in menu_key_tables
    uint8_t key_colour_index;
};

#define MENU_CASE(name, records, rows, keys, index) \
    MenuCase { name, records, int(std::size(records)), rows, int(std::size(rows)), keys, index }

const MenuCase menu_cases[] = {
    MENU_CASE("functions", functions_menu, functions_rows, FUNCTIONS_KEYS, 13),
    MENU_CASE("track", track_menu, track_rows, TRACK_KEYS, 14),
    MENU_CASE("pad", pad_menu, pad_rows, PAD_KEYS, 14),
    MENU_CASE("text", text_menu, text_rows, TEXT_KEYS, 14),
    MENU_CASE("symbol", symbol_menu, symbol_rows, SYMBOL_KEYS, 14),
    MENU_CASE("block", block_menu, block_rows, BLOCK_KEYS, 14),
    MENU_CASE("filing layout", filing_menu_layout, filing_layout_rows, FILING_KEYS, 14),
    MENU_CASE("filing schematic", filing_menu_schematic, filing_schematic_rows, FILING_KEYS, 14),
    MENU_CASE("library layout", library_menu_layout, library_layout_rows, LIBRARY_KEYS, 14),
    MENU_CASE("library schematic", library_menu_schematic, library_schematic_rows, LIBRARY_KEYS, 14),
    MENU_CASE("view", view_menu, view_rows, VIEW_KEYS, 14),
};

}  // namespace

TEST(MenuTables, RowsShowTheirLabelsAndKeysAndHoldTheirCodes) {
    for (const MenuCase& m : menu_cases) {
        ASSERT_EQ(m.count, m.row_count) << m.name;
        for (int r = 0; r < m.count; ++r) {
            const std::string expected = shown(m.rows[r].text);
            ASSERT_EQ(expected.size(), size_t(MENU_RECORD_CHARS)) << m.name << " row " << r + 1;
            EXPECT_EQ(record_text(m.records[r]), expected) << m.name << " row " << r + 1;
            EXPECT_EQ(m.records[r].key_colour_index, m.key_colour_index) << m.name << " row " << r + 1;
            EXPECT_EQ(menu_key_tables[m.key_table + r], m.rows[r].code) << m.name << " row " << r + 1;
        }
    }
}

TEST(MenuTables, KeyTablesLieTogetherInTheirOrder) {
    // functions 16, track 16, pad 6, text 9, symbol 7, block 10 (with the
    // page-printer row), filing 5, library 5, view 15.
    EXPECT_EQ(MENU_KEY_TABLES_SIZE, 89);
    const int offsets[] = {FUNCTIONS_KEYS, TRACK_KEYS, PAD_KEYS, TEXT_KEYS, SYMBOL_KEYS,
                           BLOCK_KEYS, FILING_KEYS, LIBRARY_KEYS, VIEW_KEYS};
    const int expected[] = {0, 16, 32, 38, 47, 54, 64, 69, 74};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(offsets[i], expected[i]) << i;
    EXPECT_EQ(sizeof(menu_key_tables), size_t(89));
}

TEST(MenuTables, SnapRowsHaveNoKey) {
    ASSERT_EQ(std::size(snap_menu), std::size(snap_rows));
    for (size_t r = 0; r < std::size(snap_menu); ++r) {
        EXPECT_EQ(record_text(snap_menu[r]), snap_rows[r]) << r + 1;
        EXPECT_EQ(snap_menu[r].key_colour_index, 14) << r + 1;
    }
}

TEST(MenuTables, PadVariantRowsShowTheShapeGlyphsAndTheLetter) {
    ASSERT_EQ(std::size(pad_variant_menu), size_t(12));
    for (int r = 1; r <= 12; ++r) {
        std::string expected(MENU_RECORD_CHARS, ' ');
        expected[5] = char(0xB0 + 2 * (r - 1));
        expected[6] = char(0xB1 + 2 * (r - 1));
        expected[11] = char('A' + r - 1);
        EXPECT_EQ(record_text(pad_variant_menu[r - 1]), expected) << r;
        EXPECT_EQ(pad_variant_menu[r - 1].key_colour_index, 10) << r;
    }
}

// ---------------------------------------------------------------------------
// The EGA screen forms

namespace {

constexpr int VISIBLE_BYTES = 80 * 350;

class MenuScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        reset_menu_state();
        // A picture in every plane, different in each byte.
        uint32_t v = 12345;
        for (int p = 0; p < 4; ++p)
            for (uint32_t i = 0; i < pc::EGA_PLANE_SIZE; ++i) {
                v = v * 1103515245u + 12345u;
                pc::ega.set_plane_byte(p, i, uint8_t(v >> 16));
            }
    }
    void open(uint8_t column, uint8_t rows, const MenuRecord* records) {
        menu.popup_column = column;
        menu.popup_rows = rows;
        menu.popup_records = records;
        open_popup_menu();
    }
    static std::vector<uint8_t> planes() {
        return ega_plane_bytes(pc::EGA_PLANE_SIZE);
    }
    static int pixel(int x, int row_from_top) {
        int v = 0;
        for (int p = 0; p < 4; ++p)
            v |= ((pc::ega.plane(p)[row_from_top * 80 + x / 8] >> (7 - x % 8)) & 1) << p;
        return v;
    }
    // The colours in the pixels of one text cell.
    static std::set<int> cell_colours(int row, int column) {
        std::set<int> s;
        for (int k = 0; k < 14; ++k)
            for (int i = 0; i < 8; ++i) s.insert(pixel(8 * column + i, 14 * row + k));
        return s;
    }
};

}  // namespace

TEST_F(MenuScreenTest, PopupOpenedAndClosedRestoresEveryByteOfTheFourPlanes) {
    struct Case {
        uint8_t column, rows;
        const MenuRecord* records;
    };
    const Case cases[] = {{11, 16, functions_menu}, {31, 12, pad_variant_menu}, {51, 15, view_menu},
                          {31, 5, snap_menu}, {31, 1, pad_menu}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> before = planes();
        open(c.column, c.rows, c.records);
        EXPECT_EQ(menu.popup_save_mode, POPUP_SAVED);
        EXPECT_NE(planes(), before);
        toggle_menu_row_highlight(c.rows);  // closing also takes the highlight away
        close_popup_menu();
        EXPECT_EQ(planes(), before) << int(c.column) << " " << int(c.rows);
    }
}

TEST_F(MenuScreenTest, LargestPopupSavesSixteenRowsOfEveryPlane) {
    open(11, 16, track_menu);
    // Plane by plane, 18 bytes of each of the 224 pixel rows from row 14.
    std::vector<uint8_t> plane_rows;
    // The saved bytes are those that were on the screen before the pop-up
    // covered them: compare after closing, when they are back.
    close_popup_menu();
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 16 * 14; ++k)
            for (int i = 0; i < 18; ++i) plane_rows.push_back(pc::ega.plane(p)[(14 + k) * 80 + 11 + i]);
    ASSERT_EQ(plane_rows.size(), size_t(SAVE_UNDER_BUFFER_SIZE));
    EXPECT_EQ(0, std::memcmp(plane_rows.data(), save_under_buffer, SAVE_UNDER_BUFFER_SIZE));
}

TEST_F(MenuScreenTest, PopupShowsItsRowsInLabelAndKeyColoursInsideAFrame) {
    open(31, TRACK_MENU_ROWS, track_menu);
    const std::vector<std::string> text = host::screen_text_rows();
    for (int r = 1; r <= TRACK_MENU_ROWS; ++r) {
        std::string expected = record_text(track_menu[r - 1]);
        expected.erase(expected.find_last_not_of(' ') + 1);
        EXPECT_EQ(text[r].substr(31, expected.size()), expected) << r;
    }
    // "Home" in dark grey on light grey, its key in light red.
    EXPECT_EQ(cell_colours(1, 31 + 1), (std::set<int>{7, 8}));
    EXPECT_EQ(cell_colours(1, 31 + 16), (std::set<int>{7, 12}));
    EXPECT_EQ(cell_colours(1, 31 + 14), (std::set<int>{7}));
    EXPECT_EQ(cell_colours(8, 31 + 15), (std::set<int>{7, 12}));  // the shift mark
    close_popup_menu();
}

TEST_F(MenuScreenTest, FrameIsAnXorOutlineOnePixelOutsideThePopup) {
    menu.popup_column = 31;
    menu.popup_rows = 16;
    const std::vector<uint8_t> before = planes();
    auto old_pixel = [&](int x, int y) {
        int v = 0;
        for (int p = 0; p < 4; ++p)
            v |= ((before[p * pc::EGA_PLANE_SIZE + y * 80 + x / 8] >> (7 - x % 8)) & 1) << p;
        return v;
    };
    toggle_popup_frame();
    // x 247 to 392, pixel rows 13 to 14 + 14 x 16 from the top (the
    // corners, crossed by both a span and a vertical line, toggle twice).
    struct Point {
        int x, y;
        bool on_frame;
    };
    const Point points[] = {{248, 13, true},  {300, 13, true},   {391, 13, true},  {248, 238, true},
                            {391, 238, true}, {247, 100, true},  {392, 100, true}, {248, 14, false},
                            {247, 14, true},  {392, 237, true},
                            {246, 13, false}, {393, 13, false},  {300, 12, false}, {300, 239, false},
                            {391, 237, false}, {300, 100, false}};
    for (const Point& pt : points)
        EXPECT_EQ(pixel(pt.x, pt.y), old_pixel(pt.x, pt.y) ^ (pt.on_frame ? 2 : 0)) << pt.x << "," << pt.y;
    toggle_popup_frame();
    EXPECT_EQ(planes(), before);
}

TEST_F(MenuScreenTest, HighlightTurnsTheBandWhiteAndItsCharactersDarker) {
    open(31, PAD_MENU_ROWS, pad_menu);
    const std::vector<uint8_t> open_screen = planes();
    toggle_menu_row_highlight(3);
    EXPECT_EQ(cell_colours(3, 31 + 1), (std::set<int>{15, 0}));   // label: black on white
    EXPECT_EQ(cell_colours(3, 31 + 16), (std::set<int>{15, 4}));  // key: red on white
    EXPECT_EQ(cell_colours(2, 31 + 1), (std::set<int>{7, 8}));    // other rows stay
    toggle_menu_row_highlight(3);
    EXPECT_EQ(planes(), open_screen);
}

TEST_F(MenuScreenTest, ButtonsShownAndHiddenRestoreTheScreen) {
    const std::vector<uint8_t> before = planes();
    show_menu_buttons();
    // Three 16 x 13 buttons in colour 7 (planes 0 to 2 set, plane 3 kept)
    // at x 152, 312 and 472, pixel rows 0 to 12 from the top.
    for (int x0 : {152, 312, 472}) {
        for (int y = 0; y < 13; ++y)
            for (int x = x0; x < x0 + 16; ++x) EXPECT_EQ(pixel(x, y) & 7, 7) << x << "," << y;
        // Row 13 and the pixels either side are untouched.
        for (int x = x0; x < x0 + 16; ++x)
            EXPECT_EQ(pc::ega.plane(0)[13 * 80 + x / 8], before[13 * 80 + x / 8]);
    }
    for (int p = 0; p < 4; ++p)
        for (int y = 0; y < 14; ++y)
            for (int b : {18, 21, 38, 41, 58, 61})
                EXPECT_EQ(pc::ega.plane(p)[y * 80 + b], before[p * pc::EGA_PLANE_SIZE + y * 80 + b]);
    hide_menu_buttons();
    const std::vector<uint8_t> after = planes();
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(0, std::memcmp(&after[p * pc::EGA_PLANE_SIZE], &before[p * pc::EGA_PLANE_SIZE], VISIBLE_BYTES))
            << "plane " << p;
}
