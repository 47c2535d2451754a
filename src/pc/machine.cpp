// Power-on reset of the whole emulated PC, the front-end hook and the
// virtual front end of unit tests and headless runs.
#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>

namespace pc {

namespace {

VirtualFrontEnd virtual_front_end;
FrontEnd* current_front_end = &virtual_front_end;

// Routines that return at once, at the addresses where the BIOS and DOS
// keep theirs.  Each is its own function so that each has its own address.
uint32_t iret_calls[5];
template <int N>
void iret_routine() { ++iret_calls[N]; }

// The mouse driver's INT 33h entry.  The services themselves are the
// MouseDriver calls; the vector only shows that a driver is resident.
void mouse_driver_entry() { cpu.window(); }

constexpr FarPtr BIOS_TIMER_ENTRY{0xFEA5, BIOS_CODE_SEGMENT};
constexpr FarPtr BIOS_KEYBOARD_ENTRY{0xE987, BIOS_CODE_SEGMENT};
constexpr FarPtr BIOS_DUMMY_IRET{0xFF53, BIOS_CODE_SEGMENT};
constexpr FarPtr DOS_BREAK_ENTRY{0x0130, DOS_CODE_SEGMENT};
constexpr FarPtr DOS_SPARE_3E{0x0148, DOS_CODE_SEGMENT};
constexpr FarPtr DOS_SPARE_3F{0x0160, DOS_CODE_SEGMENT};
constexpr FarPtr MOUSE_DRIVER_ENTRY{0x0010, 0x0D2F};

void install_vectors(const MachineConfig& config) {
    const FarPtr dummy = cpu.register_handler_at(&iret_routine<0>, BIOS_DUMMY_IRET);
    const FarPtr dos_break = cpu.register_handler_at(&iret_routine<1>, DOS_BREAK_ENTRY);
    const FarPtr spare_3e = cpu.register_handler_at(&iret_routine<2>, DOS_SPARE_3E);
    const FarPtr spare_3f = cpu.register_handler_at(&iret_routine<3>, DOS_SPARE_3F);
    const FarPtr timer = cpu.register_handler_at(&BiosClock::timer_handler, BIOS_TIMER_ENTRY);
    const FarPtr key = cpu.register_handler_at(&BiosKeyboard::interrupt_handler, BIOS_KEYBOARD_ENTRY);
    const FarPtr mouse_entry = cpu.register_handler_at(&mouse_driver_entry, MOUSE_DRIVER_ENTRY);

    for (FarPtr& v : cpu.ivt) v = dummy;
    cpu.ivt[0x08] = timer;
    cpu.ivt[0x09] = key;
    cpu.ivt[0x1B] = dummy;
    cpu.ivt[0x23] = dos_break;
    // 34h..3Dh keep the common dummy; two of the upper vectors are DOS's.
    cpu.ivt[0x3E] = spare_3e;
    cpu.ivt[0x3F] = spare_3f;
    cpu.ivt[0x33] = config.mouse_installed ? mouse_entry : dummy;
}

void init_bda() {
    // Equipment: 1 printer, 1 serial port, 2 floppies, 80 x 25 colour.
    const uint16_t equipment = 0x4261;
    bda.bytes[0x10] = static_cast<uint8_t>(equipment);
    bda.bytes[0x11] = static_cast<uint8_t>(equipment >> 8);
    bda.bytes[0x13] = 640 & 0xFF;  // memory size in KB
    bda.bytes[0x14] = 640 >> 8;
    bda.bytes[0x08] = 0x78;  // LPT1 at 378h
    bda.bytes[0x09] = 0x03;
    for (int i = 0x78; i <= 0x7B; ++i) bda.bytes[i] = 20;  // printer time-outs
    sync_clock_bda();
    sync_keyboard_bda();
}

} // namespace

void set_front_end(FrontEnd* f) {
    current_front_end = f ? f : &virtual_front_end;
    cpu.front_end_changed_(current_front_end->quantum_clock());
}

FrontEnd& front_end() { return *current_front_end; }

void VirtualFrontEnd::at(uint64_t at_ns, Event::Kind k, int a, int b) {
    if (event_count == MAX_EVENTS) {
        std::fprintf(stderr, "pc: VirtualFrontEnd event queue full (%d events)\n", MAX_EVENTS);
        std::abort();
    }
    // Keep the queue sorted by time; events at one time stay in order.
    int i = event_count;
    while (i > next_event && events[i - 1].at_ns > at_ns) {
        events[i] = events[i - 1];
        --i;
    }
    events[i] = Event{at_ns, k, a, b};
    ++event_count;
    cpu.input_queued();
}

uint64_t VirtualFrontEnd::quiet_until(uint64_t next_tick) {
    uint64_t t = next_tick;
    if (next_event < event_count && events[next_event].at_ns < t) t = events[next_event].at_ns;
    // Past the budget the slow path reports the hung run.
    if (budget_ns != ~0ull && budget_ns + 1 < t) t = budget_ns + 1;
    return t;
}

namespace {

void check_budget(const VirtualFrontEnd& v) {
    if (v.now <= v.budget_ns) return;
    std::fprintf(stderr,
                 "pc: virtual time budget exceeded (%.3f s): the program waits for "
                 "something that never comes\n",
                 double(v.budget_ns) / 1e9);
    std::abort();
}

} // namespace

void VirtualFrontEnd::spend(uint64_t ns) {
    now += ns;
    check_budget(*this);
}

void VirtualFrontEnd::idle(uint64_t deadline_ns) {
    uint64_t target = deadline_ns;
    if (next_event < event_count && events[next_event].at_ns < target)
        target = events[next_event].at_ns;
    if (target > now) now = target;
    check_budget(*this);
}

void VirtualFrontEnd::poll_input() {
    while (next_event < event_count && events[next_event].at_ns <= now) {
        const Event& e = events[next_event++];
        switch (e.kind) {
        case Event::KeyByte:
            keyboard.send(static_cast<uint8_t>(e.a));
            break;
        case Event::MouseMove:
            mouse.host_move(e.a, e.b);
            break;
        case Event::MouseButton:
            mouse.host_button(e.a, e.b != 0);
            break;
        }
    }
}

void VirtualFrontEnd::terminate(uint8_t code) {
    terminated = true;
    exit_code = code;
    std::fflush(nullptr);
    std::exit(code);
}

VirtualFrontEnd& reset_machine(const MachineConfig& config) {
    VirtualFrontEnd& v = virtual_front_end;
    v.now = 0;
    v.budget_ns = 3600ull * 1000000000ull;
    v.event_count = 0;
    v.next_event = 0;
    v.terminated = false;
    v.exit_code = 0;
    cpu.reset();
    set_front_end(&v);

    tick_timer = TickTimer{};
    bios_clock.count = config.start_ticks % TICKS_PER_DAY;
    bios_clock.midnight_flag = false;
    keyboard = KeyboardController{};
    bios_keyboard = BiosKeyboard{};
    mouse = MouseDriver{};
    mouse.installed = config.mouse_installed;
    speaker.reset();
    printer.reset();
    for (uint32_t& c : iret_calls) c = 0;

    bda = BiosDataArea{};
    install_vectors(config);
    adapter = config.adapter;
    reset_video(config);
    reset_dos(config);
    init_bda();
    return v;
}

} // namespace pc
