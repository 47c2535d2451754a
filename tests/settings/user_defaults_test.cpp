// The user defaults block, USER.DEF loading and saving, and the arming of
// the backup timer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "ui/ui_fixture.h"

namespace fs = std::filesystem;

namespace {

// Checks how the 58-byte user defaults block travels between memory and USER.DEF, and how loading
// it settles the pickup range, the backup due time and the mouse settings. The tests share the
// global settings, ui and platform state, so loops over cases reset the settings or restart the
// machine before each row. Files are prepared and inspected through host streams, while the code
// under test goes through the emulated DOS on the same directory. The usual path is to build a
// block, write it behind a four-byte magic, set up memory, load, and compare raw bytes. The save
// tests run the other way and also look for leftover USER.$$$ and USER.### entries. A second
// fixture arms the timer directly, without a file.
std::vector<uint8_t> block_bytes(const UserDefaults& u) {
    const auto* p = reinterpret_cast<const uint8_t*>(&u);
    // The block has the same layout in memory as in the file, so index i here is file offset i +
    // 4, after the magic.
    return std::vector<uint8_t>(p, p + sizeof u);
}

// A block whose every field differs from the start values and is in range.
UserDefaults other_block() {
    UserDefaults u = USER_DEFAULTS_START;
    u.pickup_distance = 4;
    u.backup_minutes = 15;
    u.print_scale = 3;
    u.printer_type = PRINTER_24PIN;
    u.paper_width = PAPER_WIDTH_NARROW;
    u.cursor_size_default = 11;
    u.pads_only = 1;
    u.solder_resist_view = 1;
    u.block_options = 0x05;
    // Must lie within 2 to 11: loading ends by arming the timer, which clamps the speed, and a
    // clamped value would break the byte comparisons.
    u.pointer_speed = 9;
    u.auto_via = 1;
    // Rising values make a shifted or swapped element show up. They stay below 128, which the load
    // refuses as a track width.
    for (int i = 0; i < 8; ++i) u.drawing_defaults.track_widths[i] = uint8_t(100 + i);
    for (int i = 0; i < 16; ++i) u.drawing_defaults.pad_sizes[i] = uint8_t(50 + i);
    for (int i = 0; i < 16; ++i) u.drawing_defaults.pad_hole_sizes[i] = uint8_t(20 + i);
    u.display_flags = 0xDB;
    u.snap_mode = SNAP_NEAR;
    u.angle_mode = ANGLE_MULTI;
    // Never survives a load, which replaces it with cursor_size_default, 11 here. Tests that
    // compare a whole loaded block must allow for that.
    u.cursor_size = 0xFF;
    u.rubber_band = 1;
    return u;
}

}  // namespace

// The directory lives as long as the test, not the machine: restart() gives a new machine that
// still sees the files written before it.
class UserDefaultsTest : public UiTest {
protected:
    void SetUp() override {
        dir = make_temp_directory("userdef");
        ASSERT_FALSE(dir.empty());
        restart();
    }
    // A fresh machine and program state on the same directory, at 23:58.
    void restart() {
        pc::MachineConfig config;
        // 18 timer ticks are about one second, so the clock is just past 23:58:00. Two minutes
        // before midnight, the intervals used here carry the due time past hour 23.
        config.start_ticks = pc::time_to_ticks(23, 58, 0) + 18;
        start(drive_c_on(dir, config));
    }
    void TearDown() override { EXPECT_TRUE(remove_temp_directory(dir)); }

    fs::path file(const char* name = "USER.DEF") const { return fs::path(dir) / name; }

    void write_file(const std::vector<uint8_t>& bytes, const char* name = "USER.DEF") {
        // Opening truncates an existing file, so a shorter case leaves no tail of the longer one
        // before it. The length tests depend on that.
        std::ofstream f(file(name), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> read_file(const char* name = "USER.DEF") const {
        std::ifstream f(file(name), std::ios::binary);
        // A missing file yields an empty vector, so a comparison with expected contents fails
        // instead of crashing.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    // Magic, then the first `count` bytes of the block, then `extra` more.
    void write_user_def(const uint8_t magic[4], const UserDefaults& u, size_t count,
                        size_t extra = 0) {
        std::vector<uint8_t> bytes(magic, magic + 4);
        const std::vector<uint8_t> b = block_bytes(u);
        // count may be at most the size of the block, since the copy takes it from the block
        // without a check.
        bytes.insert(bytes.end(), b.begin(), b.begin() + long(count));
        bytes.insert(bytes.end(), extra, 0x5A);
        write_file(bytes);
    }
    // The main menu's values before it reads the file.
    static void main_menu_values() {
        // Both values differ from those in other_block(), so a test can tell whether offsets 53
        // and 54 came from the file or were kept.
        settings.user_defaults.display_flags = 0x41;
        settings.user_defaults.snap_mode = SNAP_GRID;
    }

    std::string dir;
};

// Compares with plain numbers for most fields, so a changed constant is noticed as well as a
// changed start value.
TEST_F(UserDefaultsTest, StartValues) {
    const UserDefaults& u = settings.user_defaults;
    EXPECT_EQ(u.pickup_distance, 2);
    EXPECT_EQ(u.backup_minutes, 0);
    EXPECT_EQ(u.print_scale, 2);
    EXPECT_EQ(u.printer_type, 18);
    EXPECT_EQ(u.paper_width, 1632);
    EXPECT_EQ(u.cursor_size_default, 5);
    EXPECT_EQ(u.block_options, 0x8f);
    EXPECT_EQ(u.pointer_speed, 6);
    EXPECT_EQ(u.snap_mode, 1);
    EXPECT_EQ(u.angle_mode, 1);
    EXPECT_EQ(u.cursor_size, 7);
    const uint8_t tracks[8] = {0, 2, 4, 7, 12, 24, 48, 96};
    const uint8_t pads[16] = {2, 3, 4, 5, 6, 8, 9, 10, 12, 14, 16, 21, 33, 48, 72, 8};
    const uint8_t holes[16] = {1, 1, 2, 2, 2, 4, 4, 4, 6, 6, 6, 6, 8, 16, 29, 4};
    EXPECT_EQ(std::memcmp(u.drawing_defaults.track_widths, tracks, 8), 0);
    EXPECT_EQ(std::memcmp(u.drawing_defaults.pad_sizes, pads, 16), 0);
    EXPECT_EQ(std::memcmp(u.drawing_defaults.pad_hole_sizes, holes, 16), 0);
    // Distance 2 at 480 units a step: 960 squared.
    EXPECT_EQ(settings.pickup_range_squared, 921600u);
    EXPECT_EQ(settings.solder_resist_size, 3);
    EXPECT_EQ(settings.print_frame, 1);
    EXPECT_EQ(settings.backup_due_time, BACKUP_OFF);
}

TEST_F(UserDefaultsTest, NoFileChangesNothingAndArmsNothing) {
    main_menu_values();
    const std::vector<uint8_t> before = block_bytes(settings.user_defaults);
    settings.user_defaults.pointer_speed = 1;  // would be clamped by an arming
    load_user_defaults();
    EXPECT_EQ(settings.user_defaults.pointer_speed, 1);
    // Put back to the start value, so that the byte comparison covers the rest of the block.
    settings.user_defaults.pointer_speed = 6;
    EXPECT_EQ(block_bytes(settings.user_defaults), before);
    EXPECT_EQ(settings.backup_due_time, BACKUP_OFF);
    EXPECT_EQ(ui.last_error_number, 6);
    EXPECT_EQ(pc::speaker.log_count, 0);
}

TEST_F(UserDefaultsTest, CurrentFileTakesAll58Bytes) {
    const UserDefaults u = other_block();
    // 4 bytes of magic and 58 of block make the 62 bytes that the next line expects.
    write_user_def(USER_DEFAULTS_MAGIC, u, 58);
    ASSERT_EQ(fs::file_size(file()), USER_DEFAULTS_FILE_SIZE);
    main_menu_values();
    load_user_defaults();
    UserDefaults expect = u;
    expect.cursor_size = u.cursor_size_default;  // whatever offset 60 held
    EXPECT_EQ(block_bytes(settings.user_defaults), block_bytes(expect));
    // Distance 4 gives 1920 squared, so loading also recomputes the derived range.
    EXPECT_EQ(settings.pickup_range_squared, 3686400u);
    // Armed from the file's interval at 23:58: 15 minutes later is 24:13.
    EXPECT_EQ(settings.backup_due_time, 0x180D);
    EXPECT_EQ(platform.pointer_buttons, 3);
}

// The length, not the magic, selects how much is taken: the cases of 58, 62 and 63 bytes count as
// whole, those of 57 and 64 stop after the first 53 bytes of the block. The 62-byte file with the
// older magic is read whole too.
TEST_F(UserDefaultsTest, FileLengthDecidesHowMuchIsRead) {
    struct Case {
        const uint8_t* magic;
        size_t count, extra;  // bytes of the block in the file, then filler
        bool whole;           // all 58 taken, else 53
    };
    const Case cases[] = {
        {USER_DEFAULTS_OLD_MAGIC, 53, 0, false},  // 57 bytes, older form
        {USER_DEFAULTS_MAGIC, 58, 1, true},       // 63 bytes: the last is ignored
        {USER_DEFAULTS_MAGIC, 58, 2, false},      // 64 bytes
        {USER_DEFAULTS_MAGIC, 53, 0, false},      // 57 bytes
        {USER_DEFAULTS_MAGIC, 54, 0, true},       // 58 bytes: as much as there is
        {USER_DEFAULTS_OLD_MAGIC, 58, 0, true},   // 62 bytes of the older magic
    };
    const UserDefaults u = other_block();
    for (const Case& c : cases) {
        reset_settings();
        write_user_def(c.magic, u, c.count, c.extra);
        main_menu_values();
        // Taken after the menu's values are set, as this is what the offsets past the end of the
        // read must still hold.
        const UserDefaults menu = settings.user_defaults;
        load_user_defaults();
        const UserDefaults& got = settings.user_defaults;
        const size_t size = 4 + c.count + c.extra;
        EXPECT_EQ(std::memcmp(&got, &u, 53), 0) << size;
        // With 54 bytes in the file, taken is 54: offset 53 comes from the file, while 54, 55 and
        // 57 keep the menu's values.
        const size_t taken = c.whole ? std::min<size_t>(c.count, 58) : 53;
        for (size_t i = 53; i < 58; ++i) {
            // The load derives this byte from cursor_size_default whether or not the file reached
            // it, so it is checked separately below.
            if (i == offsetof(UserDefaults, cursor_size)) continue;
            const uint8_t want = i < taken ? block_bytes(u)[i] : block_bytes(menu)[i];
            EXPECT_EQ(block_bytes(got)[i], want) << "file of " << size << " bytes, offset " << i;
        }
        EXPECT_EQ(got.cursor_size, u.cursor_size_default) << size;
    }
}

TEST_F(UserDefaultsTest, OtherMagicChangesNothingButArmsTheTimer) {
    const uint8_t bad_magics[][4] = {{'T', 'A', 'R', 'W'}, {0x1A, 'K', 'E', 'N'}, {0, 0, 0, 0}};
    for (const auto& magic : bad_magics) {
        reset_settings();
        write_user_def(magic, other_block(), 58);
        // The file is refused, so the timer must be armed from the interval already in memory: 5
        // gives 24:03, not the 24:13 of the file's 15 minutes.
        settings.user_defaults.backup_minutes = 5;
        settings.user_defaults.pointer_speed = 12;
        const std::vector<uint8_t> before = block_bytes(settings.user_defaults);
        load_user_defaults();
        EXPECT_EQ(settings.backup_due_time, 0x1803);  // 23:58 + 5
        EXPECT_EQ(settings.user_defaults.pointer_speed, 11);
        EXPECT_EQ(platform.pointer_buttons, 3);
        // Undoes the one change that arming makes. The comparison then also shows that cursor_size
        // was not copied from its default, since the two start as 7 and 5.
        settings.user_defaults.pointer_speed = 12;
        EXPECT_EQ(block_bytes(settings.user_defaults), before);
    }
    // Shorter than the magic.
    reset_settings();
    // Three bytes cannot hold the magic. The result is the same as for a wrong one: nothing is
    // taken, but the timer is armed.
    write_file({'T', 'A', 'R'});
    settings.user_defaults.backup_minutes = 30;
    load_user_defaults();
    EXPECT_EQ(settings.backup_due_time, 0x181C);  // 23:58 + 30
    EXPECT_EQ(ui.last_error_number, 6);  // all silent
}

// One bad field must not cost the others: each row spoils a single byte of a good block, and just
// the field holding it may keep its value from memory.
TEST_F(UserDefaultsTest, FieldsOutOfRangeKeepTheirValues) {
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    // The offsets count from the start of the block. The three tables begin at 13, 21 and 37, so
    // 13 + 8 + 3 is the fourth pad size. For the paper width only the low byte is replaced; with
    // the narrow width's high byte 3 it reads 0x0361, or 865.
    const Case cases[] = {
        {"pickup 0", 0, 0},
        {"pickup 5", 0, 5},
        {"backup 7", 1, 7},
        {"backup 35", 1, 35},
        {"printer 13", 3, 13},
        {"paper 865", 4, 0x61},
        {"cursor 3", 6, 3},
        {"pads only 2", 7, 2},
        {"solder 2", 8, 2},
        {"block bit 0x10", 9, 0x9F},
        {"auto via 2", 12, 2},
        {"track width 128", 13 + 7, 128},
        {"pad size 200", 13 + 8 + 3, 200},
        {"hole 255", 13 + 24 + 15, 255},
        {"display bit 5", 53, 0x61},
        {"grid and scale", 53, 0x47},
        {"snap 0", 54, 0},
        {"snap 6", 54, 6},
        {"angle 3", 55, 3},
        {"rubber band 2", 57, 2},
    };
    const UserDefaults good = other_block();
    for (const Case& c : cases) {
        reset_settings();
        main_menu_values();
        const std::vector<uint8_t> memory = block_bytes(settings.user_defaults);
        std::vector<uint8_t> bytes = block_bytes(good);
        bytes[c.offset] = c.value;
        std::vector<uint8_t> f(USER_DEFAULTS_MAGIC, USER_DEFAULTS_MAGIC + 4);
        f.insert(f.end(), bytes.begin(), bytes.end());
        write_file(f);
        load_user_defaults();
        const std::vector<uint8_t> got = block_bytes(settings.user_defaults);
        // A two-byte field is judged as a whole.
        const size_t width = (c.offset == 4) ? 2 : 1;
        for (size_t i = 0; i < 58; ++i) {
            // These two are settled after reading, one copied from its default and the other
            // clamped by the arming, so they are left to other tests.
            if (i == offsetof(UserDefaults, cursor_size) ||
                i == offsetof(UserDefaults, pointer_speed))
                continue;
            const bool bad = i >= c.offset && i < c.offset + width;
            // Table entries are judged one by one. For pad size 200 at offset 24, memory's 5 stays
            // while the neighbours take 52 and 54 from the file.
            EXPECT_EQ(got[i], bad ? memory[i] : bytes[i]) << c.what << ", offset " << i;
        }
        EXPECT_EQ(ui.last_error_number, 6) << c.what;
    }

    // The print scale's range follows the printer type.
    struct ScaleCase {
        uint8_t printer, scale, expect;
    };
    // The scale in memory is 2 after the reset, so an expected 2 means the file's scale was
    // refused. The scale precedes the type in the block, yet must be judged by the new type:
    // checked against the old type 18, the 4 sent with the 24-pin printer would pass.
    const ScaleCase scales[] = {
        {PRINTER_9PIN_LF216, 4, 4}, {PRINTER_9PIN_LF180, 5, 2}, {PRINTER_24PIN, 3, 3},
        {PRINTER_24PIN, 4, 2},      {99, 4, 4},  // a bad type keeps 18 in memory
    };
    for (const ScaleCase& c : scales) {
        reset_settings();
        UserDefaults u = good;
        u.printer_type = c.printer;
        u.print_scale = c.scale;
        write_user_def(USER_DEFAULTS_MAGIC, u, 58);
        load_user_defaults();
        EXPECT_EQ(settings.user_defaults.print_scale, c.expect)
            << int(c.printer) << " " << int(c.scale);
    }
}

// A file that names the 24-pin printer with a scale out of range keeps the
// scale in memory only where that printer has it.
TEST_F(UserDefaultsTest, KeptScaleIsCheckedAgainstTheNewPrinterType) {
    struct Case {
        uint8_t memory_scale, file_printer, file_scale, expect;
    };
    const Case cases[] = {
        {4, PRINTER_24PIN, 9, 3},       // 9-pin scale 4 does not exist on the 24-pin printer
        {4, PRINTER_24PIN, 4, 3},       // the file's own 4 is refused too
        {4, PRINTER_24PIN, 1, 1},       // a valid file scale is taken
        {2, PRINTER_24PIN, 9, 2},       // a kept scale the printer has stays
        {4, PRINTER_9PIN_LF180, 9, 4},  // the 9-pin printers have scale 4
        {4, 99, 9, 4},                  // a bad type keeps the 9-pin type in memory
    };
    for (const Case& c : cases) {
        reset_settings();
        // Set after the reset, which would put it back to 2. The printer type in memory stays at
        // its start value, a 9-pin one.
        settings.user_defaults.print_scale = c.memory_scale;
        UserDefaults u = other_block();
        u.printer_type = c.file_printer;
        u.print_scale = c.file_scale;
        write_user_def(USER_DEFAULTS_MAGIC, u, 58);
        load_user_defaults();
        EXPECT_EQ(settings.user_defaults.print_scale, c.expect)
            << int(c.memory_scale) << " " << int(c.file_printer) << " " << int(c.file_scale);
    }
}

TEST_F(UserDefaultsTest, PointerSpeedIsClampedByTheArming) {
    struct Case {
        uint16_t from_file, speed;
        uint8_t buttons;
    };
    // 0x0100 shows that both bytes of the speed are read: the low byte alone would be 0 and clamp
    // to 2 instead of 11. Speed 4 gives 2 buttons, 7 gives 3.
    const Case cases[] = {{1, 2, 2}, {0, 2, 2}, {12, 11, 3}, {0x0100, 11, 3}, {7, 7, 3}, {4, 4, 2}};
    for (const Case& c : cases) {
        reset_settings();
        UserDefaults u = other_block();
        u.pointer_speed = c.from_file;
        write_user_def(USER_DEFAULTS_MAGIC, u, 58);
        load_user_defaults();
        EXPECT_EQ(settings.user_defaults.pointer_speed, c.speed) << c.from_file;
        EXPECT_EQ(platform.pointer_buttons, c.buttons) << c.from_file;
    }
}

TEST_F(UserDefaultsTest, SaveWritesMagicAndBlockAndReadsBack) {
    settings.user_defaults = other_block();
    ASSERT_TRUE(save_user_defaults());
    std::vector<uint8_t> expect(USER_DEFAULTS_MAGIC, USER_DEFAULTS_MAGIC + 4);
    const std::vector<uint8_t> b = block_bytes(other_block());
    expect.insert(expect.end(), b.begin(), b.end());
    EXPECT_EQ(read_file(), expect);
    // Asked through DOS, the temporary file is gone as soon as the save returns. The host
    // directory is looked at only after the program has waited.
    EXPECT_EQ(pc::dos.open("USER.$$$", pc::DOS_OPEN_READ).ax, pc::DOS_FILE_NOT_FOUND);
    pc::dos.program_waits();  // as the program does after the save
    EXPECT_FALSE(fs::exists(file("USER.$$$")));
    EXPECT_FALSE(fs::exists(file("USER.###")));

    // Saving again replaces the file.
    settings.user_defaults.snap_mode = SNAP_QTR;
    ASSERT_TRUE(save_user_defaults());
    // Byte 58 of the file: 4 of magic plus offset 54, the snap mode.
    EXPECT_EQ(read_file()[4 + 54], SNAP_QTR);

    // Clears the memory, so the values compared below can only have come from the file.
    reset_settings();
    load_user_defaults();
    UserDefaults want = other_block();
    want.snap_mode = SNAP_QTR;
    // The file holds 0xFF for the cursor size, but loading sets it to the default, 11.
    want.cursor_size = want.cursor_size_default;
    EXPECT_EQ(block_bytes(settings.user_defaults), block_bytes(want));
    EXPECT_EQ(ui.last_error_number, 6);
}

// A save that fails at any of these points must leave the old USER.DEF whole, remove its temporary
// file, report error 43 and not touch the settings in memory.
TEST_F(UserDefaultsTest, FailedSaveKeepsTheOldFile) {
    struct Case {
        const char* what;
        int64_t free_bytes;
        pc::DiskFault fault;
    };
    // The free space picks the write that fails: 2 bytes end within the magic, 30 leave room for
    // the magic and 26 bytes of the block. A value of -1 sets no limit, so those rows fail by the
    // fault alone.
    const Case cases[] = {
        {"disk full at the magic", 2, pc::DiskFault::None},
        {"disk full in the block", 30, pc::DiskFault::None},
        {"disk full, no byte", 0, pc::DiskFault::None},
        {"write protected", -1, pc::DiskFault::WriteProtected},
        {"not ready", -1, pc::DiskFault::NotReady},
    };
    // Only 7 bytes long and unlike a real block, so even a partial overwrite is noticed.
    const std::vector<uint8_t> old_file = {'T', 'A', 'R', 'V', 1, 2, 3};
    for (const Case& c : cases) {
        restart();
        write_file(old_file);
        settings.user_defaults = other_block();
        pc::dos.disk_free_bytes = c.free_bytes;
        // Index 2 is drive C, counted from A as 0, which is where the test directory is mounted.
        pc::dos.fault[2] = c.fault;
        const std::vector<uint8_t> memory = block_bytes(settings.user_defaults);
        EXPECT_FALSE(save_user_defaults()) << c.what;
        pc::dos.disk_free_bytes = -1;
        pc::dos.fault[2] = pc::DiskFault::None;
        EXPECT_EQ(read_file(), old_file) << c.what;
        EXPECT_FALSE(fs::exists(file("USER.$$$"))) << c.what;
        EXPECT_EQ(ui.last_error_number, 43) << c.what;
        EXPECT_EQ(message_row(), "Drive and/or disk problem. Abandoned.") << c.what;
        EXPECT_EQ(block_bytes(settings.user_defaults), memory) << c.what;
    }
}

TEST_F(UserDefaultsTest, FailedSaveWithoutAnOldFileLeavesNoFile) {
    // Enough for the magic and 6 bytes of the block, so a file is begun before the space runs out.
    // No part of it may remain under either name.
    pc::dos.disk_free_bytes = 10;
    EXPECT_FALSE(save_user_defaults());
    pc::dos.disk_free_bytes = -1;
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_FALSE(fs::exists(file("USER.$$$")));
    EXPECT_EQ(ui.last_error_number, 43);
}

TEST_F(UserDefaultsTest, ReadOnlyFileIsNotReplaced) {
    const std::vector<uint8_t> old_file = {'T', 'A', 'R', 'V', 4, 5, 6};
    write_file(old_file);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    settings.user_defaults = other_block();
    // The second attempt shows that the first left nothing behind that would let the next save
    // replace the file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(save_user_defaults()) << attempt;
        EXPECT_EQ(read_file(), old_file) << attempt;
        EXPECT_EQ(ui.last_error_number, 43) << attempt;
        EXPECT_FALSE(fs::exists(file("USER.$$$"))) << attempt;
        EXPECT_FALSE(fs::exists(file("USER.###"))) << attempt;
    }
    // Once writable again, the save goes through.
    fs::permissions(file(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(save_user_defaults());
    EXPECT_EQ(read_file().size(), USER_DEFAULTS_FILE_SIZE);
    EXPECT_FALSE(fs::exists(file("USER.###")));
}

TEST_F(UserDefaultsTest, FailedReplaceKeepsTheOldFile) {
    // The old file cannot be moved aside: an entry of the backup name is in
    // the way and cannot be deleted.
    const std::vector<uint8_t> old_file = {'T', 'A', 'R', 'V', 7, 8, 9};
    write_file(old_file);
    // A directory, which deleting a file cannot remove, so the step that frees the backup name
    // fails.
    fs::create_directory(file("USER.###"));
    settings.user_defaults = other_block();
    EXPECT_FALSE(save_user_defaults());
    // The old file must still be found under its own name, not left moved aside.
    EXPECT_EQ(read_file(), old_file);
    EXPECT_FALSE(fs::exists(file("USER.$$$")));
    EXPECT_EQ(ui.last_error_number, 43);
}

TEST_F(UserDefaultsTest, PickupRangeIsTheSquareOfTheDistance) {
    // The squares of 480, 960, 1440 and 1920. Index 0 is a filler that lets the distance index the
    // table; the loop starts at 1.
    const uint32_t expect[5] = {0, 230400, 921600, 2073600, 3686400};
    for (uint8_t d = 1; d <= 4; ++d) {
        settings.user_defaults.pickup_distance = d;
        recompute_pickup_range();
        EXPECT_EQ(settings.pickup_range_squared, expect[d]);
    }
}

// Needs no directory, as arming works from the clock and the settings. at_time() starts a new
// machine, so one test can call it for each row.
class BackupTimerTest : public UiTest {
protected:
    void at_time(uint8_t hour, uint8_t minute) {
        pc::MachineConfig config;
        config.start_ticks = pc::time_to_ticks(hour, minute, 0) + 18;  // one second in
        start(config);
    }
};

TEST_F(BackupTimerTest, DueTimeIsHourAndMinuteAhead) {
    struct Case {
        uint8_t hour, minute, minutes;
        uint16_t due;
    };
    // The high byte is the hour and the low byte the minute. 10:55 plus 5 carries to 11:00,
    // 0x0B00, while 23:58 plus 5 gives 24:03, 0x1803: the hour does not wrap to 0. An interval of
    // 0 switches the timer off.
    const Case cases[] = {
        {10, 20, 5, 0x0A19}, {10, 55, 5, 0x0B00}, {10, 59, 30, 0x0B1D},
        {23, 58, 5, 0x1803}, {0, 0, 30, 0x001E},  {12, 0, 0, BACKUP_OFF},
    };
    for (const Case& c : cases) {
        at_time(c.hour, c.minute);
        // A leftover value that no timed row expects, so a row cannot pass on the result of the
        // one before it.
        settings.backup_due_time = 0x1234;
        arm_backup_timer(c.minutes);
        EXPECT_EQ(settings.backup_due_time, c.due) << int(c.hour) << ":" << int(c.minute);
    }
}

TEST_F(BackupTimerTest, ArmingSettlesTheMouseSettings) {
    struct Case {
        uint16_t speed, clamped;
        uint8_t buttons;
    };
    // 0xFFFF must clamp to 11, so the speed is compared as unsigned; read as signed it would be -1
    // and end at 2. The button count changes from 2 to 3 between speeds 2 and 5 here.
    const Case cases[] = {{1, 2, 2}, {2, 2, 2}, {5, 5, 3}, {11, 11, 3}, {12, 11, 3}, {0xFFFF, 11, 3}};
    for (const Case& c : cases) {
        settings.user_defaults.pointer_speed = c.speed;
        // Neither 2 nor 3, so the expected count must have been written by this call.
        platform.pointer_buttons = 0;
        arm_backup_timer(0);  // also when the timer is off
        EXPECT_EQ(settings.user_defaults.pointer_speed, c.clamped) << c.speed;
        EXPECT_EQ(platform.pointer_buttons, c.buttons) << c.speed;
    }
}
