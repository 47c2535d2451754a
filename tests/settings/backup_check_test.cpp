// The backup prompt: due moments by the running day count (also across
// midnight and when a check comes late), the alarm, message 17, and the
// re-arming after No, a saved design and a failed save.
#include <filesystem>
#include <string>

#include "filing/filing.h"
#include "pc/clock.h"
#include "pc/dos.h"
#include "support/temp_directory.h"
#include "ui/ui_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t ALARM_LOW = 0x0A00;
constexpr uint16_t ALARM_HIGH = 0x0900;

class BackupCheckTest : public UiTest {
protected:
    void SetUp() override {
        dir = make_temp_directory("backup");
        ASSERT_FALSE(dir.empty());
        start(drive_c_on(dir));
        reset_filing_state();
        shell.active_editor = 0;
    }
    void TearDown() override { EXPECT_TRUE(remove_temp_directory(dir)); }

    static void set_clock(int hour, int minute) {
        pc::bios_clock.set(pc::time_to_ticks(uint8_t(hour), uint8_t(minute), 0));
    }
    // Arms at hour:minute with the interval, as a mode entry does.
    void arm_at(int hour, int minute, uint8_t minutes) {
        settings.user_defaults.backup_minutes = minutes;
        set_clock(hour, minute);
        arm_backup_timer(minutes);
    }
    // A check at hour:minute; `answer` typed well after the alarm (the
    // prompt discards keys typed ahead).  Returns whether the prompt came.
    bool check_at(int hour, int minute, std::string_view answer = "n") {
        set_clock(hour, minute);
        pc::speaker.clear_log();
        at = fe->now + 2000 * MS;
        snap_before_next_input();
        type(answer);
        check_backup_timer();
        const bool prompted = tones(ALARM_LOW) > 0;
        if (prompted) {
            EXPECT_EQ(tones(ALARM_LOW, 1), 5);
            EXPECT_EQ(tones(ALARM_HIGH, 1), 5);
            EXPECT_EQ(snapped_row().substr(0, 39), "Save new version? Please confirm (Y/N).");
        } else {
            // The answer was never read: take it out again.
            run_until(at + 100 * MS);
            while (peek_key()) get_key();
        }
        return prompted;
    }

    std::string dir;
};

TEST_F(BackupCheckTest, DueAfterMidnightComesAtItsMinuteOfTheNextDay) {
    arm_at(23, 58, 5);
    EXPECT_EQ(settings.backup_due_time, 0x1803);
    EXPECT_FALSE(check_at(23, 59));
    EXPECT_EQ(settings.backup_due_time, 0x1803);
    EXPECT_FALSE(check_at(0, 1));
    EXPECT_EQ(settings.backup_due_time, 0x0003);
    EXPECT_FALSE(check_at(0, 2));
    EXPECT_TRUE(check_at(0, 3));
    // No: five minutes from now.
    EXPECT_EQ(settings.backup_due_time, 0x0008);
    EXPECT_FALSE(check_at(0, 7));
    EXPECT_TRUE(check_at(0, 8));
}

TEST_F(BackupCheckTest, LateChecksPromptAtOnceWhateverMidnightLiesBetween) {
    struct Case {
        int arm_hour, arm_minute, minutes, check_hour, check_minute;
    } cases[] = {
        {23, 45, 5, 0, 10},    // due 23:50, first checked after midnight
        {23, 58, 5, 1, 30},    // due 00:03 (hour 24), not checked in hour 0
        {23, 58, 30, 23, 10},  // due 00:28, next checked the evening after
        {10, 0, 15, 9, 0},     // due 10:15, next checked the morning after
    };
    for (const Case& c : cases) {
        arm_at(c.arm_hour, c.arm_minute, uint8_t(c.minutes));
        // An early check on the arming day sees nothing yet.
        EXPECT_FALSE(check_at(c.arm_hour, c.arm_minute)) << c.arm_hour << ":" << c.arm_minute;
        EXPECT_TRUE(check_at(c.check_hour, c.check_minute)) << c.check_hour << ":" << c.check_minute;
    }
}

TEST_F(BackupCheckTest, ComesAtTheDueMinuteOfTheSameDayAndNotBefore) {
    arm_at(10, 0, 15);
    EXPECT_EQ(settings.backup_due_time, 0x0A0F);
    EXPECT_FALSE(check_at(10, 14));
    EXPECT_TRUE(check_at(10, 15));
}

TEST_F(BackupCheckTest, OffNeverPrompts) {
    arm_at(10, 0, 0);
    EXPECT_EQ(settings.backup_due_time, BACKUP_OFF);
    EXPECT_FALSE(check_at(10, 1));
    EXPECT_FALSE(check_at(23, 59));
    EXPECT_FALSE(check_at(0, 30));
    EXPECT_EQ(pc::speaker.log_count, 0);
}

TEST_F(BackupCheckTest, YesSavesTheDesignAndArmsTheFullInterval) {
    set_design_file_name("BOARD");
    apply_design_extension();
    arm_at(12, 0, 10);
    // Yes, then Return accepts the name that the Save prompt offers.
    EXPECT_TRUE(check_at(12, 10, "y\n"));
    EXPECT_TRUE(fs::exists(fs::path(dir) / "BOARD.PCB"));
    EXPECT_EQ(settings.backup_due_time, 0x0C14);  // 12:10 + 10
    EXPECT_EQ(shell.design_modified, 0);
}

TEST_F(BackupCheckTest, AFailedSaveArmsFiveMinutes) {
    set_design_file_name("BOARD");
    apply_design_extension();
    arm_at(12, 0, 10);
    pc::dos.fault[2] = pc::DiskFault::WriteProtected;
    EXPECT_TRUE(check_at(12, 10, "y\n"));
    pc::dos.fault[2] = pc::DiskFault::None;
    EXPECT_FALSE(fs::exists(fs::path(dir) / "BOARD.PCB"));
    EXPECT_EQ(settings.backup_due_time, 0x0C0F);  // 12:10 + 5
}

}  // namespace
