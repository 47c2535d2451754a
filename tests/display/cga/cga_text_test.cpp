// The CGA program's text: the upper glyphs behind vector 1Fh, character
// output in 8 x 8 cells, the message row's cell moves, the line editor's
// cursor, and the line editor running on the CGA screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/cga/cga.h"
#include "display/display.h"
#include "pc/cpu.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_fixture.h"

namespace {

std::vector<uint8_t> screen_bytes() { return std::vector<uint8_t>(pc::b800, pc::b800 + CGA_SCREEN_BYTES); }

// Fills B800h with a pattern that differs in every byte of both banks.
void fill_screen_pattern() {
    for (int i = 0; i < CGA_SCREEN_BYTES; ++i) pc::b800[i] = static_cast<uint8_t>(i * 37 + (i >> 8) + 11);
}

// The 16 bytes of message-row cell c, top pixel row first.
std::vector<uint8_t> message_cell(int column) {
    std::vector<uint8_t> v;
    for (int k = 0; k < CGA_CELL_HEIGHT; ++k) {
        const uint8_t* p = pc::b800 + cga_cell_offset(MESSAGE_ROW, column, k);
        v.push_back(p[0]);
        v.push_back(p[1]);
    }
    return v;
}

// An 8-pixel glyph row in colour c: two bytes, pixel 0 in bits 15-14.
uint16_t expand(uint8_t bits, int colour) {
    uint16_t w = 0;
    for (int x = 0; x < 8; ++x)
        if (bits & (0x80 >> x)) w = static_cast<uint16_t>(w | (colour << (14 - 2 * x)));
    return w;
}

class CgaText : public ::testing::Test {
protected:
    void SetUp() override {
        pc::MachineConfig config;
        config.adapter = pc::Adapter::Cga;
        config.mouse_installed = false;
        pc::reset_machine(config);
        reset_platform();
        reset_display_state();
        reset_ui_state();
        restore_screen_surface();
        set_graphics_mode();
    }
};

// -- geometry ------------------------------------------------------------------

TEST_F(CgaText, MessageRowCellsLieAtTheirBytesInBothBanks) {
    struct Case {
        int row, column, k;
        uint16_t offset;
    } cases[] = {
        {24, 0, 0, 0x1E00}, {24, 0, 1, 0x3E00}, {24, 0, 2, 0x1E50}, {24, 0, 6, 0x1EF0},
        {24, 0, 7, 0x3EF0}, {24, 39, 7, 0x3EF0 + 78}, {24, 5, 3, 0x3E50 + 10},
        {0, 0, 0, 0x0000}, {0, 0, 1, 0x2000}, {1, 38, 0, 0x0140 + 76}, {12, 16, 0, 0x0F00 + 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cga_cell_offset(c.row, c.column, c.k), c.offset) << c.row << "," << c.column << "," << c.k;
    // The BIOS's own cells lie where the back-end looks for them.
    set_text_cursor(24, 5);
    put_char_cell(0xDB, 3);  // full block
    EXPECT_EQ(message_cell(5), std::vector<uint8_t>(16, 0xFF));
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(pc::b800[cga_cell_offset(24, 4, k) + 1], 0) << k;
        EXPECT_EQ(pc::b800[cga_cell_offset(24, 6, k)], 0) << k;
    }
}

// -- the upper glyphs ---------------------------------------------------------

TEST_F(CgaText, PadPicturesAtEvenCodesWithBlankOddCodes) {
    static const uint8_t PICTURES[12][8] = {
        {0x00, 0x3C, 0x7E, 0x7E, 0x7E, 0x7E, 0x3C, 0x00}, {0x00, 0x3C, 0x7E, 0x66, 0x66, 0x7E, 0x3C, 0x00},
        {0x00, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x00}, {0x00, 0x7E, 0x7E, 0x66, 0x66, 0x7E, 0x7E, 0x00},
        {0x00, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x00}, {0x00, 0x18, 0x3C, 0x24, 0x24, 0x3C, 0x18, 0x00},
        {0x00, 0x00, 0x7E, 0x7E, 0x7E, 0x7E, 0x00, 0x00}, {0x00, 0x00, 0x3C, 0x66, 0x66, 0x3C, 0x00, 0x00},
        {0x00, 0x18, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x00}, {0x00, 0x00, 0x3E, 0x7E, 0x7E, 0x3E, 0x00, 0x00},
        {0x00, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x18, 0x00}, {0x00, 0x00, 0x7C, 0x7E, 0x7E, 0x7C, 0x00, 0x00},
    };
    for (int v = 0; v < 12; ++v) {
        const uint8_t* even = UPPER_GLYPHS + UPPER_GLYPH_BYTES * (0xB0 + 2 * v - 128);
        const uint8_t* odd = even + UPPER_GLYPH_BYTES;
        EXPECT_EQ(std::memcmp(even, PICTURES[v], 8), 0) << "variant " << char('A' + v);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(odd[k], 0) << "variant " << char('A' + v) << " row " << k;
    }
}

TEST_F(CgaText, OtherUpperGlyphsAreTheCodePageCharacters) {
    for (int c = 128; c < 256; ++c) {
        if (c >= 0xB0 && c <= 0xC7) continue;
        EXPECT_EQ(std::memcmp(UPPER_GLYPHS + 8 * (c - 128), pc::ROM_FONT_8X8 + 8 * c, 8), 0) << c;
    }
    // A few that the display must not get wrong: a with grave, sharp s, the
    // full block and the box corner.
    const uint8_t full[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(UPPER_GLYPHS + 8 * (0xDB - 128), full, 8), 0);
    EXPECT_NE(std::memcmp(UPPER_GLYPHS + 8 * (0x85 - 128), UPPER_GLYPHS + 8 * (0xE1 - 128), 8), 0);
    EXPECT_EQ(display_params.program_font, UPPER_GLYPHS);
    EXPECT_EQ(display_params.program_font_size, 1024);
    EXPECT_EQ(display_params.program_font_cell_height, 8);
}

TEST_F(CgaText, VectorKeptAtStartUpAndGivenBackAtTheExit) {
    const pc::FarPtr before = pc::cpu.get_vector(UPPER_FONT_VECTOR);
    install_interrupt_vectors();
    const pc::FarPtr installed = pc::cpu.get_vector(UPPER_FONT_VECTOR);
    EXPECT_FALSE(installed == before);
    EXPECT_EQ(pc::cpu.resolve_data(installed), UPPER_GLYPHS);
    pc::FarPtr last = installed;
    last.offset = static_cast<uint16_t>(last.offset + UPPER_GLYPHS_SIZE - 1);
    EXPECT_EQ(pc::cpu.resolve_data(last), UPPER_GLYPHS + UPPER_GLYPHS_SIZE - 1);
    // A mode set does not touch it (no font step in the CGA program).
    set_graphics_mode();
    EXPECT_TRUE(pc::cpu.get_vector(UPPER_FONT_VECTOR) == installed);
    restore_interrupt_vectors();
    EXPECT_TRUE(pc::cpu.get_vector(UPPER_FONT_VECTOR) == before);

    // Whatever the vector held before (another program's table) comes back.
    static const uint8_t foreign[1024] = {1, 2, 3};
    const pc::FarPtr other = pc::cpu.register_data(foreign, sizeof foreign);
    pc::cpu.set_vector(UPPER_FONT_VECTOR, other);
    install_interrupt_vectors();
    EXPECT_TRUE(pc::cpu.get_vector(UPPER_FONT_VECTOR) == installed);
    restore_interrupt_vectors();
    EXPECT_TRUE(pc::cpu.get_vector(UPPER_FONT_VECTOR) == other);
}

TEST_F(CgaText, FilledSquareThenBlankCell) {
    install_interrupt_vectors();
    fill_screen_pattern();
    set_text_cursor(24, 10);
    put_char_cell(0xB4, 3);
    put_char_cell(0xB5, 3);
    EXPECT_EQ(pc::video_bios.get_cursor().column, 12);
    const std::vector<uint8_t> square = message_cell(10);
    for (int k = 0; k < 8; ++k) {
        const uint16_t want = (k == 0 || k == 7) ? 0 : 0x3FFC;  // pixels 1 to 6 in colour 3
        EXPECT_EQ(square[2 * k], want >> 8) << k;
        EXPECT_EQ(square[2 * k + 1], want & 0xFF) << k;
    }
    EXPECT_EQ(message_cell(11), std::vector<uint8_t>(16, 0));
    restore_interrupt_vectors();
}

TEST_F(CgaText, CharactersInTheColoursTwoLowBits) {
    install_interrupt_vectors();
    struct Case {
        uint8_t character, colour;
    } cases[] = {{'A', 1}, {'A', 2}, {'A', 0x13}, {0x82, 2}, {0xBA, 1}, {0xC6, 0x7E}};
    for (const Case& c : cases) {
        set_text_cursor(24, 0);
        put_char_cell(c.character, c.colour);
        const uint8_t* glyph =
            c.character < 128 ? pc::ROM_FONT_8X8 + 8 * c.character : UPPER_GLYPHS + 8 * (c.character - 128);
        const std::vector<uint8_t> cell = message_cell(0);
        for (int k = 0; k < 8; ++k) {
            const uint16_t want = expand(glyph[k], c.colour & 3);
            EXPECT_EQ(cell[2 * k], want >> 8) << int(c.character) << " row " << k;
            EXPECT_EQ(cell[2 * k + 1], want & 0xFF) << int(c.character) << " row " << k;
        }
    }
    restore_interrupt_vectors();
}

TEST_F(CgaText, CursorWrapsAfterColumn39) {
    set_text_cursor(24, 39);
    put_char_cell('x', 3);
    EXPECT_EQ(pc::video_bios.get_cursor().row, 24);
    EXPECT_EQ(pc::video_bios.get_cursor().column, 0);
    set_text_cursor(3, 38);
    put_string("ab$", 3);
    EXPECT_EQ(pc::video_bios.get_cursor().row, 3);
    EXPECT_EQ(pc::video_bios.get_cursor().column, 0);
    // The text screens keep 80 columns.
    pc::video_bios.set_mode(3);
    set_text_cursor(2, 39);
    put_char_cell('x', 7);
    EXPECT_EQ(pc::video_bios.get_cursor().column, 40);
    EXPECT_EQ(pc::b800[2 * (2 * 80 + 39) + 1], 0x17);
}

// -- message-row cell moves ---------------------------------------------------

TEST_F(CgaText, ScrollsMoveWholeCellsBetweenFirstAndEnd) {
    struct Case {
        bool left;
        uint8_t first, end;
    } cases[] = {{true, 5, 9}, {false, 5, 9}, {true, 0, 39}, {false, 0, 38}, {true, 38, 39},
                 {false, 0, 1}, {true, 7, 7}, {false, 7, 7}};
    for (const Case& c : cases) {
        fill_screen_pattern();
        const std::vector<uint8_t> before = screen_bytes();
        std::vector<std::vector<uint8_t>> cells;
        for (int col = 0; col < 40; ++col) cells.push_back(message_cell(col));
        if (c.left) {
            scroll_row_left(c.first, c.end);
        } else {
            scroll_row_right(c.first, c.end);
        }
        const std::string what = std::string(c.left ? "left " : "right ") + std::to_string(c.first) + "-" +
                                 std::to_string(c.end);
        for (int col = 0; col < 40; ++col) {
            int from = col;
            if (c.left && col >= c.first && col < c.end) from = col + 1;
            if (!c.left && col > c.first && col <= c.end) from = col - 1;
            EXPECT_EQ(message_cell(col), cells[from]) << what << " cell " << col;
        }
        // Nothing outside the message row moves.
        const std::vector<uint8_t> after = screen_bytes();
        for (int i = 0; i < CGA_SCREEN_BYTES; ++i) {
            const int in_bank = i & 0x1FFF;
            if (in_bank >= 0x1E00 && in_bank < 0x1E00 + 4 * 80) continue;
            ASSERT_EQ(after[i], before[i]) << what << " byte " << i;
        }
    }
}

TEST_F(CgaText, TextCursorInvertsTheCellsLowestPixelRow) {
    for (uint8_t column : {0, 17, 38, 39}) {
        fill_screen_pattern();
        const std::vector<uint8_t> before = screen_bytes();
        ui.line_edit.line_edit_column = column;
        toggle_text_cursor();
        const std::vector<uint8_t> after = screen_bytes();
        const int at = 0x3EF0 + 2 * column;  // pixel row 199
        for (int i = 0; i < CGA_SCREEN_BYTES; ++i) {
            const uint8_t want = (i == at || i == at + 1) ? uint8_t(before[i] ^ 0xFF) : before[i];
            ASSERT_EQ(after[i], want) << int(column) << " byte " << i;
        }
        toggle_text_cursor();
        EXPECT_EQ(screen_bytes(), before) << int(column);
    }
}

// -- the line editor on the CGA screen ----------------------------------------

class CgaLineEditor : public UiTest {
protected:
    void SetUp() override {
        pc::MachineConfig config;
        config.adapter = pc::Adapter::Cga;
        start(config);
    }
    void TearDown() override { restore_interrupt_vectors(); }
    void begin(const std::string& text, uint8_t max) {
        show_message(41);  // "Editing text :", answer column 15
        LineEditState& s = ui.line_edit;
        s.line_edit_column = ui.answer_column;
        s.line_edit_length = uint8_t(text.size());
        s.line_edit_max = max;
        std::memcpy(s.line_edit_buffer, text.data(), text.size());
    }
    static std::string text() {
        return std::string(reinterpret_cast<const char*>(ui.line_edit.line_edit_buffer),
                           ui.line_edit.line_edit_length);
    }
};

TEST_F(CgaLineEditor, TypingPastColumn38ScrollsTheRowWithThePrompt) {
    begin("", 60);
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
    type(typed);
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), typed);
    EXPECT_EQ(ui.line_edit.line_edit_column, 38);
    // From column 15 the text reaches column 38 with its 24th character;
    // each of the 7 after it scrolled the whole row one cell left.
    const std::string full = "Editing text : " + typed;
    EXPECT_EQ(message_row(), full.substr(7));
    // The underline is gone: the cell at column 38 is blank below its glyph.
    EXPECT_EQ(pc::b800[0x3EF0 + 76] | pc::b800[0x3EF0 + 77], 0);
}

TEST_F(CgaLineEditor, StepsAndRemovalsInTheMiddle) {
    begin("ABCDE", 20);
    for (int i = 0; i < 2; ++i) {
        press("Right", 10 * MS);
        at += 300 * MS;
    }
    type("x");
    press("Del");
    press("Backspace");
    press("Return");
    EXPECT_TRUE(edit_line());
    EXPECT_EQ(text(), "ABDE");
    EXPECT_EQ(ui.line_edit.line_edit_column, 17);
    EXPECT_EQ(message_row(), "Editing text : ABDE");
}

}  // namespace
