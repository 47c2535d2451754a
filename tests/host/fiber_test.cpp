// The program's fiber: control goes back and forth in order, each side
// keeps its registers, stack alignment and floating-point modes, a new
// run starts afresh, and under AddressSanitizer the fiber's live frames
// keep their red zones across a switch.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/fiber.h"
#include "host/headless.h"
#include "pc/machine.h"

namespace {

std::string trace;
bool fiber_aligned = true;
int fiber_rounding = -1;

void counting_entry() {
    alignas(16) unsigned char block[16];
    fiber_aligned = reinterpret_cast<uintptr_t>(block) % 16 == 0;
    std::fesetround(FE_UPWARD);
    double sum = 0;
    for (int i = 1; i <= 3; ++i) {
        sum += i * 0.5;
        trace += 'f';
        trace += static_cast<char>('0' + i);
        host::Fiber::yield();
    }
    fiber_rounding = std::fegetround();
    trace += sum == 3.0 ? "=" : "!";
}

TEST(Fiber, SwitchesInOrderAndKeepsEachSidesState) {
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    trace.clear();
    host::Fiber::prepare(counting_entry);
    EXPECT_TRUE(host::Fiber::prepared());
    EXPECT_FALSE(host::Fiber::inside());
    const uint64_t front_value = 0x1234567890ABCDEFull;  // lives across the switches
    for (int i = 1; !host::Fiber::finished(); ++i) {
        host::Fiber::resume();
        trace += 'm';
        trace += static_cast<char>('0' + i);
        // The fiber's rounding mode stays on its side.
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        ASSERT_LT(i, 10);
    }
    EXPECT_EQ(trace, "f1m1f2m2f3m3=m4");
    EXPECT_EQ(front_value, 0x1234567890ABCDEFull);
    EXPECT_TRUE(fiber_aligned);
    EXPECT_EQ(fiber_rounding, FE_UPWARD);
    host::Fiber::resume();  // a finished fiber does not run again
    EXPECT_EQ(trace, "f1m1f2m2f3m3=m4");

    // A run abandoned part-way: the next one starts from the beginning.
    trace.clear();
    host::Fiber::prepare(counting_entry);
    host::Fiber::resume();
    host::Fiber::prepare(counting_entry);
    host::Fiber::resume();
    EXPECT_EQ(trace, "f1f1");
    EXPECT_FALSE(host::Fiber::finished());
}

#if defined(__SANITIZE_ADDRESS__)
volatile int overflow_index = 16;

// A frame that lives across a run step (the hlt hands control back to the
// runner) and then writes past its array.
void overflow_after_switch_program() {
    char buffer[16];
    std::memset(buffer, 0, sizeof buffer);
    pc::cpu.hlt();
    pc::cpu.hlt();
    char* volatile through = buffer;  // past the bounds check, to the red zone
    through[overflow_index] = 1;
    pc::dos.terminate(static_cast<uint8_t>(buffer[0]));
}

void run_overflow_program() {
    host::Runner r;
    r.start(overflow_after_switch_program, pc::MachineConfig{});
    for (int i = 0; i < 10 && !r.exited(); ++i) r.run_for(100);
}

TEST(FiberDeathTest, SanitizerSeesTheFiberStackAcrossSwitches) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(run_overflow_program(), "stack-buffer-overflow");
}
#endif

} // namespace
