// The status line read back through the text dump: the readouts in inches
// and millimetres, absolute and relative, the mode fields, the change test,
// the item properties while grey + is held and the filing prompts.
#include <string>

#include "database/database.h"
#include "editors/item_defaults.h"
#include "render/render.h"
#include "ui/ui_fixture.h"

namespace {

class StatusLine : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        reset_design_database();
        item_defaults = ItemDefaults{};
        cursor = EditingCursor{};
        view = ViewTransform{};
        view.zoom_shift = 6;
        settings.user_defaults.snap_mode = SNAP_GRID;
        settings.user_defaults.angle_mode = ANGLE_45FIX;
        settings.user_defaults.display_flags = 0;
        ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    }
    std::string shown() {
        update_status_line();
        std::string row = message_row();
        row.resize(39, ' ');  // the dump leaves out trailing blanks
        return row;
    }
    void at(int16_t x, int16_t y) {
        cursor.cursor_x = x;
        cursor.cursor_y = y;
    }
    static std::string readout(const std::string& row) { return row.substr(0, 18); }
};

TEST_F(StatusLine, AbsoluteReadoutsInInchesAndMillimetres) {
    at(4096, 4096);
    EXPECT_EQ(shown(), "A  8.534,  8.534IN \x04 GRID \x04 45FIX \x04 Zm7");
    settings.user_defaults.display_flags = DISPLAY_FLAG_MM;
    EXPECT_EQ(readout(shown()), "A 216.75, 216.75MM");
    at(8160, 0);
    EXPECT_EQ(readout(shown()), "A 431.80,   0.00MM");
    settings.user_defaults.display_flags = 0;
    EXPECT_EQ(readout(shown()), "A 17.000,  0.000IN");
    struct Case {
        int16_t v;
        const char* inches;
        const char* mm;
    } cases[] = {{1, "  0.002", "   0.05"}, {480, "  1.000", "  25.40"}, {19, "  0.040", "   1.01"},
                 {4800, " 10.000", " 254.00"}, {189, "  0.394", "  10.00"}};
    for (const Case& c : cases) {
        at(c.v, 0);
        settings.user_defaults.display_flags = 0;
        EXPECT_EQ(shown().substr(1, 7), c.inches) << c.v;
        settings.user_defaults.display_flags = DISPLAY_FLAG_MM;
        EXPECT_EQ(shown().substr(1, 7), c.mm) << c.v;
    }
}

TEST_F(StatusLine, RelativeReadouts) {
    settings.user_defaults.display_flags = DISPLAY_FLAG_RELATIVE;
    shell.origin_x = 1000;
    shell.origin_y = 2000;
    at(952, 2000);
    EXPECT_EQ(readout(shown()), "R -0.100,  0.000IN");
    settings.user_defaults.display_flags = DISPLAY_FLAG_RELATIVE | DISPLAY_FLAG_MM;
    EXPECT_EQ(readout(shown()), "R  -2.54,   0.00MM");
    at(8160, 2480);
    EXPECT_EQ(readout(shown()), "R+378.88, +25.40MM");
    settings.user_defaults.display_flags = DISPLAY_FLAG_RELATIVE;
    EXPECT_EQ(readout(shown()), "R+14.917, +1.000IN");
}

TEST_F(StatusLine, OutsideTheDesignTheReadoutIsBlank) {
    settings.user_defaults.snap_mode = SNAP_QTR;
    settings.user_defaults.angle_mode = 7;
    view.zoom_shift = 0;
    for (auto [x, y] : {std::pair<int16_t, int16_t>{8161, 0}, {0, -1}, {-5, 100}, {100, 8161}}) {
        at(x, y);
        EXPECT_EQ(shown(), std::string(18, ' ') + " \x04 QTR  \x04 90FIX \x04 Zm1") << x << "," << y;
    }
}

TEST_F(StatusLine, EditorMarksAndTheChangeTest) {
    at(480, 480);
    shell.active_editor = 2;
    settings.user_defaults.snap_mode = SNAP_NEAR;
    settings.user_defaults.angle_mode = ANGLE_MULTI;
    view.zoom_shift = 2;
    EXPECT_EQ(shown().substr(18), " P NEAR P MULTI P Zm3");
    // Nothing changed: nothing is drawn, so text put on the row stays.
    set_text_cursor(MESSAGE_ROW, 0);
    put_char_cell('#', 7);
    EXPECT_EQ(shown()[0], '#');
    // A moved cursor redraws the whole row.
    at(481, 480);
    EXPECT_EQ(shown()[0], 'A');
    // A message forces the redraw.
    show_message(1);
    EXPECT_EQ(readout(shown()), "A  1.002,  1.000IN");
}

TEST_F(StatusLine, TrackPropertiesWhileGreyPlusIsHeld) {
    shell.active_editor = 1;
    ASSERT_TRUE(append_track(4));
    platform.grey_plus_held = 1;
    // Every cell is written: what the row showed before is gone.
    set_text_cursor(MESSAGE_ROW, 0);
    for (int i = 0; i < 39; i++) put_char_cell('#', 7);
    item_defaults.default_segment_layer = 0x90;
    item_defaults.default_width_code = 2;
    EXPECT_EQ(shown(), "Layer=9S,Width=3,Current=0,Total=0     ");
    current_track_point(0).set_attribute(track_attribute(4, 6));
    current_track_point(1).set_attribute(track_attribute(8, 1));
    current_track().set_count(2);
    db.current_count = 2;
    db.current_point_index = 0;
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    EXPECT_EQ(shown(), "Layer=4,Width=7,Current=1,Total=2      ");
    EXPECT_EQ(db.current_point_index, 1);
    // Releasing grey + brings the readout back.
    platform.grey_plus_held = 0;
    EXPECT_EQ(shown().substr(18, 3), " L ");
}

TEST_F(StatusLine, PadTextAndSymbolProperties) {
    platform.grey_plus_held = 1;
    shell.active_editor = 2;
    ASSERT_TRUE(append_pad(100, 100, 0));
    PadRecord pad = current_pad();
    pad.set_variant(3);
    pad.set_width_index(15);
    pad.set_mark_o(true);
    pad.set_mark_c(true);
    std::string row = shown();
    EXPECT_EQ(row.substr(0, 27), "Layer=ALL,Width=16,Variant=");
    EXPECT_EQ(row.substr(27, 2), "D(");
    EXPECT_EQ(row.substr(31, 5), ")[OC]");
    pad.set_copper_layer(5);
    pad.set_mark_c(false);
    pad.set_mark_o(false);
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    row = shown();
    EXPECT_EQ(row.substr(0, 23), "Layer=5,Width=16,Varian");
    EXPECT_EQ(row.substr(29), ")         ");

    shell.active_editor = 3;
    ASSERT_TRUE(append_text(100, 100, text_attribute(4, 3, false, 2), 4));
    current_text().set_layer(9);
    EXPECT_EQ(shown(), "Layer=9(Silk),Width=5,Size=3,Angle=3   ");

    shell.active_editor = 4;
    db.definition_count = 1;
    const char name[] = "RESISTOR    ";
    for (int i = 0; i < SYMBOL_NAME_LENGTH; i++) db.definition_table[0].name[i] = uint8_t(name[i]);
    ASSERT_TRUE(append_symbol(100, 100, 1, 2, 1));
    current_symbol().set_layer(3);
    EXPECT_EQ(shown(), "Layer=3,Angle=2,Name=RESISTOR          ");
    // A definition row outside the table (from a file) shows no name.
    current_symbol().set_definition(0);
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    EXPECT_EQ(shown(), "Layer=3,Angle=2,Name=                  ");
}

TEST_F(StatusLine, FilingAndLibraryPromptsOncePerChange) {
    shell.active_editor = 6;
    std::string row = shown();
    EXPECT_EQ(row.substr(0, 30), "Select filing system function.");
    EXPECT_NE(ui.status_line_cache.status_refresh_flag, STATUS_FORCE_REDRAW);
    set_text_cursor(MESSAGE_ROW, 0);
    put_char_cell('#', 7);
    EXPECT_EQ(shown()[0], '#');  // unchanged: not drawn again
    shell.active_editor = 7;
    EXPECT_EQ(shown().substr(0, 31), "Select library filing function.");
    // Block mode with grey + keeps what the row showed.
    shell.active_editor = 5;
    platform.grey_plus_held = 1;
    EXPECT_EQ(shown().substr(0, 31), "Select library filing function.");
}

} // namespace
