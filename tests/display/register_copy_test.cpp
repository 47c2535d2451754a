// The EGA display code's copy of the registers it wrote: writes that change
// nothing are left out, and the copy is dropped when anything else writes
// the registers.  The adapter's run services equal the single writes.
#include <gtest/gtest.h>

#include <cstring>

#include "display/display.h"
#include "display/ega_registers.h"
#include "display_test_util.h"
#include "pc/machine.h"

using namespace display_test;


// The counter is read after the first selection, so it covers only the hundred repeats. The spans
// at y -3 are clipped away and must not touch a register either.
TEST(EgaRegisterCopy, ASecondSelectionOfOneColourWritesNoPort) {
    fresh_ega_screen();
    set_draw_colour(5);
    const uint64_t writes = pc::ega.register_writes;
    for (int i = 0; i < 100; ++i) {
        set_draw_colour(5);
        span(10, 20, -3);  // off the screen: draws nothing
    }
    EXPECT_EQ(pc::ega.register_writes, writes);
    // A new colour has to get through: 6 differs from the 5 in the copy, so its planes, bits 1 and
    // 2, reach the map mask.
    set_draw_colour(6);
    EXPECT_GT(pc::ega.register_writes, writes);
    EXPECT_EQ(pc::ega.seq[pc::SEQ_MAP_MASK], 6);
}

// Whoever else writes the registers, the next drawing programs them again.
TEST(EgaRegisterCopy, OtherWritersDropTheCopy) {
    struct Case {
        const char* what;
        void (*other)();
    };
    const Case cases[] = {
        {"port writes of the program", [] {
             // The index goes to one port and its value to the next. This leaves only plane 3
             // writable and one pixel per byte, so a span relying on a stale copy would miss
             // planes 0 and 1.
             pc::cpu.out(0x3C4, pc::SEQ_MAP_MASK);
             pc::cpu.out(0x3C5, 0x08);
             pc::cpu.out(0x3CE, pc::GC_BIT_MASK);
             pc::cpu.out(0x3CF, 0x01);
         }},
        {"a mode set that keeps the memory", [] { pc::video_bios.set_mode(0x90); }},
        {"a BIOS character", [] {
             pc::video_bios.set_cursor(24, 0);
             pc::video_bios.write_char_attr('A', 0x0C, 1);
         }},
    };
    for (const Case& c : cases) {
        fresh_ega_screen();
        clear_drawing_area();
        set_draw_colour(3);
        span(0, 15, 100);
        c.other();
        // It has to be the same colour as before: with a stale copy this call would find nothing
        // to change and leave the other writer's registers in force for the span at y 200.
        set_draw_colour(3);
        span(0, 15, 200);
        for (int x = 0; x < 16; ++x) {
            // Row 100 was drawn before the other writer ran, so it also shows that the writer kept
            // the planes.
            EXPECT_EQ(ega_pixel(x, 100), 3) << c.what << " x " << x;
            EXPECT_EQ(ega_pixel(x, 200), 3) << c.what << " x " << x;
        }
        EXPECT_EQ(ega_pixel(16, 200), 0) << c.what;
    }
}

// A span's whole bytes through the run service leave the planes and the
// latches as the byte-by-byte writes do, in every function and write mode.
TEST(EgaRunServices, EqualTheSingleWrites) {
    struct State {
        uint8_t mode, rotate, enable, set_reset, bit_mask, map_mask;
    };
    // In the second value, bits 3 and 4 pick the function (0x08 AND, 0x10 OR, 0x18 XOR) and bits 0
    // to 2 a rotation: 0x03 turns 0xC9 into 0x39. Mode 1 writes back the latches, mode 2 takes the
    // value as a colour, and map mask 0 lets no plane change.
    const State states[] = {
        {0, 0x00, 0x00, 0x00, 0xFF, 0x0F}, {0, 0x08, 0x0F, 0x05, 0xFF, 0x0F},
        {0, 0x10, 0x00, 0x00, 0x3C, 0x06}, {0, 0x18, 0x03, 0x0A, 0xA5, 0x0B},
        {0, 0x03, 0x00, 0x00, 0xF0, 0x0F}, {2, 0x18, 0x00, 0x00, 0x0F, 0x0D},
        {1, 0x00, 0x00, 0x00, 0xFF, 0x0F}, {0, 0x00, 0x00, 0x00, 0xFF, 0x00},
    };
    // From 65530 the 40 bytes wrap within the 64 KB plane: 6 up to 65535, then 34 from offset 0.
    const uint16_t offsets[] = {0, 1000, 65530};
    for (const State& s : states) {
        for (uint16_t offset : offsets) {
            // With run 0 the preset latches serve all 40 writes; with run 1 a read before each
            // write reloads them from that byte.
            for (int run = 0; run < 2; ++run) {
                // 64 bytes are compared though 40 are written, so a run that goes on too long
                // shows in the 24 after it.
                uint8_t planes[2][4][64];
                uint8_t latch[2][4];
                uint32_t generation[2];
                for (int way = 0; way < 2; ++way) {
                    fresh_display();
                    for (int p = 0; p < 4; ++p)
                        for (int i = 0; i < 64; ++i)
                            pc::ega.plane(p)[uint16_t(offset + i)] = uint8_t(i * 37 + p * 91);
                    std::memcpy(pc::ega.latch, "\x12\x34\x56\x78", 4);
                    pc::ega.gc[pc::GC_MODE] = s.mode;
                    pc::ega.gc[pc::GC_DATA_ROTATE] = s.rotate;
                    pc::ega.gc[pc::GC_ENABLE_SET_RESET] = s.enable;
                    pc::ega.gc[pc::GC_SET_RESET] = s.set_reset;
                    pc::ega.gc[pc::GC_BIT_MASK] = s.bit_mask;
                    pc::ega.seq[pc::SEQ_MAP_MASK] = s.map_mask;
                    const uint8_t value = 0xC9;
                    if (way == 0) {
                        for (int i = 0; i < 40; ++i) {
                            if (run) pc::ega.read(uint16_t(offset + i));
                            pc::ega.write(uint16_t(offset + i), value);
                        }
                    } else if (run) {
                        pc::ega.read_write_run(offset, 40, value);
                    } else {
                        pc::ega.write_run(offset, 40, value);
                    }
                    for (int p = 0; p < 4; ++p)
                        for (int i = 0; i < 64; ++i) planes[way][p][i] = pc::ega.plane(p)[uint16_t(offset + i)];
                    std::memcpy(latch[way], pc::ega.latch, 4);
                    generation[way] = pc::ega.generation;
                }
                EXPECT_EQ(std::memcmp(planes[0], planes[1], sizeof planes[0]), 0)
                    << int(s.mode) << " " << int(s.rotate) << " offset " << offset << " run " << run;
                EXPECT_EQ(std::memcmp(latch[0], latch[1], 4), 0) << int(s.mode) << " offset " << offset;
                EXPECT_EQ(generation[0], generation[1]);
            }
        }
    }
}
