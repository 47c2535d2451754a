// Video: the EGA (mode 10h planes, latches, sequencer, graphics controller,
// attribute controller), the CGA (B800h memory, mode-control and
// colour-select ports), text mode 3, the video BIOS (INT 10h) and the ROM
// fonts, and the conversion of the adapter state into pixels for the front
// ends.
#pragma once
#include <cstdint>
#include "pc/cpu.h"
#include "pc/types.h"

namespace pc {

struct MachineConfig;

enum class Adapter : uint8_t { Ega, Cga };

inline constexpr uint32_t EGA_PLANE_SIZE = 65536;
inline constexpr uint32_t B800_SIZE = 0x8000;

// Graphics controller register indices (port 3CEh / 3CFh).
inline constexpr uint8_t GC_SET_RESET = 0;
inline constexpr uint8_t GC_ENABLE_SET_RESET = 1;
inline constexpr uint8_t GC_COLOUR_COMPARE = 2;
inline constexpr uint8_t GC_DATA_ROTATE = 3;   // bits 4-3 function, 2-0 rotate
inline constexpr uint8_t GC_READ_MAP = 4;
inline constexpr uint8_t GC_MODE = 5;          // bits 1-0 write mode, bit 3 read mode
inline constexpr uint8_t GC_MISC = 6;
inline constexpr uint8_t GC_COLOUR_DONT_CARE = 7;
inline constexpr uint8_t GC_BIT_MASK = 8;
// Sequencer register indices (port 3C4h / 3C5h).
inline constexpr uint8_t SEQ_MAP_MASK = 2;

// The default EGA palette of the 16-colour modes (6-bit rgbRGB).
inline constexpr uint8_t EGA_DEFAULT_PALETTE[16] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The write path of the EGA decoded from its registers: the data of a CPU
// byte in all four planes, the function with the latches, the bit mask and
// the planes the map mask lets through.
struct EgaWritePath {
    int mode = 0;               // 0 or 2 (3 taken as 0), 1: the latches
    int function = 0;           // 0 replace, 1 AND, 2 OR, 3 XOR
    uint8_t rotate = 0;         // write mode 0
    uint32_t not_enable = 0;    // planes that take the CPU byte (write mode 0)
    uint32_t set_value = 0;     // set/reset value of the enabled planes
    uint32_t bit_mask = 0;
    uint32_t map_mask = 0;
    // The usual drawing states (write mode 0 without rotation, some plane
    // written, function OR or XOR): a byte's data bits in the planes and
    // pixels selected are ORed in, or XORed in when toggle is set;
    // whole_bits are those of the data byte 0xFF.  simple is false (and
    // whole_bits 0) in every other state.
    bool simple = false;
    bool toggle = false;
    uint32_t whole_bits = 0;
    uint32_t select = 0;                 // bit mask and map mask
};

struct Ega {
    // The four planes, interleaved: plane p's byte at an offset is bits
    // 8p to 8p + 7 of cells[offset], so that one access reaches all four.
    uint32_t cells[EGA_PLANE_SIZE];
    uint8_t latch[4] = {};

    // One plane's byte at an offset, and plane-by-plane access in the
    // form plane(p)[offset] (tests and tools).
    uint8_t plane_byte(int p, uint32_t offset) const {
        return uint8_t(cells[offset & 0xFFFFu] >> (8 * (p & 3)));
    }
    void set_plane_byte(int p, uint32_t offset, uint8_t v) {
        uint32_t& c = cells[offset & 0xFFFFu];
        const int shift = 8 * (p & 3);
        c = (c & ~(0xFFu << shift)) | uint32_t(v) << shift;
    }
    struct PlaneByte {
        Ega& e;
        int p;
        uint32_t offset;
        operator uint8_t() const { return e.plane_byte(p, offset); }
        PlaneByte& operator=(uint8_t v) { e.set_plane_byte(p, offset, v); return *this; }
        PlaneByte& operator=(const PlaneByte& o) { return *this = uint8_t(o); }
        PlaneByte& operator|=(uint8_t v) { return *this = uint8_t(*this | v); }
        PlaneByte& operator&=(uint8_t v) { return *this = uint8_t(*this & v); }
        PlaneByte& operator^=(uint8_t v) { return *this = uint8_t(*this ^ v); }
    };
    struct Plane {
        Ega& e;
        int p;
        PlaneByte operator[](uint32_t offset) const { return PlaneByte{e, p, offset}; }
    };
    Plane plane(int p) { return Plane{*this, p}; }
    // count bytes of plane p from offset on, into out.
    void copy_plane(int p, uint32_t offset, uint32_t count, uint8_t* out) const {
        for (uint32_t i = 0; i < count; ++i) out[i] = plane_byte(p, offset + i);
    }
    uint8_t seq_index = 0;
    uint8_t seq[5] = {};
    uint8_t gc_index = 0;
    uint8_t gc[9] = {};
    // Attribute controller: 0x00-0x0F palette, 0x10 mode, 0x11 overscan,
    // 0x12 colour plane enable, 0x13 pan.
    uint8_t attr[0x14] = {};
    uint8_t attr_address = 0x20;  // index written last, bit 5 = PAS
    bool attr_flipflop_data = false;

    // A CPU read of A000:offset: loads the four latches, returns the plane
    // chosen by the read map (read mode 0) or the colour compare result.
    uint8_t read(uint16_t offset);
    // A CPU write of A000:offset through the write path (write modes 0, 1
    // and 2, set/reset, enable set/reset, rotate, function, bit mask, map
    // mask).
    void write(uint16_t offset, uint8_t value);
    // read(offset) then write(offset, value), in one step (the value read
    // is not wanted).
    void read_write(uint16_t offset, uint8_t value);
    // Runs with one register state, equal in effect to the single accesses:
    // count writes of value from offset on (write_run), or count times a
    // read and a write of value at one offset after the other
    // (read_write_run: each byte through the latches it loads).
    void write_run(uint16_t offset, uint32_t count, uint8_t value);
    void read_write_run(uint16_t offset, uint32_t count, uint8_t value);
    // Rows of latched spans with one register state: in each of rows rows
    // (the first at offset, each next one stride bytes on, offsets wrapping
    // at 64 KB) a read and a write of lead at the row's first byte (when
    // lead is 0 to 255; none when it is negative), then of 0xFF at each of
    // the whole bytes after it, then of tail at the next byte (when 0 to
    // 255).  Equal in effect to those single reads and writes in order.
    void read_write_span(uint16_t offset, int lead, uint32_t whole, int tail, uint32_t rows = 1,
                         int32_t stride = 0);
    // The same, at once in the usual drawing states.
    void read_write_rows(uint16_t offset, int lead, uint32_t whole, int tail, uint32_t rows = 1,
                         int32_t stride = 0) {
        const EgaWritePath& w = write_path();
        const uint32_t width = uint32_t(lead >= 0) + whole + uint32_t(tail >= 0);
        // The rows' first bytes run from offset to last; rows that wrap
        // round the planes take the full path.
        const int64_t last = int64_t(offset) + int64_t(rows) * stride - stride;
        if (!w.simple || width == 0 || rows == 0 || last < 0 || int64_t(offset) + width > EGA_PLANE_SIZE ||
            last + width > EGA_PLANE_SIZE) {
            read_write_span(offset, lead, whole, tail, rows, stride);
            return;
        }
        cpu.idle_polls_ = 0;
        const bool toggle = w.toggle;
        auto bits = [&w](uint8_t v) {
            return (((uint32_t(v) * 0x01010101u) & w.not_enable) | w.set_value) & w.select;
        };
        const uint32_t b_lead = lead >= 0 ? bits(uint8_t(lead)) : 0;
        const uint32_t b_tail = tail >= 0 ? bits(uint8_t(tail)) : 0;
        const uint32_t b_whole = w.whole_bits;
        auto put = [toggle](uint32_t& cell, uint32_t b) { cell = toggle ? cell ^ b : cell | b; };
        uint32_t l = 0;
        uint32_t* c = cells + offset;
        for (uint32_t k = 0; k < rows; ++k, c += stride) {
            uint32_t* p = c;
            if (lead >= 0) {
                l = *p;
                put(*p++, b_lead);
            }
            if (whole > 0) {
                // No byte of a row is written twice: its last byte still
                // holds what it held before the row.
                l = p[whole - 1];
                for (uint32_t i = 0; i < whole; ++i) put(p[i], b_whole);
            }
            if (tail >= 0) {
                l = p[whole];
                put(p[whole], b_tail);
            }
        }
        latch[0] = uint8_t(l);
        latch[1] = uint8_t(l >> 8);
        latch[2] = uint8_t(l >> 16);
        latch[3] = uint8_t(l >> 24);
        generation += width * rows;
    }

    // Port handlers.
    void write_port(uint16_t port, uint8_t value);  // 3C0h 3C4h 3C5h 3CEh 3CFh
    uint8_t read_port(uint16_t port);               // 3C5h 3CFh
    // Whether a write of the sequencer or graphics controller ports leaves
    // every register as it is: an index write, or a data write of the value
    // the register already holds.  (A waiting loop that selects its drawing
    // colour on every pass writes such values.)
    // A data port's (3C5h, 3CFh) value into the register its index selects.
    void write_data_register_(uint16_t port, uint8_t value) {
        if (port == 0x3CF) {
            if (gc_index < sizeof gc) gc[gc_index] = value;
        } else if (seq_index < sizeof seq) {
            seq[seq_index] = seq_index == SEQ_MAP_MASK ? uint8_t(value & 0x0F) : value;
        }
    }
    bool write_port_changes_nothing(uint16_t port, uint8_t value) const {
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
    // The same for an index written to port (3C4h or 3CEh) and value to
    // the data port after it.
    bool write_pair_changes_nothing(uint16_t port, uint8_t index, uint8_t value) const {
        if (port == 0x3C4) {
            const uint8_t i = index & 0x07;
            return i >= sizeof seq || seq[i] == (i == SEQ_MAP_MASK ? uint8_t(value & 0x0F) : value);
        }
        const uint8_t i = index & 0x0F;
        return i >= sizeof gc || gc[i] == value;
    }
    void reset_attr_flipflop() { attr_flipflop_data = false; }
    bool palette_address_source() const { return attr_address & 0x20; }

    // The write path of the registers as they stand (decoded again only
    // when they changed).
    const EgaWritePath& write_path() {
        uint64_t now;
        __builtin_memcpy(&now, gc, sizeof now);
        const uint16_t rest = uint16_t(gc[8] | seq[SEQ_MAP_MASK] << 8);
        if (now != decoded_gc_ || rest != decoded_rest_) decode_write_path_(now, rest);
        return decoded_path_;
    }
    void decode_write_path_(uint64_t gc_low, uint16_t rest);
    // The registers the path was decoded from: gc[0..7], then gc[8] and
    // the map mask.
    uint64_t decoded_gc_ = ~0ull;
    uint16_t decoded_rest_ = 0xFFFF;
    EgaWritePath decoded_path_;

    // A counter bumped by every change of what the screen shows.
    uint32_t generation = 0;
    // A counter bumped by every write of the sequencer and graphics
    // controller registers (ports and BIOS alike); it never goes back, not
    // even at power-on, so that a copy of the registers kept elsewhere can
    // tell whether it is still true.
    uint64_t register_writes = 0;
};

// CGA mode-control bits (port 3D8h).
inline constexpr uint8_t CGA_MC_80_COLUMNS = 0x01;
inline constexpr uint8_t CGA_MC_GRAPHICS = 0x02;
inline constexpr uint8_t CGA_MC_BW = 0x04;          // colour burst off
inline constexpr uint8_t CGA_MC_VIDEO_ON = 0x08;
inline constexpr uint8_t CGA_MC_HIRES = 0x10;       // 640 x 200 graphics
inline constexpr uint8_t CGA_MC_BLINK = 0x20;
// Colour-select bits (port 3D9h): 0-3 background / border colour.
inline constexpr uint8_t CGA_CS_BRIGHT = 0x10;
inline constexpr uint8_t CGA_CS_PALETTE_1 = 0x20;

// The values the video BIOS programs at a mode set (as the PC BIOS does:
// mode control per mode, colour select 30h in every mode but 6).
inline constexpr uint8_t CGA_MODE_CONTROL_MODE3 = 0x29;
inline constexpr uint8_t CGA_MODE_CONTROL_MODE4 = 0x2A;
inline constexpr uint8_t CGA_MODE_CONTROL_MODE5 = 0x2E;
inline constexpr uint8_t CGA_COLOUR_SELECT_DEFAULT = 0x30;

struct Cga {
    uint8_t mode_control = 0x29;  // port 3D8h
    uint8_t colour_select = 0x00; // port 3D9h
};

// Offset in B800h memory of CGA graphics pixel row y (0-199): even rows
// in the first bank, odd rows 2000h further on, 80 bytes a row.
constexpr uint16_t cga_row_offset(int y) {
    return uint16_t((y & 1) * 0x2000 + 80 * (y >> 1));
}

// The memory at B800h (CGA graphics memory and colour text pages).  The
// program writes it directly; nothing needs to be told about such writes:
// video_fingerprint() hashes the contents the display shows.
extern uint8_t b800[B800_SIZE];
inline uint8_t* b800_memory() { return b800; }

struct VideoModeInfo {
    uint8_t mode = 3;
    uint8_t columns = 80;
};

struct CursorPos {
    uint8_t row = 0, column = 0;
};

// Every service is an interrupt window (the reads AH=03h and AH=0Fh do not
// end a run of polling windows); the mode, columns and cursor are mirrored
// into the BIOS data area (0x49, 0x4A, 0x50, 0x60, 0x62).
struct VideoBios {
    // AH=00h: set mode 3, 4, 5 (both adapters), 10h (EGA): clears the
    // memory of the mode (unless bit 7 of mode is set, as on the EGA),
    // resets the palette, points INT 43h at the ROM 8 x 14 font (EGA; the
    // 8 x 8 font in modes 4 and 5) and leaves the write state at its
    // defaults.  Other modes are not supported and change nothing.
    void set_mode(uint8_t mode);
    // AH=0Fh.
    VideoModeInfo get_mode() const;
    // AH=02h / 03h, page 0.
    void set_cursor(uint8_t row, uint8_t column);
    CursorPos get_cursor() const;
    // AH=06h: scroll a window up by lines (0: clear) with the fill
    // attribute (text) or fill colour (graphics).
    void scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                   uint8_t bottom, uint8_t right);
    // AH=09h: character and attribute at the cursor, count times; no cursor
    // move.  In graphics modes the attribute is the colour (bit 7: XOR).
    void write_char_attr(uint8_t ch, uint8_t attribute, uint16_t count);
    // AH=0Ah: character only (text: keeps the attribute; graphics: colour 1
    // on CGA, colour 15 on EGA).
    void write_char(uint8_t ch, uint16_t count);
    // AX=1122h: the ROM 8 x 14 font behind INT 43h.
    void load_rom_8x14_font();

    // Columns of the current mode (80, or 40 in modes 4 and 5).
    uint8_t columns() const;

    // -- state --
    // The mode set itself, without the interrupt window (power-on).
    void set_mode_(uint8_t mode);
    uint8_t mode_ = 3;
    CursorPos cursor_;
    uint8_t cursor_start_ = 12, cursor_end_ = 13;
};

extern Ega ega;
extern Cga cga;
extern VideoBios video_bios;
extern Adapter adapter;

// Cpu::out of a value to the EGA's sequencer or graphics controller data
// port (3C5h, 3CFh), and Cpu::outw of an index and its register's value to
// their index ports (3C4h, 3CEh): the same accesses, each one window.

inline void ega_register_data_out(uint16_t port, uint8_t value) {
    if (adapter != Adapter::Ega) {
        cpu.out(port, value);
        return;
    }
    // A write that changes nothing neither ends nor extends a run of polls.
    if (ega.write_port_changes_nothing(port, value)) cpu.window_();
    else cpu.window();
    // An interrupt delivered at the window may have moved the index: the
    // write goes where the index then stands.
    ++ega.register_writes;
    ega.write_data_register_(port, value);
}

inline void ega_register_pair_out(uint16_t port, uint8_t index, uint8_t value) {
    if (adapter != Adapter::Ega) {
        cpu.outw(port, uint16_t(index | value << 8));
        return;
    }
    const bool quiet = ega.write_pair_changes_nothing(port, index, value);
    if (quiet) cpu.window_();
    else cpu.window();
    ++ega.register_writes;
    if (port == 0x3C4) ega.seq_index = index & 0x07;
    else ega.gc_index = index & 0x0F;
    ++ega.register_writes;
    ega.write_data_register_(uint16_t(port + 1), value);
}


// The ROM fonts (code page 437).
extern const uint8_t ROM_FONT_8X14[256 * 14];
extern const uint8_t ROM_FONT_8X8[256 * 8];
FarPtr rom_font_8x14_ptr();
FarPtr rom_font_8x8_ptr();

// All video ports (3B0h-3DFh) as the adapter in use decodes them: the EGA
// takes 3C0h, 3C4h/3C5h, 3CEh/3CFh (and ignores the CGA ports 3D8h/3D9h
// and its CRTC); the CGA takes 3D8h, 3D9h.  Reads of 3BAh/3DAh reset the
// attribute flip-flop (EGA) and return the display status.
void video_port_out(uint16_t port, uint8_t value);
uint8_t video_port_in(uint16_t port);

// Display status port (3DAh) bit 3: vertical retrace, from the clock
// (adapter frame rate 60 Hz, pulse about 1.25 ms).  Bit 0: display
// enable off (horizontal or vertical blank).
uint8_t read_display_status();
// Due time of the next edge of the retrace signal after t.
uint64_t next_retrace_edge_ns(uint64_t t);

inline constexpr uint64_t VIDEO_FRAME_HZ = 60;
inline constexpr uint64_t VERTICAL_RETRACE_NS = 1250000;
// Display status bits.
inline constexpr uint8_t STATUS_DISPLAY_OFF = 0x01;   // blanking
inline constexpr uint8_t STATUS_VERTICAL_RETRACE = 0x08;

// 6-bit rgbRGB palette value -> 24-bit 0xRRGGBB.
uint32_t ega_colour_rgb(uint8_t value6);
// CGA 4-bit RGBI colour (0-15, brown for 6) -> 0xRRGGBB.
uint32_t cga_colour_rgb(uint8_t rgbi);

// Pixel values straight from video memory (no palette): EGA mode 10h
// pixel (x 0-639, y 0-349 from the top) = the planes' bits; CGA graphics
// pixel (x 0-319, y 0-199).
uint8_t ega_pixel(int x, int y);
uint8_t cga_pixel(int x, int y);

// What the display shows, in pixels.
struct Frame {
    static constexpr int MAX_W = 640, MAX_H = 400;
    int width = 0, height = 0;
    // Per pixel: the adapter's colour index (EGA 0-15 after the colour
    // plane enable, CGA 0-3, text 0-15 attribute colour).
    uint8_t index[MAX_W * MAX_H];
    // Per pixel: the colour shown (0xRRGGBB).
    uint32_t rgb[MAX_W * MAX_H];
};
// Render the current screen.  blink_on selects the phase of blinking text
// and of the hardware cursor (shown in the on phase).  A blanked display
// (EGA palette address source 0, CGA video off) gives index 0 and black
// everywhere.
void render_frame(Frame& f, bool blink_on);
// A fingerprint of everything render_frame reads, to skip unchanged frames.
uint64_t video_fingerprint();

// Power-on state of the adapter chosen by the configuration.
void reset_video(const MachineConfig& config);

} // namespace pc
