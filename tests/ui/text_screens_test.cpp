// The text-screen kit: the cleared screen, positioned texts, numbered items,
// boxed titles and count fields, read back from text-mode video memory.
#include <string>

#include "pc/video.h"
#include "ui/text_screens.h"
#include "ui/ui_fixture.h"

namespace {

uint8_t char_at(int row, int column) { return pc::b800[(row * 80 + column) * 2]; }
uint8_t attr_at(int row, int column) { return pc::b800[(row * 80 + column) * 2 + 1]; }

// The characters of a row from column, as bytes.
std::string cells(int row, int column, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += char(char_at(row, column + i));
    return s;
}

class TextScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        clear_text_screen();
    }
};

TEST_F(TextScreenTest, ClearedScreenIsTextModeWhiteOnBlueEverywhere) {
    // Leave something on the screen first: the clear must remove it.
    print_string_at({3, 3}, "XYZ$");
    clear_text_screen();
    EXPECT_EQ(pc::video_bios.get_mode().mode, 3);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            ASSERT_EQ(char_at(r, c), ' ') << r << "," << c;
            ASSERT_EQ(attr_at(r, c), 0x1F) << r << "," << c;
        }
}

TEST_F(TextScreenTest, StringsPrintWhiteOnBlueFromThePositionOrTheCursor) {
    print_string_at({7, 10}, "Mode : $");
    print_string_here("Layout$");
    EXPECT_EQ(cells(7, 10, 13), "Mode : Layout");
    for (int c = 10; c < 23; ++c) EXPECT_EQ(attr_at(7, c), 0x1F) << c;
    EXPECT_EQ(char_at(7, 23), ' ');
    EXPECT_EQ(row(7), std::string(10, ' ') + "Mode : Layout");
}

TEST_F(TextScreenTest, NumberedItemsRunDownTheScreenWithTheirLetterInGreen) {
    TextPosition at{10, 27};
    uint8_t letter = '1';
    print_numbered_item(at, letter, ". Design layout.$");
    print_numbered_item(at, letter, ". Design schematic.$");
    EXPECT_EQ(at.row, 12);
    EXPECT_EQ(at.column, 27);
    EXPECT_EQ(letter, '3');
    EXPECT_EQ(cells(10, 27, 17), "1. Design layout.");
    EXPECT_EQ(cells(11, 27, 20), "2. Design schematic.");
    EXPECT_EQ(attr_at(10, 27), 0x1A);
    EXPECT_EQ(attr_at(10, 28), 0x1F);
    EXPECT_EQ(attr_at(11, 27), 0x1A);
}

TEST_F(TextScreenTest, BoxedTitleHasADoubleLineBoxInCyan) {
    print_boxed_title({5, 31}, "VORTEL - MAINMENU$");
    const int n = 17;
    EXPECT_EQ(char_at(4, 30), 0xC9);
    for (int i = 0; i < n; ++i) EXPECT_EQ(char_at(4, 31 + i), 0xCD) << i;
    EXPECT_EQ(char_at(4, 31 + n), 0xBB);
    EXPECT_EQ(char_at(5, 30), 0xBA);
    EXPECT_EQ(cells(5, 31, n), "VORTEL - MAINMENU");
    EXPECT_EQ(char_at(5, 31 + n), 0xBA);
    EXPECT_EQ(char_at(6, 30), 0xC8);
    for (int i = 0; i < n; ++i) EXPECT_EQ(char_at(6, 31 + i), 0xCD) << i;
    EXPECT_EQ(char_at(6, 31 + n), 0xBC);
    // Nothing beyond the box.
    EXPECT_EQ(char_at(4, 29), ' ');
    EXPECT_EQ(char_at(4, 32 + n), ' ');
    EXPECT_EQ(char_at(7, 30), ' ');
    for (int c : {30, 31 + n}) {
        EXPECT_EQ(attr_at(4, c), 0x1B);
        EXPECT_EQ(attr_at(5, c), 0x1B);
        EXPECT_EQ(attr_at(6, c), 0x1B);
    }
    EXPECT_EQ(attr_at(5, 31), 0x1F);
}

TEST_F(TextScreenTest, CountFieldsAreFiveRightAlignedCharactersAndSevenBlanks) {
    struct Case {
        uint16_t value;
        const char* shown;
    } cases[] = {
        {0, "    0"}, {7, "    7"}, {10, "   10"}, {100, "  100"},
        {1005, " 1005"}, {20000, "20000"}, {65535, "65535"},
    };
    for (const Case& c : cases) {
        // Mark the cells, so that the seven blanks are seen to be written.
        print_string_at({12, 38}, "############$");
        set_text_cursor(12, 38);
        print_count_field(c.value);
        EXPECT_EQ(cells(12, 38, 12), std::string(c.shown) + "       ") << c.value;
        EXPECT_EQ(char_at(12, 50), ' ');
        for (int i = 0; i < 12; ++i) EXPECT_EQ(attr_at(12, 38 + i), 0x1F);
        EXPECT_EQ(pc::video_bios.get_cursor().column, 50);
    }
}

}  // namespace
