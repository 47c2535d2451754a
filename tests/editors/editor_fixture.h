// The pad and text editors driven headless through the command loop: the
// program runs at the top level, keys come through the emulated keyboard,
// and the tests read the design, the defaults and the message row.
#pragma once
#include <string>

#include "editors/pad_editor.h"
#include "editors/text_editor.h"
#include "shell/loop_fixture.h"

namespace editor_test {

class EditorTest : public loop_test::LoopTest {
protected:
    void free_snap() { settings.user_defaults.snap_mode = SNAP_FREE; }
    void show_layer(uint8_t layer) { settings.layer_display[layer] = 4; }
    void mode(DesignMode m) {
        shell.schematic_mode = (m == MODE_SCHEMATIC || m == MODE_SCHEMATIC_SYMBOL) ? 1 : 0;
        shell.symbol_creation_mode = (m == MODE_LAYOUT_SYMBOL || m == MODE_SCHEMATIC_SYMBOL) ? 1 : 0;
    }
    // An error waits up to 80 ticks: let it end, then check its number.
    void expect_error(uint8_t n) {
        runner.run_for(5000);
        EXPECT_EQ(ui.last_error_number, n);
        ui.last_error_number = 0;
    }
    // Types the keys and returns the start of the message row while a
    // warning they caused is still shown.
    std::string type_and_peek(const char* text, size_t length) {
        runner.type(text);
        runner.run_for(200);
        return message_row().substr(0, length);
    }
    bool row_starts_with(const std::string& text) const { return message_row().compare(0, text.size(), text) == 0; }
};

} // namespace editor_test
