// PC key names and the US keyboard layout in set-1 scan codes, shared by
// the headless runner (scripts name keys) and the window front end.
//
// Naming of the cursor keys: the plain names (Up, Down, Left, Right,
// Home, End, PgUp, PgDn, Ins, Del) are the keys of the numeric keypad's
// cursor cluster, scan codes 47h..53h without prefix, as on the original
// 83/84-key keyboards (so Up and Kp8 are the same key).  The Grey names
// (GreyUp, GreyDown, GreyLeft, GreyRight, GreyHome, GreyEnd, GreyPgUp,
// GreyPgDn, GreyIns, GreyDel) are the separate cursor block of the
// enhanced keyboard: the same scan codes after an E0h prefix.
#pragma once
#include <cstdint>
#include <string_view>

namespace host {

struct PcKey {
    uint8_t scan = 0;        // set-1 make code (break = make | 80h)
    bool extended = false;   // sent after an E0h prefix
};

// A key by its name (case-insensitive): the names above, Esc, F1..F12,
// Return (also Enter), Backspace, Tab, Space, A..Z, 0..9, the punctuation
// keys by their unshifted character or name (Minus, Equals, LBracket,
// RBracket, Semicolon, Quote, Backquote, Backslash, Comma, Period, Slash),
// Kp0..Kp9, KpDot, KpPlus, KpMinus, KpStar, KpEnter, KpSlash, ScrollLock,
// CapsLock, NumLock, LShift, RShift, Ctrl (also LCtrl), RCtrl, Alt (also
// LAlt), RAlt.  False when the name is unknown.
bool key_by_name(std::string_view name, PcKey* key);

// The key and Shift state that type a character on the US layout
// (printable ASCII, '\n' as Return, '\t' as Tab).  False when no key
// types it.
bool key_for_char(char c, PcKey* key, bool* shifted);

inline constexpr uint8_t SCAN_LSHIFT = 0x2A;

} // namespace host
