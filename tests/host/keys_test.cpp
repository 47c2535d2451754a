// Key names and the US layout of the scripted keyboard.
#include <gtest/gtest.h>

#include "host/keys.h"

namespace {

struct NameCase {
    const char* name;
    uint8_t scan;
    bool extended;
};

TEST(KeyNames, NamesMapToSetOneCodes) {
    const NameCase cases[] = {
        {"Esc", 0x01, false},       {"F1", 0x3B, false},        {"F10", 0x44, false},
        {"F11", 0x57, false},       {"F12", 0x58, false},       {"Return", 0x1C, false},
        {"Backspace", 0x0E, false}, {"Tab", 0x0F, false},       {"Space", 0x39, false},
        {"a", 0x1E, false},         {"A", 0x1E, false},         {"z", 0x2C, false},
        {"1", 0x02, false},         {"0", 0x0B, false},         {",", 0x33, false},
        {"/", 0x35, false},         {"Backslash", 0x2B, false}, {"Quote", 0x28, false},
        {"Up", 0x48, false},        {"Kp8", 0x48, false},       {"Down", 0x50, false},
        {"Left", 0x4B, false},      {"Right", 0x4D, false},     {"Home", 0x47, false},
        {"End", 0x4F, false},       {"PgUp", 0x49, false},      {"PgDn", 0x51, false},
        {"Ins", 0x52, false},       {"Del", 0x53, false},       {"Kp5", 0x4C, false},
        {"KpPlus", 0x4E, false},    {"KpMinus", 0x4A, false},   {"ScrollLock", 0x46, false},
        {"CapsLock", 0x3A, false},  {"NumLock", 0x45, false},   {"LShift", 0x2A, false},
        {"RShift", 0x36, false},    {"Ctrl", 0x1D, false},      {"Alt", 0x38, false},
        {"GreyUp", 0x48, true},     {"GreyHome", 0x47, true},   {"GreyDel", 0x53, true},
        {"KpEnter", 0x1C, true},    {"KpSlash", 0x35, true},    {"RCtrl", 0x1D, true},
        {"esc", 0x01, false},       {"greyleft", 0x4B, true},
    };
    for (const NameCase& c : cases) {
        host::PcKey k;
        ASSERT_TRUE(host::key_by_name(c.name, &k)) << c.name;
        EXPECT_EQ(k.scan, c.scan) << c.name;
        EXPECT_EQ(k.extended, c.extended) << c.name;
    }
}

TEST(KeyNames, UnknownNamesAreRefused) {
    host::PcKey k;
    for (const char* name : {"", "F13", "Kp", "Grey", "!", "UpUp", "Esc "}) {
        EXPECT_FALSE(host::key_by_name(name, &k)) << '"' << name << '"';
    }
}

TEST(KeyNames, CharactersOfTheUsLayout) {
    struct CharCase {
        char c;
        uint8_t scan;
        bool shifted;
    };
    const CharCase cases[] = {
        {'a', 0x1E, false}, {'A', 0x1E, true},  {'1', 0x02, false}, {'!', 0x02, true},
        {'@', 0x03, true},  {')', 0x0B, true},  {'-', 0x0C, false}, {'_', 0x0C, true},
        {'+', 0x0D, true},  {'{', 0x1A, true},  {':', 0x27, true},  {'"', 0x28, true},
        {'~', 0x29, true},  {'|', 0x2B, true},  {'<', 0x33, true},  {'?', 0x35, true},
        {' ', 0x39, false}, {'\n', 0x1C, false}, {'\t', 0x0F, false}, {'.', 0x34, false},
    };
    for (const CharCase& c : cases) {
        host::PcKey k;
        bool shifted = !c.shifted;
        ASSERT_TRUE(host::key_for_char(c.c, &k, &shifted)) << c.c;
        EXPECT_EQ(k.scan, c.scan) << c.c;
        EXPECT_FALSE(k.extended) << c.c;
        EXPECT_EQ(shifted, c.shifted) << c.c;
    }
    host::PcKey k;
    bool shifted;
    EXPECT_FALSE(host::key_for_char('\x80', &k, &shifted));
    EXPECT_FALSE(host::key_for_char('\r', &k, &shifted));
}

} // namespace
