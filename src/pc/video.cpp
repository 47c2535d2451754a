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

inline uint8_t rotate_right(uint8_t v, int n) {
    n &= 7;
    return n ? uint8_t((v >> n) | (v << (8 - n))) : v;
}

// The four planes' bytes of one offset in one word, plane p in byte p.
inline uint32_t pack4(const uint8_t b[4]) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Each bit of a 4-bit value spread to its plane's byte.
constexpr uint32_t expand_bits(unsigned bits) {
    return ((bits & 1) ? 0x000000FFu : 0) | ((bits & 2) ? 0x0000FF00u : 0) |
           ((bits & 4) ? 0x00FF0000u : 0) | ((bits & 8) ? 0xFF000000u : 0);
}
constexpr uint32_t EXPAND[16] = {
    expand_bits(0),  expand_bits(1),  expand_bits(2),  expand_bits(3),
    expand_bits(4),  expand_bits(5),  expand_bits(6),  expand_bits(7),
    expand_bits(8),  expand_bits(9),  expand_bits(10), expand_bits(11),
    expand_bits(12), expand_bits(13), expand_bits(14), expand_bits(15)};
inline uint32_t expand4(unsigned bits) { return EXPAND[bits & 0x0Fu]; }

// The write path of all four planes at once, from the registers of e.
struct WritePath {
    const Ega& e;
    unsigned map_mask;
    int mode;

    explicit WritePath(const Ega& ega)
        : e(ega), map_mask(ega.seq[SEQ_MAP_MASK] & 0x0Fu), mode(ega.gc[GC_MODE] & 3) {}

    uint32_t bit_mask() const { return uint32_t(e.gc[GC_BIT_MASK]) * 0x01010101u; }
    int function() const { return (e.gc[GC_DATA_ROTATE] >> 3) & 3; }
    // Data of the four planes before the function (not for mode 1).
    uint32_t data(uint8_t value) const {
        if (mode == 2) return expand4(value);
        // Write mode 0 (mode 3 does not exist on the EGA: taken as 0).
        const uint8_t rotate = e.gc[GC_DATA_ROTATE];
        const uint32_t rotated = uint32_t((rotate & 7) ? rotate_right(value, rotate) : value) * 0x01010101u;
        const uint32_t enable = expand4(e.gc[GC_ENABLE_SET_RESET]);
        return (rotated & ~enable) | (expand4(e.gc[GC_SET_RESET]) & enable);
    }
    // The result of the four planes for a CPU byte over latches l.
    uint32_t result(uint8_t value, uint32_t l) const {
        if (mode == 1) return l;
        uint32_t d = data(value);
        switch (function()) {
        case 1: d &= l; break;
        case 2: d |= l; break;
        case 3: d ^= l; break;
        default: break;
        }
        const uint32_t m = bit_mask();
        return (d & m) | (l & ~m);
    }
};

} // namespace

uint8_t Ega::read(uint16_t offset) {
    cpu.idle_polls_ = 0;  // the program works on the screen: it is not waiting
    const uint8_t l0 = planes[0][offset], l1 = planes[1][offset], l2 = planes[2][offset],
                  l3 = planes[3][offset];
    latch[0] = l0;
    latch[1] = l1;
    latch[2] = l2;
    latch[3] = l3;
    const uint8_t mode = gc[GC_MODE];
    if (mode & 0x08) {
        // Read mode 1: a 1 for each pixel whose planes match the colour
        // compare value in every plane that the don't-care register keeps.
        const uint32_t l = uint32_t(l0) | uint32_t(l1) << 8 | uint32_t(l2) << 16 | uint32_t(l3) << 24;
        uint32_t differ = (l ^ expand4(gc[GC_COLOUR_COMPARE])) & expand4(gc[GC_COLOUR_DONT_CARE]);
        differ |= differ >> 16;
        differ |= differ >> 8;
        return uint8_t(~differ);
    }
    switch (gc[GC_READ_MAP] & 3) {
    case 0: return l0;
    case 1: return l1;
    case 2: return l2;
    default: return l3;
    }
}

void Ega::write(uint16_t offset, uint8_t value) {
    cpu.idle_polls_ = 0;
    const WritePath w(*this);
    if (!w.map_mask) return;
    const uint32_t r = w.result(value, pack4(latch));
    if (w.map_mask & 1) planes[0][offset] = uint8_t(r);
    if (w.map_mask & 2) planes[1][offset] = uint8_t(r >> 8);
    if (w.map_mask & 4) planes[2][offset] = uint8_t(r >> 16);
    if (w.map_mask & 8) planes[3][offset] = uint8_t(r >> 24);
    ++generation;
}

void Ega::read_write(uint16_t offset, uint8_t value) {
    cpu.idle_polls_ = 0;
    const uint8_t l0 = planes[0][offset], l1 = planes[1][offset], l2 = planes[2][offset],
                  l3 = planes[3][offset];
    latch[0] = l0;
    latch[1] = l1;
    latch[2] = l2;
    latch[3] = l3;
    const unsigned map_mask = seq[SEQ_MAP_MASK] & 0x0Fu;
    if (!map_mask) return;
    const uint32_t l = uint32_t(l0) | uint32_t(l1) << 8 | uint32_t(l2) << 16 | uint32_t(l3) << 24;
    uint32_t r;
    const uint8_t rotate = gc[GC_DATA_ROTATE];
    if ((gc[GC_MODE] & 3) == 0 && (rotate & 7) == 0) {
        // The usual state of drawing: write mode 0 without rotation.
        const uint32_t enable = expand4(gc[GC_ENABLE_SET_RESET]);
        uint32_t d = (uint32_t(value) * 0x01010101u & ~enable) | (expand4(gc[GC_SET_RESET]) & enable);
        switch ((rotate >> 3) & 3) {
        case 1: d &= l; break;
        case 2: d |= l; break;
        case 3: d ^= l; break;
        default: break;
        }
        const uint32_t m = uint32_t(gc[GC_BIT_MASK]) * 0x01010101u;
        r = (d & m) | (l & ~m);
    } else {
        r = WritePath(*this).result(value, l);
    }
    if (map_mask == 0x0Fu) {
        planes[0][offset] = uint8_t(r);
        planes[1][offset] = uint8_t(r >> 8);
        planes[2][offset] = uint8_t(r >> 16);
        planes[3][offset] = uint8_t(r >> 24);
    } else {
        if (map_mask & 1) planes[0][offset] = uint8_t(r);
        if (map_mask & 2) planes[1][offset] = uint8_t(r >> 8);
        if (map_mask & 4) planes[2][offset] = uint8_t(r >> 16);
        if (map_mask & 8) planes[3][offset] = uint8_t(r >> 24);
    }
    ++generation;
}

void Ega::write_run(uint16_t offset, uint32_t count, uint8_t value) {
    cpu.idle_polls_ = 0;
    const WritePath w(*this);
    if (!w.map_mask || count == 0) return;
    // Without reads the latches stay: every byte of a plane gets one value.
    const uint32_t r = w.result(value, pack4(latch));
    for (int p = 0; p < 4; ++p) {
        if (!(w.map_mask & (1u << p))) continue;
        const uint8_t b = uint8_t(r >> (8 * p));
        uint32_t at = offset, left = count;
        while (left > 0) {
            const uint32_t n = left < EGA_PLANE_SIZE - at ? left : EGA_PLANE_SIZE - at;
            std::memset(planes[p] + at, b, n);
            left -= n;
            at = 0;  // offsets wrap at 64 KB
        }
    }
    generation += count;
}

void Ega::read_write_run(uint16_t offset, uint32_t count, uint8_t value) {
    cpu.idle_polls_ = 0;
    if (count == 0) return;
    const WritePath w(*this);
    if (!w.map_mask || uint32_t(offset) + count > EGA_PLANE_SIZE || w.mode == 1) {
        // Rare forms (nothing written, a wrap, write mode 1): byte by byte.
        for (uint32_t i = 0; i < count; ++i) {
            read(uint16_t(offset + i));
            write(uint16_t(offset + i), value);
        }
        return;
    }
    const uint16_t last = uint16_t(offset + count - 1);
    uint8_t last_latch[4];
    for (int p = 0; p < 4; ++p) last_latch[p] = planes[p][last];
    const uint32_t d = w.data(value);
    for (int p = 0; p < 4; ++p) {
        if (!(w.map_mask & (1u << p))) continue;
        const uint8_t dp = uint8_t(d >> (8 * p));
        const uint8_t m = uint8_t(w.bit_mask());
        uint8_t* b = planes[p] + offset;
        switch (w.function()) {
        case 1:
            for (uint32_t i = 0; i < count; ++i) b[i] = uint8_t(((dp & b[i]) & m) | (b[i] & ~m));
            break;
        case 2:
            for (uint32_t i = 0; i < count; ++i) b[i] = uint8_t(((dp | b[i]) & m) | (b[i] & ~m));
            break;
        case 3:
            for (uint32_t i = 0; i < count; ++i) b[i] = uint8_t(((dp ^ b[i]) & m) | (b[i] & ~m));
            break;
        default:
            for (uint32_t i = 0; i < count; ++i) b[i] = uint8_t((dp & m) | (b[i] & ~m));
            break;
        }
    }
    for (int p = 0; p < 4; ++p) latch[p] = last_latch[p];
    generation += count;
}

void Ega::write_port(uint16_t port, uint8_t value) {
    if (port >= 0x3C4) ++register_writes;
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
    ++ega.register_writes;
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
