// The main command loop's tables: the command sets of the editors and the
// entries that the function keys start.
#pragma once
#include <cstdint>

#include "platform/platform.h"

// The command set that read_command serves (shell.active_editor).
enum EditorMode : uint8_t {
    EDITOR_NONE = 0,
    EDITOR_TRACK = 1,
    EDITOR_PAD = 2,
    EDITOR_TEXT = 3,
    EDITOR_SYMBOL = 4,
    EDITOR_BLOCK = 5,
    EDITOR_FILING = 6,
    EDITOR_LIBRARY = 7,
};

// One editor's commands: its own letters, and whether the common set
// ("c", "l", "Z", "r", the leave code, Return inside the design area) is
// also returned.  Block mode takes every key that reaches the filter.
struct EditorCommandSet {
    const char* own;
    bool common;
    bool every_key;
};
// By active_editor 1 to 7; values above 7 use row 7.
extern const EditorCommandSet EDITOR_COMMAND_KEYS[8];

// Whether a key that no global row took goes to the active editor.
bool editor_takes_key(uint8_t editor, uint8_t key);

// Whether a key code is one of the function keys: F1 to F10 (0x02 to 0x0B)
// and Shift+F1 to Shift+F5 (0x12 to 0x16).
constexpr bool is_command_function_key(uint8_t key) {
    return (key >= KEY_F1 && key <= KEY_F10) || (key >= KEY_SHIFT_F1 && key <= KEY_SHIFT_F5);
}

// What a function key starts at the top level, by key code: the editors'
// Edit and New entries, block mode, the filing loops and the screens.  An
// entry returns when it is done, and the loop goes on with a new pass at
// the top level.  A key whose slot holds no entry does nothing (its
// cursor test and design_modified still apply).  Shift+F3, Clear All, is
// the loop's own and has no slot.
using ShellEntry = void (*)();
inline constexpr uint8_t FUNCTION_KEY_SLOTS = KEY_SHIFT_F5 + 1;
extern ShellEntry function_key_entries[FUNCTION_KEY_SLOTS];

// Called at the top of every pass of the loop, when set (diagnostics).
extern ShellEntry command_pass_observer;
