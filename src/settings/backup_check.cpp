// The backup prompt: once the due moment has come, the alarm, the question
// and the save, then the timer armed again.
#include "filing/filing.h"
#include "platform/platform.h"
#include "settings/backup_clock.h"
#include "settings/settings.h"
#include "ui/ui.h"

namespace {

constexpr uint16_t MINUTES_PER_DAY = 24 * 60;
constexpr uint16_t ALARM_DIVISOR_LOW = 0x0A00;
constexpr uint16_t ALARM_DIVISOR_HIGH = 0x0900;
constexpr int ALARM_PAIRS = 5;
constexpr uint8_t SAVE_PROMPT = 17;

// Minutes from the start of the day count's day 0 (32 bits: the day count
// may run past a few dozen days).
uint32_t moment(uint16_t day, unsigned hour, unsigned minute) {
    return uint32_t(day) * MINUTES_PER_DAY + hour * 60u + minute;
}

void sound_alarm() {
    for (int i = 0; i < ALARM_PAIRS; ++i) {
        play_tone(ALARM_DIVISOR_LOW, 1);
        play_tone(ALARM_DIVISOR_HIGH, 1);
    }
}

}  // namespace

void check_backup_timer() {
    if (settings.backup_due_time == BACKUP_OFF) return;
    const pc::Dos::Time now = read_backup_clock();
    unsigned due_hour = settings.backup_due_time >> 8;
    const unsigned due_minute = settings.backup_due_time & 0xFF;
    // A due hour of 24 or more lies after the arming day's midnight: once
    // that midnight has passed, it is counted from the next day.
    if (due_hour >= 24 && settings.backup_clock_day != settings.backup_due_day) {
        due_hour -= 24;
        ++settings.backup_due_day;
        settings.backup_due_time = uint16_t((due_hour << 8) | due_minute);
    }
    if (moment(settings.backup_clock_day, now.hour, now.minute) <
        moment(settings.backup_due_day, due_hour, due_minute))
        return;
    sound_alarm();
    show_message(SAVE_PROMPT);
    uint8_t next = BACKUP_RETRY_MINUTES;
    if (wait_yes_no() && save_design_file()) next = settings.user_defaults.backup_minutes;
    arm_backup_timer(next);
}
