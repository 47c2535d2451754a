// Basic types of the emulated PC.
#pragma once
#include <cstdint>

namespace pc {

// A real-mode far pointer as it sits in the interrupt vector table.
// Values are opaque to the program: they are compared and stored, and
// pc resolves them to the code or data that was registered for them.
struct FarPtr {
    uint16_t offset = 0;
    uint16_t segment = 0;
    constexpr bool operator==(const FarPtr&) const = default;
    constexpr bool is_null() const { return offset == 0 && segment == 0; }
};

// An interrupt handler or any routine reachable through a far pointer.
// Handlers take no arguments: they read ports and state like real ones.
using Handler = void (*)();

// Segments of the emulated address space used for registered pointers.
inline constexpr uint16_t BIOS_CODE_SEGMENT = 0xF000;    // BIOS and DOS routines
inline constexpr uint16_t DOS_CODE_SEGMENT = 0x0070;     // DOS kernel routines
inline constexpr uint16_t PROGRAM_CODE_SEGMENT = 0x1000; // program routines
inline constexpr uint16_t ROM_FONT_SEGMENT = 0xC000;     // video ROM fonts
inline constexpr uint16_t PROGRAM_DATA_SEGMENT = 0x2000; // program data tables

inline constexpr uint16_t VIDEO_SEGMENT_EGA = 0xA000;
inline constexpr uint16_t VIDEO_SEGMENT_B800 = 0xB800;

} // namespace pc
