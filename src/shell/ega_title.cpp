// The EGA program's forms of the title's display blanking and of the
// exit's font step.
#include "pc/cpu.h"
#include "pc/video.h"
#include "shell/startup.h"

namespace {

constexpr uint16_t MONO_STATUS_PORT = 0x3BA;
constexpr uint16_t COLOUR_STATUS_PORT = 0x3DA;
constexpr uint16_t ATTRIBUTE_ADDRESS_PORT = 0x3C0;
constexpr uint8_t PALETTE_ADDRESS_SOURCE = 0x20;

// Reading both status ports resets the attribute controller's flip-flop,
// so that the next write of 3C0h is an address.
void write_attribute_address(uint8_t value) {
    pc::cpu.in(MONO_STATUS_PORT);
    pc::cpu.in(COLOUR_STATUS_PORT);
    pc::cpu.out(ATTRIBUTE_ADDRESS_PORT, value);
}

}  // namespace

void blank_display() { write_attribute_address(0); }
void unblank_display() { write_attribute_address(PALETTE_ADDRESS_SOURCE); }

void restore_graphics_font() { pc::video_bios.load_rom_8x14_font(); }
