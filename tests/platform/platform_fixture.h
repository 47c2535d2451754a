// A freshly reset machine with the program's interrupt vectors installed,
// and helpers that type scan codes through the emulated keyboard.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pc/machine.h"
#include "platform/platform.h"

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { start(pc::MachineConfig{}); }

    void start(const pc::MachineConfig& config) {
        fe = &pc::reset_machine(config);
        reset_platform();
        install_interrupt_vectors();
        pc::speaker.clear_log();
    }

    // Sends the bytes to the keyboard controller and lets each one's
    // interrupt run.
    static void type(std::initializer_list<uint8_t> scans) { type(std::vector<uint8_t>(scans)); }
    static void type(const std::vector<uint8_t>& scans) {
        for (uint8_t b : scans) {
            pc::keyboard.send(b);
            settle();
        }
    }
    // Opens interrupt windows until the keyboard has delivered every byte.
    static void settle() {
        pc::cpu.sti();
        for (int i = 0; i < 1000 && pc::keyboard.has_pending(); ++i) pc::cpu.window();
        pc::cpu.window();
        ASSERT_FALSE(pc::keyboard.has_pending());
    }

    // Every code in the ring, in reading order; the ring is left empty.
    static std::vector<uint8_t> drain() {
        std::vector<uint8_t> codes;
        while (peek_key()) codes.push_back(get_key());
        return codes;
    }

    static int tones_with(uint16_t divisor) {
        int n = 0;
        for (int i = 0; i < pc::speaker.log_count; ++i) n += pc::speaker.log[i].divisor == divisor;
        return n;
    }

    static void caps_lock_on() {
        type({0x3A, 0xBA});
        ASSERT_TRUE(pc::bios_keyboard.shift_flags() & pc::SHIFT_CAPS_LOCK);
    }

    pc::VirtualFrontEnd* fe = nullptr;
};

// Make and release of 29 keys with distinct characters:
// q w e r t y u i o p  a s d f g h j k l  z x c v b n m  1 2 3.
inline const uint8_t kDistinctScans[29] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                           0x18, 0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23,
                                           0x24, 0x25, 0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30,
                                           0x31, 0x32, 0x02, 0x03, 0x04};
inline const char kDistinctChars[] = "qwertyuiopasdfghjklzxcvbnm123";
