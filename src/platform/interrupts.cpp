// Taking over and giving back the keyboard, break and critical-error
// interrupts, their handlers, and the mouse: the driver presence test and
// the buttons as keys.
#include "platform/platform.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/mouse.h"

namespace {

constexpr uint8_t INT_KEYBOARD = 0x09;
constexpr uint8_t INT_CTRL_BREAK = 0x1B;
constexpr uint8_t INT_DOS_BREAK = 0x23;
constexpr uint8_t INT_CRITICAL_ERROR = 0x24;
constexpr uint8_t INT_MOUSE = 0x33;
constexpr uint8_t INT_MOUSE_TALLY_FIRST = 0x34;
constexpr int MOUSE_TALLY_VECTORS = 12;  // 34h..3Fh

// BIOS data area.
constexpr int BDA_EQUIPMENT = 0x10;
constexpr int BDA_PRINTER_TIMEOUTS = 0x78;
constexpr int PRINTER_PORTS = 4;
constexpr uint8_t PRINTER_TIMEOUT = 8;
constexpr uint8_t EQUIPMENT_VIDEO_BIT4 = 0x10;
constexpr uint8_t EQUIPMENT_VIDEO_BIT5 = 0x20;  // 80 x 25 colour

constexpr uint16_t MOUSE_LEFT = 0, MOUSE_RIGHT = 1, MOUSE_MIDDLE = 2;

}  // namespace

void ignore_interrupt() {}

void critical_error_handler() { pc::dos.critical_error_fail_to_caller(); }

void install_interrupt_vectors() {
    pc::cpu.cli();
    platform.saved_int9 = pc::cpu.get_vector(INT_KEYBOARD);
    platform.saved_int1b = pc::cpu.get_vector(INT_CTRL_BREAK);
    platform.saved_int24 = pc::cpu.get_vector(INT_CRITICAL_ERROR);

    const pc::FarPtr ignore = pc::cpu.register_handler(ignore_interrupt);
    pc::cpu.set_vector(INT_KEYBOARD, pc::cpu.register_handler(key_interrupt_handler));
    pc::cpu.set_vector(INT_CTRL_BREAK, ignore);
    pc::cpu.set_vector(INT_DOS_BREAK, ignore);
    pc::cpu.set_vector(INT_CRITICAL_ERROR, pc::cpu.register_handler(critical_error_handler));

    install_upper_font_vector();

    for (int i = 0; i < PRINTER_PORTS; ++i) pc::bda.bytes[BDA_PRINTER_TIMEOUTS + i] = PRINTER_TIMEOUT;
    uint8_t& equipment = pc::bda.bytes[BDA_EQUIPMENT];
    equipment = uint8_t((equipment & ~EQUIPMENT_VIDEO_BIT4) | EQUIPMENT_VIDEO_BIT5);
    pc::cpu.sti();
}

void restore_interrupt_vectors() {
    pc::cpu.cli();
    pc::cpu.set_vector(INT_KEYBOARD, platform.saved_int9);
    pc::cpu.set_vector(INT_CTRL_BREAK, platform.saved_int1b);
    pc::cpu.set_vector(INT_CRITICAL_ERROR, platform.saved_int24);
    restore_upper_font_vector();
    pc::cpu.sti();
}

bool is_mouse_vector_default() {
    // Tally the vectors 34h..3Fh: distinct pairs in vector order, each with
    // its count.  The table is this test's own memory.
    struct TallyEntry {
        pc::FarPtr vector;
        uint8_t count;
    };
    TallyEntry tally[MOUSE_TALLY_VECTORS];
    int entries = 0;
    for (int i = 0; i < MOUSE_TALLY_VECTORS; ++i) {
        const pc::FarPtr v = pc::cpu.get_vector(uint8_t(INT_MOUSE_TALLY_FIRST + i));
        int e = 0;
        while (e < entries && !(tally[e].vector == v)) ++e;
        if (e == entries) {
            tally[entries++] = TallyEntry{v, 1};
        } else {
            ++tally[e].count;
        }
    }
    int most = 0;  // earliest entry wins a tie
    for (int e = 1; e < entries; ++e) {
        if (tally[e].count > tally[most].count) most = e;
    }
    const pc::FarPtr mouse_vector = pc::cpu.get_vector(INT_MOUSE);
    // An empty mouse vector cannot lead to a driver either.
    return mouse_vector.is_null() || mouse_vector == tally[most].vector;
}

void poll_mouse_left_right() {
    if (pc::mouse.button_presses(MOUSE_RIGHT) != 0) push_key_front(KEY_ESC);
    if (pc::mouse.button_presses(MOUSE_LEFT) != 0) push_key_front(KEY_RETURN);
}

void poll_mouse_buttons() {
    if (platform.pointer_buttons != 2) {
        if (pc::mouse.button_presses(MOUSE_MIDDLE) != 0) push_key_front(KEY_MIDDLE_BUTTON);
    }
    poll_mouse_left_right();
}
