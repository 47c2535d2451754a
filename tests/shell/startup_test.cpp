// The real program from power-on, in process: the start-up order, the
// title and its wait, type-ahead, the main menu's keys, every design
// mode's start values, and the exit to DOS.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "editors/item_defaults.h"
#include "filing/filing.h"
#include "host/headless.h"
#include "host/screen.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t MS = host::NS_PER_MS;
constexpr uint16_t BEEP = BEEP_DIVISOR;

// A key typed at the DOS prompt, still in the BIOS buffer when the program
// starts.
pc::KeyWord typed_before[4];
// The runner's entry is a plain function without arguments, so the keys reach it through these
// globals. SetUp() zeroes the count, which keeps one test's keys out of the next.
int typed_before_count = 0;
// Pushes the keys in typing order before the program's first instruction, so the last array
// element is the newest key in the buffer.
void start_after_type_ahead() {
    for (int i = 0; i < typed_before_count; ++i) pc::bios_keyboard.push(typed_before[i]);
    start_program();
}

// Runs the program inside the test process on an emulated machine, with a private directory as
// drive C. A test first adjusts config or writes files, then calls start(), then alternates
// between keys and run_for() or run_ticks(), and looks at the program's globals and the emulated
// hardware in between.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in different
        // processes out of each other's directory.
        dir = fs::temp_directory_path() /
              ("vortel-shell-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name of a parameterized test contains a slash, as in StartValues/Key1, so more than
        // one directory level may have to be made.
        fs::create_directories(dir);
        config.drive_c = dir.c_str();
        typed_before_count = 0;
    }
    void TearDown() override { fs::remove_all(dir); }

    void start(void (*entry)() = start_program) { runner.start(entry, config); }

    // Power-on, the title, and the menu waiting for its key.
    void start_to_menu() {
        start();
        // 32 ticks at about 18.2 a second are roughly 1.8 seconds; 3000 ms leave room for the
        // start-up work as well.
        runner.run_for(3000);
        ASSERT_TRUE(menu_shown());
    }
    bool menu_shown() const {
        const std::vector<std::string> rows = runner.text_rows();
        // The mode is tested first, so the row is examined only in text mode. The title is 17
        // characters long and starts at column 31.
        return pc::video_bios.get_mode().mode == 3 && rows[5].substr(31, 17) == "VORTEL - MAINMENU";
    }
    // Counts from the start of the run, not from the previous call; callers compare with a running
    // total.
    int beeps() const {
        int n = 0;
        for (const pc::ToneLogEntry& t : runner.tones()) n += t.divisor == BEEP;
        return n;
    }
    // Call it before a mode is chosen at the menu, because the file's values replace that mode's
    // settings.
    void write_user_def(const UserDefaults& u) {
        std::ofstream f(dir / "USER.DEF", std::ios::binary);
        f.write(reinterpret_cast<const char*>(USER_DEFAULTS_MAGIC), 4);
        f.write(reinterpret_cast<const char*>(&u), sizeof u);
    }

    fs::path dir;
    pc::MachineConfig config;
    host::Runner runner;
};

TEST_F(ProgramTest, TitleStaysUpForTheCircleTablesAndThirtyTwoTicks) {
    start();
    // The title: graphics mode, the outer frame in colour 3 on the screen's
    // edge, the inner frame in colour 2, the name in colour 1 between.
    runner.run_ticks(2);
    ASSERT_EQ(pc::video_bios.get_mode().mode, EGA_GRAPHICS_MODE);
    const pc::Frame& f = host::render_screen();
    EXPECT_EQ(host::frame_index(f, 0, 0), 3);
    EXPECT_EQ(host::frame_index(f, 639, 335), 3);
    EXPECT_EQ(host::frame_index(f, 1, 1), 3);
    EXPECT_EQ(host::frame_index(f, 2, 2), 0);
    // The program measures y upward from the bottom edge, while the frame counts rows downward, so
    // 193 becomes row 142 and 325 becomes row 10.
    EXPECT_EQ(host::frame_index(f, 25, 335 - 193), 2);
    EXPECT_EQ(host::frame_index(f, 620, 335 - 325), 2);
    // Counts colour 1 in rows 15 to 134 between the frames. A minimum is enough to show that the
    // name was drawn, without fixing the shape of its letters.
    int name_pixels = 0;
    for (int y = 335 - 320; y < 335 - 200; ++y)
        for (int x = 30; x < 610; ++x) name_pixels += host::frame_index(f, x, y) == 1;
    EXPECT_GT(name_pixels, 2000);
    // Bit 5 of the attribute controller's address register connects the palette to the display;
    // while it is clear the EGA screen is blank.
    EXPECT_EQ(pc::ega.attr_address & 0x20, 0x20);  // shown again

    // The title stays until 32 ticks have arrived at the wait.
    const uint64_t t0 = runner.now_ns();
    uint64_t menu_at = 0;
    // Stepping one tick at a time dates the mode change to within a tick, and the limit of 60 ends
    // the loop if the menu does not come.
    for (int tick = 0; tick < 60 && !menu_at; ++tick) {
        runner.run_ticks(1);
        if (pc::video_bios.get_mode().mode == 3) menu_at = runner.now_ns();
    }
    ASSERT_NE(menu_at, 0u);
    const double ticks = double(menu_at - t0) / double(host::ticks_ns(1));
    // Two ticks ran before t0, so as few as 30 of the 32 may remain. The upper bound allows for
    // the mode being looked at only once per tick.
    EXPECT_GE(ticks, 30.0);
    EXPECT_LE(ticks, 33.0);
    EXPECT_EQ(shell.title_tick_count, TITLE_WAIT_OVER);
    // The handler stays, chaining.
    EXPECT_NE(pc::cpu.get_vector(8), shell.saved_int8);
}

TEST_F(ProgramTest, KeysTypedDuringTheTitleWaitForTheMenu) {
    start();
    runner.run_for(300);
    runner.type("2");
    runner.run_for(300);
    // Not cut short by the key.
    EXPECT_EQ(pc::video_bios.get_mode().mode, EGA_GRAPHICS_MODE);
    runner.run_for(3000);
    EXPECT_EQ(shell.schematic_mode, 1);
    EXPECT_EQ(shell.symbol_creation_mode, 0);
    // This is the drawing screen of the chosen mode, no longer the title: the menu in text mode
    // came and went in between.
    EXPECT_EQ(pc::video_bios.get_mode().mode, EGA_GRAPHICS_MODE);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(ProgramTest, DigitsTypedBeforeStartArriveAsTheirScanCodesNewestFirst) {
    // "2" alone: scan code 03h, the code of F2: item 2.
    typed_before[0] = {0x03, '2'};
    typed_before_count = 1;
    start(start_after_type_ahead);
    runner.run_for(3000);
    EXPECT_EQ(shell.schematic_mode, 1);
    EXPECT_EQ(shell.symbol_creation_mode, 0);
}

// '3' was typed last and is read first, so item 3 is chosen. Reading the oldest key first would
// choose item 2 and set schematic_mode instead.
TEST_F(ProgramTest, TwoKeysTypedBeforeStartAreReadNewestFirst) {
    typed_before[0] = {0x03, '2'};
    typed_before[1] = {0x04, '3'};
    typed_before_count = 2;
    start(start_after_type_ahead);
    runner.run_for(3000);
    EXPECT_EQ(shell.schematic_mode, 0);
    EXPECT_EQ(shell.symbol_creation_mode, 1);
}

TEST_F(ProgramTest, StartUpStepsLeaveTheMachineAsTheProgramNeedsIt) {
    start_to_menu();
    EXPECT_TRUE(pc::dos.verify_);
    EXPECT_EQ(platform.has_mouse, 1);
    EXPECT_EQ(display.circle_radii_built, 132);
    // The limits are the last pixels of the 640 by 336 drawing area, counted from 0.
    EXPECT_EQ(cursor.cursor_max_x, 639);
    EXPECT_EQ(cursor.cursor_max_y, 335);
    // The emulated display reports its vertical retrace.
    EXPECT_EQ(shell.build_flags, BUILD_RETRACE_SYNC);
    EXPECT_EQ(pc::bda.bytes[0x78], 8);
    EXPECT_EQ(display.drawing_height, 336);
}

TEST_F(ProgramTest, WithoutAMouseDriverHasMouseIsZero) {
    // Must be set before start_to_menu(), which hands config to the runner.
    config.mouse_installed = false;
    start_to_menu();
    EXPECT_EQ(platform.has_mouse, 0);
}

TEST_F(ProgramTest, MenuScreen) {
    start_to_menu();
    const std::vector<std::string> rows = runner.text_rows();
    EXPECT_EQ(rows[10], std::string(27, ' ') + "1. Design layout.");
    EXPECT_EQ(rows[11], std::string(27, ' ') + "2. Design schematic.");
    EXPECT_EQ(rows[12], std::string(27, ' ') + "3. Create layout symbol.");
    EXPECT_EQ(rows[13], std::string(27, ' ') + "4. Create schematic symbol.");
    EXPECT_EQ(rows[14], std::string(27, ' ') + "5. Exit to DOS.");
    EXPECT_EQ(rows[19], std::string(27, ' ') + "Enter function number :");
    // A text cell is two bytes, the character and then its attribute, with 80 cells to a row. Row
    // 10, column 27 gives (800 + 27) * 2 + 1 = 1655, the attribute of the digit "1"; the full stop
    // after it has a different one.
    EXPECT_EQ(pc::b800[(10 * 80 + 27) * 2 + 1], 0x1A);
    EXPECT_EQ(pc::b800[(10 * 80 + 28) * 2 + 1], 0x1F);
    // An even offset reads the character itself: C9h is the double-line top left corner in code
    // page 437, one row above and one column left of the menu title.
    EXPECT_EQ(pc::b800[(4 * 80 + 30) * 2], 0xC9);
}

TEST_F(ProgramTest, KeysThatChooseNothingOnlyBeep) {
    start_to_menu();
    const std::vector<std::string> before = runner.text_rows();
    // "0", "6" and "F6" lie just outside the valid choices 1 to 5 and F1 to F5.
    const char* keys[] = {"F6", "Esc", "Return", "0", "6", "A", "F10", "Space"};
    int n = 0;
    for (const char* k : keys) {
        runner.tap(k);
        runner.run_for(200);
        // The running total demands exactly one beep for each key, neither none nor two.
        EXPECT_EQ(beeps(), ++n) << k;
        EXPECT_TRUE(menu_shown()) << k;
    }
    // Mouse buttons are keys too: left Return, right Esc.
    runner.mouse_click(0);
    runner.run_for(200);
    runner.mouse_click(1);
    runner.run_for(200);
    EXPECT_EQ(beeps(), n + 2);
    EXPECT_EQ(runner.text_rows(), before);
}

// The start values of every mode, chosen by its digit or its function key.
struct ModeCase {
    // Serves both as the key name given to tap() and as the suffix of the test's name.
    const char* key;
    uint8_t schematic, symbol;
    char kind;
    const char* masks[3];
    // segment_layer holds the layer number in its high four bits, so 0x10 is layer 1. layer_8 is
    // the expected display state of layer 8, the one entry of the layer table that differs between
    // modes.
    uint8_t segment_layer, text_y_bit, layer_8;
    const char* design_name;
    const char* library_name;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "key " << c.key; }

class ModeTest : public ProgramTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTest, StartValues) {
    const ModeCase& c = GetParam();
    start_to_menu();
    runner.tap(c.key);
    runner.run_for(1000);
    EXPECT_EQ(pc::video_bios.get_mode().mode, EGA_GRAPHICS_MODE);
    EXPECT_EQ(shell.schematic_mode, c.schematic);
    EXPECT_EQ(shell.symbol_creation_mode, c.symbol);
    EXPECT_EQ(shell.design_kind_letter, c.kind);
    // The first three masks depend on the mode; the two checked after them are the same in every
    // mode.
    for (int m = 0; m < 3; ++m) EXPECT_STREQ(filing.file_mask_table[m], c.masks[m]);
    EXPECT_STREQ(filing.file_mask_table[3], "*.$$$");
    EXPECT_STREQ(filing.file_mask_table[4], "*.###");
    EXPECT_EQ(item_defaults.default_segment_layer, c.segment_layer);
    EXPECT_EQ(item_defaults.pad_default_x_bits, 0);
    EXPECT_EQ(item_defaults.text_default_x_bits, 0);
    EXPECT_EQ(item_defaults.text_default_y_bit, c.text_y_bit);
    EXPECT_EQ(item_defaults.last_symbol_layer_bits, 0);
    const uint8_t layers[10] = {3, 1, 0, 0, 0, 0, 0, 0, c.layer_8, 3};
    EXPECT_EQ(std::memcmp(settings.layer_display, layers, 10), 0);
    EXPECT_EQ(settings.user_defaults.display_flags, 0x41);
    EXPECT_EQ(settings.user_defaults.snap_mode, SNAP_GRID);
    EXPECT_EQ(view.zoom_shift, 6);
    // These values belong together: with a zoom shift of 6 a pixel is 64 units, so the cursor at
    // 4096 lies at (4096 + 16320) / 64 = 319 across and (4096 + 6656) / 64 = 168 up. Change one
    // and the screen position below changes too.
    EXPECT_EQ(view.view_origin_x, -16320);
    EXPECT_EQ(view.view_origin_y, -6656);
    EXPECT_EQ(cursor.cursor_x, 4096);
    EXPECT_EQ(cursor.cursor_y, 4096);
    EXPECT_EQ(cursor.cursor_screen_x, 319);
    EXPECT_EQ(cursor.cursor_screen_y, 168);
    // Building the string from the stored length checks that the length field agrees with the
    // name.
    EXPECT_EQ(std::string(filing.design_file_name, filing.design_file_name_length), c.design_name);
    EXPECT_EQ(std::string(filing.library_file_name, filing.library_file_name_length), c.library_name);
    // No USER.DEF was written for these tests, so the backup prompt stays off.
    EXPECT_EQ(settings.backup_due_time, BACKUP_OFF);
    EXPECT_EQ(shell.active_editor, 0);
    EXPECT_EQ(beeps(), 0);
}

// Each menu item appears twice, once by digit and once by function key, with the same expected
// values.
const ModeCase MODE_CASES[] = {
    {"1", 0, 0, 'P', {"*.PCB", "*.LLB", "*.BK1"}, 0x10, 0x80, 2, "NEWBOARD.PCB", "SYMB.LLB"},
    {"F1", 0, 0, 'P', {"*.PCB", "*.LLB", "*.BK1"}, 0x10, 0x80, 2, "NEWBOARD.PCB", "SYMB.LLB"},
    {"2", 1, 0, 'S', {"*.SCH", "*.SLB", "*.BK2"}, 0x10, 0x80, 0, "NEWBOARD.SCH", "SYMB.SLB"},
    {"F2", 1, 0, 'S', {"*.SCH", "*.SLB", "*.BK2"}, 0x10, 0x80, 0, "NEWBOARD.SCH", "SYMB.SLB"},
    {"3", 0, 1, 'P', {"*.PCB", "*.LLB", "*.BK1"}, 0x00, 0x80, 0, "NEWBOARD.PCB", "SYMB.LLB"},
    {"F3", 0, 1, 'P', {"*.PCB", "*.LLB", "*.BK1"}, 0x00, 0x80, 0, "NEWBOARD.PCB", "SYMB.LLB"},
    {"4", 1, 1, 'S', {"*.SCH", "*.SLB", "*.BK2"}, 0x00, 0x00, 0, "NEWBOARD.SCH", "SYMB.SLB"},
    {"F4", 1, 1, 'S', {"*.SCH", "*.SLB", "*.BK2"}, 0x00, 0x00, 0, "NEWBOARD.SCH", "SYMB.SLB"},
};
INSTANTIATE_TEST_SUITE_P(EveryMode, ModeTest, ::testing::ValuesIn(MODE_CASES),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so a key name with any other character could not be used
                             // here.
                             return std::string("Key") + info.param.key;
                         });

TEST_F(ProgramTest, TheUserDefaultsFileOverridesTheModesSettings) {
    UserDefaults u = USER_DEFAULTS_START;
    u.snap_mode = SNAP_NEAR;
    // Differs from the 0x41 that a mode sets by itself, as the snap mode does from SNAP_GRID, so a
    // file that was not read would be noticed.
    u.display_flags = 0x43;
    u.backup_minutes = 10;
    write_user_def(u);
    config.start_ticks = pc::time_to_ticks(9, 0, 0);
    start_to_menu();
    runner.tap("1");
    runner.run_for(1000);
    EXPECT_EQ(settings.user_defaults.snap_mode, SNAP_NEAR);
    EXPECT_EQ(settings.user_defaults.display_flags, 0x43);
    // The hour is in the high byte and the minute in the low byte: 9:00 plus 10 minutes is 09h and
    // 0Ah. The few seconds of start-up do not reach the next minute.
    EXPECT_EQ(settings.backup_due_time, 0x090A);
}

TEST_F(ProgramTest, ExitToDosRestoresTheMachine) {
    start();
    // Read before the first run_for(), so these are the vectors from before the program installs
    // its own handlers.
    const pc::FarPtr int8 = pc::cpu.get_vector(8);
    const pc::FarPtr int9 = pc::cpu.get_vector(9);
    const pc::FarPtr int24 = pc::cpu.get_vector(0x24);
    runner.run_for(3000);
    ASSERT_TRUE(menu_shown());
    runner.tap("5");
    runner.run_for(500);
    ASSERT_TRUE(runner.exited());
    EXPECT_EQ(runner.exit_code(), 0);
    EXPECT_EQ(pc::video_bios.get_mode().mode, 3);
    EXPECT_EQ(pc::cpu.get_vector(8), int8);
    EXPECT_EQ(pc::cpu.get_vector(9), int9);
    EXPECT_EQ(pc::cpu.get_vector(0x24), int24);
    // Vector 43h points at the character shapes used in graphics modes; at exit it must point at
    // the ROM font again.
    EXPECT_EQ(pc::cpu.get_vector(0x43), pc::rom_font_8x14_ptr());
    // Left as start-up set them.
    EXPECT_TRUE(pc::dos.verify_);
}

}  // namespace

namespace {

TEST_F(ProgramTest, SchematicWorkAfterLayoutKeepsTheLibrarysBaseName) {
    start_to_menu();
    runner.tap("1");
    runner.run_for(1000);
    // The user has chosen another library during the layout work.
    std::strcpy(filing.library_file_name, "PARTS.LLB");
    // The length is stored apart from the characters, so a changed name needs both.
    filing.library_file_name_length = 9;
    std::strcpy(filing.design_file_name, "MINE.PCB");
    filing.design_file_name_length = 8;
    // Quit (Shift+F10) with the design empty goes straight to the menu.
    runner.press("LShift");
    runner.tap("F10");
    runner.release("LShift");
    runner.run_for(1000);
    ASSERT_TRUE(menu_shown());
    runner.tap("2");
    runner.run_for(1000);
    // Only the extension follows the mode: PARTS.LLB becomes PARTS.SLB. The design's name is not
    // carried over, and MINE.PCB gives way to the start name.
    EXPECT_EQ(std::string(filing.library_file_name, filing.library_file_name_length), "PARTS.SLB");
    EXPECT_EQ(std::string(filing.design_file_name, filing.design_file_name_length), "NEWBOARD.SCH");
    // Layout work had set this entry to 2, so entering the schematic mode must reset it.
    EXPECT_EQ(settings.layer_display[8], 0);
    EXPECT_EQ(shell.schematic_mode, 1);
}

// The deepest and the shallowest stack seen at the top of a loop pass.
uintptr_t pass_stack_min = UINTPTR_MAX, pass_stack_max = 0;
// Takes the address of its own frame. Called from the same place at the same depth it gets the
// same address each time, so a difference shows that the caller's stack has moved. The stack grows
// downward, so the minimum is the deepest pass.
void observe_pass_stack() {
    const uintptr_t sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (sp < pass_stack_min) pass_stack_min = sp;
    if (sp > pass_stack_max) pass_stack_max = sp;
}

TEST_F(ProgramTest, QuitAndReturnAgainAndAgainKeepTheStackFlat) {
    start_to_menu();
    // Starting from the extreme values lets the first pass set both limits.
    pass_stack_min = UINTPTR_MAX;
    pass_stack_max = 0;
    command_pass_observer = observe_pass_stack;
    // Many rounds of mode entry and Quit: each ends in the menu again.
    for (int round = 0; round < 200; ++round) {
        // Alternates between items 1 and 3, starting with 1, so the mode changes on every round.
        runner.tap(round % 2 ? "3" : "1");
        runner.run_for(300);
        runner.press("LShift");
        runner.tap("F10");
        runner.release("LShift");
        runner.run_for(300);
        ASSERT_TRUE(menu_shown()) << round;
    }
    // The hook is global and would otherwise still be called in tests that run later in this
    // process.
    command_pass_observer = nullptr;
    // Every pass ran at the same depth (the top level is entered from the
    // menu by one call and returns to it).
    EXPECT_NE(pass_stack_max, 0u);
    // A single frame left behind per round would already make the difference nonzero. The check
    // before it proves that the observer was called at all.
    EXPECT_EQ(pass_stack_max - pass_stack_min, 0u);
    runner.tap("5");
    runner.run_for(500);
    EXPECT_TRUE(runner.exited());
}

}  // namespace

namespace {

TEST_F(ProgramTest, F5EndsTheProgramLikeTheDigitFive) {
    start_to_menu();
    runner.tap("F5");
    runner.run_for(500);
    ASSERT_TRUE(runner.exited());
    EXPECT_EQ(runner.exit_code(), 0);
    EXPECT_EQ(pc::video_bios.get_mode().mode, 3);
    // Invalid keys beep at the menu, so silence shows that F5 was taken as a choice.
    EXPECT_EQ(beeps(), 0);
}

}  // namespace
