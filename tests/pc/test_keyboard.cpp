// The keyboard controller and the BIOS keyboard handler: scan-code bytes
// in, buffer words and shift flags out; the BIOS keyboard services.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "pc/machine.h"

namespace {

using namespace pc;

// Send bytes and let the machine deliver all of them.
void feed(std::initializer_list<int> bytes) {
    for (int b : bytes) keyboard.send(static_cast<uint8_t>(b));
    for (int i = 0; i < 4 * int(bytes.size()) + 4; ++i) cpu.window();
    ASSERT_FALSE(keyboard.has_pending());
}

std::vector<uint16_t> drain() {
    std::vector<uint16_t> out;
    KeyWord w;
    while (bios_keyboard.check(&w)) {
        const KeyWord r = bios_keyboard.read();
        EXPECT_EQ(r.scan, w.scan);
        EXPECT_EQ(r.ch, w.ch);
        out.push_back(static_cast<uint16_t>(r.scan << 8 | r.ch));
    }
    return out;
}

struct TranslationCase {
    const char* name;
    uint8_t start_flags;  // toggles on before the sequence
    std::initializer_list<int> bytes;
    std::vector<uint16_t> words;
    uint8_t flags;        // shift flags afterwards
};

constexpr uint8_t NUM = SHIFT_NUM_LOCK, CAPS = SHIFT_CAPS_LOCK;

const TranslationCase CASES[] = {
    {"letter", 0, {0x1E, 0x9E}, {0x1E61}, 0},
    {"typematic letter", 0, {0x1E, 0x1E, 0x1E, 0x9E}, {0x1E61, 0x1E61, 0x1E61}, 0},
    {"shift letter", 0, {0x2A, 0x1E, 0x9E, 0xAA}, {0x1E41}, 0},
    {"right shift held", 0, {0x36, 0x10}, {0x1051}, SHIFT_RIGHT},
    {"caps letter", CAPS, {0x1E, 0x9E}, {0x1E41}, CAPS},
    {"caps shift letter", CAPS, {0x2A, 0x1E, 0xAA}, {0x1E61}, CAPS},
    {"caps leaves digits", CAPS, {0x02, 0x82}, {0x0231}, CAPS},
    {"shift digit", 0, {0x2A, 0x02, 0x0D, 0xAA}, {0x0221, 0x0D2B}, 0},
    {"punctuation", 0, {0x27, 0x28, 0x29, 0x2B, 0x33, 0x34, 0x35, 0x1A, 0x1B, 0x0C, 0x0D},
     {0x273B, 0x2827, 0x2960, 0x2B5C, 0x332C, 0x342E, 0x352F, 0x1A5B, 0x1B5D, 0x0C2D, 0x0D3D}, 0},
    {"control keys", 0, {0x1C, 0x0F, 0x01, 0x0E, 0x39}, {0x1C0D, 0x0F09, 0x011B, 0x0E08, 0x3920}, 0},
    {"caps lock toggles once per press", 0, {0x3A, 0x3A, 0x3A, 0xBA}, {}, CAPS},
    {"caps lock twice", 0, {0x3A, 0xBA, 0x3A, 0xBA}, {}, 0},
    {"num lock", 0, {0x45, 0xC5}, {}, NUM},
    {"scroll lock", 0, {0x46, 0xC6}, {}, SHIFT_SCROLL_LOCK},
    {"function keys", 0, {0x3B, 0x44}, {0x3B00, 0x4400}, 0},
    {"shift function keys", 0, {0x36, 0x3B, 0x44, 0xB6}, {0x5400, 0x5D00}, 0},
    {"ctrl function key", 0, {0x1D, 0x3B, 0x9D}, {0x5E00}, 0},
    {"alt function key", 0, {0x38, 0x44, 0xB8}, {0x7100}, 0},
    {"enhanced-only keys give nothing", 0, {0x57, 0xD7, 0x58, 0xD8, 0x54}, {}, 0},
    {"keypad cursor keys", 0, {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51},
     {0x4700, 0x4800, 0x4900, 0x4B00, 0x4D00, 0x4F00, 0x5000, 0x5100}, 0},
    {"keypad digits under num lock", NUM, {0x47, 0x48, 0x4C, 0x51, 0x52, 0x53},
     {0x4737, 0x4838, 0x4C35, 0x5133, 0x5230, 0x532E}, NUM},
    {"keypad shift inverts num lock off", 0, {0x2A, 0x48, 0x4C, 0xAA}, {0x4838, 0x4C35}, 0},
    {"keypad shift inverts num lock on", NUM, {0x2A, 0x48, 0xAA}, {0x4800}, NUM},
    {"keypad 5 without num lock", 0, {0x4C, 0xCC}, {}, 0},
    {"keypad minus plus", 0, {0x4A, 0x4E, 0x2A, 0x4A, 0x4E, 0xAA}, {0x4A2D, 0x4E2B, 0x4A2D, 0x4E2B}, 0},
    {"grey arrow ignores num lock", NUM, {0xE0, 0x48, 0xE0, 0xC8}, {0x4800}, NUM},
    {"grey arrow with fake shifts", NUM, {0xE0, 0x2A, 0xE0, 0x4B, 0xE0, 0xCB, 0xE0, 0xAA}, {0x4B00}, NUM},
    {"keypad enter and slash", 0, {0xE0, 0x1C, 0xE0, 0x9C, 0xE0, 0x35, 0xE0, 0xB5}, {0x1C0D, 0x352F}, 0},
    {"insert toggles once per press", 0, {0x52, 0x52, 0x52, 0xD2}, {0x5200}, SHIFT_INSERT},
    {"grey insert twice", 0, {0xE0, 0x52, 0xE0, 0xD2, 0xE0, 0x52, 0xE0, 0xD2}, {0x5200, 0x5200}, 0},
    {"insert as digit does not toggle", NUM, {0x52, 0xD2}, {0x5230}, NUM},
    {"delete", 0, {0x53, 0xD3, 0xE0, 0x53}, {0x5300, 0x5300}, 0},
    {"ctrl letters", 0, {0x1D, 0x2E, 0x1E, 0x1A, 0x9D}, {0x2E03, 0x1E01, 0x1A1B}, 0},
    {"ctrl keypad", 0, {0x1D, 0x47, 0x4B, 0xE0, 0x4D, 0x9D}, {0x7700, 0x7300, 0x7400}, 0},
    {"alt letters and digits", 0, {0x38, 0x1E, 0x02, 0x0B, 0xB8}, {0x1E00, 0x7800, 0x8100}, 0},
    {"alt keypad digits", 0, {0x38, 0x4F, 0xCF, 0x4B, 0xCB, 0xB8}, {0x000E}, 0},  // Alt 1 4
    {"alt keypad 65", NUM, {0x38, 0x4D, 0x4C, 0xB8}, {0x0041}, NUM},
    {"alt alone", 0, {0x38, 0xB8}, {}, 0},
    {"ctrl and alt held", 0, {0x1D, 0x38}, {}, SHIFT_CTRL | SHIFT_ALT},
    {"right ctrl keeps ctrl after left release", 0, {0x1D, 0xE0, 0x1D, 0x9D}, {}, SHIFT_CTRL},
    {"right alt", 0, {0xE0, 0x38, 0x1E, 0xE0, 0xB8}, {0x1E00}, 0},
    {"ctrl alt del ignored", 0, {0x1D, 0x38, 0x53, 0xD3, 0xB8, 0x9D}, {}, 0},
    {"pause ignored", 0, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x1E}, {0x1E61}, 0},
    {"ctrl num lock ignored", 0, {0x1D, 0x45, 0xC5, 0x9D}, {}, 0},
    {"print screen ignored", 0, {0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA, 0x2A, 0x37, 0xAA}, {}, 0},
    {"overrun byte ignored", CAPS, {0xFF, 0x1E}, {0x1E41}, CAPS},
};

class KeyboardTest : public ::testing::Test {
protected:
    VirtualFrontEnd* fe = nullptr;
    void SetUp() override { fe = &reset_machine(MachineConfig{}); }
};

TEST_F(KeyboardTest, Translation) {
    for (const TranslationCase& c : CASES) {
        reset_machine(MachineConfig{});
        bios_keyboard.flags = c.start_flags;
        feed(c.bytes);
        EXPECT_EQ(bios_keyboard.shift_flags(), c.flags) << c.name;
        EXPECT_EQ(bda.bytes[0x17], c.flags) << c.name;
        const std::vector<uint16_t> got = drain();
        EXPECT_EQ(got, c.words) << c.name;
    }
}

int breaks = 0;
void count_break() { ++breaks; }

TEST_F(KeyboardTest, CtrlBreakCallsInt1B) {
    struct Case {
        const char* name;
        std::initializer_list<int> bytes;
    };
    const Case cases[] = {
        {"ctrl scroll lock", {0x1D, 0x46, 0xC6, 0x9D}},
        {"enhanced break", {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},
    };
    for (const Case& c : cases) {
        reset_machine(MachineConfig{});
        cpu.set_vector(0x1B, cpu.register_handler(&count_break));
        breaks = 0;
        feed({0x1E, 0x9E});  // a key typed before: the break clears it
        feed(c.bytes);
        EXPECT_EQ(breaks, 1) << c.name;
        EXPECT_FALSE(bios_keyboard.shift_flags() & SHIFT_SCROLL_LOCK) << c.name;
        EXPECT_EQ(drain(), std::vector<uint16_t>{0x0000}) << c.name;
    }
}

TEST_F(KeyboardTest, BufferHoldsFifteenKeysOldestFirst) {
    const uint8_t letters[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                 0x18, 0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23};
    for (uint8_t scan : letters) feed({scan, scan | 0x80});
    const std::vector<uint16_t> got = drain();
    ASSERT_EQ(got.size(), 15u);  // the sixteenth is dropped
    for (int i = 0; i < 15; ++i) EXPECT_EQ(got[i] >> 8, letters[i]) << i;
    EXPECT_FALSE(bios_keyboard.check());
}

TEST_F(KeyboardTest, ReadHaltsUntilAKeyArrives) {
    const uint64_t when = 300'000'000;
    fe->at(when, VirtualFrontEnd::Event::KeyByte, 0x1F);
    fe->at(when + 50'000'000, VirtualFrontEnd::Event::KeyByte, 0x9F);
    cpu.cli();
    const KeyWord w = bios_keyboard.read();
    EXPECT_EQ(w.scan, 0x1F);
    EXPECT_EQ(w.ch, 's');
    EXPECT_GE(fe->now, when);
    EXPECT_LT(fe->now, when + 1'000'000);
    EXPECT_FALSE(cpu.interrupts_enabled);  // the caller's flag comes back
    EXPECT_GE(bios_clock.count, 5u);       // ticks went on while it waited
}

// The program's handler: flags before and after chaining to the BIOS.
FarPtr previous_int9;
uint8_t flags_before[8], flags_after[8];
int calls = 0;
void chaining_handler() {
    cpu.in(0x60);
    flags_before[calls] = bios_keyboard.shift_flags();
    cpu.call_as_interrupt(previous_int9);
    flags_after[calls] = bios_keyboard.shift_flags();
    ++calls;
}

TEST_F(KeyboardTest, ChainedHandlerSeesFlagsBeforeAndAfter) {
    previous_int9 = cpu.get_vector(9);
    cpu.set_vector(9, cpu.register_handler(&chaining_handler));
    calls = 0;
    feed({0x1D, 0x2E, 0x9D});
    ASSERT_EQ(calls, 3);
    EXPECT_EQ(flags_before[0], 0);
    EXPECT_EQ(flags_after[0], SHIFT_CTRL);
    EXPECT_EQ(flags_before[1], SHIFT_CTRL);
    EXPECT_EQ(flags_before[2], SHIFT_CTRL);
    EXPECT_EQ(flags_after[2], 0);
    EXPECT_EQ(drain(), std::vector<uint16_t>{0x2E03});
}

TEST_F(KeyboardTest, ControllerQueuesInOrderAndReportsOverrun) {
    cpu.cli();  // nothing delivered while the bytes pile up
    for (int i = 0; i < KeyboardController::QUEUE_SIZE + 10; ++i)
        keyboard.send(static_cast<uint8_t>(0x10 + i % 16));
    std::vector<uint8_t> got;
    for (int i = 0; i < KeyboardController::QUEUE_SIZE + 2 && keyboard.has_pending(); ++i) {
        keyboard.deliver_next();
        got.push_back(keyboard.data_port);
    }
    ASSERT_EQ(got.size(), size_t(KeyboardController::QUEUE_SIZE + 1));
    for (int i = 0; i < KeyboardController::QUEUE_SIZE; ++i)
        ASSERT_EQ(got[i], 0x10 + i % 16) << i;
    EXPECT_EQ(got.back(), SCAN_OVERRUN);  // one overrun byte for the lost ones
}

TEST_F(KeyboardTest, SendKeyAddsPrefixAndBreakBit) {
    cpu.cli();
    keyboard.send_key(0x48, true, true);
    keyboard.send_key(0x48, true, false);
    keyboard.send_key(0x1E, false, false);
    const uint8_t expect[] = {0xE0, 0x48, 0xE0, 0xC8, 0x9E};
    for (uint8_t e : expect) {
        ASSERT_TRUE(keyboard.has_pending());
        keyboard.deliver_next();
        EXPECT_EQ(keyboard.data_port, e);
    }
    EXPECT_FALSE(keyboard.has_pending());
}

} // namespace
