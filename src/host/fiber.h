// The program's own stack: the front ends run the program as a fiber on
// one fixed stack and hand control back and forth with it (one thread,
// strict hand-over: exactly one side runs at a time).
#pragma once
#include <cstddef>

namespace host {

struct Fiber {
    // The stack is mapped once, at the first prepare, and used by every run.
    static constexpr size_t STACK_SIZE = 4u << 20;

    // Prepare a fresh run of entry on the fiber stack (not started yet).
    // Only one fiber exists; a run not finished is abandoned.
    static void prepare(void (*entry)());
    // From the front end's side: run the fiber until it yields or ends.
    // Returns at once when it has ended.
    static void resume();
    // From inside the fiber: give control back to the front end; returns
    // when resumed.
    static void yield();
    // From inside the fiber: give control back for good.
    [[noreturn]] static void finish();

    static bool inside();    // the caller runs on the fiber
    static bool finished();  // the entry returned or finish() was called
    static bool prepared();  // a run exists (started or not)
};

} // namespace host
