// The menu manager driven as the user drives it: the mouse moves the
// cursor onto a button and through the rows, Return and Esc choose and
// leave; the codes pushed are read back from the key ring.
#include <string>
#include <vector>

#include "render/render.h"
#include "ui/menu.h"
#include "ui/ui_fixture.h"
#include "support/ega_planes.h"

namespace {

// Cursor positions on the three buttons.
constexpr int16_t FUNCTIONS_X = 160, MODE_X = 320, VIEW_X = 480, BUTTON_Y = 330;

class MenuManagerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        reset_menu_state();
        view = ViewTransform{};
        cursor = EditingCursor{};
        cursor.cursor_max_x = 639;
        cursor.cursor_max_y = 335;
        settings.user_defaults.cursor_size = 5;
        // Speed 2: after the first mickey of a motion every mickey is a
        // pixel, so a motion of n + 1 mickeys moves n pixels.
        settings.user_defaults.pointer_speed = 2;
        platform.has_mouse = 1;
        pc::mouse.reset();
        show_menu_buttons();
    }

    // The cursor at a screen position; design units equal pixels at zoom 0
    // with the view origin at (origin_x, 0).
    void put_cursor(int16_t x, int16_t y, int16_t origin_x = 0) {
        view.view_origin_x = origin_x;
        cursor.cursor_screen_x = x;
        cursor.cursor_screen_y = y;
        cursor.cursor_x = int16_t(x + origin_x);
        cursor.cursor_y = y;
    }

    // A mouse motion of the cursor by (dx, dy) pixels, dy upwards.
    void move(int dx, int dy) {
        const int mx = dx == 0 ? 0 : (dx > 0 ? dx + 1 : dx - 1);
        const int my = dy == 0 ? 0 : (dy > 0 ? -(dy + 1) : -(dy - 1));
        fe->at(at, pc::VirtualFrontEnd::Event::MouseMove, mx, my);
        at += gap;
    }
    // Down to row r of a pop-up from row 1.
    void to_row(int r) { move(0, -14 * (r - 1)); }
    // Long enough for a warning's 10 ticks to pass.
    void after_warning() { at += 700 * MS; }

    static std::vector<uint8_t> pushed() {
        std::vector<uint8_t> codes;
        while (peek_key()) codes.push_back(get_key());
        return codes;
    }
};

struct RowCase {
    uint8_t editor;  // active_editor
    int16_t button_x;
    uint8_t row;
    bool point;      // a point is picked first
    std::vector<uint8_t> read;
};

}  // namespace

TEST_F(MenuManagerTest, EveryDirectAndPointRowPushesItsCode) {
    std::vector<RowCase> cases;
    const uint8_t fkeys[] = {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, 0, KEY_F10,
                             0, KEY_SHIFT_F1, KEY_SHIFT_F2, KEY_SHIFT_F3, KEY_SHIFT_F4, KEY_SHIFT_F10};
    for (uint8_t r = 1; r <= 16; ++r)
        if (fkeys[r - 1]) cases.push_back({0, FUNCTIONS_X, r, r <= 10, {fkeys[r - 1]}});
    struct Mode {
        uint8_t editor;
        const char* codes;
        const char* points;  // 'p' for point rows
    };
    const Mode modes[] = {
        {1, "hbneacdLlwWrIfsZ", "...........p..p."},
        {2, "clw?rd", "....p."},
        {3, "tclswafrZ", ".......p."},
        {4, "tclafrZ", ".....p."},
        {5, "srcafdnbZL", "ppppp....."},
        {6, "slMdP", "....."},
        {7, "daseU", "....."},
    };
    for (const Mode& m : modes)
        for (uint8_t r = 1; m.codes[r - 1]; ++r)
            if (m.codes[r - 1] != '?')
                cases.push_back({m.editor, MODE_X, r, m.points[r - 1] == 'p', {uint8_t(m.codes[r - 1])}});
    const char* view_codes = "zupAgG?oHiRxBC";
    for (uint8_t r = 1; view_codes[r - 1]; ++r)
        if (view_codes[r - 1] != '?')
            cases.push_back({2, VIEW_X, r, r <= 3 || r == 8, {uint8_t(view_codes[r - 1])}});

    for (const RowCase& c : cases) {
        shell.active_editor = c.editor;
        put_cursor(c.button_x, BUTTON_Y);
        to_row(c.row);
        press("Return");
        if (c.point) {
            after_warning();
            press("Return");
        }
        poll_menu_bar();
        EXPECT_EQ(pushed(), c.read) << "editor " << int(c.editor) << " x " << c.button_x << " row "
                                    << int(c.row);
        EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN);
        run_until(at);
        at = fe->now + 20 * MS;
    }
}

TEST_F(MenuManagerTest, PointFirstRowCancelledPushesNothingAndConfirmedRunsAtThePoint) {
    put_cursor(FUNCTIONS_X, BUTTON_Y);
    to_row(2);
    press("Return");
    after_warning();
    press("Esc");
    poll_menu_bar();
    EXPECT_TRUE(pushed().empty());

    // Block mode's Shift: the point is chosen 40 pixels right of the row.
    at = fe->now + 20 * MS;
    shell.active_editor = 5;
    put_cursor(MODE_X, BUTTON_Y);
    press("Return");
    after_warning();
    move(40, -20);
    press("Return");
    poll_menu_bar();
    EXPECT_EQ(pushed(), (std::vector<uint8_t>{'s'}));
    EXPECT_EQ(cursor.cursor_screen_x, MODE_X + 40);
    EXPECT_EQ(cursor.cursor_screen_y, BUTTON_Y - 14 - 20);
    EXPECT_EQ(cursor.cursor_x, MODE_X + 40);
    EXPECT_EQ(cursor.cursor_y, BUTTON_Y - 14 - 20);
}

TEST_F(MenuManagerTest, PointOutsideTheDesignIsRefusedOtherKeysBeepAndAskAgain) {
    // Design x = screen x - 200: the functions menu's rows lie left of
    // the design area.
    put_cursor(FUNCTIONS_X, BUTTON_Y, -200);
    press("Return");  // Edit Track
    after_warning();
    press("Return");  // outside: message 71, an error
    snap_before_next_input();
    at += 4000 * MS;
    type("q");        // a beep, then message 70 again
    after_warning();
    move(100, 0);
    press("Return");
    poll_menu_bar();
    EXPECT_EQ(snapped_row(), "Point selected is out of range.");
    EXPECT_EQ(pushed(), (std::vector<uint8_t>{KEY_F1}));
    EXPECT_EQ(cursor.cursor_x, FUNCTIONS_X + 100 - 200);
    // The error beeps twice, the other key once.
    EXPECT_EQ(beeps(), 3);
}

TEST_F(MenuManagerTest, FilingAndLibraryRowsEnterTheirLoopAlsoWhenTheSubMenuIsLeft) {
    struct Case {
        uint8_t row;
        uint8_t kind;
        int sub_row;  // 0: Esc
        std::vector<uint8_t> read;
    };
    const Case cases[] = {
        {9, 'P', 2, {KEY_F9, 'l'}},
        {9, 'S', 4, {KEY_F9, 'd'}},
        {9, 'P', 0, {KEY_F9}},
        {11, 'P', 5, {KEY_SHIFT_F5, 'U'}},
        {11, 'S', 1, {KEY_SHIFT_F5, 'd'}},
        {11, 'S', 0, {KEY_SHIFT_F5}},
    };
    for (const Case& c : cases) {
        shell.design_kind_letter = c.kind;
        put_cursor(FUNCTIONS_X, BUTTON_Y);
        to_row(c.row);
        press("Return");
        // The sub-menu opens at the mode button's column, on row 1.
        if (c.sub_row) {
            to_row(c.sub_row);
            press("Return");
        } else {
            press("Esc");
        }
        poll_menu_bar();
        EXPECT_EQ(pushed(), c.read) << int(c.row) << " " << c.kind << " " << c.sub_row;
        EXPECT_EQ(shell.active_editor, 0);
        run_until(at);
        at = fe->now + 20 * MS;
    }
}

TEST_F(MenuManagerTest, PadVariantRowPushesTheLetterThenV) {
    shell.active_editor = 2;
    put_cursor(MODE_X, BUTTON_Y);
    to_row(4);
    press("Return");
    // The variant menu opens with the cursor one row lower, on row 5.
    move(0, 28);
    press("Return");
    poll_menu_bar();
    // The pad editor reads 'v' first and the letter second.
    EXPECT_EQ(pushed(), (std::vector<uint8_t>{'v', 'C'}));

    at = fe->now + 20 * MS;
    put_cursor(MODE_X, BUTTON_Y);
    to_row(4);
    press("Return");
    press("Esc");
    poll_menu_bar();
    EXPECT_TRUE(pushed().empty());
}

TEST_F(MenuManagerTest, WithCapsLockPushedLettersReadBackUnchanged) {
    caps_lock();
    shell.active_editor = 1;
    put_cursor(MODE_X, BUTTON_Y);
    to_row(8);  // All Layer, 'L'
    press("Return");
    poll_menu_bar();
    ASSERT_TRUE(peek_key());
    EXPECT_EQ(caps_lock_adjust(get_key()), 'L');
}

TEST_F(MenuManagerTest, SnapMenuSetsAnyModeInEveryEditor) {
    for (uint8_t editor : {uint8_t(3), uint8_t(5), uint8_t(0)}) {
        for (uint8_t r = 1; r <= 5; ++r) {
            shell.active_editor = editor;
            settings.user_defaults.snap_mode = r == 1 ? 2 : 1;
            put_cursor(VIEW_X, BUTTON_Y);
            to_row(7);
            press("Return");
            // From the parking point on the mode button, row 1.
            to_row(r);
            press("Return");
            poll_menu_bar();
            EXPECT_EQ(settings.user_defaults.snap_mode, r) << int(editor);
            EXPECT_TRUE(pushed().empty());
            run_until(at);
            at = fe->now + 20 * MS;
        }
    }
}

TEST_F(MenuManagerTest, ForegroundStepsTheColourSchemeAndTheMenuStaysOpen) {
    display.colour_scheme = 2;
    apply_colour_scheme();
    put_cursor(VIEW_X, BUTTON_Y);
    to_row(15);
    for (int i = 0; i < 4; ++i) press("Return");
    press("Esc");
    poll_menu_bar();
    EXPECT_EQ(display.colour_scheme, 1);  // 2, 3, 4, 0, 1
    EXPECT_EQ(beeps(), 4);
    EXPECT_TRUE(pushed().empty());
    EXPECT_EQ(pc::ega.attr[1], COLOUR_SCHEMES[1].palette_1);
}

TEST_F(MenuManagerTest, OtherKeysInAPopupShowMessage44AndTheMenuStays) {
    put_cursor(FUNCTIONS_X, BUTTON_Y);
    type("q");
    snap_before_next_input();
    at += 200 * MS;
    press("ScrollLock");  // read like any other key
    after_warning();
    to_row(14);
    press("Return");
    poll_menu_bar();
    EXPECT_EQ(snapped_row(), "Select function or leave menu manager.");
    EXPECT_EQ(pushed(), (std::vector<uint8_t>{KEY_SHIFT_F3}));
    EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN);
}

TEST_F(MenuManagerTest, CursorStaysInsideThePopupWhileItRuns) {
    struct Case {
        int16_t x;
        uint8_t editor;
        uint8_t rows;
        uint8_t column;
        int dx, dy;
        uint8_t row_chosen;
        std::vector<uint8_t> read;
    };
    const Case cases[] = {
        // Far down: the last row; far up: never above row 1.
        {FUNCTIONS_X, 0, 16, 11, -500, -500, 16, {KEY_SHIFT_F10}},
        {VIEW_X, 0, 15, 51, 500, -500, 15, {}},
        {MODE_X, 1, 16, 31, 500, 500, 1, {'h'}},
        {MODE_X, 7, 5, 31, -500, -500, 5, {'U'}},
    };
    for (const Case& c : cases) {
        shell.active_editor = c.editor;
        put_cursor(c.x, BUTTON_Y);
        move(c.dx, c.dy);
        press(c.row_chosen == 15 ? "Esc" : "Return");
        poll_menu_bar();
        EXPECT_EQ(pushed(), c.read) << c.x;
        // The cursor stays where the pop-up left it, inside its rows.
        const int16_t min_x = int16_t(8 * c.column), max_x = int16_t(8 * c.column + 143);
        const int16_t min_y = int16_t(322 - 14 * c.rows), max_y = 321;
        EXPECT_EQ(cursor.cursor_screen_x, c.dx < 0 ? min_x : max_x) << c.x;
        EXPECT_EQ(cursor.cursor_screen_y, c.dy < 0 ? min_y : max_y) << c.x;
        // The bounds are the whole drawing area again.
        EXPECT_EQ(cursor.cursor_min_x, 0);
        EXPECT_EQ(cursor.cursor_max_x, 639);
        EXPECT_EQ(cursor.cursor_min_y, 0);
        EXPECT_EQ(cursor.cursor_max_y, 335);
        run_until(at);
        at = fe->now + 20 * MS;
    }
}

TEST_F(MenuManagerTest, NothingHappensOffTheButtonsHiddenBusyOrWithoutAMenu) {
    const std::vector<uint8_t> screen = ega_plane_bytes(28000, 1);
    struct Case {
        int16_t x, y;
        uint8_t state, editor, cursor_size;
    };
    const Case cases[] = {
        {FUNCTIONS_X, 322, MENU_BUTTONS_SHOWN, 0, 5},      // below the button row
        {151, BUTTON_Y, MENU_BUTTONS_SHOWN, 0, 5},         // beside a button
        {168, 335, MENU_BUTTONS_SHOWN, 0, 5},
        {FUNCTIONS_X, BUTTON_Y, 0, 0, 5},                  // buttons hidden
        {FUNCTIONS_X, BUTTON_Y, 3, 0, 5},                  // busy
        {MODE_X, BUTTON_Y, MENU_BUTTONS_SHOWN, 0, 5},      // no editor
        {MODE_X, BUTTON_Y, MENU_BUTTONS_SHOWN, 5, CURSOR_BLOCK_BOX},  // dragging the block box
    };
    for (const Case& c : cases) {
        ui.menu_manager_state = c.state;
        shell.active_editor = c.editor;
        settings.user_defaults.cursor_size = c.cursor_size;
        put_cursor(c.x, c.y);
        poll_menu_bar();
        EXPECT_EQ(ui.menu_manager_state, c.state) << c.x;
        EXPECT_EQ(cursor.cursor_screen_y, c.y) << c.x;
        EXPECT_TRUE(pushed().empty());
        EXPECT_EQ(ega_plane_bytes(28000, 1), screen) << c.x;
    }
}

TEST_F(MenuManagerTest, ImpossibleEditorAtTheModeButtonIsAProgramFault) {
    shell.active_editor = 9;
    put_cursor(MODE_X, BUTTON_Y);
    snap_before_next_input();
    at += 300 * MS;
    press("Esc");
    poll_menu_bar();
    EXPECT_EQ(snapped_row(), "Program fault.");
    EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN);
}

TEST_F(MenuManagerTest, PopupLeavesTheScreenAsItFoundIt) {
    // The cursor is on the screen while the command loop polls.
    put_cursor(FUNCTIONS_X, BUTTON_Y);
    toggle_drawing_cursor();
    const std::vector<uint8_t> before = ega_plane_bytes(80 * 336);
    to_row(5);
    press("Esc");
    poll_menu_bar();
    // Take the cursor off where the pop-up left it and put it back where
    // it was: every byte of the drawing area is as before.
    toggle_drawing_cursor();
    put_cursor(FUNCTIONS_X, BUTTON_Y);
    toggle_drawing_cursor();
    const std::vector<uint8_t> after = ega_plane_bytes(80 * 336);
    EXPECT_EQ(after, before);
}

TEST_F(MenuManagerTest, ScrollLockDuringAPointPickBeepsAndLeavesTheButtons) {
    put_cursor(VIEW_X, BUTTON_Y);
    press("Return");  // Zoom, point first
    after_warning();
    press("ScrollLock");
    after_warning();
    press("Return");
    poll_menu_bar();
    EXPECT_EQ(pushed(), (std::vector<uint8_t>{'z'}));
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(ui.menu_manager_state, MENU_BUTTONS_SHOWN);
}

namespace {

// Takes the background colour of each pop-up row (its last cell's top
// right pixel, where neither text nor the cursor reaches) at given times.
struct RowColourSnoop : SnoopFrontEnd {
    uint8_t column = 0;
    std::vector<uint64_t> times;
    size_t next = 0;
    std::vector<std::vector<int>> seen;
    void poll_input() override {
        while (next < times.size() && now >= times[next]) {
            std::vector<int> colours;
            for (int r = 1; r <= 16; ++r) {
                const int x = 8 * (column + 17) + 7, y = 14 * r;
                int v = 0;
                for (int p = 0; p < 4; ++p) v |= ((pc::ega.plane(p)[y * 80 + x / 8] >> (7 - x % 8)) & 1) << p;
                colours.push_back(v);
            }
            seen.push_back(colours);
            ++next;
        }
        SnoopFrontEnd::poll_input();
    }
};

}  // namespace

TEST_F(MenuManagerTest, HighlightFollowsTheCursorFromRowToRow) {
    static RowColourSnoop rows;
    static_cast<SnoopFrontEnd&>(rows) = snoop;
    rows.column = 11;
    pc::set_front_end(&rows);
    fe = &rows;
    put_cursor(FUNCTIONS_X, BUTTON_Y);
    struct Step {
        int dy;  // pixels, upwards
        int row;
    };
    const Step steps[] = {{0, 1}, {-28, 3}, {-14 * 12, 15}, {14, 14}, {-100, 16}, {500, 1}};
    for (const Step& s : steps) {
        move(0, s.dy);
        rows.times.push_back(at);
        fe->at(at, pc::VirtualFrontEnd::Event::MouseMove, 0, 0);
        at += gap;
    }
    press("Esc");
    poll_menu_bar();
    pc::set_front_end(&snoop);
    static_cast<SnoopFrontEnd&>(snoop) = rows;
    fe = &snoop;
    ASSERT_EQ(rows.seen.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i)
        for (int r = 1; r <= 16; ++r)
            EXPECT_EQ(rows.seen[i][r - 1], r == steps[i].row ? 15 : 7) << "step " << i << " row " << r;
}
