// The menu manager's screen operations in the CGA program: the buttons and
// the bytes under them, the row under the cursor, the row highlight, and a
// pop-up opened over a picture and closed again.
#include <gtest/gtest.h>

#include <vector>

#include "display/cga/cga.h"
#include "display/display.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "platform/platform.h"
#include "render/render.h"
#include "shell/shell.h"
#include "ui/menu.h"
#include "ui/ui.h"

namespace {

// Opens and closes the menu buttons, the row highlight and the pop-ups over a patterned or empty
// CGA screen and checks the memory byte by byte or pixel by pixel. What lies under a button or a
// pop-up is saved on opening and put back on closing, so most checks compare with a copy of the
// screen taken before. The fixture sets up a machine without a mouse, and the interrupt vectors it
// installs are restored after each test. The menu and shell globals must be set before the call
// that draws from them.
std::vector<uint8_t> screen_bytes() { return std::vector<uint8_t>(pc::b800, pc::b800 + CGA_SCREEN_BYTES); }

void fill_screen_pattern() {
    // The shifted term keeps the pattern from repeating every 256 bytes and makes the two banks
    // differ: byte 0 holds 3 and byte 0x2000 holds 67. A byte restored from the wrong row or bank
    // is therefore likely to show.
    for (int i = 0; i < CGA_SCREEN_BYTES; ++i) pc::b800[i] = static_cast<uint8_t>(i * 53 + (i >> 7) + 3);
}

// Pixel (x, row from the top) of the CGA screen, 0 to 3.
int pixel_at(int x, int row) {
    const uint8_t b = pc::b800[pc::cga_row_offset(row) + (x >> 2)];
    return (b >> (6 - 2 * (x & 3))) & 3;
}

class CgaMenu : public ::testing::Test {
protected:
    void SetUp() override {
        pc::MachineConfig config;
        config.adapter = pc::Adapter::Cga;
        config.mouse_installed = false;
        pc::reset_machine(config);
        reset_platform();
        reset_display_state();
        reset_ui_state();
        reset_menu_state();
        shell = ShellState{};
        restore_screen_surface();
        install_interrupt_vectors();
        set_graphics_mode();
    }
    void TearDown() override { restore_interrupt_vectors(); }
};

// The byte offsets the buttons cover: byte columns 19-20, 39-40, 59-60 of
// pixel rows 0 to 7.
bool under_a_button(int offset) {
    const int in_bank = offset & 0x1FFF;
    // Two pixel rows share one position within the banks, so pairs 0 to 3 are pixel rows 0 to 7.
    const int pair = in_bank / 80, column = in_bank % 80;
    if (pair > 3) return false;
    return column == 19 || column == 20 || column == 39 || column == 40 || column == 59 || column == 60;
}

TEST_F(CgaMenu, ButtonsShowTheirPatternAndGiveBackEveryByte) {
    for (uint8_t symbol_creation : {0, 1}) {
        shell.symbol_creation_mode = symbol_creation;
        fill_screen_pattern();
        const std::vector<uint8_t> before = screen_bytes();
        show_menu_buttons();
        for (int i = 0; i < CGA_SCREEN_BYTES; ++i) {
            uint8_t want = before[i];
            // 0x99 is the pixels 2, 1, 2, 1 and 0x66 is 1, 2, 1, 2, so even and odd rows together
            // form a checker. In symbol creation mode the button is solid colour 3.
            if (under_a_button(i)) want = symbol_creation ? 0xFF : (i & 0x2000) ? 0x66 : 0x99;
            ASSERT_EQ(pc::b800[i], want) << int(symbol_creation) << " byte " << i;
        }
        // The bytes under them, button by button, row pair by row pair, even
        // row then odd row.
        int n = 0;
        for (int column : {19, 39, 59})
            for (int pair = 0; pair < 4; ++pair)
                for (int bank : {0, 0x2000})
                    for (int k = 0; k < 2; ++k, ++n)
                        EXPECT_EQ(cga_display.menu_button_save[n], before[bank + 80 * pair + column + k]) << n;
        hide_menu_buttons();
        EXPECT_EQ(screen_bytes(), before) << int(symbol_creation);
    }
}

TEST_F(CgaMenu, CheckerOfColoursTwoAndOne) {
    show_menu_buttons();
    // Byte columns 19 and 20 hold the pixels 76 to 83, four to a byte. The pixels just outside, 75
    // and 84, must stay 0.
    for (int x = 76; x <= 83; ++x)
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(pixel_at(x, row), ((x + row) & 1) ? 1 : 2) << x << "," << row;
    EXPECT_EQ(pixel_at(75, 0), 0);
    EXPECT_EQ(pixel_at(84, 0), 0);
    EXPECT_EQ(pixel_at(76, 8), 0);
    hide_menu_buttons();
    shell.symbol_creation_mode = 1;
    show_menu_buttons();
    for (int x : {156, 160, 163, 236, 243})
        for (int row = 0; row < 8; ++row) EXPECT_EQ(pixel_at(x, row), 3) << x << "," << row;
}

// The screen y counts up from the bottom, so the row is (191 - y) / 8 rounded down: 184 gives 0,
// 183 gives 1 and 100 gives 91 / 8 = 11. Callers must check the result against popup_rows
// themselves.
TEST_F(CgaMenu, RowUnderTheCursorCountsEightPixelRowsDown) {
    menu.popup_rows = 3;
    struct Case {
        int16_t y;
        uint8_t row;
    } cases[] = {{191, 0}, {184, 0}, {183, 1}, {176, 1}, {175, 2}, {160, 3}, {100, 11}, {0, 23}};
    for (const Case& c : cases) {
        cursor.cursor_screen_y = c.y;
        EXPECT_EQ(menu_row_under_cursor(), c.row) << c.y;  // no limit at popup_rows
    }
}

TEST_F(CgaMenu, RowHighlightInvertsTheEighteenCellsOfItsRow) {
    for (uint8_t column : {1, 11, 21}) {
        menu.popup_column = column;
        fill_screen_pattern();
        const std::vector<uint8_t> before = screen_bytes();
        toggle_menu_row_highlight(3);
        for (int i = 0; i < CGA_SCREEN_BYTES; ++i) {
            const int in_bank = i & 0x1FFF;
            const int pair = in_bank / 80, byte = in_bank % 80;
            // Row 3 covers the pixel rows 24 to 31, which are the row pairs 12 to 15. Eighteen
            // cells of two bytes make the 36 bytes.
            const bool inside = pair >= 12 && pair <= 15 && byte >= 2 * column && byte < 2 * column + 36;
            ASSERT_EQ(pc::b800[i], inside ? uint8_t(before[i] ^ 0xFF) : before[i]) << int(column) << " " << i;
        }
        toggle_menu_row_highlight(3);
        EXPECT_EQ(screen_bytes(), before);
    }
}

TEST_F(CgaMenu, PopupOverAPictureClosesBackToEveryByte) {
    for (uint8_t column : {1, 11, 21}) {
        for (const auto& [records, rows] :
             {std::pair{functions_menu, FUNCTIONS_MENU_ROWS}, std::pair{pad_menu, PAD_MENU_ROWS},
              std::pair{pad_variant_menu, PAD_VARIANT_MENU_ROWS}}) {
            fill_screen_pattern();
            const std::vector<uint8_t> before = screen_bytes();
            menu.popup_column = column;
            menu.popup_rows = rows;
            menu.popup_records = records;
            open_popup_menu();
            EXPECT_EQ(menu.popup_save_mode, POPUP_SAVED);
            // The background as it was, row pair after row pair.
            const uint8_t* saved = save_under_buffer;
            for (int pair = 4; pair < 4 + 4 * rows; ++pair)
                for (int bank : {0, 0x2000})
                    for (int i = 0; i < 36; ++i, ++saved)
                        ASSERT_EQ(*saved, before[bank + 80 * pair + 2 * column + i]) << pair << " " << i;
            // The rows: label cells in colour 3, key cells in colour 1, on 0.
            for (int r = 1; r <= rows; ++r) {
                const MenuRecord& record = records[r - 1];
                for (int c = 0; c < MENU_RECORD_CHARS; ++c) {
                    const int colour = c < record.key_colour_index ? 3 : 1;
                    for (int row = 8 * r; row < 8 * r + 8; ++row)
                        for (int x = 8 * (column + c); x < 8 * (column + c) + 8; ++x) {
                            const int p = pixel_at(x, row);
                            ASSERT_TRUE(p == 0 || p == colour) << r << "," << c << " " << x << "," << row;
                        }
                }
            }
            // The frame one pixel outside the pop-up, XORed in colour 2.
            const int left = 8 * column - 1, right = 8 * column + 144, bottom = 8 + 8 * rows;
            auto original = [&](int x, int row) {
                return (before[pc::cga_row_offset(row) + (x >> 2)] >> (6 - 2 * (x & 3))) & 3;
            };
            for (int x : {left + 1, 8 * column + 40, right - 1})
                EXPECT_EQ(pixel_at(x, bottom), original(x, bottom) ^ 2) << x;
            // Its corners belong to a row and a column of the outline both,
            // so XOR drawing leaves them as they were.
            EXPECT_EQ(pixel_at(left, bottom), original(left, bottom));
            EXPECT_EQ(pixel_at(right, bottom), original(right, bottom));
            // Row 40 must lie above the bottom line, so a menu used here needs at least five rows;
            // with four, the bottom would be row 40 itself and this would test a corner.
            EXPECT_EQ(pixel_at(left, 40), original(left, 40) ^ 2);
            EXPECT_EQ(pixel_at(right, 40), original(right, 40) ^ 2);

            close_popup_menu();
            EXPECT_EQ(screen_bytes(), before) << int(column) << " " << int(rows);
        }
    }
}

TEST_F(CgaMenu, PadVariantRowsShowTheirPictures) {
    menu.popup_column = 11;
    menu.popup_rows = PAD_VARIANT_MENU_ROWS;
    menu.popup_records = pad_variant_menu;
    open_popup_menu();
    // Every row holds a cell of the picture of its variant somewhere.
    for (int r = 1; r <= PAD_VARIANT_MENU_ROWS; ++r) {
        const MenuRecord& record = pad_variant_menu[r - 1];
        // Stays -1 when no cell of the record holds the character, and the assertion below then
        // ends the test before a glyph is looked up.
        int at = -1;
        for (int c = 0; c < MENU_RECORD_CHARS; ++c)
            if (uint8_t(record.text[c]) == 0xB0 + 2 * (r - 1)) at = c;
        ASSERT_GE(at, 0) << r;
        // The table starts at character 128 with 8 bytes a glyph, so row 1, character 0xB0, begins
        // at byte 8 * 48 = 384. Each later row moves on by two characters.
        const uint8_t* glyph = UPPER_GLYPHS + 8 * (0xB0 + 2 * (r - 1) - 128);
        const int colour = at < record.key_colour_index ? 3 : 1;
        for (int k = 0; k < 8; ++k)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(pixel_at(8 * (11 + at) + x, 8 * r + k), (glyph[k] & (0x80 >> x)) ? colour : 0)
                    << r << " " << k << " " << x;
    }
    close_popup_menu();
}

}  // namespace
