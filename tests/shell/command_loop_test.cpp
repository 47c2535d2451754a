// The main command loop headless: the global keys and their conditions,
// the function keys at the top level and inside an editor, Return by the
// kind entered last, Quit, and long sessions.
#include <chrono>

#include "shell/loop_fixture.h"

namespace loop_test {
namespace {

class CommandLoop : public LoopTest {};

// A state the global keys change, read back for the table below.
struct GlobalKeyCase {
    const char* name;
    const char* keys;     // typed
    bool inside;          // cursor inside the design area
    bool in_editor;       // inside the track editor (entered with F2)
    int (*read)();        // the value the key changes
    int expected_change;  // new value minus old value
};

int zoom() { return view.zoom_shift; }
int snap() { return settings.user_defaults.snap_mode; }
int band() { return settings.user_defaults.rubber_band & 1; }
int flag(uint8_t bit) { return (settings.user_defaults.display_flags & bit) ? 1 : 0; }
int mm() { return flag(DISPLAY_FLAG_MM); }
int relative() { return flag(DISPLAY_FLAG_RELATIVE); }
int border() { return flag(DISPLAY_FLAG_BORDER); }
int grid() { return flag(DISPLAY_FLAG_GRID); }
int scale() { return flag(DISPLAY_FLAG_SCALE); }
int angle() { return settings.user_defaults.angle_mode; }
int colours() { return display.colour_scheme; }
int cursor_size() { return settings.user_defaults.cursor_size; }
int tracks() { return db.track_count; }

const GlobalKeyCase global_cases[] = {
    {"digit inside", "3", true, false, zoom, -4},
    {"digit outside", "3", false, false, zoom, 0},
    {"digit in editor", "1", true, true, zoom, -6},
    {"digit 8 is no zoom key", "8", true, false, zoom, 0},
    {"z inside", "z", true, false, zoom, -1},
    {"z outside", "z", false, true, zoom, 0},
    {"u at the limit", "u", true, false, zoom, 0},
    {"zu", "zzu", true, true, zoom, -1},
    {"m outside", "m", false, false, snap, 1},
    {"m in editor", "m", false, true, snap, 1},
    {"x", "x", false, true, band, 1},
    {"i", "i", true, true, mm, 1},
    {"R", "R", false, false, relative, 1},
    {"B", "B", true, true, border, 1},
    {"g", "g", true, false, grid, 1},
    {"G", "G", false, true, scale, 1},
    {"A", "A", true, true, angle, 1},
    {"AA wraps", "AA", true, false, angle, -1},
    {"F", "F", true, false, colours, 1},
    {"C", "C", true, true, cursor_size, CURSOR_FULL_CROSS - 7},
    // Keys of no command: dropped, the track editor sees nothing.
    {"q top", "q", true, false, tracks, 0},
};

TEST_F(CommandLoop, GlobalKeysActTheSameInEveryModeByTheirConditions) {
    for (const GlobalKeyCase& c : global_cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        cursor_at(4096, 4096);
        if (c.in_editor) {
            tap("F2");
            ASSERT_EQ(shell.active_editor, EDITOR_TRACK);
        }
        const std::vector<P> before = db.track_count ? points(1) : std::vector<P>{};
        if (!c.inside) cursor_at(-500, 9000);
        const int old_value = c.read();
        type(c.keys);
        EXPECT_EQ(c.read() - old_value, c.expected_change);
        if (c.in_editor) {
            EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
            EXPECT_EQ(points(1).size(), before.size());  // the editor received nothing
        }
    }
}

TEST_F(CommandLoop, OriginKeysSnapToTheGridEvenInNearMode) {
    settings.user_defaults.snap_mode = SNAP_NEAR;
    cursor_at(1000, 1010);
    type("o");
    EXPECT_EQ(shell.origin_x, 1008);
    EXPECT_EQ(shell.origin_y, 1008);
    EXPECT_EQ(settings.user_defaults.snap_mode, SNAP_NEAR);
    cursor_at(5000, 5000);
    type("H");
    EXPECT_EQ(cursor.cursor_x, 1008);
    EXPECT_EQ(cursor.cursor_y, 1008);
}

TEST_F(CommandLoop, FunctionKeysSetModifiedAlsoWhenTheirCursorTestFails) {
    cursor_at(-100, 100);
    tap("F2");
    EXPECT_EQ(shell.design_modified, 1);
    EXPECT_EQ(db.track_count, 0);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    cursor_at(100, 100);
    tap("F2");
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    EXPECT_EQ(db.track_count, 1);
}

TEST_F(CommandLoop, ReturnAtTheTopLevelStartsTheKindEnteredLast) {
    struct Case {
        uint8_t kind;
        bool inside;
        uint8_t editor;
        uint16_t tracks;
    } cases[] = {{1, true, EDITOR_TRACK, 1}, {1, false, EDITOR_NONE, 0}, {2, true, EDITOR_NONE, 0},
                 {3, true, EDITOR_NONE, 0},  {4, true, EDITOR_NONE, 0},  {5, true, EDITOR_BLOCK, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind) * 10 + c.inside);
        SetUp();
        shell.last_item_kind = c.kind;
        cursor_at(c.inside ? 2000 : 8200, 2000);
        tap("Return");
        EXPECT_EQ(shell.design_modified, 1);
        EXPECT_EQ(shell.active_editor, c.editor);
        EXPECT_EQ(db.track_count, c.tracks);
    }
}

TEST_F(CommandLoop, FunctionKeyInsideTheEditorLeavesItAndRunsAtTheTopLevel) {
    cursor_at(2000, 2000);
    tap("F2");
    cursor_at(2400, 2000);
    tap("Return");
    ASSERT_EQ(track_entry(1).count(), 2);
    // F1: the editor leaves with its track kept, then Edit Track picks it.
    cursor_at(2390, 2010);
    tap("F1");
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    EXPECT_EQ(db.track_count, 1);
    EXPECT_EQ(db.current_point_index, 2);
    // F2 inside the editor: leave, then a new track at the cursor.
    tap("F2");
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    EXPECT_EQ(db.track_count, 2);
    EXPECT_EQ(track_entry(2).count(), 1);
    // Tab is F8: the editor leaves (its one-point track goes), and New
    // Symbol has nothing to start.
    tap("Tab");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.track_count, 1);
    EXPECT_EQ(key_ring_count(), 0);
}

TEST_F(CommandLoop, SettingsScreenKeysKeepTheEditorServed) {
    cursor_at(2000, 2000);
    tap("F2");
    for (const char* key : {"F1", "F2"}) {
        shifted(key);
        tap("Esc");  // leaves the screen, not the editor
        EXPECT_EQ(shell.active_editor, EDITOR_TRACK) << key;
        EXPECT_EQ(db.track_count, 1);
    }
    cursor_at(2400, 2000);
    tap("Return");
    EXPECT_EQ(track_entry(1).count(), 2);
}

TEST_F(CommandLoop, QuitWithAnEmptyDesignGoesAtOnce) {
    shifted("F10");
    EXPECT_EQ(record.quits, 1);
    EXPECT_EQ(pc::speaker.log_count, 0);
}

TEST_F(CommandLoop, QuitAsksOnceForAnUnchangedDesignAndTwiceForAChangedOne) {
    cursor_at(2000, 2000);
    tap("F2");
    cursor_at(2400, 2000);
    tap("Return");
    tap("Esc");
    ASSERT_EQ(db.track_count, 1);

    shifted("F10");
    EXPECT_EQ(record.quits, 0);
    type("y");  // message 72
    EXPECT_EQ(record.quits, 0);
    type("n");  // message 73: kept
    EXPECT_EQ(db.track_count, 1);
    EXPECT_EQ(record.quits, 0);

    shifted("F10");
    type("y");
    type("y");
    EXPECT_EQ(record.quits, 1);
    EXPECT_EQ(db.track_count, 0);
    EXPECT_EQ(shell.design_modified, 0);

    // Unchanged design with items: one question.
    ASSERT_TRUE(append_pad(100, 100, 1));
    shifted("F10");
    type("y");
    EXPECT_EQ(record.quits, 2);
    EXPECT_EQ(db.pad_count, 0);
}

TEST_F(CommandLoop, QuitInsideTheEditorLeavesItFirst) {
    cursor_at(2000, 2000);
    tap("F2");
    cursor_at(2400, 2000);
    tap("Return");
    shifted("F10");
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(db.track_count, 1);
    type("n");
    EXPECT_EQ(record.quits, 0);
    EXPECT_EQ(db.track_count, 1);
    EXPECT_EQ(key_ring_count(), 0);
}

TEST_F(CommandLoop, ClearAllAsksAndEmptiesTheDesign) {
    ASSERT_TRUE(append_pad(100, 100, 1));
    shifted("F3");
    EXPECT_EQ(shell.design_modified, 1);
    type("y");
    type("n");
    EXPECT_EQ(db.pad_count, 1);
    shifted("F3");
    type("y");
    type("y");
    EXPECT_EQ(db.pad_count, 0);
    EXPECT_EQ(record.quits, 0);  // Clear All stays in the loop
}

TEST_F(CommandLoop, EditorFilterPassesOnlyTheEditorsKeys) {
    const struct {
        uint8_t editor;
        uint8_t key;
        bool taken;
    } cases[] = {
        {EDITOR_TRACK, 'L', true},  {EDITOR_TRACK, 'l', true},     {EDITOR_TRACK, 'v', false},
        {EDITOR_TRACK, 'A', false}, {EDITOR_PAD, 'v', true},       {EDITOR_PAD, 's', false},
        {EDITOR_TEXT, 't', true},   {EDITOR_SYMBOL, 'w', false},   {EDITOR_BLOCK, '8', true},
        {EDITOR_BLOCK, 0x00, true}, {EDITOR_BLOCK, KEY_SHIFT_F6, true}, {EDITOR_FILING, 'M', true},
        {EDITOR_FILING, 'e', false}, {EDITOR_LIBRARY, 'U', true},  {9, 'e', true},
        {EDITOR_PAD, 'Z', true},    {EDITOR_PAD, KEY_ESC, true},   {EDITOR_TEXT, 'W', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor_takes_key(c.editor, c.key), c.taken) << int(c.editor) << " " << int(c.key);
    cursor_at(100, 100);
    EXPECT_TRUE(editor_takes_key(EDITOR_PAD, KEY_RETURN));
    EXPECT_TRUE(editor_takes_key(EDITOR_BLOCK, KEY_RETURN));
    cursor_at(100, 8161);
    EXPECT_FALSE(editor_takes_key(EDITOR_FILING, KEY_RETURN));
    EXPECT_TRUE(editor_takes_key(EDITOR_BLOCK, KEY_RETURN));
}

TEST_F(CommandLoop, HTogglesTheBendSideOnlyInTheTrackEditor) {
    type("h");
    EXPECT_EQ(flag(DISPLAY_FLAG_BEND), 0);
    cursor_at(2000, 2000);
    tap("F2");
    type("h");
    EXPECT_EQ(flag(DISPLAY_FLAG_BEND), 1);
}

TEST_F(CommandLoop, ScrollLockShowsAndHidesTheMenuButtonsUnlessAMenuRuns) {
    tap("ScrollLock");
    EXPECT_EQ(ui.menu_manager_state & MENU_BUTTONS_SHOWN, MENU_BUTTONS_SHOWN);
    tap("ScrollLock");
    EXPECT_EQ(ui.menu_manager_state & MENU_BUTTONS_SHOWN, 0);
}

// Entries plugged into the function-key table: a block mode that reads its
// commands through the loop, and a settings screen that counts its runs.
std::vector<uint8_t> block_keys;
int screen_runs = 0;
void test_block_mode() {
    shell.active_editor = EDITOR_BLOCK;
    shell.last_item_kind = 5;
    for (;;) {
        const uint8_t key = read_command();
        block_keys.push_back(key);
        if (key == KEY_ESC) break;
    }
    shell.active_editor = EDITOR_NONE;
}
void test_screen() { ++screen_runs; }

class PluggedEntries : public CommandLoop {
protected:
    void configure() override {
        block_keys.clear();
        screen_runs = 0;
        saved_f10 = function_key_entries[KEY_F10];
        saved_shift_f1 = function_key_entries[KEY_SHIFT_F1];
        saved_shift_f2 = function_key_entries[KEY_SHIFT_F2];
        function_key_entries[KEY_F10] = test_block_mode;
        function_key_entries[KEY_SHIFT_F1] = test_screen;
        function_key_entries[KEY_SHIFT_F2] = test_screen;
    }
    void TearDown() override {
        function_key_entries[KEY_F10] = saved_f10;
        function_key_entries[KEY_SHIFT_F1] = saved_shift_f1;
        function_key_entries[KEY_SHIFT_F2] = saved_shift_f2;
        CommandLoop::TearDown();
    }
    ShellEntry saved_f10 = nullptr, saved_shift_f1 = nullptr, saved_shift_f2 = nullptr;
};

TEST_F(PluggedEntries, BlockModeReceivesEveryKeyThatNoGlobalRowTakes) {
    cursor_at(2000, 2000);
    tap("F10");
    ASSERT_EQ(shell.active_editor, EDITOR_BLOCK);
    cursor_at(9000, 2000);  // Return needs no cursor test in block mode
    type("8h-");
    tap("Return");
    type("1");  // a zoom key, outside the design area: dropped, not passed on
    tap("Backspace");
    const std::vector<uint8_t> expected = {'8', 'h', '-', KEY_RETURN, KEY_BACKSPACE};
    EXPECT_EQ(block_keys, expected);
    EXPECT_EQ(view.zoom_shift, 6);
}

TEST_F(PluggedEntries, ShiftF2InBlockModeAsksFirst) {
    cursor_at(2000, 2000);
    tap("F10");
    shifted("F2");
    type("n");  // block mode goes on, the key is forgotten
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
    EXPECT_EQ(screen_runs, 0);
    EXPECT_TRUE(block_keys.empty());
    shifted("F2");
    type("y");  // block mode leaves, then the screen runs at the top level
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
    EXPECT_EQ(block_keys, std::vector<uint8_t>{KEY_ESC});
    EXPECT_EQ(screen_runs, 1);
    // Return at the top level starts block mode again (kind 5).
    tap("Return");
    EXPECT_EQ(shell.active_editor, EDITOR_BLOCK);
}

TEST_F(PluggedEntries, SettingsScreensRunInsideAnEditorWhichKeepsItsTrack) {
    cursor_at(2000, 2000);
    tap("F2");
    shifted("F1");
    shifted("F2");
    EXPECT_EQ(screen_runs, 2);
    EXPECT_EQ(shell.active_editor, EDITOR_TRACK);
    cursor_at(2400, 2000);
    tap("Return");
    EXPECT_EQ(track_entry(1).count(), 2);
    // At the top level, outside the design area too.
    tap("Esc");
    cursor_at(-50, -50);
    shifted("F1");
    EXPECT_EQ(screen_runs, 3);
}

// Commands go by the Shift key alone: Caps Lock changes nothing.
TEST_F(CommandLoop, CapsLockLeavesTheCommandLettersAlone) {
    tap("CapsLock");
    type("i");
    EXPECT_EQ(flag(DISPLAY_FLAG_MM), 1);
    type("I");  // no command at the top level
    EXPECT_EQ(flag(DISPLAY_FLAG_MM), 1);
    type("R");
    EXPECT_EQ(flag(DISPLAY_FLAG_RELATIVE), 1);
}

// While no key waits, the idle step lets the machine sleep until the next
// event: ten virtual minutes cost next to no host time (a loop that spun
// would pay for some 600 million interrupt windows).
TEST_F(CommandLoop, IdleStepWaitsAtTheMachinesWindows) {
    platform.has_mouse = 1;
    cursor_at(2000, 2000);
    tap("F2");  // in an editor, and at the top level below
    for (uint8_t editor : {EDITOR_TRACK, EDITOR_NONE}) {
        const uint64_t passes = record.passes;
        const auto t0 = std::chrono::steady_clock::now();
        runner.run_for(600000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(seconds, 5.0) << int(editor);
        EXPECT_EQ(record.passes, passes);  // still waiting in the same pass
        EXPECT_EQ(shell.active_editor, editor);
        tap("Esc");
    }
}

// Long sessions: the loop is a trampoline, so neither the top level nor
// the editors grow the stack, however many commands run.  The frames of
// the passes seen in the first rounds (each way into the editor, the top
// level, Clear All) stay the only ones to the end.
TEST_F(CommandLoop, HundredThousandCommandsLeaveTheStackDepthUnchanged) {
    settings.user_defaults.angle_mode = ANGLE_MULTI;
    uint64_t commands = 0;
    // Per round: F2 (new track), Return, a global key in the editor,
    // Return, another, Esc; then global keys at the top level, Return (New
    // Track again by the kind entered last), F1 inside the editor (it
    // leaves, and Edit Track enters it again), Esc.
    const char* round[] = {"F2", "Return", "x", "Return", "i", "Esc", "x", "i", "Return", "F1", "Esc", "i"};
    auto clear_all = [&] {
        shifted("F3");
        type("y");
        type("y");
        commands += 3;
    };
    LoopRecord warm{};
    for (int rounds = 1; commands < 100000; ++rounds) {
        for (const char* k : round) {
            ASSERT_TRUE(runner.tap(k));
            ++commands;
        }
        if (rounds % 50 != 0) continue;
        settle();
        ASSERT_EQ(shell.active_editor, EDITOR_NONE);
        // Keep the design from filling up.
        if (rounds == 100 || db.track_count > 1000) clear_all();
        if (rounds == 100) warm = record;
    }
    settle();
    EXPECT_GE(record.passes, 100000u);
    for (int e : {EDITOR_NONE, EDITOR_TRACK}) {
        EXPECT_NE(warm.lowest_frame[e], 0u) << e;
        EXPECT_EQ(record.lowest_frame[e], warm.lowest_frame[e]) << e;
        EXPECT_EQ(record.highest_frame[e], warm.highest_frame[e]) << e;
    }
    EXPECT_EQ(record.lowest_frame[EDITOR_NONE], record.highest_frame[EDITOR_NONE]);
    EXPECT_EQ(shell.active_editor, EDITOR_NONE);
}

} // namespace
} // namespace loop_test
