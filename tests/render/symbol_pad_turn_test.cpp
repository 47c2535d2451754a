// The pad shape a turned or mirrored pad shows.
#include <gtest/gtest.h>

#include "render/symbol_draw.h"

TEST(RotatePadShape, EveryVariantInEveryOrientation) {
    // Rows: variants A to L; columns: orientations 0 to 7 (turns 0-3, then
    // the same turns mirrored).
    const char* const expected[12] = {
        "AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD",
        "EGEGEGEG", "FHFHFHFH", "GEGEGEGE", "HFHFHFHF",
        "IJKLILKJ", "JKLILKJI", "KLIJKJIL", "LIJKJILK",
    };
    for (uint8_t v = 0; v < 12; ++v) {
        for (uint8_t o = 0; o < 8; ++o) {
            EXPECT_EQ(char('A' + rotate_pad_shape(v, o)), expected[v][o])
                << char('A' + v) << " orientation " << int(o);
        }
    }
}

TEST(RotatePadShape, BlockModeFlipAndTurns) {
    // Block mode flips with 4, turns anticlockwise with 1, clockwise with 3.
    EXPECT_EQ(rotate_pad_shape(9, 1), 10);  // J turned once is K
    EXPECT_EQ(rotate_pad_shape(9, 4), 11);  // J mirrored is L
    EXPECT_EQ(rotate_pad_shape(8, 4), 8);   // I mirrored stays I
    EXPECT_EQ(rotate_pad_shape(8, 3), 11);  // I turned clockwise points right
    // Codes that are no shape stay what they are.
    for (uint8_t v = 12; v < 16; ++v)
        for (uint8_t o = 0; o < 8; ++o) EXPECT_EQ(rotate_pad_shape(v, o), v);
    // Bits above the mirror are no turns.
    EXPECT_EQ(rotate_pad_shape(8, 0xF8), 8);
}
