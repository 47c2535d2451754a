// The video hardware: EGA planes, latches, sequencer, graphics controller
// and attribute controller; the CGA ports; the display status port; the
// adapter's power-on state.
#include "pc/video.h"

#include <cstring>

#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/machine.h"

namespace pc {

Ega ega;
Cga cga;
VideoBios video_bios;
Adapter adapter = Adapter::Ega;
uint8_t b800[B800_SIZE];

namespace {

// Each bit of a 4-bit value spread to a whole byte.
inline uint8_t bit_byte(uint8_t bits, int p) { return (bits >> p) & 1 ? 0xFF : 0x00; }

inline uint8_t rotate_right(uint8_t v, int n) {
    n &= 7;
    return n ? uint8_t((v >> n) | (v << (8 - n))) : v;
}

inline uint8_t alu(int function, uint8_t data, uint8_t latch) {
    switch (function) {
    case 1: return data & latch;
    case 2: return data | latch;
    case 3: return data ^ latch;
    default: return data;
    }
}

} // namespace

uint8_t Ega::read(uint16_t offset) {
    cpu.idle_polls_ = 0;  // the program works on the screen: it is not waiting
    for (int p = 0; p < 4; ++p) latch[p] = planes[p][offset];
    if (gc[GC_MODE] & 0x08) {
        // Read mode 1: a 1 for each pixel whose planes match the colour
        // compare value in every plane that the don't-care register keeps.
        uint8_t differ = 0;
        for (int p = 0; p < 4; ++p)
            if (gc[GC_COLOUR_DONT_CARE] & (1u << p))
                differ |= latch[p] ^ bit_byte(gc[GC_COLOUR_COMPARE], p);
        return uint8_t(~differ);
    }
    return latch[gc[GC_READ_MAP] & 3];
}

void Ega::write(uint16_t offset, uint8_t value) {
    cpu.idle_polls_ = 0;
    const uint8_t map_mask = seq[SEQ_MAP_MASK] & 0x0F;
    if (!map_mask) return;
    const int write_mode = gc[GC_MODE] & 3;
    const int function = (gc[GC_DATA_ROTATE] >> 3) & 3;
    const uint8_t mask = gc[GC_BIT_MASK];
    const uint8_t rotated = rotate_right(value, gc[GC_DATA_ROTATE] & 7);
    for (int p = 0; p < 4; ++p) {
        if (!(map_mask & (1u << p))) continue;
        uint8_t result;
        if (write_mode == 1) {
            result = latch[p];
        } else {
            uint8_t data;
            if (write_mode == 2)
                data = bit_byte(value, p);
            else  // write mode 0 (mode 3 does not exist on the EGA: taken as 0)
                data = (gc[GC_ENABLE_SET_RESET] >> p) & 1 ? bit_byte(gc[GC_SET_RESET], p) : rotated;
            result = uint8_t((alu(function, data, latch[p]) & mask) | (latch[p] & ~mask));
        }
        planes[p][offset] = result;
    }
    ++generation;
}

void Ega::write_port(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C0:
        if (!attr_flipflop_data) {
            const bool was_on = palette_address_source();
            attr_address = value & 0x3F;
            if (was_on != palette_address_source()) ++generation;
        } else {
            const uint8_t index = attr_address & 0x1F;
            // The palette registers take writes only while the palette
            // address source is off (the display is then blanked).
            if (index < 0x14 && (index >= 0x10 || !palette_address_source())) {
                attr[index] = index < 0x10 ? uint8_t(value & 0x3F) : value;
                ++generation;
            }
        }
        attr_flipflop_data = !attr_flipflop_data;
        break;
    case 0x3C4: seq_index = value & 0x07; break;
    case 0x3C5:
        if (seq_index < sizeof seq) seq[seq_index] = seq_index == SEQ_MAP_MASK ? uint8_t(value & 0x0F) : value;
        break;
    case 0x3CE: gc_index = value & 0x0F; break;
    case 0x3CF:
        if (gc_index < sizeof gc) gc[gc_index] = value;
        break;
    default: break;  // misc output, CRTC, feature control: not modelled
    }
}

bool Ega::write_port_changes_nothing(uint16_t port, uint8_t value) const {
    switch (port) {
    case 0x3C4:
    case 0x3CE: return true;
    case 0x3C5:
        if (seq_index >= sizeof seq) return true;
        return seq[seq_index] == (seq_index == SEQ_MAP_MASK ? uint8_t(value & 0x0F) : value);
    case 0x3CF: return gc_index >= sizeof gc || gc[gc_index] == value;
    default: return false;
    }
}

uint8_t Ega::read_port(uint16_t port) {
    // The EGA's registers are write-only; reading them back as a VGA
    // does is a convenience for tests and front ends.
    switch (port) {
    case 0x3C0: return attr_address;
    case 0x3C4: return seq_index;
    case 0x3C5: return seq_index < sizeof seq ? seq[seq_index] : 0xFF;
    case 0x3CE: return gc_index;
    case 0x3CF: return gc_index < sizeof gc ? gc[gc_index] : 0xFF;
    default: return 0xFF;
    }
}

void video_port_out(uint16_t port, uint8_t value) {
    if (adapter == Adapter::Ega) {
        ega.write_port(port, value);
        return;
    }
    if (port == 0x3D8) cga.mode_control = value;
    else if (port == 0x3D9) cga.colour_select = value;
}

uint8_t video_port_in(uint16_t port) {
    if (port == 0x3DA || (port == 0x3BA && adapter == Adapter::Ega)) return read_display_status();
    if (adapter == Adapter::Ega) return ega.read_port(port);
    return 0xFF;
}

// -- display timing --------------------------------------------------------
//
// Frame k starts at ceil(k * 1e9 / 60) ns; vertical retrace is the first
// VERTICAL_RETRACE_NS of every frame.  Outside it the lines follow one
// another from the frame start, each ending in a horizontal blank of a
// fifth of its period.

namespace {

constexpr uint64_t NS_PER_S = 1000000000ull;

inline uint64_t frame_index(uint64_t t) { return t * VIDEO_FRAME_HZ / NS_PER_S; }
inline uint64_t frame_start(uint64_t k) { return (k * NS_PER_S + VIDEO_FRAME_HZ - 1) / VIDEO_FRAME_HZ; }
inline uint64_t line_period_ns() { return adapter == Adapter::Ega ? 45766 : 63695; }

} // namespace

uint8_t read_display_status() {
    if (adapter == Adapter::Ega) ega.reset_attr_flipflop();
    const uint64_t t = now_ns();
    const uint64_t since = t - frame_start(frame_index(t));
    if (since < VERTICAL_RETRACE_NS) return STATUS_VERTICAL_RETRACE | STATUS_DISPLAY_OFF;
    const uint64_t line = line_period_ns();
    const uint64_t in_line = (since - VERTICAL_RETRACE_NS) % line;
    return in_line >= line - line / 5 ? STATUS_DISPLAY_OFF : 0;
}

uint64_t next_retrace_edge_ns(uint64_t t) {
    const uint64_t k = frame_index(t);
    const uint64_t end = frame_start(k) + VERTICAL_RETRACE_NS;
    return t < end ? end : frame_start(k + 1);
}

// -- power-on --------------------------------------------------------------

void reset_video(const MachineConfig& config) {
    adapter = config.adapter;
    std::memset(ega.planes, 0, sizeof ega.planes);
    std::memset(ega.latch, 0, sizeof ega.latch);
    std::memset(ega.seq, 0, sizeof ega.seq);
    std::memset(ega.gc, 0, sizeof ega.gc);
    std::memset(ega.attr, 0, sizeof ega.attr);
    ega.seq_index = ega.gc_index = 0;
    ega.attr_address = 0x20;
    ega.attr_flipflop_data = false;
    ega.generation = 0;
    cga = Cga{};
    std::memset(b800, 0, sizeof b800);
    video_bios = VideoBios{};
    // The font vectors as the BIOS leaves them: 43h at the graphics font of
    // the adapter, 1Fh at the upper half (characters 128-255) of the ROM
    // 8 x 8 font, as the EGA BIOS and later BIOSes do.
    cpu.set_vector(0x43, adapter == Adapter::Ega ? rom_font_8x14_ptr() : rom_font_8x8_ptr());
    FarPtr upper = rom_font_8x8_ptr();
    upper.offset = uint16_t(upper.offset + 128 * 8);
    cpu.set_vector(0x1F, upper);
    video_bios.set_mode_(3);
}

} // namespace pc
