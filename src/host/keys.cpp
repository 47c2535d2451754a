// PC key names and the US layout.
#include "host/keys.h"

#include <cctype>

namespace host {
namespace {

struct NamedKey {
    const char* name;
    uint8_t scan;
    bool extended;
};

constexpr NamedKey NAMED_KEYS[] = {
    {"Esc", 0x01, false},       {"Escape", 0x01, false},
    {"Minus", 0x0C, false},     {"Equals", 0x0D, false},
    {"Backspace", 0x0E, false}, {"Tab", 0x0F, false},
    {"LBracket", 0x1A, false},  {"RBracket", 0x1B, false},
    {"Return", 0x1C, false},    {"Enter", 0x1C, false},
    {"Ctrl", 0x1D, false},      {"LCtrl", 0x1D, false},
    {"RCtrl", 0x1D, true},
    {"Semicolon", 0x27, false}, {"Quote", 0x28, false},
    {"Backquote", 0x29, false}, {"LShift", 0x2A, false},
    {"Backslash", 0x2B, false}, {"Comma", 0x33, false},
    {"Period", 0x34, false},    {"Slash", 0x35, false},
    {"RShift", 0x36, false},    {"KpStar", 0x37, false},
    {"Alt", 0x38, false},       {"LAlt", 0x38, false},
    {"RAlt", 0x38, true},
    {"Space", 0x39, false},     {"CapsLock", 0x3A, false},
    {"F1", 0x3B, false},        {"F2", 0x3C, false},
    {"F3", 0x3D, false},        {"F4", 0x3E, false},
    {"F5", 0x3F, false},        {"F6", 0x40, false},
    {"F7", 0x41, false},        {"F8", 0x42, false},
    {"F9", 0x43, false},        {"F10", 0x44, false},
    {"NumLock", 0x45, false},   {"ScrollLock", 0x46, false},
    // The keypad and its cursor cluster (no prefix).
    {"Home", 0x47, false},      {"Kp7", 0x47, false},
    {"Up", 0x48, false},        {"Kp8", 0x48, false},
    {"PgUp", 0x49, false},      {"Kp9", 0x49, false},
    {"KpMinus", 0x4A, false},
    {"Left", 0x4B, false},      {"Kp4", 0x4B, false},
    {"Kp5", 0x4C, false},
    {"Right", 0x4D, false},     {"Kp6", 0x4D, false},
    {"KpPlus", 0x4E, false},
    {"End", 0x4F, false},       {"Kp1", 0x4F, false},
    {"Down", 0x50, false},      {"Kp2", 0x50, false},
    {"PgDn", 0x51, false},      {"Kp3", 0x51, false},
    {"Ins", 0x52, false},       {"Kp0", 0x52, false},
    {"Del", 0x53, false},       {"KpDot", 0x53, false},
    {"F11", 0x57, false},       {"F12", 0x58, false},
    // The enhanced keyboard's grey keys (E0 prefix).
    {"KpEnter", 0x1C, true},    {"KpSlash", 0x35, true},
    {"GreyHome", 0x47, true},   {"GreyUp", 0x48, true},
    {"GreyPgUp", 0x49, true},   {"GreyLeft", 0x4B, true},
    {"GreyRight", 0x4D, true},  {"GreyEnd", 0x4F, true},
    {"GreyDown", 0x50, true},   {"GreyPgDn", 0x51, true},
    {"GreyIns", 0x52, true},    {"GreyDel", 0x53, true},
};

// Main-block keys by character: unshifted and shifted character per scan
// code (US layout).
struct CharKey {
    uint8_t scan;
    char plain, shifted;
};

constexpr CharKey CHAR_KEYS[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'},
    {0x06, '5', '%'}, {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'},
    {0x0A, '9', '('}, {0x0B, '0', ')'}, {0x0C, '-', '_'}, {0x0D, '=', '+'},
    {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'}, {0x13, 'r', 'R'},
    {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'},
    {0x1E, 'a', 'A'}, {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'},
    {0x22, 'g', 'G'}, {0x23, 'h', 'H'}, {0x24, 'j', 'J'}, {0x25, 'k', 'K'},
    {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'}, {0x29, '`', '~'},
    {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'},
    {0x33, ',', '<'}, {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
    {0x1C, '\n', '\n'}, {0x0F, '\t', '\t'},
};

bool equal_nocase(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == '\0') return false;
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return b[i] == '\0';
}

} // namespace

bool key_by_name(std::string_view name, PcKey* key) {
    for (const NamedKey& k : NAMED_KEYS) {
        if (equal_nocase(name, k.name)) {
            *key = PcKey{k.scan, k.extended};
            return true;
        }
    }
    // A single character names its key: letters in either case, digits and
    // the unshifted punctuation.
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        for (const CharKey& k : CHAR_KEYS) {
            if (k.plain == c && c != '\n' && c != '\t' && c != ' ') {
                *key = PcKey{k.scan, false};
                return true;
            }
        }
    }
    return false;
}

bool key_for_char(char c, PcKey* key, bool* shifted) {
    for (const CharKey& k : CHAR_KEYS) {
        if (k.plain == c) {
            *key = PcKey{k.scan, false};
            *shifted = false;
            return true;
        }
    }
    for (const CharKey& k : CHAR_KEYS) {
        if (k.shifted == c) {
            *key = PcKey{k.scan, false};
            *shifted = true;
            return true;
        }
    }
    return false;
}

} // namespace host
