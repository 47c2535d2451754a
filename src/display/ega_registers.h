// Register writes of the EGA program's display code: the graphics
// controller and the sequencer's map mask, each an index then a value (in
// one 16-bit write, or the value alone while the index stands).
//
// The display code keeps a copy of the register values it wrote last and
// leaves out writes that would change nothing: a colour selected for an
// item that then draws nothing costs no port traffic.  The copy holds only
// while nothing else has written those registers since (the BIOS, a mode
// set, a program's own port writes): the adapter's register_writes counter
// tells, and any other write drops the whole copy.
#pragma once
#include <cstdint>

#include "pc/cpu.h"
#include "pc/video.h"

inline constexpr uint16_t EGA_PORT_SEQ_INDEX = 0x3C4;
inline constexpr uint16_t EGA_PORT_SEQ_DATA = 0x3C5;
inline constexpr uint16_t EGA_PORT_GC_INDEX = 0x3CE;
inline constexpr uint16_t EGA_PORT_GC_DATA = 0x3CF;

struct EgaRegisterCopy {
    // register_writes after the last write through this copy.
    uint64_t seen = ~0ull;
    // Bits 0-8: gc[i] known; bit 9: the map mask; bit 10: gc_index;
    // bit 11: seq_index.
    uint16_t known = 0;
    uint8_t gc[9] = {};
    uint8_t map_mask = 0;
    uint8_t gc_index = 0;
    uint8_t seq_index = 0;
    // Drawing in a colour as programmed last (EGA_DRAW_KEY), 0 after any
    // other write through the copy.
    uint16_t draw_key = 0;
};

inline constexpr uint16_t ega_draw_key(uint8_t colour, uint8_t function) {
    return static_cast<uint16_t>(0x8000u | unsigned(function) << 8 | colour);
}
extern EgaRegisterCopy ega_register_copy;

inline constexpr uint16_t EGA_COPY_MAP_MASK = 1u << 9;
inline constexpr uint16_t EGA_COPY_GC_INDEX = 1u << 10;
inline constexpr uint16_t EGA_COPY_SEQ_INDEX = 1u << 11;

// The copy, emptied when anything else wrote the registers since.
inline EgaRegisterCopy& ega_registers_known() {
    EgaRegisterCopy& c = ega_register_copy;
    if (c.seen != pc::ega.register_writes) c.known = 0;
    return c;
}

inline void ega_register_out(EgaRegisterCopy& c, uint16_t port, uint8_t value) {
    const uint64_t before = pc::ega.register_writes;
    pc::ega_register_data_out(port, value);
    // An interrupt delivered at the write's window may have written the
    // registers too: then only what is written from here on is known.
    if (pc::ega.register_writes != before + 1) c.known = 0;
    c.seen = pc::ega.register_writes;
    c.draw_key = 0;
}

// An index and its register's value in one 16-bit write.
inline void ega_register_out_pair(EgaRegisterCopy& c, uint16_t port, uint8_t index, uint8_t value) {
    const uint64_t before = pc::ega.register_writes;
    pc::ega_register_pair_out(port, index, value);
    if (pc::ega.register_writes != before + 2) c.known = 0;
    c.seen = pc::ega.register_writes;
    c.draw_key = 0;
}

inline void ega_gc_write(uint8_t index, uint8_t value) {
    EgaRegisterCopy& c = ega_registers_known();
    const bool in_copy = index < sizeof c.gc;
    if (in_copy && (c.known & (1u << index)) && c.gc[index] == value) return;
    if (!(c.known & EGA_COPY_GC_INDEX) || c.gc_index != index) {
        ega_register_out_pair(c, EGA_PORT_GC_INDEX, index, value);
        c.gc_index = index;
        c.known |= EGA_COPY_GC_INDEX;
    } else {
        ega_register_out(c, EGA_PORT_GC_DATA, value);
    }
    if (in_copy) {
        c.gc[index] = value;
        c.known |= static_cast<uint16_t>(1u << index);
    }
}

inline void ega_map_mask_write(uint8_t mask) {
    EgaRegisterCopy& c = ega_registers_known();
    // The sequencer keeps the low four bits.
    const uint8_t kept = mask & 0x0F;
    if ((c.known & EGA_COPY_MAP_MASK) && c.map_mask == kept) return;
    if (!(c.known & EGA_COPY_SEQ_INDEX) || c.seq_index != pc::SEQ_MAP_MASK) {
        ega_register_out_pair(c, EGA_PORT_SEQ_INDEX, pc::SEQ_MAP_MASK, mask);
        c.seq_index = pc::SEQ_MAP_MASK;
        c.known |= EGA_COPY_SEQ_INDEX;
    } else {
        ega_register_out(c, EGA_PORT_SEQ_DATA, mask);
    }
    c.map_mask = kept;
    c.known |= EGA_COPY_MAP_MASK;
}
