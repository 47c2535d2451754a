// The processor's interrupt flag and vector table, the interrupt
// controller's delivery at interrupt windows, the cost model and the I/O
// port bus.
#include "pc/cpu.h"

#include <cstdio>
#include <cstdlib>

#include "pc/machine.h"

namespace pc {

Cpu cpu;

namespace {

// Registered routines and data.  These tables survive reset_machine(): a
// routine or a data block keeps its far address for the whole run, so
// vectors saved before a reset still compare equal afterwards.
constexpr int MAX_HANDLERS = 256;
constexpr int MAX_DATA = 64;
constexpr int MAX_AREAS = 8;
constexpr uint16_t FIRST_HANDLER_OFFSET = 0x0100;
constexpr uint16_t HANDLER_STEP = 0x0010;

struct HandlerEntry {
    Handler h;
    FarPtr at;
};
struct DataEntry {
    const uint8_t* data;
    uint32_t size;
    uint32_t linear;
    FarPtr at;
};
// Allocation state of one segment's area: next free offset (handlers) or
// next free byte (data, 16-byte aligned, may run past 64 KB).
struct Area {
    uint16_t segment;
    uint32_t used;
};

struct Registry {
    HandlerEntry handlers[MAX_HANDLERS];
    int handler_count = 0;
    DataEntry data[MAX_DATA];
    int data_count = 0;
    Area code_areas[MAX_AREAS];
    int code_area_count = 0;
    Area data_areas[MAX_AREAS];
    int data_area_count = 0;
};
Registry registry;

[[noreturn]] void fatal(const char* what) {
    std::fprintf(stderr, "pc: %s\n", what);
    std::abort();
}

uint32_t linear_of(FarPtr p) { return uint32_t(p.segment) * 16u + p.offset; }

Area& area_for(Area* areas, int& count, uint16_t segment, uint32_t first) {
    for (int i = 0; i < count; ++i)
        if (areas[i].segment == segment) return areas[i];
    if (count == MAX_AREAS) fatal("too many segment areas");
    areas[count] = Area{segment, first};
    return areas[count++];
}

const HandlerEntry* find_handler(Handler h) {
    for (int i = 0; i < registry.handler_count; ++i)
        if (registry.handlers[i].h == h) return &registry.handlers[i];
    return nullptr;
}

bool address_taken(FarPtr p) {
    for (int i = 0; i < registry.handler_count; ++i)
        if (registry.handlers[i].at == p) return true;
    return false;
}

FarPtr add_handler(Handler h, FarPtr at) {
    if (registry.handler_count == MAX_HANDLERS) fatal("handler table full");
    registry.handlers[registry.handler_count++] = HandlerEntry{h, at};
    return at;
}

// Busy loops are cut into slices of this length with a window after each.
constexpr uint64_t BUSY_SLICE_NS = 1000000;

} // namespace

void Cpu::reset() {
    for (FarPtr& v : ivt) v = FarPtr{};
    interrupts_enabled = true;
    pending_ = 0;
    in_service_ = 0;
    idle_polls_ = 0;
    status_polled_ = false;
    deliveries = 0;
    quiet_until_ = 0;
}

void Cpu::cli() { interrupts_enabled = false; }

void Cpu::sti() {
    interrupts_enabled = true;
    poll_window();
}

bool Cpu::service_() {
    FrontEnd& fe = front_end();
    fe.poll_input();
    const uint8_t timer_bit = 1u << IRQ_TIMER;
    const uint8_t key_bit = 1u << IRQ_KEYBOARD;
    // Raise at most one due tick; a tick not yet delivered holds back the
    // next one, so overdue ticks arrive one per window.
    if (!(pending_ & timer_bit) && !(in_service_ & timer_bit) &&
        tick_timer.take_due_tick(fe.now_ns()))
        pending_ |= timer_bit;
    if (!(pending_ & key_bit) && !(in_service_ & key_bit) && keyboard.has_pending())
        pending_ |= key_bit;
    if (!interrupts_enabled) return false;
    // Timer before keyboard, one delivery per window.
    for (uint8_t irq = IRQ_TIMER; irq <= IRQ_KEYBOARD; ++irq) {
        const uint8_t bit = 1u << irq;
        if (!(pending_ & bit) || (in_service_ & bit)) continue;
        pending_ &= ~bit;
        in_service_ |= bit;
        ++deliveries;
        idle_polls_ = 0;
        if (irq == IRQ_KEYBOARD) keyboard.deliver_next();
        else tick_timer.last_raised_ns = fe.now_ns();  // late ticks are spaced from here
        call_as_interrupt(ivt[8 + irq]);
        in_service_ &= ~bit;
        return true;
    }
    return false;
}

void Cpu::slow_window_() {
    FrontEnd& fe = front_end();
    fe.spend_window_quantum();
    service_();
    if (quantum_clock_) quiet_until_ = fe.quiet_until(tick_timer.next_raise_ns());
}

void Cpu::poll_window() {
    const uint64_t before = deliveries;
    window_();
    if (deliveries != before) {
        idle_polls_ = 0;
        status_polled_ = false;
        return;
    }
    if (++idle_polls_ < IDLE_POLL_WINDOWS) return;
    idle_polls_ = 0;
    // The program waits: its printed bytes go out, its file operation is over.
    printer.flush_sinks();
    dos.program_waits();
    FrontEnd& fe = front_end();
    uint64_t deadline = next_tick_due_ns();
    // A loop that reads the display status waits for the retrace signal's
    // next edge; one that polls only the clock or the keyboard waits for
    // the next tick or input.
    if (status_polled_) {
        const uint64_t edge = next_retrace_edge_ns(fe.now_ns());
        if (edge < deadline) deadline = edge;
    }
    status_polled_ = false;
    fe.idle(deadline);
}

void Cpu::hlt() {
    interrupts_enabled = true;
    printer.flush_sinks();
    dos.program_waits();
    const uint64_t before = deliveries;
    for (;;) {
        window_();
        if (deliveries != before) return;
        FrontEnd& fe = front_end();
        uint64_t deadline = next_tick_due_ns();
        // A tick that is due but cannot be delivered (its handler runs)
        // must not stall virtual time.
        const uint64_t soonest = fe.now_ns() + WINDOW_QUANTUM_NS;
        if (deadline < soonest) deadline = soonest;
        fe.idle(deadline);
    }
}

FarPtr Cpu::register_handler(Handler h) { return register_handler_in(h, PROGRAM_CODE_SEGMENT); }

FarPtr Cpu::register_handler_in(Handler h, uint16_t segment) {
    if (const HandlerEntry* e = find_handler(h)) return e->at;
    Area& a = area_for(registry.code_areas, registry.code_area_count, segment, FIRST_HANDLER_OFFSET);
    FarPtr at;
    do {
        if (a.used > 0xFFFFu - HANDLER_STEP) fatal("code segment full");
        at = FarPtr{static_cast<uint16_t>(a.used), segment};
        a.used += HANDLER_STEP;
    } while (address_taken(at));
    return add_handler(h, at);
}

FarPtr Cpu::register_handler_at(Handler h, FarPtr at) {
    if (const HandlerEntry* e = find_handler(h)) return e->at;
    if (address_taken(at)) fatal("two routines at one address");
    return add_handler(h, at);
}

FarPtr Cpu::register_data(const uint8_t* data, uint32_t size) {
    return register_data_in(data, size, PROGRAM_DATA_SEGMENT);
}

FarPtr Cpu::register_data_in(const uint8_t* data, uint32_t size, uint16_t segment) {
    for (int i = 0; i < registry.data_count; ++i) {
        DataEntry& e = registry.data[i];
        if (e.data == data) return e.at;
    }
    if (registry.data_count == MAX_DATA) fatal("data table full");
    Area& a = area_for(registry.data_areas, registry.data_area_count, segment, 0);
    FarPtr at;
    if (a.used + size <= 0x10000u)
        at = FarPtr{static_cast<uint16_t>(a.used), segment};
    else
        at = FarPtr{0, static_cast<uint16_t>(segment + a.used / 16u)};
    a.used += (size + 15u) & ~15u;
    if (a.used == 0) a.used = 16;  // an empty block still gets its own address
    registry.data[registry.data_count++] = DataEntry{data, size, linear_of(at), at};
    return at;
}

const uint8_t* Cpu::resolve_data(FarPtr p) const {
    const uint32_t lin = linear_of(p);
    for (int i = 0; i < registry.data_count; ++i) {
        const DataEntry& e = registry.data[i];
        if (lin >= e.linear && lin - e.linear < e.size) return e.data + (lin - e.linear);
    }
    return nullptr;
}

Handler Cpu::resolve_handler(FarPtr p) const {
    for (int i = 0; i < registry.handler_count; ++i)
        if (registry.handlers[i].at == p) return registry.handlers[i].h;
    return nullptr;
}

void Cpu::call_as_interrupt(FarPtr p) {
    Handler h = resolve_handler(p);
    if (!h) return;
    const bool saved = interrupts_enabled;  // PUSHF
    interrupts_enabled = false;
    h();
    interrupts_enabled = saved;  // IRET
}

void Cpu::int_n(uint8_t n) { call_as_interrupt(ivt[n]); }

void Cpu::busy_loop(uint32_t iterations) {
    FrontEnd& fe = front_end();
    idle_polls_ = 0;
    service_();
    fe.busy_loop_begins();
    uint64_t left = uint64_t(iterations) * BUSY_LOOP_ITERATION_NS;
    if (!interrupts_enabled) {
        fe.spend(left);
        service_();
        return;
    }
    while (left > 0) {
        const uint64_t s = left < BUSY_SLICE_NS ? left : BUSY_SLICE_NS;
        fe.spend(s);
        left -= s;
        service_();
    }
}

uint8_t Cpu::in(uint16_t port) {
    if (port == 0x3BA || port == 0x3DA) {
        // Status reads are polled in loops (retrace waits).
        status_polled_ = true;
        poll_window();
        ega.reset_attr_flipflop();
        return read_display_status();
    }
    window();
    switch (port) {
    case 0x60:
        return keyboard.data_port;
    case 0x61:
        return speaker.read_port61();
    default:
        break;
    }
    if (port >= 0x3C0 && port <= 0x3CF && adapter == Adapter::Ega) return ega.read_port(port);
    return 0xFF;
}

void Cpu::out(uint16_t port, uint8_t value) {
    // Programming the EGA registers with the values they hold already shows
    // neither a wait nor work: a waiting loop that selects its drawing colour
    // on every pass still idles, and a run of such writes without polls is
    // no wait.  Any other write shows the program at work.
    if (port >= 0x3C4 && port <= 0x3CF && adapter == Adapter::Ega) {
        if (ega.write_port_changes_nothing(port, value)) window_();
        else window();
        ega.write_port(port, value);
        return;
    }
    window();
    port_write_(port, value);
}

void Cpu::outw(uint16_t port, uint16_t value) {
    const uint8_t low = uint8_t(value), high = uint8_t(value >> 8);
    const uint16_t next = uint16_t(port + 1);
    if ((port == 0x3C4 || port == 0x3CE) && adapter == Adapter::Ega) {
        // An index and the value of the register it selects.
        if (ega.write_pair_changes_nothing(port, low, high)) window_();
        else window();
        ega.write_port(port, low);
        ega.write_port(next, high);
        return;
    }
    window();
    port_write_(port, low);
    port_write_(next, high);
}

void Cpu::port_write_(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x20:  // end of interrupt: delivery ends with the handler
        return;
    case 0x42:
        speaker.write_port42(value);
        return;
    case 0x43:
        speaker.write_port43(value);
        return;
    case 0x61:
        speaker.write_port61(value);
        return;
    case 0x3D8:
        cga.mode_control = value;
        ++ega.generation;
        return;
    case 0x3D9:
        cga.colour_select = value;
        ++ega.generation;
        return;
    default:
        break;
    }
    if (port >= 0x3C0 && port <= 0x3CF && adapter == Adapter::Ega) ega.write_port(port, value);
}

void Cpu::raise_irq(Irq irq) { pending_ |= static_cast<uint8_t>(1u << irq); }

} // namespace pc
