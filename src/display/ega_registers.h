// Register writes of the EGA program's display code: the graphics
// controller and the sequencer's map mask, each an index then a value.
#pragma once
#include <cstdint>

#include "pc/cpu.h"
#include "pc/video.h"

inline constexpr uint16_t EGA_PORT_SEQ_INDEX = 0x3C4;
inline constexpr uint16_t EGA_PORT_SEQ_DATA = 0x3C5;
inline constexpr uint16_t EGA_PORT_GC_INDEX = 0x3CE;
inline constexpr uint16_t EGA_PORT_GC_DATA = 0x3CF;

inline void ega_gc_write(uint8_t index, uint8_t value) {
    pc::cpu.out(EGA_PORT_GC_INDEX, index);
    pc::cpu.out(EGA_PORT_GC_DATA, value);
}

inline void ega_map_mask_write(uint8_t mask) {
    pc::cpu.out(EGA_PORT_SEQ_INDEX, pc::SEQ_MAP_MASK);
    pc::cpu.out(EGA_PORT_SEQ_DATA, mask);
}
