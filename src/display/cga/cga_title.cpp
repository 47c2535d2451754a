// The CGA program's forms of the title's display blanking (the video
// signal off and on through the mode-control port) and of the exit's font
// step, which the CGA program does not have.
#include "pc/cpu.h"
#include "shell/startup.h"

namespace {

constexpr uint16_t CGA_MODE_CONTROL_PORT = 0x3D8;
constexpr uint8_t TITLE_VIDEO_OFF = 0x06;
constexpr uint8_t TITLE_VIDEO_ON = 0x0E;

}  // namespace

void blank_display() { pc::cpu.out(CGA_MODE_CONTROL_PORT, TITLE_VIDEO_OFF); }
void unblank_display() { pc::cpu.out(CGA_MODE_CONTROL_PORT, TITLE_VIDEO_ON); }

void restore_graphics_font() {}
