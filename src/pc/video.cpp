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

inline void load_latches(uint8_t latch[4], uint32_t l) {
    latch[0] = uint8_t(l);
    latch[1] = uint8_t(l >> 8);
    latch[2] = uint8_t(l >> 16);
    latch[3] = uint8_t(l >> 24);
}
inline uint32_t packed_latches(const uint8_t latch[4]) {
    return uint32_t(latch[0]) | uint32_t(latch[1]) << 8 | uint32_t(latch[2]) << 16 | uint32_t(latch[3]) << 24;
}

// The write path of the registers of e, into w.
inline void decode_write_path(const Ega& e, EgaWritePath& w) {
    w.mode = e.gc[GC_MODE] & 3;
    if (w.mode == 3) w.mode = 0;  // write mode 3 does not exist on the EGA
    w.function = (e.gc[GC_DATA_ROTATE] >> 3) & 3;
    w.rotate = uint8_t(e.gc[GC_DATA_ROTATE] & 7);
    w.not_enable = ~expand4(e.gc[GC_ENABLE_SET_RESET]);
    w.set_value = expand4(e.gc[GC_SET_RESET]) & expand4(e.gc[GC_ENABLE_SET_RESET]);
    w.bit_mask = uint32_t(e.gc[GC_BIT_MASK]) * 0x01010101u;
    w.map_mask = expand4(e.seq[SEQ_MAP_MASK]);
    w.select = w.bit_mask & w.map_mask;
    w.simple = w.mode == 0 && w.rotate == 0 && w.map_mask != 0 && (w.function == 2 || w.function == 3);
    w.toggle = w.simple && w.function == 3;
    w.whole_bits = w.simple ? (w.not_enable | w.set_value) & w.select : 0;
}

// Data of the four planes before the function (not for mode 1).
inline uint32_t path_data(const EgaWritePath& w, uint8_t value) {
    if (w.mode == 2) return expand4(value);
    const uint32_t v = uint32_t(w.rotate ? rotate_right(value, w.rotate) : value) * 0x01010101u;
    return (v & w.not_enable) | w.set_value;
}
// The four planes' result for a CPU byte over latches l, before the map
// mask.
inline uint32_t path_result(const EgaWritePath& w, uint8_t value, uint32_t l) {
    if (w.mode == 1) return l;
    const uint32_t d = path_data(w, value), m = w.bit_mask;
    switch (w.function) {
    case 1: return l & (d | ~m);
    case 2: return l | (d & m);
    case 3: return l ^ (d & m);
    default: return (d & m) | (l & ~m);
    }
}
// The cell after a write of result r over its old contents.
inline uint32_t path_merged(const EgaWritePath& w, uint32_t r, uint32_t old) {
    return old ^ ((r ^ old) & w.map_mask);
}

// A read and write of one byte as one step on its cell: the cell becomes
// ((cell AND keep) OR set) XOR flip.  (Write modes 0 and 2 with the data d
// of the byte written; the function, bit mask and map mask folded in.)
struct ByteOp {
    uint32_t keep, set, flip;
    uint32_t apply(uint32_t c) const { return ((c & keep) | set) ^ flip; }
};

inline ByteOp byte_op(const EgaWritePath& w, uint32_t d) {
    const uint32_t sel = w.select;
    switch (w.function) {
    case 1: return {~(~d & sel), 0, 0};
    case 2: return {~0u, d & sel, 0};
    case 3: return {~0u, 0, d & sel};
    default: return {~sel, d & sel, 0};
    }
}

} // namespace

void Ega::decode_write_path_(uint64_t gc_low, uint16_t rest) {
    decoded_gc_ = gc_low;
    decoded_rest_ = rest;
    decode_write_path(*this, decoded_path_);
}

uint8_t Ega::read(uint16_t offset) {
    cpu.idle_polls_ = 0;  // the program works on the screen: it is not waiting
    const uint32_t l = cells[offset];
    load_latches(latch, l);
    const uint8_t mode = gc[GC_MODE];
    if (mode & 0x08) {
        // Read mode 1: a 1 for each pixel whose planes match the colour
        // compare value in every plane that the don't-care register keeps.
        uint32_t differ = (l ^ expand4(gc[GC_COLOUR_COMPARE])) & expand4(gc[GC_COLOUR_DONT_CARE]);
        differ |= differ >> 16;
        differ |= differ >> 8;
        return uint8_t(~differ);
    }
    return uint8_t(l >> (8 * (gc[GC_READ_MAP] & 3)));
}

void Ega::write(uint16_t offset, uint8_t value) {
    cpu.idle_polls_ = 0;
    const EgaWritePath& w = write_path();
    if (!w.map_mask) return;
    cells[offset] = path_merged(w, path_result(w, value, packed_latches(latch)), cells[offset]);
    ++generation;
}

void Ega::read_write(uint16_t offset, uint8_t value) {
    cpu.idle_polls_ = 0;
    const uint32_t l = cells[offset];
    load_latches(latch, l);
    const EgaWritePath& w = write_path();
    if (!w.map_mask) return;
    if (w.mode != 1) cells[offset] = byte_op(w, path_data(w, value)).apply(l);
    ++generation;
}

void Ega::write_run(uint16_t offset, uint32_t count, uint8_t value) {
    cpu.idle_polls_ = 0;
    const EgaWritePath& w = write_path();
    if (!w.map_mask || count == 0) return;
    // Without reads the latches stay: every byte of a plane gets one value.
    const uint32_t r = path_result(w, value, packed_latches(latch));
    uint32_t at = offset, left = count;
    while (left > 0) {
        const uint32_t n = left < EGA_PLANE_SIZE - at ? left : EGA_PLANE_SIZE - at;
        uint32_t* c = cells + at;
        if (w.map_mask == 0xFFFFFFFFu)
            for (uint32_t i = 0; i < n; ++i) c[i] = r;
        else
            for (uint32_t i = 0; i < n; ++i) c[i] = path_merged(w, r, c[i]);
        left -= n;
        at = 0;  // offsets wrap at 64 KB
    }
    generation += count;
}

void Ega::read_write_run(uint16_t offset, uint32_t count, uint8_t value) {
    cpu.idle_polls_ = 0;
    if (count == 0) return;
    const EgaWritePath& w = write_path();
    if (!w.map_mask || w.mode == 1 || value != 0xFF) {
        // Rare forms (nothing written, write mode 1, other data): byte by
        // byte.
        for (uint32_t i = 0; i < count; ++i) read_write(uint16_t(offset + i), value);
        return;
    }
    read_write_span(offset, -1, count, -1);
}

void Ega::read_write_span(uint16_t offset, int lead, uint32_t whole, int tail, uint32_t rows, int32_t stride) {
    cpu.idle_polls_ = 0;
    const uint32_t width = uint32_t(lead >= 0) + whole + uint32_t(tail >= 0);
    if (rows == 0 || width == 0) return;
    const EgaWritePath& w = write_path();
    if (!w.map_mask || w.mode == 1) {
        // Nothing written, or write mode 1 (the latches written back):
        // the planes stay; the latches end as the last byte read loaded
        // them.
        load_latches(latch, cells[uint16_t(offset + (rows - 1) * uint32_t(stride) + width - 1)]);
        if (w.map_mask) generation += width * rows;
        return;
    }
    const ByteOp whole_op = byte_op(w, path_data(w, 0xFF));
    const ByteOp lead_op = lead >= 0 ? byte_op(w, path_data(w, uint8_t(lead))) : whole_op;
    const ByteOp tail_op = tail >= 0 ? byte_op(w, path_data(w, uint8_t(tail))) : whole_op;
    // l: the latches, as the byte read last loaded them.
    uint32_t l = 0;
    uint16_t at = offset;
    for (uint32_t k = 0; k < rows; ++k, at = uint16_t(at + stride)) {
        if (uint32_t(at) + width <= EGA_PLANE_SIZE) {
            uint32_t* c = cells + at;
            if (lead >= 0) {
                l = *c;
                *c++ = lead_op.apply(l);
            }
            if (whole > 0) {
                // No byte of a row is written twice: the last one still
                // holds what it held before the row.
                l = c[whole - 1];
                for (uint32_t i = 0; i < whole; ++i) c[i] = whole_op.apply(c[i]);
            }
            if (tail >= 0) {
                l = c[whole];
                c[whole] = tail_op.apply(l);
            }
        } else {
            // A row across the end of the planes: byte by byte.
            uint16_t o = at;
            auto step = [&](const ByteOp& op) {
                l = cells[o];
                cells[o] = op.apply(l);
                o = uint16_t(o + 1);
            };
            if (lead >= 0) step(lead_op);
            for (uint32_t i = 0; i < whole; ++i) step(whole_op);
            if (tail >= 0) step(tail_op);
        }
    }
    load_latches(latch, l);
    generation += width * rows;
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
    case 0x3CF: write_data_register_(port, value); break;
    case 0x3CE: gc_index = value & 0x0F; break;
    default: break;  // misc output, CRTC, feature control: not modelled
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
    std::memset(ega.cells, 0, sizeof ega.cells);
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
