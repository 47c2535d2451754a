// The EGA and CGA hardware, the video BIOS, the display status port and the
// conversion to pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

struct VideoTest : ::testing::Test {
    VirtualFrontEnd* fe = nullptr;
    void boot(Adapter a) {
        MachineConfig c;
        c.adapter = a;
        fe = &reset_machine(c);
    }
    void SetUp() override { boot(Adapter::Ega); }

    static void seq(uint8_t index, uint8_t v) {
        cpu.out(0x3C4, index);
        cpu.out(0x3C5, v);
    }
    static void gc(uint8_t index, uint8_t v) {
        cpu.out(0x3CE, index);
        cpu.out(0x3CF, v);
    }
    static void set_palette(uint8_t index, uint8_t value) {
        cpu.in(0x3BA);
        cpu.in(0x3DA);
        cpu.out(0x3C0, index);
        cpu.out(0x3C0, value);
        cpu.out(0x3C0, 0x30);
    }
    static void set_plane_bytes(uint16_t offset, const uint8_t (&v)[4]) {
        for (int p = 0; p < 4; ++p) ega.plane(p)[offset] = v[p];
    }
};

// -- EGA write path ----------------------------------------------------------

struct WriteCase {
    const char* what;
    uint8_t map_mask, enable_sr, set_reset, rotate_function, bit_mask, mode;
    uint8_t data;
    uint8_t expect[4];
};

TEST_F(VideoTest, EgaWritePathTable) {
    // The latches are loaded from one byte, the write goes to another whose
    // old contents (0xA5 in every plane) show which planes were written.
    const uint8_t latch[4] = {0x0F, 0xF0, 0x33, 0xCC};
    const uint8_t old[4] = {0xA5, 0xA5, 0xA5, 0xA5};
    const WriteCase cases[] = {
        {"replace", 0x0F, 0x00, 0x00, 0x00, 0xFF, 0, 0x81, {0x81, 0x81, 0x81, 0x81}},
        {"replace under bit mask", 0x0F, 0x00, 0x00, 0x00, 0xF0, 0, 0xFF, {0xFF, 0xF0, 0xF3, 0xFC}},
        {"AND", 0x0F, 0x00, 0x00, 0x08, 0xFF, 0, 0x3C, {0x0C, 0x30, 0x30, 0x0C}},
        {"OR", 0x0F, 0x00, 0x00, 0x10, 0xFF, 0, 0x3C, {0x3F, 0xFC, 0x3F, 0xFC}},
        {"XOR", 0x0F, 0x00, 0x00, 0x18, 0xFF, 0, 0xFF, {0xF0, 0x0F, 0xCC, 0x33}},
        {"XOR under bit mask", 0x0F, 0x00, 0x00, 0x18, 0x81, 0, 0xFF, {0x8E, 0x71, 0xB2, 0x4D}},
        {"set/reset all planes", 0x0F, 0x0F, 0x05, 0x00, 0x0F, 0, 0x00, {0x0F, 0xF0, 0x3F, 0xC0}},
        {"set/reset some planes", 0x0F, 0x03, 0x01, 0x00, 0xFF, 0, 0xAA, {0xFF, 0x00, 0xAA, 0xAA}},
        {"erase colour 6", 0x06, 0x06, 0x00, 0x08, 0x18, 0, 0xFF, {0xA5, 0xE0, 0x23, 0xA5}},
        {"XOR set/reset 8 (highlight)", 0x0F, 0x0F, 0x08, 0x18, 0xFF, 0, 0xFF, {0x0F, 0xF0, 0x33, 0x33}},
        {"map mask 5", 0x05, 0x00, 0x00, 0x00, 0xFF, 0, 0x99, {0x99, 0xA5, 0x99, 0xA5}},
        {"map mask 0", 0x00, 0x00, 0x00, 0x00, 0xFF, 0, 0x99, {0xA5, 0xA5, 0xA5, 0xA5}},
        {"rotate 3", 0x0F, 0x00, 0x00, 0x03, 0xFF, 0, 0x01, {0x20, 0x20, 0x20, 0x20}},
        {"rotate not applied to set/reset", 0x0F, 0x0F, 0x0F, 0x03, 0xFF, 0, 0x01, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"write mode 1 copies latches", 0x0F, 0x0F, 0x00, 0x18, 0x00, 1, 0x00, {0x0F, 0xF0, 0x33, 0xCC}},
        {"write mode 1 under map mask", 0x0A, 0x00, 0x00, 0x00, 0xFF, 1, 0xFF, {0xA5, 0xF0, 0xA5, 0xCC}},
        {"write mode 2", 0x0F, 0x00, 0x00, 0x00, 0x3C, 2, 0x09, {0x3F, 0xC0, 0x03, 0xFC}},
        {"write mode 2 with OR", 0x0F, 0x00, 0x00, 0x10, 0xFF, 2, 0x02, {0x0F, 0xFF, 0x33, 0xCC}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        set_plane_bytes(100, latch);
        set_plane_bytes(30000, old);
        ega.read(100);
        seq(SEQ_MAP_MASK, c.map_mask);
        gc(GC_ENABLE_SET_RESET, c.enable_sr);
        gc(GC_SET_RESET, c.set_reset);
        gc(GC_DATA_ROTATE, c.rotate_function);
        gc(GC_BIT_MASK, c.bit_mask);
        gc(GC_MODE, c.mode);
        ega.write(30000, c.data);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(ega.plane(p)[30000], c.expect[p]) << "plane " << p;
    }
}

TEST_F(VideoTest, DrawXorAndEraseOnEveryPixelValue) {
    // The program's three primitives: latch read, then 0xFF in write mode 0,
    // one pixel selected by the bit mask.
    enum Op { Draw, Xor, Erase };
    for (int op = Draw; op <= Erase; ++op)
        for (uint8_t colour = 1; colour < 16; ++colour)
            for (uint8_t before = 0; before < 16; ++before) {
                for (int p = 0; p < 4; ++p) ega.plane(p)[80] = (before >> p) & 1 ? 0x20 : 0x00;
                for (int p = 0; p < 4; ++p) ega.plane(p)[80] |= 0x81;  // neighbours: all planes set
                if (op == Erase) {
                    gc(GC_DATA_ROTATE, 0x08);
                    gc(GC_ENABLE_SET_RESET, colour);
                    gc(GC_SET_RESET, 0);
                } else {
                    gc(GC_DATA_ROTATE, op == Xor ? 0x18 : 0x10);
                    gc(GC_ENABLE_SET_RESET, 0);
                }
                seq(SEQ_MAP_MASK, colour);
                gc(GC_BIT_MASK, 0x20);
                ega.read(80);
                ega.write(80, 0xFF);
                const uint8_t want = op == Draw ? (before | colour) : op == Xor ? (before ^ colour) : (before & ~colour);
                ASSERT_EQ(ega_pixel(2, 1), want) << "op " << op << " colour " << int(colour) << " old " << int(before);
                ASSERT_EQ(ega_pixel(0, 1), 15);
                ASSERT_EQ(ega_pixel(7, 1), 15);
            }
}

TEST_F(VideoTest, ReadMapAndColourCompare) {
    const uint8_t bytes[4] = {0x11, 0x22, 0x44, 0x88};
    set_plane_bytes(500, bytes);
    for (uint8_t map = 0; map < 4; ++map) {
        gc(GC_READ_MAP, map);
        EXPECT_EQ(ega.read(500), bytes[map]);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(ega.latch[p], bytes[p]);
    }
    // Read mode 1: pixel x of byte 500 has value bit (x) set in plane x%4
    // for x 3..0 and 7..4: 0x11 -> pixels 3 and 7 in plane 0, and so on.
    struct { uint8_t compare, dont_care, expect; } cases[] = {
        {0x01, 0x0F, 0x11}, {0x02, 0x0F, 0x22}, {0x08, 0x0F, 0x88},
        {0x00, 0x0F, 0x00}, {0x00, 0x00, 0xFF}, {0x01, 0x01, 0x11}, {0x00, 0x01, 0xEE},
    };
    gc(GC_MODE, 0x08);
    for (auto& c : cases) {
        gc(GC_COLOUR_COMPARE, c.compare);
        gc(GC_COLOUR_DONT_CARE, c.dont_care);
        EXPECT_EQ(ega.read(500), c.expect) << int(c.compare) << "/" << int(c.dont_care);
    }
}

TEST_F(VideoTest, OffScreenMemoryIsPlaneMemory) {
    video_bios.set_mode(0x10);
    for (uint32_t o : {28000u, 40000u, 65535u}) {
        ega.write(uint16_t(o), 0x5A);
        EXPECT_EQ(ega.read(uint16_t(o)), 0x5A);
        EXPECT_EQ(ega.plane(3)[o], 0x5A);
    }
    // A write mode 1 copy from the screen into it and back.
    const uint8_t bytes[4] = {1, 2, 3, 4};
    set_plane_bytes(19, bytes);
    gc(GC_MODE, 1);
    ega.read(19);
    ega.write(60000, 0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(ega.plane(p)[60000], bytes[p]);
}

// -- attribute controller -----------------------------------------------------

TEST_F(VideoTest, AttributeControllerFlipFlopAndPas) {
    video_bios.set_mode(0x10);
    set_palette(1, 0x24);
    set_palette(3, 0x3F);
    EXPECT_EQ(ega.attr[1], 0x24);
    EXPECT_EQ(ega.attr[3], 0x3F);
    EXPECT_TRUE(ega.palette_address_source());
    EXPECT_EQ(ega.attr[0x10], 0x01) << "0x30 selects index 10h, it writes no data";

    // Without the flip-flop reset the next byte is taken as data.
    cpu.out(0x3C0, 0x02);  // data for index 10h after the 0x30 above
    EXPECT_EQ(ega.attr[0x10], 0x02);
    EXPECT_EQ(ega.attr[2], EGA_DEFAULT_PALETTE[2]);

    // Palette writes while the palette address source is on do not land.
    cpu.in(0x3DA);
    cpu.out(0x3C0, 0x25);
    cpu.out(0x3C0, 0x11);
    EXPECT_EQ(ega.attr[5], EGA_DEFAULT_PALETTE[5]);

    // The title's blank and show.
    cpu.in(0x3BA);
    cpu.in(0x3DA);
    cpu.out(0x3C0, 0);
    EXPECT_FALSE(ega.palette_address_source());
    cpu.in(0x3DA);
    cpu.out(0x3C0, 0x20);
    EXPECT_TRUE(ega.palette_address_source());
}

TEST_F(VideoTest, CgaPortsDoNotReachTheEgaRegisters) {
    video_bios.set_mode(0x10);
    const uint32_t before = ega.plane(0)[0];
    cpu.out(0x3D9, 0x10);
    cpu.out(0x3D8, 0x0A);
    EXPECT_EQ(ega.plane(0)[0], before);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ega.attr[i], EGA_DEFAULT_PALETTE[i]);
    EXPECT_TRUE(ega.palette_address_source());
}

// -- palette to RGB -------------------------------------------------------------

TEST(VideoColours, PaletteValueToRgb) {
    struct { uint8_t v; uint32_t rgb; } cases[] = {
        {0x00, 0x000000}, {0x01, 0x0000AA}, {0x02, 0x00AA00}, {0x04, 0xAA0000},
        {0x08, 0x000055}, {0x10, 0x005500}, {0x20, 0x550000}, {0x07, 0xAAAAAA},
        {0x14, 0xAA5500}, {0x38, 0x555555}, {0x3F, 0xFFFFFF}, {0x36, 0xFFFF00},
        {0x24, 0xFF0000}, {0x3C, 0xFF5555}, {0x0B, 0x00AAFF}, {0x05, 0xAA00AA},
    };
    for (auto& c : cases) EXPECT_EQ(ega_colour_rgb(c.v), c.rgb) << std::hex << int(c.v);
    // The CGA's 16 colours, brown among them.
    const uint32_t cga_rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(cga_colour_rgb(i), cga_rgb[i]) << int(i);
}

// -- mode sets -------------------------------------------------------------------

TEST_F(VideoTest, EgaModeSetSideEffects) {
    EXPECT_EQ(video_bios.get_mode().mode, 3) << "boot mode";
    EXPECT_EQ(cpu.ivt[0x43], rom_font_8x14_ptr());
    for (uint8_t mode : {uint8_t(0x10), uint8_t(3)}) {
        SCOPED_TRACE(int(mode));
        // Leave everything disturbed.
        for (int p = 0; p < 4; ++p) ega.plane(p)[p * 1000] = 0xEE, ega.plane(p)[64000] = 0x77;
        std::memset(b800, 0x42, 4000);
        cpu.in(0x3DA);
        cpu.out(0x3C0, 0x01);
        cpu.out(0x3C0, 0x3F);  // palette 1, PAS left off
        seq(SEQ_MAP_MASK, 2);
        gc(GC_ENABLE_SET_RESET, 0x0F);
        gc(GC_SET_RESET, 0x0C);
        gc(GC_DATA_ROTATE, 0x1B);
        gc(GC_BIT_MASK, 0x10);
        gc(GC_MODE, 0x09);
        gc(GC_READ_MAP, 3);
        cpu.set_vector(0x43, FarPtr{0x1234, 0x2000});
        video_bios.set_cursor(5, 6);

        video_bios.set_mode(mode);
        EXPECT_EQ(video_bios.get_mode().mode, mode);
        EXPECT_EQ(video_bios.get_mode().columns, 80);
        EXPECT_EQ(video_bios.get_cursor().row, 0);
        EXPECT_EQ(video_bios.get_cursor().column, 0);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(ega.attr[i], EGA_DEFAULT_PALETTE[i]);
        EXPECT_TRUE(ega.palette_address_source());
        EXPECT_FALSE(ega.attr_flipflop_data);
        EXPECT_EQ(cpu.ivt[0x43], rom_font_8x14_ptr());
        EXPECT_EQ(ega.gc[GC_ENABLE_SET_RESET], 0);
        EXPECT_EQ(ega.gc[GC_SET_RESET], 0);
        EXPECT_EQ(ega.gc[GC_DATA_ROTATE], 0);
        EXPECT_EQ(ega.gc[GC_BIT_MASK], 0xFF);
        EXPECT_EQ(ega.gc[GC_MODE] & 0x0B, 0) << "write mode 0, read mode 0";
        EXPECT_EQ(ega.gc[GC_READ_MAP], 0);
        if (mode == 0x10) {
            EXPECT_EQ(ega.seq[SEQ_MAP_MASK], 0x0F);
            for (int p = 0; p < 4; ++p) {
                EXPECT_EQ(ega.plane(p)[p * 1000], 0);
                EXPECT_EQ(ega.plane(p)[64000], 0) << "off-screen memory is cleared too";
            }
        } else {
            for (int i = 0; i < 4000; i += 2) {
                ASSERT_EQ(b800[i], ' ');
                ASSERT_EQ(b800[i + 1], 0x07);
            }
        }
    }
}

TEST_F(VideoTest, ModeSetWithBit7KeepsMemory) {
    video_bios.set_mode(0x10);
    ega.plane(2)[100] = 0x3C;
    video_bios.set_mode(0x90);
    EXPECT_EQ(video_bios.get_mode().mode, 0x10);
    EXPECT_EQ(ega.plane(2)[100], 0x3C);
}

TEST_F(VideoTest, CgaModeSetSideEffects) {
    boot(Adapter::Cga);
    EXPECT_EQ(cga.mode_control, CGA_MODE_CONTROL_MODE3);
    struct { uint8_t mode, mode_control, columns; } cases[] = {
        {4, 0x2A, 40}, {5, 0x2E, 40}, {3, 0x29, 80},
    };
    for (auto& c : cases) {
        std::memset(b800, 0x55, sizeof b800);
        cga.mode_control = 0x06;
        cga.colour_select = 0x0F;
        video_bios.set_mode(c.mode);
        EXPECT_EQ(video_bios.get_mode().mode, c.mode);
        EXPECT_EQ(video_bios.get_mode().columns, c.columns);
        EXPECT_EQ(cga.mode_control, c.mode_control);
        EXPECT_EQ(cga.colour_select, CGA_COLOUR_SELECT_DEFAULT);
        if (c.mode != 3) {
            for (uint32_t i = 0; i < 0x4000; ++i) ASSERT_EQ(b800[i], 0) << i;
        }
    }
    // No mode 10h on a CGA.
    video_bios.set_mode(0x10);
    EXPECT_EQ(video_bios.get_mode().mode, 3);
}

TEST_F(VideoTest, FontVectorsAtBootAndAfterLoadRomFont) {
    const uint8_t* upper = cpu.resolve_data(cpu.ivt[0x1F]);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper, ROM_FONT_8X8 + 128 * 8);
    EXPECT_EQ(cpu.resolve_data(cpu.ivt[0x43]), ROM_FONT_8X14);
    static const uint8_t program_font[256 * 14] = {};
    cpu.set_vector(0x43, cpu.register_data(program_font, sizeof program_font));
    video_bios.load_rom_8x14_font();
    EXPECT_EQ(cpu.ivt[0x43], rom_font_8x14_ptr());
}

TEST_F(VideoTest, ServicesAreInterruptWindowsAndFillTheBda) {
    // A key byte waiting is delivered at the next video BIOS call.
    struct Case {
        const char* what;
        void (*call)();
    };
    const Case cases[] = {
        {"set mode", [] { video_bios.set_mode(0x10); }},
        {"get mode", [] { video_bios.get_mode(); }},
        {"set cursor", [] { video_bios.set_cursor(24, 60); }},
        {"get cursor", [] { video_bios.get_cursor(); }},
        {"scroll", [] { video_bios.scroll_up(0, 7, 1, 10, 3, 27); }},
        {"write char and attribute", [] { video_bios.write_char_attr('A', 0x78, 1); }},
        {"write char", [] { video_bios.write_char('B', 1); }},
        {"ROM font", [] { video_bios.load_rom_8x14_font(); }},
    };
    for (const Case& c : cases) {
        keyboard.send(0x1E);
        const uint64_t before = cpu.deliveries;
        c.call();
        EXPECT_EQ(cpu.deliveries, before + 1) << c.what;
        EXPECT_FALSE(keyboard.has_pending()) << c.what;
        keyboard.send(0x9E);
        cpu.window();
    }
    EXPECT_EQ(bda.bytes[0x49], 0x10);
    EXPECT_EQ(bda.bytes[0x4A], 80);
    EXPECT_EQ(bda.bytes[0x50], 60) << "cursor column";
    EXPECT_EQ(bda.bytes[0x51], 24) << "cursor row";
    boot(Adapter::Cga);
    EXPECT_EQ(bda.bytes[0x49], 3) << "boot mode";
    video_bios.set_mode(4);
    EXPECT_EQ(bda.bytes[0x49], 4);
    EXPECT_EQ(bda.bytes[0x4A], 40);
    EXPECT_EQ(bda.bytes[0x50] | bda.bytes[0x51], 0) << "a mode set homes the cursor";
}

// -- scroll -------------------------------------------------------------------

TEST_F(VideoTest, Mode10hScrollFillsCellsAndResetsWriteState) {
    video_bios.set_mode(0x10);
    seq(SEQ_MAP_MASK, 1);
    gc(GC_ENABLE_SET_RESET, 0x0F);
    gc(GC_SET_RESET, 0x0C);
    gc(GC_DATA_ROTATE, 0x18);
    gc(GC_BIT_MASK, 0x81);
    gc(GC_MODE, 1);
    gc(GC_READ_MAP, 2);
    video_bios.scroll_up(0, 7, 1, 10, 3, 27);
    for (int y = 0; y < 70; ++y)
        for (int x = 72; x < 232; ++x) {
            const bool inside = y >= 14 && y < 56 && x >= 80 && x < 224;
            ASSERT_EQ(ega_pixel(x, y), inside ? 7 : 0) << x << "," << y;
        }
    EXPECT_EQ(ega.seq[SEQ_MAP_MASK], 0x0F);
    EXPECT_EQ(ega.gc[GC_ENABLE_SET_RESET], 0);
    EXPECT_EQ(ega.gc[GC_SET_RESET], 0);
    EXPECT_EQ(ega.gc[GC_DATA_ROTATE], 0);
    EXPECT_EQ(ega.gc[GC_BIT_MASK], 0xFF);
    EXPECT_EQ(ega.gc[GC_MODE], 0);
    EXPECT_EQ(ega.gc[GC_READ_MAP], 0);
    // A plain write after it lands as written.
    ega.read(0);
    ega.write(0, 0xFF);
    EXPECT_EQ(ega_pixel(0, 0), 15);
}

TEST_F(VideoTest, TextScrollClearsAndMovesLines) {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) b800[2 * (80 * r + c)] = uint8_t('A' + r), b800[2 * (80 * r + c) + 1] = 0x07;
    video_bios.scroll_up(1, 0x1F, 2, 10, 5, 20);
    EXPECT_EQ(b800[2 * (80 * 2 + 10)], 'A' + 3) << "row 3 moved up";
    EXPECT_EQ(b800[2 * (80 * 4 + 20)], 'A' + 5);
    EXPECT_EQ(b800[2 * (80 * 5 + 15)], ' ');
    EXPECT_EQ(b800[2 * (80 * 5 + 15) + 1], 0x1F);
    EXPECT_EQ(b800[2 * (80 * 2 + 9)], 'A' + 2) << "outside the window";
    EXPECT_EQ(b800[2 * (80 * 6 + 15)], 'A' + 6);
    video_bios.scroll_up(0, 0x1F, 0, 0, 24, 79);
    for (int i = 0; i < 4000; i += 2) {
        ASSERT_EQ(b800[i], ' ');
        ASSERT_EQ(b800[i + 1], 0x1F);
    }
}

TEST_F(VideoTest, CgaScrollZeroesTheCellsOfTheWindow) {
    boot(Adapter::Cga);
    video_bios.set_mode(4);
    std::memset(b800, 0xFF, 0x4000);
    video_bios.scroll_up(0, 0, 1, 21, 4, 38);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool inside = y >= 8 && y < 40 && x >= 168 && x < 312;
            ASSERT_EQ(cga_pixel(x, y), inside ? 0 : 3) << x << "," << y;
        }
}

// -- characters ------------------------------------------------------------------

TEST_F(VideoTest, TextModeCharacterOutput) {
    video_bios.set_cursor(3, 78);
    video_bios.write_char_attr('X', 0x1F, 3);  // runs on into the next row
    EXPECT_EQ(b800[2 * (80 * 3 + 78)], 'X');
    EXPECT_EQ(b800[2 * (80 * 3 + 79) + 1], 0x1F);
    EXPECT_EQ(b800[2 * (80 * 4 + 0)], 'X');
    EXPECT_EQ(b800[2 * (80 * 4 + 1)], ' ');
    EXPECT_EQ(video_bios.get_cursor().column, 78) << "no cursor move";
    video_bios.set_cursor(3, 79);
    video_bios.write_char('y', 1);
    EXPECT_EQ(b800[2 * (80 * 3 + 79)], 'y');
    EXPECT_EQ(b800[2 * (80 * 3 + 79) + 1], 0x1F) << "attribute kept";
    video_bios.set_cursor(24, 79);
    video_bios.write_char_attr('Z', 0x07, 10);  // stops at the end of the page
    EXPECT_EQ(b800[3998], 'Z');
    EXPECT_EQ(b800[4000], ' ');
}

TEST_F(VideoTest, CgaCharacterLandsInTheInterleavedBytes) {
    boot(Adapter::Cga);
    video_bios.set_mode(4);
    struct { uint8_t row, column; } cells[] = {{0, 0}, {1, 5}, {12, 16}, {24, 39}};
    for (auto& cell : cells) {
        std::memset(b800, 0, 0x4000);
        video_bios.set_cursor(cell.row, cell.column);
        video_bios.write_char_attr(0xDB, 0x12, 1);  // full block, colour 2 (bit 4 ignored)
        int set = 0;
        for (uint32_t i = 0; i < 0x4000; ++i) set += b800[i] != 0;
        EXPECT_EQ(set, 16);
        for (int j = 0; j < 4; ++j) {
            const uint32_t even = 80u * (4 * cell.row + j) + 2 * cell.column;
            EXPECT_EQ(b800[even], 0xAA);
            EXPECT_EQ(b800[even + 1], 0xAA);
            EXPECT_EQ(b800[0x2000 + even], 0xAA);
            EXPECT_EQ(b800[0x2000 + even + 1], 0xAA);
        }
    }
}

TEST_F(VideoTest, CgaCharacterColourXorAndUpperFont) {
    boot(Adapter::Cga);
    video_bios.set_mode(4);
    std::memset(b800, 0xFF, 0x4000);
    video_bios.set_cursor(2, 3);
    video_bios.write_char_attr('A', 0x11, 1);  // replaces the cell: 1-bits colour 1, 0-bits 0
    for (int k = 0; k < 8; ++k)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(cga_pixel(24 + x, 16 + k), (ROM_FONT_8X8['A' * 8 + k] & (0x80 >> x)) ? 1 : 0);
    video_bios.write_char_attr('A', 0x83, 1);  // XOR colour 3 in
    for (int k = 0; k < 8; ++k)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(cga_pixel(24 + x, 16 + k), (ROM_FONT_8X8['A' * 8 + k] & (0x80 >> x)) ? 2 : 0);

    // 128-255 come from the table behind INT 1Fh.
    static uint8_t upper[128 * 8];
    for (int i = 0; i < 8; ++i) upper[8 * (0xB4 - 128) + i] = uint8_t(0x81 + i);
    cpu.set_vector(0x1F, cpu.register_data(upper, sizeof upper));
    video_bios.set_cursor(0, 0);
    video_bios.write_char_attr(0xB4, 3, 1);
    for (int k = 0; k < 8; ++k) {
        const uint8_t bits = uint8_t(0x81 + k);
        for (int x = 0; x < 8; ++x) ASSERT_EQ(cga_pixel(x, k), (bits & (0x80 >> x)) ? 3 : 0);
    }
    // A null vector draws a blank cell.
    cpu.set_vector(0x1F, FarPtr{});
    video_bios.write_char_attr(0xB4, 3, 1);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(b800[cga_row_offset(k)], 0);
}

TEST_F(VideoTest, Mode10hCharacterUsesTheFontBehindInt43) {
    video_bios.set_mode(0x10);
    static uint8_t font[256 * 14];
    for (int k = 0; k < 14; ++k) font[14 * 'Q' + k] = uint8_t(1u << (k % 8));
    cpu.set_vector(0x43, cpu.register_data(font, sizeof font));
    for (uint32_t i = 0; i < 28000; ++i) ega.set_plane_byte(3, i, 0xFF);  // old colour 8 everywhere
    video_bios.set_cursor(24, 79);
    video_bios.write_char_attr('Q', 0x0C, 1);
    for (int k = 0; k < 14; ++k)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(ega_pixel(632 + x, 336 + k), (font[14 * 'Q' + k] & (0x80 >> x)) ? 12 : 0);
    EXPECT_EQ(ega_pixel(631, 336), 8) << "the cell to the left is untouched";
    video_bios.write_char_attr('Q', 0x86, 1);  // XOR colour 6: 12 ^ 6 = 10
    EXPECT_EQ(ega_pixel(632 + 7, 336), 10);
    EXPECT_EQ(ega_pixel(632, 336), 0);
    EXPECT_EQ(ega.gc[GC_BIT_MASK], 0xFF);
    EXPECT_EQ(ega.seq[SEQ_MAP_MASK], 0x0F);
}

// -- display status --------------------------------------------------------------

TEST_F(VideoTest, VerticalRetraceFollowsTheClock) {
    struct { uint64_t t; bool retrace; } cases[] = {
        {0, true}, {1249999, true}, {1250000, false}, {8000000, false},
        {16666666, false}, {16666667, true}, {17916666, true}, {17916667, false}, {1000000000, true},
    };
    for (auto& c : cases) {
        fe->now = c.t;
        EXPECT_EQ((read_display_status() & STATUS_VERTICAL_RETRACE) != 0, c.retrace) << c.t;
        EXPECT_TRUE(!c.retrace || (read_display_status() & STATUS_DISPLAY_OFF)) << c.t;
    }
    struct { uint64_t t, edge; } edges[] = {
        {0, 1250000}, {1249999, 1250000}, {1250000, 16666667}, {16666667, 17916667}, {20000000, 33333334},
    };
    for (auto& e : edges) EXPECT_EQ(next_retrace_edge_ns(e.t), e.edge) << e.t;
}

TEST_F(VideoTest, StartupRetraceTestSeesTheSignalToggle) {
    // Read bit 3 once, then up to 65536 more times counting changes.
    uint8_t last = cpu.in(0x3DA) & 8;
    int changes = 0;
    for (int i = 0; i < 65536 && changes < 3; ++i) {
        const uint8_t now = cpu.in(0x3DA) & 8;
        changes += now != last;
        last = now;
    }
    EXPECT_EQ(changes, 3);
    EXPECT_LT(fe->now, 100000000u) << "within a few frames";
}

TEST_F(VideoTest, HorizontalBlankTogglesBitZeroOutsideRetrace) {
    int off = 0, on = 0;
    for (uint64_t t = 2000000; t < 2000000 + 200000; t += 1000) {
        fe->now = t;
        const uint8_t s = read_display_status();
        EXPECT_EQ(s & STATUS_VERTICAL_RETRACE, 0);
        (s & STATUS_DISPLAY_OFF ? off : on)++;
    }
    EXPECT_GT(off, 0);
    EXPECT_GT(on, off);
}

// -- rendering -----------------------------------------------------------------

Frame frame;

// Every pixel of random planes as ega_pixel reads it, through the colour
// plane enable and the palette.
TEST_F(VideoTest, RenderMode10hEveryPixelAsThePlanesHoldIt) {
    video_bios.set_mode(0x10);
    uint32_t r = 12345;
    for (uint32_t i = 0; i < 80 * 350; ++i) {
        r = r * 1664525u + 1013904223u;
        ega.cells[i] = r;
    }
    for (uint8_t enable : {uint8_t(0x0F), uint8_t(0x05)}) {
        cpu.in(0x3DA);
        cpu.out(0x3C0, 0x12);
        cpu.out(0x3C0, enable);
        cpu.out(0x3C0, 0x20);
        render_frame(frame, true);
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint8_t v = ega_pixel(x, y) & enable;
                ASSERT_EQ(frame.index[y * 640 + x], v) << x << "," << y;
                ASSERT_EQ(frame.rgb[y * 640 + x], ega_colour_rgb(ega.attr[v])) << x << "," << y;
            }
    }
}

TEST_F(VideoTest, RenderMode10hThroughThePalette) {
    video_bios.set_mode(0x10);
    set_palette(1, 0x24);
    // Pixel (5, 7) value 1, pixel (6, 7) value 9, pixel (639, 349) value 15.
    ega.plane(0)[7 * 80] = 0x06;
    ega.plane(3)[7 * 80] = 0x02;
    for (int p = 0; p < 4; ++p) ega.plane(p)[27999] = 0x01;
    render_frame(frame, true);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 350);
    EXPECT_EQ(frame.index[7 * 640 + 5], 1);
    EXPECT_EQ(frame.rgb[7 * 640 + 5], 0xFF0000u);
    EXPECT_EQ(frame.index[7 * 640 + 6], 9);
    EXPECT_EQ(frame.rgb[7 * 640 + 6], ega_colour_rgb(0x39));
    EXPECT_EQ(frame.rgb[349 * 640 + 639], 0xFFFFFFu);
    EXPECT_EQ(frame.rgb[0], 0u);
    // The colour plane enable register masks planes out.
    cpu.in(0x3DA);
    cpu.out(0x3C0, 0x12);
    cpu.out(0x3C0, 0x07);
    cpu.out(0x3C0, 0x20);
    render_frame(frame, true);
    EXPECT_EQ(frame.index[7 * 640 + 6], 1);
    EXPECT_EQ(frame.index[349 * 640 + 639], 7);
    // Palette address source off: black.
    cpu.in(0x3DA);
    cpu.out(0x3C0, 0x00);
    render_frame(frame, true);
    for (int i = 0; i < 640 * 350; ++i) ASSERT_EQ(frame.rgb[i], 0u);
}

TEST_F(VideoTest, RenderCgaColourSchemes) {
    boot(Adapter::Cga);
    video_bios.set_mode(4);
    b800[0] = 0x1B;  // pixels 0 1 2 3
    struct { uint8_t colour_select, mode_control; uint32_t rgb[4]; } cases[] = {
        {0x00, 0x0A, {0x000000, 0x00AA00, 0xAA0000, 0xAA5500}},
        {0x10, 0x0A, {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55}},
        {0x20, 0x0A, {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA}},
        {0x30, 0x0A, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
        {0x10, 0x0E, {0x000000, 0x55FFFF, 0xFF5555, 0xFFFFFF}},
        {0x21, 0x0E, {0x0000AA, 0x00AAAA, 0xAA0000, 0xAAAAAA}},
        {0x10, 0x06, {0, 0, 0, 0}},  // video off
    };
    for (auto& c : cases) {
        cga.colour_select = c.colour_select;
        cga.mode_control = c.mode_control;
        render_frame(frame, true);
        ASSERT_EQ(frame.width, 320);
        ASSERT_EQ(frame.height, 200);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(frame.rgb[x], c.rgb[x]) << std::hex << int(c.colour_select) << "/" << int(c.mode_control) << " pixel " << x;
    }
    // Ports written through the bus take effect.
    cpu.out(0x3D9, 0x20);
    cpu.out(0x3D8, 0x0A);
    render_frame(frame, true);
    EXPECT_EQ(frame.rgb[3], 0xAAAAAAu);
    EXPECT_EQ(frame.index[3], 3);
}

TEST_F(VideoTest, RenderTextModeWithBlinkAndCursor) {
    for (Adapter a : {Adapter::Ega, Adapter::Cga}) {
        boot(a);
        const int cell_h = a == Adapter::Ega ? 14 : 8;
        const uint8_t* font = a == Adapter::Ega ? ROM_FONT_8X14 : ROM_FONT_8X8;
        b800[0] = 'A';
        b800[1] = 0x1E;  // yellow on blue
        b800[2] = 'B';
        b800[3] = 0x9C;  // blinking light red on blue
        video_bios.set_cursor(0, 5);
        render_frame(frame, true);
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 25 * cell_h);
        for (int k = 0; k < cell_h; ++k)
            for (int x = 0; x < 8; ++x) {
                const bool on = font['A' * cell_h + k] & (0x80 >> x);
                ASSERT_EQ(frame.index[k * 640 + x], on ? 14 : 1);
                ASSERT_EQ(frame.rgb[k * 640 + x], on ? 0xFFFF55u : 0x0000AAu);
            }
        auto fg_pixels = [&](int col, uint8_t colour) {
            int n = 0;
            for (int k = 0; k < cell_h; ++k)
                for (int x = 0; x < 8; ++x) n += frame.index[k * 640 + col * 8 + x] == colour;
            return n;
        };
        EXPECT_GT(fg_pixels(1, 12), 0);
        // The cursor underline on the last rows of its cell (attribute 07).
        EXPECT_EQ(frame.index[(cell_h - 2) * 640 + 5 * 8], 7);
        EXPECT_EQ(frame.index[(cell_h - 1 - (a == Adapter::Ega ? 1 : 0)) * 640 + 5 * 8 + 7], 7);
        EXPECT_EQ(frame.index[0 * 640 + 5 * 8], 0);
        render_frame(frame, false);
        EXPECT_EQ(fg_pixels(1, 12), 0) << "blink off phase";
        EXPECT_GT(fg_pixels(0, 14), 0) << "steady text stays";
        EXPECT_EQ(frame.index[(cell_h - 2) * 640 + 5 * 8], 0) << "cursor off phase";
    }
}

TEST_F(VideoTest, FingerprintFollowsWhatTheScreenShows) {
    const uint64_t text = video_fingerprint();
    EXPECT_EQ(video_fingerprint(), text);
    b800[100] = 'x';
    const uint64_t changed = video_fingerprint();
    EXPECT_NE(changed, text);
    b800[10000] = 'x';  // another page is not shown
    EXPECT_EQ(video_fingerprint(), changed);
    video_bios.set_mode(0x10);
    const uint64_t graphics = video_fingerprint();
    ega.read(0);
    ega.write(0, 0xFF);
    EXPECT_NE(video_fingerprint(), graphics);
    const uint64_t drawn = video_fingerprint();
    set_palette(2, 0x3F);
    EXPECT_NE(video_fingerprint(), drawn);
}

} // namespace
} // namespace pc

namespace pc {
namespace {

// The planes, latches and screen counter after some accesses.
struct EgaState {
    std::vector<uint32_t> cells;
    uint8_t latch[4];
    uint32_t generation;
    bool operator==(const EgaState& o) const {
        return cells == o.cells && std::memcmp(latch, o.latch, 4) == 0 && generation == o.generation;
    }
};

EgaState ega_state() {
    EgaState s{std::vector<uint32_t>(ega.cells, ega.cells + EGA_PLANE_SIZE), {}, ega.generation};
    std::memcpy(s.latch, ega.latch, 4);
    return s;
}

struct RunServiceTest : VideoTest {
    uint32_t seed = 1;
    uint8_t next() {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(seed >> 16);
    }
    void pattern() {
        for (uint32_t o = 0; o < EGA_PLANE_SIZE; ++o)
            ega.cells[o] = uint32_t(next()) | uint32_t(next()) << 8 | uint32_t(next()) << 16 | uint32_t(next()) << 24;
        for (auto& l : ega.latch) l = next();
    }
    // A write state drawn from every register the write path reads.
    void random_registers() {
        ega.seq[SEQ_MAP_MASK] = next() & 0x0F;
        ega.gc[GC_SET_RESET] = next() & 0x0F;
        ega.gc[GC_ENABLE_SET_RESET] = (next() & 1) ? next() & 0x0F : 0;
        ega.gc[GC_DATA_ROTATE] = uint8_t((next() & 0x18) | ((next() & 3) == 0 ? next() & 7 : 0));
        ega.gc[GC_MODE] = (next() & 3) == 0 ? next() & 3 : 0;
        ega.gc[GC_BIT_MASK] = (next() & 1) ? 0xFF : next();
    }
};

// Each run service gives the planes, latches and counter of the single
// reads and writes it stands for, in every write state, for rows that
// overlap, run backwards and wrap round the end of the planes.
TEST_F(RunServiceTest, RunsEqualTheirSingleAccesses) {
    struct Shape {
        uint16_t offset;
        uint32_t whole, rows;
        int32_t stride;
    };
    const Shape shapes[] = {
        {100, 0, 1, 0},      {2000, 3, 1, 0},    {26000, 5, 12, -80}, {30, 0, 9, -80}, {65533, 4, 1, 0},
        {65500, 2, 3, 20},   {79, 1, 40, -80},   {500, 2, 4, 1},      {600, 6, 3, 0},  {10, 0, 3, -80},
    };
    for (int trial = 0; trial < 400; ++trial) {
        random_registers();
        const uint8_t state_seq = ega.seq[SEQ_MAP_MASK];
        uint8_t state_gc[9];
        std::memcpy(state_gc, ega.gc, 9);
        const Shape& s = shapes[trial % (sizeof shapes / sizeof shapes[0])];
        const int lead = (next() & 1) ? next() : -1;
        const int tail = (next() & 1) ? next() : -1;
        const uint32_t saved = seed;
        pattern();
        const uint32_t g0 = ega.generation;
        // The single accesses.
        uint16_t at = s.offset;
        for (uint32_t k = 0; k < s.rows; ++k, at = uint16_t(at + s.stride)) {
            uint16_t o = at;
            if (lead >= 0) ega.read_write(o++, uint8_t(lead));
            for (uint32_t i = 0; i < s.whole; ++i, ++o) {
                ega.read(o);
                ega.write(o, 0xFF);
            }
            if (tail >= 0) ega.read_write(o, uint8_t(tail));
        }
        const EgaState single = ega_state();
        // The same through the services, from the same planes.
        seed = saved;
        pattern();
        ega.generation = g0;
        ega.read_write_span(s.offset, lead, s.whole, tail, s.rows, s.stride);
        const EgaState span = ega_state();
        seed = saved;
        pattern();
        ega.generation = g0;
        ega.read_write_rows(s.offset, lead, s.whole, tail, s.rows, s.stride);
        const EgaState rows = ega_state();
        ASSERT_EQ(ega.seq[SEQ_MAP_MASK], state_seq);
        ASSERT_EQ(std::memcmp(ega.gc, state_gc, 9), 0);
        EXPECT_TRUE(span == single) << "trial " << trial;
        EXPECT_TRUE(rows == single) << "trial " << trial;
        if (HasFailure()) break;
    }
}

// The display's port paths give the registers, windows and idle counting
// of Cpu::out and Cpu::outw.
TEST_F(RunServiceTest, RegisterPortPathsEqualOutAndOutw) {
    struct Write {
        bool pair;
        uint16_t port;
        uint8_t index, value;
    };
    const Write writes[] = {
        {true, 0x3CE, GC_BIT_MASK, 0x3C}, {false, 0x3CF, 0, 0x3C},  {false, 0x3CF, 0, 0xFF},
        {true, 0x3C4, SEQ_MAP_MASK, 0xF5}, {false, 0x3C5, 0, 0x05}, {true, 0x3CE, 0x0C, 0x11},
        {false, 0x3CF, 0, 0x22},          {true, 0x3C4, 0x07, 0x01}, {false, 0x3C5, 0, 0x09},
        {true, 0x3CE, GC_DATA_ROTATE, 0x10},
    };
    struct Seen {
        uint8_t gc[9], seq[5], gc_index, seq_index;
        uint64_t writes, now;
        uint32_t idle;
    };
    auto run = [&](bool through_paths) {
        boot(Adapter::Ega);
        std::vector<Seen> seen;
        for (const Write& w : writes) {
            if (through_paths) {
                if (w.pair) ega_register_pair_out(w.port, w.index, w.value);
                else ega_register_data_out(w.port, w.value);
            } else if (w.pair) {
                cpu.outw(w.port, uint16_t(w.index | w.value << 8));
            } else {
                cpu.out(w.port, w.value);
            }
            Seen s{};
            std::memcpy(s.gc, ega.gc, 9);
            std::memcpy(s.seq, ega.seq, 5);
            s.gc_index = ega.gc_index;
            s.seq_index = ega.seq_index;
            s.writes = ega.register_writes;
            s.now = now_ns();
            s.idle = cpu.idle_polls_;
            seen.push_back(s);
        }
        return seen;
    };
    const std::vector<Seen> a = run(false), b = run(true);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(std::memcmp(a[i].gc, b[i].gc, 9), 0) << i;
        EXPECT_EQ(std::memcmp(a[i].seq, b[i].seq, 5), 0) << i;
        EXPECT_EQ(a[i].gc_index, b[i].gc_index) << i;
        EXPECT_EQ(a[i].seq_index, b[i].seq_index) << i;
        EXPECT_EQ(a[i].writes - a[0].writes, b[i].writes - b[0].writes) << i;
        EXPECT_EQ(a[i].now, b[i].now) << i;
        EXPECT_EQ(a[i].idle, b[i].idle) << i;
    }
    // One 16-bit write is one window: an index and value cost what a lone
    // value does.
    EXPECT_EQ(a[1].now - a[0].now, a[2].now - a[1].now);
}

} // namespace
} // namespace pc
