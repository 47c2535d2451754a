// The keyboard interrupt, driven by set-1 scan codes through the emulated
// keyboard controller and BIOS: scan codes in (with the shift keys among
// them), key codes and held-key state out.
#include "platform_fixture.h"

namespace {

struct KeyCase {
    const char* name;
    std::vector<uint8_t> scans;
    std::vector<uint8_t> codes;  // reading order
    uint8_t held = 0;            // held_cursor_keys afterwards
    uint8_t plus = 0, minus = 0;  // grey_plus_held, grey_minus_held afterwards
    int error_tones = 0;
};

// Scan codes used below.
constexpr uint8_t ESC = 0x01, BKSP = 0x0E, TAB = 0x0F, RET = 0x1C, CTRL = 0x1D, A = 0x1E,
                  B = 0x30, X = 0x2D, SPACE = 0x39, C = 0x2E, LSH = 0x2A, RSH = 0x36, ALT = 0x38, CAPS = 0x3A,
                  F1 = 0x3B, F3 = 0x3D, F10 = 0x44, NUM = 0x45, SCRL = 0x46, HOME = 0x47,
                  UP = 0x48, PGUP = 0x49, KMINUS = 0x4A, LEFT = 0x4B, KP5 = 0x4C, RIGHT = 0x4D,
                  KPLUS = 0x4E, END = 0x4F, DOWN = 0x50, PGDN = 0x51, INS = 0x52, DEL = 0x53;
constexpr uint8_t up(uint8_t make) { return uint8_t(make | 0x80); }

const KeyCase kCases[] = {
    {"held letter gives one code, a new press another", {A, A, A, up(A), A, up(A)}, {'a', 'a'}},
    {"another key while one is held", {A, A, B, B, up(B), up(A)}, {'a', 'b'}},
    {"a shift-type make resets the repeat filter", {A, NUM, A}, {'a', 'a'}},
    {"Shift and Caps Lock makes reset the repeat filter", {SPACE, LSH, SPACE, RSH, SPACE, CAPS, SPACE}, {' ', ' ', ' ', ' '}},
    {"letters as Shift and Caps Lock deliver them", {CAPS, up(CAPS), A, up(A), LSH, A, up(A), up(LSH)}, {'A', 'a'}},
    {"Backspace repeats", {BKSP, BKSP, BKSP, up(BKSP)}, {KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE}},
    {"Delete repeats", {DEL, DEL, up(DEL)}, {KEY_DELETE, KEY_DELETE}},
    {"Delete with Num Lock on is still Delete", {NUM, up(NUM), DEL, DEL, up(DEL)}, {KEY_DELETE, KEY_DELETE}},
    {"grey Delete repeats", {0xE0, DEL, 0xE0, DEL, 0xE0, up(DEL)}, {KEY_DELETE, KEY_DELETE}},
    {"Backspace under Ctrl gives nothing", {CTRL, BKSP, BKSP, up(BKSP), up(CTRL)}, {}},
    {"Esc gives 0x01", {ESC, ESC, up(ESC)}, {KEY_ESC}},
    {"Return and Tab", {RET, up(RET), TAB, up(TAB)}, {KEY_RETURN, 9}},
    {"F1", {F1, up(F1)}, {KEY_F1}},
    {"F3", {F3, up(F3)}, {KEY_F3}},
    {"Shift+F3", {LSH, F3, up(F3), up(LSH)}, {KEY_SHIFT_F3}},
    {"Right Shift+F10 is Quit", {RSH, F10, up(F10), up(RSH)}, {KEY_QUIT}},
    {"held F3 gives one code", {F3, F3, F3, up(F3)}, {KEY_F3}},
    {"Ctrl+F3 gives nothing", {CTRL, F3, up(F3), up(CTRL)}, {}},
    {"Alt+F3 gives nothing", {ALT, F3, up(F3), up(ALT)}, {}},
    {"Ctrl+letter gives nothing", {CTRL, A, up(A), up(CTRL)}, {}},
    {"Alt+letter gives nothing", {ALT, A, up(A), up(ALT)}, {}},
    {"Alt 6 5 goes before queued codes", {X, up(X), ALT, RIGHT, up(RIGHT), KP5, up(KP5), up(ALT)}, {'A', 'x'}},
    {"Alt 6 5 skips the Caps Lock inversion", {CAPS, up(CAPS), ALT, RIGHT, up(RIGHT), KP5, up(KP5), up(ALT)}, {'A'}},
    {"Alt 1 2 is below 0x20", {ALT, END, up(END), DOWN, up(DOWN), up(ALT)}, {}},
    {"Alt 2 0 0 lies in 0xB0..0xDF", {ALT, DOWN, up(DOWN), INS, up(INS), INS, up(INS), up(ALT)}, {}},
    {"Alt 3 0 0 wraps to 44", {ALT, PGDN, up(PGDN), INS, up(INS), INS, up(INS), up(ALT)}, {','}},
    {"Alt 1 7 5 is 0xAF", {ALT, END, up(END), HOME, up(HOME), KP5, up(KP5), up(ALT)}, {0xAF}},
    {"Alt 1 7 6 is 0xB0", {ALT, END, up(END), HOME, up(HOME), RIGHT, up(RIGHT), up(ALT)}, {}},
    {"Alt 2 2 4 is 0xE0", {ALT, DOWN, up(DOWN), DOWN, up(DOWN), LEFT, up(LEFT), up(ALT)}, {0xE0}},
    {"keypad digits under Ctrl+Alt give nothing", {CTRL, ALT, RIGHT, up(RIGHT), KP5, up(KP5), up(ALT), up(CTRL)}, {}},
    {"a new Alt press starts a new value", {ALT, DOWN, up(DOWN), up(ALT), ALT, PGUP, up(PGUP), PGUP, up(PGUP), up(ALT)}, {'c'}},
    {"Ctrl+C goes in front on every make", {X, up(X), CTRL, C, C, up(C), up(CTRL)}, {KEY_QUIT, KEY_QUIT, 'x'}},
    {"Scroll Lock goes in front on every make", {X, up(X), SCRL, SCRL, up(SCRL)}, {KEY_SCROLL_LOCK, KEY_SCROLL_LOCK, 'x'}},
    {"Scroll Lock while a key is held adds code 0", {X, SCRL, up(SCRL)}, {KEY_SCROLL_LOCK, 'x', KEY_NONE}},
    {"Ctrl+Break only gives the Scroll Lock code", {CTRL, SCRL, up(SCRL), up(CTRL)}, {KEY_SCROLL_LOCK}},
    {"Insert without Num Lock and no key held gives nothing", {INS, up(INS)}, {}},
    {"Insert without Num Lock while a key is held gives code 0", {X, INS, up(INS), up(X)}, {'x', KEY_NONE}},
    {"keypad 5 without Num Lock gives nothing", {KP5, up(KP5)}, {}},
    {"keypad 5 without Num Lock while a key is held gives code 0", {X, KP5, up(KP5), up(X)}, {'x', KEY_NONE}},
    {"Up held", {UP, UP, UP}, {}, HELD_UP},
    {"Up released", {UP, up(UP)}, {}, 0},
    {"all eight navigation keys held", {HOME, UP, PGUP, LEFT, RIGHT, END, DOWN, PGDN}, {}, 0xFF},
    {"one of two held keys released", {UP, RIGHT, up(UP)}, {}, HELD_RIGHT},
    {"Ctrl clears the held mask", {UP, RIGHT, CTRL}, {}, 0},
    {"grey Up with Num Lock on is a held key", {NUM, up(NUM), 0xE0, UP}, {}, HELD_UP},
    {"keypad 8 with Num Lock on is a digit", {NUM, up(NUM), UP, UP, up(UP)}, {'8'}},
    {"keypad 5 with Num Lock on is a digit", {NUM, up(NUM), KP5, up(KP5)}, {'5'}},
    {"keypad 8 with Shift is a digit", {LSH, UP, up(UP), up(LSH)}, {'8'}},
    {"keypad 8 with Num Lock and Shift is a held key", {NUM, up(NUM), LSH, UP}, {}, HELD_UP},
    {"grey + repeats", {KPLUS, KPLUS, KPLUS, up(KPLUS)}, {KEY_GREY_PLUS, KEY_GREY_PLUS, KEY_GREY_PLUS}, 0, 0, 0},
    {"grey - held", {KMINUS, KMINUS}, {KEY_GREY_MINUS, KEY_GREY_MINUS}, 0, 0, 1},
    {"grey + released under Ctrl", {KPLUS, CTRL, up(KPLUS), up(CTRL)}, {KEY_GREY_PLUS}, 0, 0, 0},
    {"grey - pressed under Alt", {ALT, KMINUS}, {}, 0, 0, 1},
    {"grey - pressed and released under Alt", {ALT, KMINUS, up(KMINUS), up(ALT)}, {}, 0, 0, 0},
    {"grey + pressed under Ctrl, released without", {CTRL, KPLUS, up(CTRL), up(KPLUS)}, {}, 0, 0, 0},
    {"overrun sounds the key-error tone", {0xFF}, {}, 0, 0, 0, 1},
    {"overrun resets the repeat filter", {A, 0xFF, A}, {'a', 'a'}, 0, 0, 0, 1},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyInterruptTable : public PlatformTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyInterruptTable, ScanCodesGiveKeyCodes) {
    const KeyCase& c = GetParam();
    type(c.scans);
    EXPECT_EQ(drain(), c.codes);
    EXPECT_EQ(platform.held_cursor_keys, c.held);
    EXPECT_EQ(platform.grey_plus_held, c.plus);
    EXPECT_EQ(platform.grey_minus_held, c.minus);
    EXPECT_EQ(tones_with(KEY_ERROR_DIVISOR), c.error_tones);
    // One BIOS key is taken per interrupt, so nothing is left behind there.
    EXPECT_FALSE(pc::bios_keyboard.check());
}

std::string case_name(const ::testing::TestParamInfo<KeyCase>& info) {
    std::string s;
    for (const char* p = info.param.name; *p; ++p) {
        const char ch = *p;
        if (ch == '+') s += "plus";
        else if (ch == '-') s += "minus";
        else s += ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) ? ch : '_';
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyInterruptTable, ::testing::ValuesIn(kCases), case_name);

TEST_F(PlatformTest, ScrollLockIsRecordedAsItsKeyCode) {
    type({SCRL});
    EXPECT_EQ(platform.last_scan_code, KEY_SCROLL_LOCK);
    type({up(SCRL)});
    EXPECT_EQ(platform.last_scan_code, up(SCRL));
}

TEST_F(PlatformTest, AKeyCodeOfAFullRingIsLostAndTheFilterReset) {
    for (int i = 0; i < 29; ++i) type({BKSP});
    ASSERT_EQ(key_ring_count(), 29);
    type({A});  // lost
    EXPECT_EQ(tones_with(KEY_ERROR_DIVISOR), 1);
    EXPECT_EQ(platform.last_key_code, 0);
    type({KPLUS});  // lost as well, and its flag still follows the key
    EXPECT_EQ(tones_with(KEY_ERROR_DIVISOR), 2);
    EXPECT_EQ(platform.grey_plus_held, 1);
    EXPECT_EQ(key_ring_count(), 29);
    EXPECT_EQ(get_key(), KEY_BACKSPACE);
    type({A});  // the auto-repeat make of the lost key now counts
    std::vector<uint8_t> codes = drain();
    ASSERT_EQ(codes.size(), 29u);
    EXPECT_EQ(codes.back(), 'a');
}

TEST_F(PlatformTest, KeysArrivingDuringTheMainFlowQueueInOrder) {
    const uint64_t ms = 1000000ull;
    const uint8_t seq[] = {LSH, A, up(A), up(LSH), BKSP, up(BKSP), F10, up(F10)};
    for (int i = 0; i < 8; ++i) fe->at(fe->now + (10 + 30 * i) * ms, pc::VirtualFrontEnd::Event::KeyByte, seq[i]);
    EXPECT_EQ(get_key(), 'A');
    EXPECT_EQ(get_key(), KEY_BACKSPACE);
    EXPECT_EQ(get_key(), KEY_F10);
}

}  // namespace
