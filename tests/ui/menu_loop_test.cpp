// The menu manager inside the running command loop: Scroll Lock shows and
// hides the buttons, and a row chosen with the mouse runs its command as
// if its key had been typed.
#include <vector>

#include "shell/loop_fixture.h"
#include "support/ega_planes.h"

namespace {

class MenuLoop : public loop_test::LoopTest {
protected:
    void configure() override {
        ui.menu_manager_state = MENU_BUTTONS_SHOWN;
        platform.has_mouse = 1;
        // After the first mickey of a motion every mickey is a pixel.
        settings.user_defaults.pointer_speed = 2;
    }
    // The cursor by (dx, dy) pixels, dy upwards.
    void move(int dx, int dy) {
        const int mx = dx == 0 ? 0 : (dx > 0 ? dx + 1 : dx - 1);
        const int my = dy == 0 ? 0 : (dy > 0 ? -(dy + 1) : -(dy - 1));
        runner.mouse_move(mx, my);
        settle();
    }
    void move_to(int x, int y) { move(x - cursor.cursor_screen_x, y - cursor.cursor_screen_y); }
    static std::vector<uint8_t> top_rows() {
        return ega_plane_bytes(14 * 80);
    }
};

}  // namespace

TEST_F(MenuLoop, ScrollLockHidesAndShowsTheButtons) {
    // The cursor away from the top row, so that only the buttons differ.
    ASSERT_EQ(cursor.cursor_screen_y, 168);
    const std::vector<uint8_t> shown = top_rows();
    tap("ScrollLock");
    EXPECT_EQ(ui.menu_manager_state, 0);
    const std::vector<uint8_t> hidden = top_rows();
    EXPECT_NE(hidden, shown);
    // No button pixels of colour 7 are left at the mode button.
    int lit = 0;
    for (int y = 0; y < 13; ++y)
        for (int p = 0; p < 3; ++p) lit += pc::ega.plane(p)[y * 80 + 39] == 0xFF;
    EXPECT_LT(lit, 3 * 13);
    // With the buttons hidden the menu bar does nothing.
    move_to(320, 330);
    EXPECT_EQ(ui.menu_manager_state, 0);
    move_to(319, 168);
    tap("ScrollLock");
    EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN);
    EXPECT_EQ(top_rows(), shown);
    tap("ScrollLock");
    EXPECT_EQ(top_rows(), hidden);
}

TEST_F(MenuLoop, FunctionsRowStartsNewTrackAtThePointChosen) {
    move_to(160, 330);  // the menu opens at once
    EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN | MENU_PULL_DOWN_ACTIVE);
    move(0, -14);       // row 2, "New  Track"
    tap("Return");
    EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN | MENU_PULL_DOWN_ACTIVE);  // picking a point
    // Into the design area, and Return.
    move_to(300, 200);
    EXPECT_EQ(cursor.cursor_screen_x, 300);
    EXPECT_EQ(cursor.cursor_screen_y, 200);
    EXPECT_EQ(cursor.cursor_x, 300 * 64 + view.view_origin_x);
    EXPECT_EQ(cursor.cursor_y, 200 * 64 + view.view_origin_y);
    tap("Return");
    EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN);
    EXPECT_EQ(shell.active_editor, 1);
    ASSERT_EQ(db.track_index_used, 4);
    // The first point is the chosen point snapped to the grid.
    const auto points = xy(1);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].first, (300 * 64 + view.view_origin_x + 24) / 48 * 48);
    EXPECT_EQ(points[0].second, (200 * 64 + view.view_origin_y + 24) / 48 * 48);
}

TEST_F(MenuLoop, ViewRowZoomsAtThePointAndEscPushesNothing) {
    move_to(480, 330);
    tap("Esc");
    EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN);
    EXPECT_EQ(view.zoom_shift, 6);
    // The menu left the cursor on its first row; back on the button it
    // opens again.
    EXPECT_EQ(cursor.cursor_screen_y, 316);
    move(0, 14);
    tap("Return");  // Zoom, point first
    move_to(319, 168);
    tap("Return");
    EXPECT_EQ(view.zoom_shift, 5);
    EXPECT_EQ(shell.active_editor, 0);
}
