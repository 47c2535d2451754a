// EGA back-end: the graphics mode, the write state of the sequencer and
// graphics controller, and the spans, vertical lines and clearing on the
// planes of BIOS mode 0x10.  While band_mode is 1 the drawing operations
// hand over to their 2-bit forms.
#include <algorithm>

#include "display/display.h"
#include "display/ega_registers.h"
#include "pc/cpu.h"
#include "pc/video.h"

namespace {

constexpr uint16_t PORT_ATTRIBUTE = 0x3C0;
constexpr uint16_t PORT_MONO_STATUS = 0x3BA;
constexpr uint16_t PORT_COLOUR_STATUS = 0x3DA;
constexpr uint8_t ATTRIBUTE_PALETTE_SOURCE = 0x20;
constexpr uint8_t ATTRIBUTE_MODE_INDEX = 0x10;

constexpr int EGA_MAX_X = 639;
constexpr int EGA_MAX_Y = 335;

// Load the latches, then write all-ones through the bit mask.
inline void write_latched(uint16_t offset) {
    pc::ega.read_write(offset, 0xFF);
}

// Whether the registers as written last make a byte written over its
// latches set (OR) or toggle (XOR) exactly the pixels of its own 1 bits in
// the enabled planes while the bit mask is 0xFF: write mode 0, no rotation,
// enable set/reset 0.  Then the pixels of a partial byte can be chosen by
// the byte written instead of by a bit mask write for each.
inline bool data_selects_pixels() {
    const EgaRegisterCopy& c = ega_registers_known();
    constexpr uint16_t needed =
        1u << pc::GC_ENABLE_SET_RESET | 1u << pc::GC_DATA_ROTATE | 1u << pc::GC_MODE;
    if ((c.known & needed) != needed) return false;
    if (c.gc[pc::GC_ENABLE_SET_RESET] != 0 || c.gc[pc::GC_MODE] != 0) return false;
    return c.gc[pc::GC_DATA_ROTATE] == GC_FUNCTION_OR || c.gc[pc::GC_DATA_ROTATE] == GC_FUNCTION_XOR;
}

// Within a run of spans: how deep, and the bit mask that the plain spans
// would have left, owed when the register holds 0xFF instead.
int span_run_depth = 0;
bool span_run_mask_owed = false;
uint8_t span_run_final_mask = 0xFF;

// The bytes of a span of n pixels from bit lead of the byte at offset: the
// pixel masks of its partial first and last bytes (-1: none) and the whole
// bytes between.
struct SpanBytes {
    uint16_t offset;
    int lead;
    uint32_t whole;
    int tail;
    // The value written last.
    uint8_t last() const { return uint8_t(tail >= 0 ? tail : whole > 0 ? 0xFF : lead); }
};

inline SpanBytes span_bytes(uint16_t offset, int lead, int n) {
    SpanBytes b{offset, -1, 0, -1};
    if (lead != 0) {
        uint8_t mask = static_cast<uint8_t>(0xFF >> lead);
        const int k = 8 - lead;
        if (n < k) mask = static_cast<uint8_t>(mask & ~((1u << (k - n)) - 1));
        b.lead = mask;
        n = n > k ? n - k : 0;
    }
    b.whole = static_cast<uint32_t>(n / 8);
    const int r = n % 8;
    if (r > 0) b.tail = static_cast<uint8_t>(0xFF << (8 - r));
    return b;
}

// Spans of a run through the data, on rows rows from the one at offset
// upwards: the bit mask stays 0xFF and every partial byte is written as
// its own pixel mask.
// The adapter's register_writes when a span of a run last left the
// registers choosing pixels by the data with the bit mask at 0xFF: while
// nothing has written them since, the next span of a run needs neither
// the check nor a register write.
uint64_t run_state_writes = ~0ull;

inline bool run_state_holds() { return span_run_depth > 0 && run_state_writes == pc::ega.register_writes; }

inline void write_run_span_bytes(uint16_t offset, int lead, int n, uint32_t rows) {
    const SpanBytes b = span_bytes(offset, lead, n);
    pc::ega.read_write_rows(b.offset, b.lead, b.whole, b.tail, rows, -EGA_BYTES_PER_ROW);
    span_run_final_mask = b.last();
    span_run_mask_owed = span_run_final_mask != 0xFF;
}

void write_span_pixels_in_run(uint16_t offset, int lead, int n, uint32_t rows = 1) {
    ega_gc_write(pc::GC_BIT_MASK, 0xFF);
    run_state_writes = pc::ega.register_writes;
    write_run_span_bytes(offset, lead, n, rows);
}

// A span through the data.  Each partial byte but the last is written as
// its own pixel mask under a bit mask that holds all its pixels (0xFF when
// the one programmed does not); the last byte goes through its own bit
// mask, so that the registers end as the plain span leaves them.  On the
// planes both give the same bytes, with fewer register writes.
void write_span_pixels_by_data(uint16_t offset, int lead, int n) {
    auto through_data = [](uint16_t at, uint8_t pixels) {
        const EgaRegisterCopy& c = ega_registers_known();
        const bool covered = (c.known & (1u << pc::GC_BIT_MASK)) && (c.gc[pc::GC_BIT_MASK] & pixels) == pixels;
        if (!covered) ega_gc_write(pc::GC_BIT_MASK, 0xFF);
        pc::ega.read_write(at, pixels);
    };
    if (lead != 0) {
        uint8_t mask = static_cast<uint8_t>(0xFF >> lead);
        const int k = 8 - lead;
        if (n <= k) {
            if (n < k) mask = static_cast<uint8_t>(mask & ~((1u << (k - n)) - 1));
            ega_gc_write(pc::GC_BIT_MASK, mask);
            write_latched(offset);
            return;
        }
        through_data(offset, mask);
        ++offset;
        n -= k;
    }
    const int r = n % 8;
    if (n >= 8) {
        ega_gc_write(pc::GC_BIT_MASK, 0xFF);
        pc::ega.read_write_run(offset, static_cast<uint32_t>(n / 8), 0xFF);
        offset = static_cast<uint16_t>(offset + n / 8);
    }
    if (r > 0) {
        ega_gc_write(pc::GC_BIT_MASK, static_cast<uint8_t>(0xFF << (8 - r)));
        write_latched(offset);
    }
}

// The registers of drawing in the colour, in the function set last.
[[gnu::noinline]] void program_draw_colour(uint8_t colour) {
    ega_gc_write(pc::GC_DATA_ROTATE, display.gc_function);
    ega_gc_write(pc::GC_ENABLE_SET_RESET, 0);
    ega_map_mask_write(colour);
    ega_register_copy.draw_key = ega_draw_key(colour, display.gc_function);
}

} // namespace

EgaRegisterCopy ega_register_copy;

void set_graphics_mode() {
    pc::video_bios.set_mode(EGA_GRAPHICS_MODE);
    install_font();
    apply_colour_scheme();
}

void set_palette_register(uint8_t index, uint8_t value) {
    // Reading the input-status ports puts the attribute controller's
    // flip-flop at the address.
    pc::cpu.in(PORT_MONO_STATUS);
    pc::cpu.in(PORT_COLOUR_STATUS);
    pc::cpu.out(PORT_ATTRIBUTE, index);
    pc::cpu.out(PORT_ATTRIBUTE, value);
    // Palette address source on again, so that the display stays on.
    pc::cpu.out(PORT_ATTRIBUTE, ATTRIBUTE_PALETTE_SOURCE | ATTRIBUTE_MODE_INDEX);
}

void reset_write_state() {
    ega_map_mask_write(0x0F);
    ega_gc_write(pc::GC_MODE, 0);
    ega_gc_write(pc::GC_ENABLE_SET_RESET, 0);
    ega_gc_write(pc::GC_DATA_ROTATE, GC_FUNCTION_REPLACE);
    ega_gc_write(pc::GC_BIT_MASK, 0xFF);
}

void set_draw_colour(uint8_t colour) {
    if (display.band_mode) {
        set_draw_colour_2bit(colour);
        return;
    }
    display.current_colour = colour;
    // The same colour again (the next item of a layer): nothing to write.
    const EgaRegisterCopy& c = ega_register_copy;
    if (c.draw_key == ega_draw_key(colour, display.gc_function) && c.seen == pc::ega.register_writes) return;
    program_draw_colour(colour);
}

void set_erase_colour(uint8_t colour) {
    if (display.band_mode) {
        set_erase_colour_2bit(colour);
        return;
    }
    ega_gc_write(pc::GC_DATA_ROTATE, GC_FUNCTION_AND);
    ega_gc_write(pc::GC_ENABLE_SET_RESET, colour);
    ega_gc_write(pc::GC_SET_RESET, 0);
    ega_map_mask_write(colour);
}

void set_xor_mode() {
    ega_gc_write(pc::GC_DATA_ROTATE, GC_FUNCTION_XOR);
    display.gc_function = GC_FUNCTION_XOR;
}

void set_replace_mode() {
    ega_gc_write(pc::GC_DATA_ROTATE, GC_FUNCTION_REPLACE);
    display.gc_function = GC_FUNCTION_REPLACE;
    reset_write_state();
}

void begin_span_run() { ++span_run_depth; }

void end_span_run() {
    if (span_run_depth > 0 && --span_run_depth > 0) return;
    if (!span_run_mask_owed) return;
    span_run_mask_owed = false;
    ega_gc_write(pc::GC_BIT_MASK, span_run_final_mask);
}

void fill_span() {
    if (display.band_mode) {
        fill_span_2bit();
        return;
    }
    int y = display.span_y;
    if (y < 0 || y > EGA_MAX_Y) return;
    int x1 = display.span_x1, x2 = display.span_x2;
    if (x1 > EGA_MAX_X || x2 < 0) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, EGA_MAX_X);
    int count = x2 - x1 + 1;
    if (count < 1) return;
    if (run_state_holds()) {
        write_run_span_bytes(static_cast<uint16_t>(EGA_BYTES_PER_ROW * (EGA_MAX_Y - y) + (x1 >> 3)), x1 & 7, count, 1);
        return;
    }
    write_span_pixels(static_cast<int16_t>(EGA_MAX_Y - y), static_cast<int16_t>(x1),
                      static_cast<int16_t>(count));
}

void fill_span_rows(int16_t y1, int16_t y2) {
    if (display.band_mode || (!run_state_holds() && (span_run_depth == 0 || !data_selects_pixels()))) {
        for (int y = y1; y <= y2; ++y) {
            display.span_y = static_cast<int16_t>(y);
            fill_span();
        }
        return;
    }
    // Within a run every row is the same span through the data: the rows
    // that fill_span would draw, at once.
    if (y1 > y2) return;
    display.span_y = y2;
    const int from = std::max<int>(y1, 0), to = std::min<int>(y2, EGA_MAX_Y);
    if (from > to) return;
    int x1 = display.span_x1, x2 = display.span_x2;
    if (x1 > EGA_MAX_X || x2 < 0) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, EGA_MAX_X);
    const int count = x2 - x1 + 1;
    if (count < 1) return;
    const uint16_t offset = static_cast<uint16_t>(EGA_BYTES_PER_ROW * (EGA_MAX_Y - from) + (x1 >> 3));
    write_span_pixels_in_run(offset, x1 & 7, count, static_cast<uint32_t>(to - from + 1));
}

void write_span_pixels(int16_t row, int16_t x, int16_t count) {
    uint16_t offset = static_cast<uint16_t>(EGA_BYTES_PER_ROW * row + (x >> 3));
    int n = count;
    int lead = x & 7;
    if (data_selects_pixels()) {
        if (span_run_depth > 0) write_span_pixels_in_run(offset, lead, n);
        else write_span_pixels_by_data(offset, lead, n);
        return;
    }
    span_run_mask_owed = false;
    if (lead != 0) {
        uint8_t mask = static_cast<uint8_t>(0xFF >> lead);
        int k = 8 - lead;
        if (n < k) {
            mask = static_cast<uint8_t>(mask & ~((1u << (k - n)) - 1));
            ega_gc_write(pc::GC_BIT_MASK, mask);
            write_latched(offset);
            return;
        }
        ega_gc_write(pc::GC_BIT_MASK, mask);
        write_latched(offset);
        ++offset;
        n -= k;
        if (n == 0) return;
    }
    ega_gc_write(pc::GC_BIT_MASK, 0xFF);
    if (n >= 8) {
        // Whole bytes: one register state, each byte through its latches.
        pc::ega.read_write_run(offset, static_cast<uint32_t>(n / 8), 0xFF);
        offset = static_cast<uint16_t>(offset + n / 8);
    }
    int r = n % 8;
    if (r > 0) {
        ega_gc_write(pc::GC_BIT_MASK, static_cast<uint8_t>(0xFF << (8 - r)));
        write_latched(offset);
    }
}

void draw_vertical_line(int16_t x, int16_t y1_in, int16_t y2_in) {
    if (display.band_mode) {
        draw_vertical_line_2bit(x, y1_in, y2_in);
        return;
    }
    int y1 = y1_in, y2 = y2_in;
    if (x < 0 || x > EGA_MAX_X) return;
    if (y2 < 0 || y1 > EGA_MAX_Y) return;
    y1 = std::max(y1, 0);
    y2 = std::min(y2, EGA_MAX_Y);
    const uint8_t pixel = static_cast<uint8_t>(0x80 >> (x & 7));
    const uint16_t offset = static_cast<uint16_t>(EGA_BYTES_PER_ROW * (EGA_MAX_Y - y1) + (x >> 3));
    const uint32_t rows = y2 >= y1 ? static_cast<uint32_t>(y2 - y1 + 1) : 0;
    if (run_state_holds() || (span_run_depth > 0 && data_selects_pixels())) {
        // Within a run, through the data as the spans: the bit mask the
        // plain line leaves is owed.
        write_span_pixels_in_run(offset, x & 7, 1, rows);
        return;
    }
    span_run_mask_owed = false;
    ega_gc_write(pc::GC_BIT_MASK, pixel);
    // One latched byte a row, from row y1 upwards.
    pc::ega.read_write_rows(offset, 0xFF, 0, -1, rows, -EGA_BYTES_PER_ROW);
}

void clear_drawing_area() {
    if (display.band_mode) {
        clear_drawing_area_2bit();
        return;
    }
    ega_map_mask_write(0x0F);
    ega_gc_write(pc::GC_DATA_ROTATE, GC_FUNCTION_REPLACE);
    ega_gc_write(pc::GC_BIT_MASK, 0xFF);
    pc::ega.write_run(0, EGA_DRAWING_AREA_BYTES, 0);
}
