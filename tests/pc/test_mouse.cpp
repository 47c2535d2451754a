// The mouse driver: presence, press counts and motion counters that reset
// on every read.
#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

using namespace pc;

TEST(MouseDriver, PresenceAndVectors) {
    for (bool installed : {true, false}) {
        MachineConfig c;
        c.mouse_installed = installed;
        reset_machine(c);
        EXPECT_EQ(mouse.reset(), installed ? 0xFFFF : 0x0000);
        // The vector of 33h against the most common one of 34h..3Fh.
        int best = 0;
        FarPtr common;
        for (int i = 0x34; i <= 0x3F; ++i) {
            int n = 0;
            for (int j = 0x34; j <= 0x3F; ++j) n += cpu.ivt[i] == cpu.ivt[j];
            if (n > best) best = n, common = cpu.ivt[i];
        }
        EXPECT_EQ(cpu.ivt[0x33] == common, !installed);
    }
}

TEST(MouseDriver, PressCountsPerButtonResetOnRead) {
    reset_machine(MachineConfig{});
    struct Step {
        int button;
        bool down;
    };
    // left x3 (one repeated "down" without release does not count), right x1,
    // middle held down
    const Step steps[] = {{0, true}, {0, false}, {0, true}, {0, true}, {0, false},
                          {1, true}, {0, true},  {0, false}, {2, true}, {1, false}, {5, true}};
    for (const Step& s : steps) mouse.host_button(s.button, s.down);
    EXPECT_EQ(mouse.button_presses(0), 3);
    EXPECT_EQ(mouse.button_presses(0), 0);  // read clears that button only
    EXPECT_EQ(mouse.button_presses(1), 1);
    EXPECT_EQ(mouse.button_presses(2), 1);
    EXPECT_EQ(mouse.button_presses(3), 0);
    mouse.host_button(2, false);
    mouse.host_button(2, true);
    EXPECT_EQ(mouse.button_presses(2), 1);
    mouse.host_button(1, true);
    mouse.reset();  // reset clears the counts
    EXPECT_EQ(mouse.button_presses(1), 0);
}

TEST(MouseDriver, MotionCountersSignedAndResetOnRead) {
    reset_machine(MachineConfig{});
    struct Case {
        int moves[3][2];
        int16_t dx, dy;
    };
    const Case cases[] = {
        {{{5, 3}, {2, 4}, {0, 0}}, 7, 7},          // right and down are positive
        {{{-4, -9}, {1, 2}, {0, 0}}, -3, -7},      // left and up negative
        {{{30000, -30000}, {30000, -30000}, {0, 0}}, 32767, -32768},  // saturate, no wrap
        {{{0, 0}, {0, 0}, {0, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        for (const auto& m : c.moves) mouse.host_move(m[0], m[1]);
        int16_t dx = 1, dy = 1;
        mouse.motion(&dx, &dy);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
        mouse.motion(&dx, &dy);
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
    }
}

TEST(MouseDriver, AbsentDriverReportsNothing) {
    MachineConfig c;
    c.mouse_installed = false;
    reset_machine(c);
    mouse.host_button(0, true);
    mouse.host_move(10, 10);
    int16_t dx = 1, dy = 1;
    mouse.motion(&dx, &dy);
    EXPECT_EQ(mouse.button_presses(0), 0);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST(MouseDriver, ScriptedEventsArriveAtTheirTime) {
    VirtualFrontEnd& fe = reset_machine(MachineConfig{});
    fe.at(100'000'000, VirtualFrontEnd::Event::MouseMove, -3, 8);
    fe.at(100'000'000, VirtualFrontEnd::Event::MouseButton, 1, 1);
    EXPECT_EQ(mouse.button_presses(1), 0);
    cpu.hlt();  // the first tick at 55 ms
    EXPECT_EQ(mouse.button_presses(1), 0);
    cpu.hlt();  // the second tick at 110 ms: the 100 ms events are in
    EXPECT_EQ(mouse.button_presses(1), 1);
    int16_t dx, dy;
    mouse.motion(&dx, &dy);
    EXPECT_EQ(dx, -3);
    EXPECT_EQ(dy, 8);
}

} // namespace
