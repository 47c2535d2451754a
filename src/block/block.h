// Block mode: the block box and the selection.
#pragma once
#include <cstdint>

struct BlockState {
    // Corners of the block box in design units.
    int16_t block_x1 = 0, block_y1 = 0, block_x2 = 0, block_y2 = 0;
    // 1 while the box is on the screen.
    uint8_t block_box_shown = 0;
    // Print quality that the print keys chose: 0 draft, 1 normal, 2 bold.
    uint8_t print_quality = 0;
};
extern BlockState block;
