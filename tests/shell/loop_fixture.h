// The command loop and the track editor driven headless: the program
// enters the loop at the top level in a design mode's view, keys come
// through the emulated keyboard, and the tests read the design, the
// settings and the message row.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "block/block.h"
#include "database/database.h"
#include "database/search.h"
#include "display/display.h"
#include "editors/item_defaults.h"
#include "editors/track_editor.h"
#include "host/headless.h"
#include "host/screen.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "ui/menu.h"
#include "ui/ui.h"

namespace loop_test {

// What the program saw: passes of the loop and accepted Quits.
struct LoopRecord {
    int quits = 0;
    uint64_t passes = 0;
    // Frame addresses of the pass observer, per active_editor.
    uintptr_t lowest_frame[8] = {};
    uintptr_t highest_frame[8] = {};
    // The message row at each pass (when recording).
    bool record_messages = false;
    std::vector<std::string> message_rows;
};
inline LoopRecord record;

[[gnu::noinline]] inline void observe_pass() {
    const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uint8_t e = shell.active_editor < 8 ? shell.active_editor : 7;
    ++record.passes;
    if (record.lowest_frame[e] == 0 || frame < record.lowest_frame[e]) record.lowest_frame[e] = frame;
    if (frame > record.highest_frame[e]) record.highest_frame[e] = frame;
    if (record.record_messages) record.message_rows.push_back(host::screen_text_rows()[MESSAGE_ROW]);
}

// The program: the start-up a design mode needs, the view of the main
// menu (zoom 6, cursor at 4096, 4096), then the loop at the top level.
// Each accepted Quit is counted and the loop is entered again.
inline void loop_program() {
    install_interrupt_vectors();
    set_graphics_mode();
    cursor.cursor_max_x = int16_t(display_params.screen_width - 1);
    cursor.cursor_max_y = int16_t(display.drawing_height - 1);
    view.zoom_shift = 6;
    cursor.cursor_x = 4096;
    cursor.cursor_y = 4096;
    centre_view_on_cursor();
    update_status_line();
    for (;;) {
        read_command();
        ++record.quits;
    }
}

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_platform();
        reset_display_state();
        reset_settings();
        reset_ui_state();
        reset_menu_state();
        reset_design_database();
        reset_search_state();
        shell = ShellState{};
        block = BlockState{};
        item_defaults = ItemDefaults{};
        track_editor = TrackEditorState{};
        render = RenderState{};
        view = ViewTransform{};
        cursor = EditingCursor{};
        record = LoopRecord{};
        // The menu buttons stay hidden unless a test shows them.
        ui.menu_manager_state = 0;
        command_pass_observer = observe_pass;
        configure();
        runner.start(loop_program, pc::MachineConfig{});
        settle();
    }
    void TearDown() override { command_pass_observer = nullptr; }

    // Settings a test wants before the program starts.
    virtual void configure() {}

    void settle() { ASSERT_TRUE(runner.run_until_idle()); }
    void tap(const char* key) {
        ASSERT_TRUE(runner.tap(key)) << key;
        settle();
    }
    void type(const char* text) {
        ASSERT_TRUE(runner.type(text)) << text;
        settle();
    }
    void shifted(const char* key) {
        runner.press("LShift");
        runner.tap(key);
        runner.release("LShift");
        settle();
    }
    // The design cursor moved straight to a position, as the cursor keys
    // or the mouse would leave it.
    void cursor_at(int16_t x, int16_t y) {
        cursor.cursor_x = x;
        cursor.cursor_y = y;
    }
    std::string message_row() const { return runner.text_rows()[MESSAGE_ROW]; }
    bool message_shown(uint8_t n) const {
        const std::string text(message_table[n - 1].text, MESSAGE_TEXT_SIZE);
        const std::string row = message_row();
        return row.compare(0, text.find_last_not_of(' ') + 1, text, 0, text.find_last_not_of(' ') + 1) ==
               0;
    }

    struct P {
        int x, y;
        uint8_t attribute;
    };
    std::vector<P> points(uint16_t track) const {
        std::vector<P> v;
        TrackIndexEntry e = track_entry(track);
        for (unsigned i = 0; i < e.count(); ++i) {
            TrackPoint p = track_point(e, i);
            v.push_back({p.x(), p.y(), p.attribute()});
        }
        return v;
    }
    std::vector<std::pair<int, int>> xy(uint16_t track) const {
        std::vector<std::pair<int, int>> v;
        for (const P& p : points(track)) v.push_back({p.x, p.y});
        return v;
    }

    host::Runner runner;
};

} // namespace loop_test
