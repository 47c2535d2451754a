// The main menu and the start of a design mode: the mode flags, the file
// masks, the default layers of new items, the layer display, the start
// view, the design and library names, then the user-defaults file.
#include "display/display.h"
#include "editors/item_defaults.h"
#include "filing/filing.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/text_screens.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t MENU_ITEM_COUNT = 5;
constexpr uint8_t MENU_EXIT = 5;
constexpr char START_DESIGN_NAME[] = "NEWBOARD";
// Bit 6: the design border is shown; bit 0 is set as well.
constexpr uint8_t START_DISPLAY_FLAGS = 0x41;
constexpr uint8_t LAYER_1_SEGMENT = 0x10;
constexpr uint8_t TEXT_LAYER_BIT_0 = 0x80;

const char* const MENU_ITEMS[MENU_ITEM_COUNT] = {
    ". Design layout.$", ". Design schematic.$", ". Create layout symbol.$",
    ". Create schematic symbol.$", ". Exit to DOS.$",
};

void show_menu_screen() {
    clear_text_screen();
    print_boxed_title({5, 31}, "VORTEL - MAINMENU$");
    TextPosition at{10, 27};
    uint8_t digit = '1';
    for (const char* item : MENU_ITEMS) print_numbered_item(at, digit, item);
    print_string_at({19, 27}, "Enter function number :$");
}

// The item a key chooses (1 to 5): the digit keys and F1 to F5, whose
// codes are also the scan codes of the digit keys typed before start-up.
uint8_t menu_choice(uint8_t key) {
    if (key >= '1' && key < '1' + MENU_ITEM_COUNT) return uint8_t(key - '0');
    if (key >= KEY_F1 && key <= KEY_F5) return uint8_t(key - KEY_F1 + 1);
    return 0;
}

}  // namespace

void start_design_mode(DesignMode mode) {
    const bool schematic = mode == MODE_SCHEMATIC || mode == MODE_SCHEMATIC_SYMBOL;
    const bool symbol = mode == MODE_LAYOUT_SYMBOL || mode == MODE_SCHEMATIC_SYMBOL;

    item_defaults.default_segment_layer = LAYER_1_SEGMENT;
    item_defaults.pad_default_x_bits = 0;
    item_defaults.text_default_x_bits = 0;
    item_defaults.text_default_y_bit = TEXT_LAYER_BIT_0;
    item_defaults.last_symbol_layer_bits = 0;

    shell.schematic_mode = schematic ? 1 : 0;
    set_file_masks(schematic);
    shell.design_kind_letter = schematic ? 'S' : 'P';
    shell.symbol_creation_mode = symbol ? 1 : 0;
    if (symbol) item_defaults.default_segment_layer = 0;
    if (mode == MODE_SCHEMATIC_SYMBOL) item_defaults.text_default_y_bit = 0;

    static constexpr uint8_t LAYER_DISPLAY_START[10] = {3, 1, 0, 0, 0, 0, 0, 0, 0, 3};
    for (int layer = 0; layer < 10; ++layer) settings.layer_display[layer] = LAYER_DISPLAY_START[layer];
    if (mode == MODE_LAYOUT) settings.layer_display[8] = 2;

    arm_backup_timer(settings.user_defaults.backup_minutes);
    apply_library_extension();
    settings.user_defaults.display_flags = START_DISPLAY_FLAGS;

    const DisplayParams& p = display_params;
    view.zoom_shift = p.start_zoom_shift;
    cursor.cursor_screen_x = p.start_cursor_screen_x;
    cursor.cursor_screen_y = p.start_cursor_screen_y;
    view.view_origin_x = p.start_view_origin_x;
    view.view_origin_y = p.start_view_origin_y;
    cursor.cursor_x = 4096;
    cursor.cursor_y = 4096;

    set_graphics_mode();
    redraw_all();
    update_status_line();
    set_design_file_name(START_DESIGN_NAME);
    settings.user_defaults.snap_mode = SNAP_GRID;
    apply_design_extension();
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    load_user_defaults();
}

void run_main_menu() {
    // The top level of the command loop returns here when Quit has been
    // accepted, with the design empty.
    for (;;) {
        show_menu_screen();
        uint8_t choice = 0;
        while ((choice = menu_choice(wait_key())) == 0) beep();
        if (choice == MENU_EXIT) exit_to_dos();
        start_design_mode(DesignMode(choice));
        shell.active_editor = 0;
        read_command();
    }
}
