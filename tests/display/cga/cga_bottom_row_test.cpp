// The CGA program's message-row scrolls and text cursor on its 8 x 8 cells.
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "display/display_test_util.h"
#include "pc/machine.h"
#include "ui/ui.h"

using namespace display_test;

namespace {

// Fills the CGA memory with a repeatable pseudo-random pattern, runs the row scrolls or the cursor
// toggle, and compares the memory with a copy taken before. screen() takes the copies, and cell()
// gathers one message-row cell from a copy so that it can be compared with a cell of another
// column.
class CgaBottomRow : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_display(pc::Adapter::Cga);
        set_graphics_mode();
        reset_ui_state();
        uint32_t v = 777;
        for (uint32_t i = 0; i < pc::B800_SIZE; ++i) {
            v = v * 1103515245u + 12345u;
            pc::b800[i] = uint8_t(v >> 16);
        }
    }
};

std::vector<uint8_t> screen() { return std::vector<uint8_t>(pc::b800, pc::b800 + pc::B800_SIZE); }

// The 16 bytes of message-row cell c (8 pixel rows, top first).
std::vector<uint8_t> cell(const std::vector<uint8_t>& s, int c) {
    std::vector<uint8_t> v;
    for (int k = 0; k < 8; ++k) {
        const int row = 192 + k;
        // Even pixel rows lie in the first bank and odd rows 0x2000 higher, 80 bytes each: row 199
        // starts at 0x2000 + 80 * 99 = 0x3EF0. Eight pixels of 2 bits make a cell two bytes wide.
        const int at = (row & 1) * 0x2000 + 80 * (row >> 1) + 2 * c;
        v.push_back(s[at]);
        v.push_back(s[at + 1]);
    }
    return v;
}

}  // namespace

TEST_F(CgaBottomRow, ScrollsMoveWholeCellsAndKeepTheEndCell) {
    const std::vector<uint8_t> before = screen();
    scroll_row_left(5, 9);
    std::vector<uint8_t> after = screen();
    for (int c = 0; c < 40; ++c) {
        // Cells 5 to 8 each take their right neighbour, and cell 9 keeps its content, so it then
        // appears twice.
        const int from = (c >= 5 && c <= 8) ? c + 1 : c;
        EXPECT_EQ(cell(after, c), cell(before, from)) << c;
    }
    // Nothing outside the message row changes.
    int changed_elsewhere = 0;
    for (uint32_t i = 0; i < pc::B800_SIZE; ++i) {
        // The message row is four pixel rows in each bank, 4 * 80 = 320 bytes from 0x1E00 and from
        // 0x3E00.
        const bool in_row = (i >= 0x1E00 && i < 0x1E00 + 320) || (i >= 0x3E00 && i < 0x3E00 + 320);
        changed_elsewhere += !in_row && after[i] != before[i];
    }
    EXPECT_EQ(changed_elsewhere, 0);

    const std::vector<uint8_t> start = screen();
    scroll_row_right(5, 9);
    after = screen();
    for (int c = 0; c < 40; ++c) {
        const int from = (c >= 6 && c <= 9) ? c - 1 : c;
        EXPECT_EQ(cell(after, c), cell(start, from)) << c;
    }
}

TEST_F(CgaBottomRow, TextCursorInvertsTheLowestPixelRowOfItsCell) {
    const std::vector<uint8_t> before = screen();
    ui.line_edit.line_edit_column = 7;
    toggle_text_cursor();
    const std::vector<uint8_t> after = screen();
    for (uint32_t i = 0; i < pc::B800_SIZE; ++i) {
        const bool cursor = i == 0x3EF0 + 14 || i == 0x3EF0 + 15;  // pixel row 199, bytes 14 and 15
        EXPECT_EQ(after[i], cursor ? uint8_t(before[i] ^ 0xFF) : before[i]) << i;
    }
    toggle_text_cursor();
    EXPECT_EQ(screen(), before);
}
