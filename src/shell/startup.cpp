// The program's life from DOS and back: the start-up steps in their order,
// the title wait on the timer interrupt, the retrace test, and the exit.
#include "block/block.h"
#include "database/database.h"
#include "database/search.h"
#include "display/display.h"
#include "editors/item_defaults.h"
#include "editors/track_editor.h"
#include "filing/filing.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/video.h"
#include "platform/platform.h"
#include "render/render.h"
#include "render/text.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "ui/menu.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t INT_TIMER = 0x08;
constexpr uint16_t DISPLAY_STATUS_PORT = 0x3DA;
constexpr uint8_t STATUS_VERTICAL_RETRACE = 0x08;
constexpr uint32_t RETRACE_TEST_READINGS = 65536;
constexpr int RETRACE_TEST_CHANGES = 3;
constexpr uint8_t TEXT_MODE_80X25 = 3;

// The program's data as it stands in the program image at load.
void load_program_data() {
    reset_design_database();
    reset_search_state();
    reset_platform();
    reset_display_state();
    view = ViewTransform{};
    cursor = EditingCursor{};
    render = RenderState{};
    reset_text_state();
    item_defaults = ItemDefaults{};
    track_editor = TrackEditorState{};
    block = BlockState{};
    reset_ui_state();
    reset_menu_state();
    reset_settings();
    reset_filing_state();
    shell = ShellState{};
}

// Keys typed before the keyboard handler was installed: out of the BIOS
// buffer, oldest first, each scan code pushed in front of the key ring, so
// they are read newest first.
void take_type_ahead() {
    while (pc::bios_keyboard.check()) push_key_front(pc::bios_keyboard.read().scan);
}

void test_mouse() {
    if (is_mouse_vector_default()) {
        platform.has_mouse = 0;
        return;
    }
    platform.has_mouse = pc::mouse.reset() != 0 ? 1 : 0;
}

void wait_for_title_ticks() {
    shell.title_wait_running = 1;
    while (shell.title_tick_count != TITLE_WAIT_OVER) pc::cpu.hlt();
    shell.title_wait_running = 0;
}

// Whether the display status port's retrace bit changes: three changes
// within 65536 readings after the first.
bool display_reports_retrace() {
    uint8_t last = pc::cpu.in(DISPLAY_STATUS_PORT) & STATUS_VERTICAL_RETRACE;
    int changes = 0;
    for (uint32_t i = 0; i < RETRACE_TEST_READINGS; ++i) {
        const uint8_t now = pc::cpu.in(DISPLAY_STATUS_PORT) & STATUS_VERTICAL_RETRACE;
        if (now != last && ++changes == RETRACE_TEST_CHANGES) return true;
        last = now;
    }
    return false;
}

}  // namespace


void start_program() {
    load_program_data();
    install_interrupt_vectors();
    take_type_ahead();
    pc::dos.set_verify(true);
    test_mouse();
    restore_screen_surface();
    cursor.cursor_max_x = int16_t(display_params.screen_width - 1);
    cursor.cursor_max_y = int16_t(display.drawing_height - 1);
    build_circle_tables_small();
    set_graphics_mode();
    show_title_screen();
    build_circle_tables();
    wait_for_title_ticks();
    if (display_reports_retrace()) {
        shell.build_flags |= BUILD_RETRACE_SYNC;
    } else {
        shell.build_flags &= uint16_t(~BUILD_RETRACE_SYNC);
    }
    run_main_menu();
}

void title_delay_handler() {
    pc::cpu.call_as_interrupt(shell.saved_int8);
    if (shell.title_wait_running && shell.title_tick_count != TITLE_WAIT_OVER) {
        if (++shell.title_tick_count == TITLE_DELAY_TICKS) shell.title_tick_count = TITLE_WAIT_OVER;
    }
}

void hook_title_timer() {
    pc::cpu.cli();
    shell.saved_int8 = pc::cpu.get_vector(INT_TIMER);
    pc::cpu.set_vector(INT_TIMER, pc::cpu.register_handler(title_delay_handler));
    pc::cpu.sti();
}

void exit_to_dos() {
    restore_graphics_font();
    restore_interrupt_vectors();
    pc::video_bios.set_mode(TEXT_MODE_80X25);
    pc::cpu.cli();
    pc::cpu.set_vector(INT_TIMER, shell.saved_int8);
    pc::cpu.sti();
    pc::dos.terminate(0);
}
