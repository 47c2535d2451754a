// The program fiber on ucontext, with the stack switches announced to
// AddressSanitizer when it is compiled in.
#include "host/fiber.h"

#include <sys/mman.h>
#include <ucontext.h>

#include <cstdio>
#include <cstdlib>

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

namespace host {
namespace {

// The fiber stack, mapped once, with an inaccessible guard page below it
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
    ucontext_t front_context;
    ucontext_t fiber_context;
    void (*entry)() = nullptr;
    bool prepared = false;
    bool started = false;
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

} // namespace

void Fiber::prepare(void (*entry)()) {
    if (state.inside) {
        std::fprintf(stderr, "fiber: prepare called from inside the fiber\n");
        std::abort();
    }
    map_stack();
    state.entry = entry;
    state.prepared = true;
    state.started = false;
    state.finished = false;
    state.fiber_fake_stack = nullptr;
#if defined(VORTEL_FIBER_ASAN)
    // A run abandoned part-way leaves its frames' red zones behind.
    __asan_unpoison_memory_region(fiber_stack, Fiber::STACK_SIZE);
#endif
    getcontext(&state.fiber_context);
    state.fiber_context.uc_stack.ss_sp = fiber_stack;
    state.fiber_context.uc_stack.ss_size = Fiber::STACK_SIZE;
    state.fiber_context.uc_link = nullptr;
    makecontext(&state.fiber_context, trampoline, 0);
}

void Fiber::resume() {
    if (!state.prepared || state.finished || state.inside) return;
    state.started = true;
    state.inside = true;
    announce_enter_fiber();
    swapcontext(&state.front_context, &state.fiber_context);
    arrived_in_front();
    state.inside = false;
}

void Fiber::yield() {
    if (!state.inside) return;
    announce_leave_fiber(false);
    swapcontext(&state.fiber_context, &state.front_context);
    arrived_in_fiber();
}

void Fiber::finish() {
    if (!state.inside) {
        std::fprintf(stderr, "fiber: finish called outside the fiber\n");
        std::abort();
    }
    state.finished = true;
    announce_leave_fiber(true);
    setcontext(&state.front_context);
    std::abort();  // not reached
}

bool Fiber::inside() { return state.inside; }
bool Fiber::finished() { return state.finished; }
bool Fiber::prepared() { return state.prepared; }

} // namespace host
