// The program fiber, with the stack switches announced to AddressSanitizer
// when it is compiled in.
//
// On x86-64 the switch is a few instructions of our own (callee-saved
// registers and the floating-point control words onto the stack, then the
// stack pointer exchanged); elsewhere it is ucontext's swapcontext.  The
// own switch keeps the sanitizer's view of both stacks exact: its
// swapcontext interceptor wipes the shadow of the stack it switches to
// (red zones of the frames still live on it are lost) and warns of false
// positives on every run.
#include "host/fiber.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#define VORTEL_FIBER_OWN_SWITCH 1
#else
#include <ucontext.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VORTEL_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORTEL_FIBER_ASAN 1
#endif
#endif

#if defined(VORTEL_FIBER_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

#if defined(VORTEL_FIBER_OWN_SWITCH)
// void vortel_fiber_switch(void** save_sp, void* load_sp): pushes the
// callee-saved registers and the MXCSR and x87 control words, stores the
// stack pointer in *save_sp, loads load_sp and pops the same from there.
// A fresh stack is prepared so that the final ret enters the fiber's entry.
extern "C" void vortel_fiber_switch(void** save_sp, void* load_sp);
asm(R"(
    .pushsection .text
    .globl vortel_fiber_switch
    .type vortel_fiber_switch, @function
vortel_fiber_switch:
    .cfi_startproc
    endbr64
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .cfi_endproc
    .size vortel_fiber_switch, .-vortel_fiber_switch
    .popsection
)");
#endif

namespace host {
namespace {

// The fiber stack, mapped once, with an inaccessible guard area below it
// so that an overflow faults instead of overwriting other memory.
unsigned char* fiber_stack = nullptr;
constexpr size_t GUARD_SIZE = 65536;

void map_stack() {
    if (fiber_stack) return;
    void* p = mmap(nullptr, GUARD_SIZE + Fiber::STACK_SIZE, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        std::fprintf(stderr, "fiber: cannot map the program's stack\n");
        std::abort();
    }
    mprotect(p, GUARD_SIZE, PROT_NONE);
    fiber_stack = static_cast<unsigned char*>(p) + GUARD_SIZE;
#if defined(VORTEL_FIBER_ASAN)
    // The leak checker looks for pointers on this stack too.
    __lsan_register_root_region(fiber_stack, Fiber::STACK_SIZE);
#endif
}

struct FiberState {
#if defined(VORTEL_FIBER_OWN_SWITCH)
    void* front_sp = nullptr;
    void* fiber_sp = nullptr;
#else
    ucontext_t front_context;
    ucontext_t fiber_context;
#endif
    void (*entry)() = nullptr;
    bool prepared = false;
    bool inside = false;
    bool finished = false;
    // Sanitizer bookkeeping: the front end's stack as seen from the fiber
    // and the fake stacks of either side while it is switched away.
    const void* front_stack_bottom = nullptr;
    size_t front_stack_size = 0;
    void* front_fake_stack = nullptr;
    void* fiber_fake_stack = nullptr;
};

FiberState state;

// Before leaving the front end's stack for the fiber's.
void announce_enter_fiber() {
#if defined(VORTEL_FIBER_ASAN)
    __sanitizer_start_switch_fiber(&state.front_fake_stack, fiber_stack, Fiber::STACK_SIZE);
#endif
}

// Back on the front end's stack.
void arrived_in_front() {
#if defined(VORTEL_FIBER_ASAN)
    __sanitizer_finish_switch_fiber(state.front_fake_stack, nullptr, nullptr);
#endif
}

// Before leaving the fiber's stack; for_good: it is never resumed.
void announce_leave_fiber(bool for_good) {
#if defined(VORTEL_FIBER_ASAN)
    __sanitizer_start_switch_fiber(for_good ? nullptr : &state.fiber_fake_stack,
                                   state.front_stack_bottom, state.front_stack_size);
#else
    (void)for_good;
#endif
}

// On the fiber's stack after a switch from the front end.
void arrived_in_fiber() {
#if defined(VORTEL_FIBER_ASAN)
    __sanitizer_finish_switch_fiber(state.fiber_fake_stack, &state.front_stack_bottom,
                                    &state.front_stack_size);
#endif
}

void trampoline() {
    arrived_in_fiber();
    state.entry();
    Fiber::finish();
}

void switch_to_fiber() {
#if defined(VORTEL_FIBER_OWN_SWITCH)
    vortel_fiber_switch(&state.front_sp, state.fiber_sp);
#else
    swapcontext(&state.front_context, &state.fiber_context);
#endif
}

void switch_to_front() {
#if defined(VORTEL_FIBER_OWN_SWITCH)
    vortel_fiber_switch(&state.fiber_sp, state.front_sp);
#else
    swapcontext(&state.fiber_context, &state.front_context);
#endif
}

// A fresh fiber stack whose first switch enters trampoline().
void make_start_frame() {
#if defined(VORTEL_FIBER_OWN_SWITCH)
    // From the top down: a null return address for trampoline (its frame
    // is the last), the address the switch returns to, six registers,
    // then MXCSR and the x87 control word as they are now.
    uintptr_t top = reinterpret_cast<uintptr_t>(fiber_stack + Fiber::STACK_SIZE) & ~uintptr_t(15);
    uint64_t* sp = reinterpret_cast<uint64_t*>(top);
    *--sp = 0;
    *--sp = reinterpret_cast<uint64_t>(&trampoline);
    for (int i = 0; i < 6; ++i) *--sp = 0;
    uint32_t mxcsr = 0;
    uint16_t fpu_cw = 0;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    asm volatile("fnstcw %0" : "=m"(fpu_cw));
    --sp;
    std::memcpy(reinterpret_cast<unsigned char*>(sp), &mxcsr, 4);
    std::memcpy(reinterpret_cast<unsigned char*>(sp) + 4, &fpu_cw, 2);
    state.fiber_sp = sp;
#else
    getcontext(&state.fiber_context);
    state.fiber_context.uc_stack.ss_sp = fiber_stack;
    state.fiber_context.uc_stack.ss_size = Fiber::STACK_SIZE;
    state.fiber_context.uc_link = nullptr;
    makecontext(&state.fiber_context, trampoline, 0);
#endif
}

} // namespace

void Fiber::prepare(void (*entry)()) {
    if (state.inside) {
        std::fprintf(stderr, "fiber: prepare called from inside the fiber\n");
        std::abort();
    }
    map_stack();
    state.entry = entry;
    state.prepared = true;
    state.finished = false;
    state.fiber_fake_stack = nullptr;
#if defined(VORTEL_FIBER_ASAN)
    // A run abandoned part-way leaves its frames' red zones behind.
    __asan_unpoison_memory_region(fiber_stack, Fiber::STACK_SIZE);
#endif
    make_start_frame();
}

void Fiber::resume() {
    if (!state.prepared || state.finished || state.inside) return;
    state.inside = true;
    announce_enter_fiber();
    switch_to_fiber();
    arrived_in_front();
    state.inside = false;
}

void Fiber::yield() {
    if (!state.inside) return;
    announce_leave_fiber(false);
    switch_to_front();
    arrived_in_fiber();
}

void Fiber::finish() {
    if (!state.inside) {
        std::fprintf(stderr, "fiber: finish called outside the fiber\n");
        std::abort();
    }
    state.finished = true;
    announce_leave_fiber(true);
    switch_to_front();
    std::abort();  // not reached: a finished fiber is never resumed
}

bool Fiber::inside() { return state.inside; }
bool Fiber::finished() { return state.finished; }
bool Fiber::prepared() { return state.prepared; }

} // namespace host
