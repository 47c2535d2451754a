// The processor, the interrupt controller and the I/O port bus of the
// emulated PC.
//
// Interrupt model: hardware interrupts (IRQ 0 timer -> vector 8, IRQ 1
// keyboard -> vector 9) are raised by the devices and delivered only at
// interrupt windows: sti(), hlt(), busy_loop(), any port access and any
// call of a BIOS/DOS/mouse/printer service.  A window delivers nothing
// while interrupts are disabled.  While a handler of IRQ n runs, IRQ n is
// not delivered again (the controller waits for its end of interrupt), so
// handlers never nest on themselves.  Timer ticks are delivered one at a
// time, at most one tick per window, never several in one jump; ticks that
// fell due while interrupts were disabled follow one by one, spaced by
// TICK_CATCH_UP_NS (clock.h), so that every value of the count can be read.
// Registered routines and data keep their far addresses across
// reset_machine(); the tables have fixed capacities (a full table is a
// programming error and aborts with a message).
#pragma once
#include <cstdint>
#include "pc/keyboard.h"
#include "pc/types.h"

namespace pc {

// Virtual cost of one iteration of a counted busy loop (an AT-class PC).
inline constexpr uint64_t BUSY_LOOP_ITERATION_NS = 4000;
// Virtual cost of one interrupt window (service call, port access) in
// headless runs.
inline constexpr uint64_t WINDOW_QUANTUM_NS = 1000;
// Consecutive windows without a delivered interrupt after which a polling
// loop is taken to be waiting: pc then lets the front end sleep (window)
// or jump (headless) to the next event.
inline constexpr uint32_t IDLE_POLL_WINDOWS = 64;

enum Irq : uint8_t { IRQ_TIMER = 0, IRQ_KEYBOARD = 1 };

struct Cpu {
    FarPtr ivt[256];
    bool interrupts_enabled = true;

    // Interrupt flag.  sti() is an interrupt window of the polling kind
    // (a wait such as "repeat STI; CLI; test until ..." is a polling loop).
    void cli();
    void sti();
    // Wait until the next hardware interrupt has been delivered (enables
    // interrupts first, as STI; HLT does).  Sleeps in the window front end,
    // jumps virtual time headless.
    void hlt();
    // An interrupt window: delivers due hardware interrupts when enabled.
    // Every pc service calls it on entry.  It also ends a run of polling
    // windows (the program is doing something else).
    void window() {
        idle_polls_ = 0;
        status_polled_ = false;
        window_();
    }
    // A window that is part of a polling loop (clock reads, key checks,
    // status-port reads, STI): after IDLE_POLL_WINDOWS of them in a row,
    // with no interrupt delivered and no other window between them, the
    // program is taken to be waiting and the front end idles until the
    // next tick, retrace edge or input.
    void poll_window();

    // Interrupt vector table.
    FarPtr get_vector(uint8_t n) const { return ivt[n]; }
    void set_vector(uint8_t n, FarPtr p) { ivt[n] = p; }

    // Give a program routine a far address (stable for the run; the same
    // routine registered twice gets the same address).
    FarPtr register_handler(Handler h);
    // The same in a chosen code segment (BIOS and DOS routines).
    FarPtr register_handler_in(Handler h, uint16_t segment);
    // The same at a fixed address (the BIOS's own entry points).  A routine
    // already registered keeps its first address.
    FarPtr register_handler_at(Handler h, FarPtr at);
    // Give a block of program data a far address, so that a vector (font
    // vectors 1Fh, 43h) can point at it.
    FarPtr register_data(const uint8_t* data, uint32_t size);
    // The same in a chosen segment area (ROM_FONT_SEGMENT for ROM tables).
    FarPtr register_data_in(const uint8_t* data, uint32_t size, uint16_t segment);
    // The data a far pointer points at, or nullptr when it points at no
    // registered data.  Offsets inside a registered block resolve too.
    const uint8_t* resolve_data(FarPtr p) const;
    // The routine a far pointer points at, or nullptr.
    Handler resolve_handler(FarPtr p) const;

    // Call the routine behind a far pointer as an interrupt handler
    // (PUSHF; CALL FAR): interrupts are disabled during the call and the
    // flag is restored afterwards, unless the handler changed it and
    // returned with IRET semantics - as on a PC, the caller's flag is
    // restored from the pushed flags.  A null or unknown pointer returns
    // at once.
    void call_as_interrupt(FarPtr p);
    // Software interrupt: call_as_interrupt(ivt[n]).
    void int_n(uint8_t n);

    // A counted busy loop of the given number of iterations; lasts
    // iterations x BUSY_LOOP_ITERATION_NS; windows are open during it when
    // interrupts are enabled (one after each millisecond), so ticks and keys
    // arrive during long loops.
    void busy_loop(uint32_t iterations);

    // I/O ports.  Each access is an interrupt window (reads of the status
    // ports 3BAh/3DAh are polling windows; writes of the EGA sequencer and
    // graphics controller that change no register, see
    // Ega::write_port_changes_nothing, neither end nor extend a run of
    // polling windows; a read or write of EGA video memory ends one).
    // 20h: end of interrupt
    // (accepted; delivery ends with the handler); 60h keyboard data; 61h,
    // 42h, 43h speaker; 3C0h-3CFh the EGA (on the CGA adapter there is no
    // such register: reads give FFh, writes are dropped); 3BAh/3DAh reads
    // reset the attribute flip-flop and give the display status;
    // 3D8h/3D9h writes the CGA mode-control and colour-select registers.
    // Any other port reads FFh and ignores writes.
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    // A 16-bit write (out dx, ax): the low byte to port, the high byte to
    // port + 1, in one window (an index and its register's value, for the
    // EGA's sequencer and graphics controller).
    void outw(uint16_t port, uint16_t value);
    // A write's effect, without the window.
    void port_write_(uint16_t port, uint8_t value);

    // Devices raise their interrupt lines here.
    void raise_irq(Irq irq);
    bool irq_in_service(Irq irq) const { return in_service_ & (1u << irq); }

    // Power-on state: interrupts enabled, nothing pending, an empty vector
    // table.  The registered routines and data keep their addresses.
    void reset();

    // Hardware interrupts delivered since power-on (for tests).
    uint64_t deliveries = 0;

    // -- internal state (reset by reset_machine) --
    uint8_t pending_ = 0;     // raised, not yet delivered
    uint8_t in_service_ = 0;  // handler running
    uint32_t idle_polls_ = 0;
    bool status_polled_ = false;  // the run of polling windows read 3BAh/3DAh
    // Deliver at most one pending interrupt when enabled (no time cost).
    bool service_();
    // A window's quantum and service, counting neither way for idling.
    void window_() {
        if (quantum_clock_ && pending_ == 0 && !keyboard.has_pending()) {
            const uint64_t t = *quantum_clock_ + WINDOW_QUANTUM_NS;
            if (t < quiet_until_) {
                *quantum_clock_ = t;
                return;
            }
        }
        slow_window_();
    }
    // The full path of a window: the front end's quantum, then service.
    void slow_window_();
    // Fast path of windows (see FrontEnd::quantum_clock): while nothing is
    // pending and the quantum clock stays below quiet_until_, a window
    // only adds its quantum.
    uint64_t* quantum_clock_ = nullptr;
    uint64_t quiet_until_ = 0;
    void front_end_changed_(uint64_t* clock) {
        quantum_clock_ = clock;
        quiet_until_ = 0;
    }
    // Input was queued, or a run step began: the next window takes the
    // full path.
    void input_queued() { quiet_until_ = 0; }
};

extern Cpu cpu;

} // namespace pc
