// The backup timer: arming the due time of the next save prompt, and the
// check that asks for the save once it has come.
#include "filing/filing.h"
#include "pc/dos.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "ui/ui.h"

namespace {

constexpr uint16_t MINUTES_PER_DAY = 24 * 60;
constexpr uint16_t ALARM_DIVISOR_LOW = 0x0A00;
constexpr uint16_t ALARM_DIVISOR_HIGH = 0x0900;
constexpr int ALARM_PAIRS = 5;
constexpr uint8_t SAVE_PROMPT = 17;

// The time of day from DOS; a reading earlier in the day than the last one
// means midnight has passed, and the timer's day count runs on.
pc::Dos::Time read_backup_clock() {
    const pc::Dos::Time now = pc::dos.get_time();
    const uint16_t minute = uint16_t(now.hour * 60 + now.minute);
    if (minute < settings.backup_clock_minute) ++settings.backup_clock_day;
    settings.backup_clock_minute = minute;
    return now;
}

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

void arm_backup_timer(uint8_t minutes) {
    if (minutes == 0) {
        settings.backup_due_time = BACKUP_OFF;
    } else {
        pc::Dos::Time now = read_backup_clock();
        unsigned hour = now.hour;
        unsigned minute = now.minute + minutes;
        if (minute >= 60) {
            minute -= 60;
            hour += 1;
        }
        settings.backup_due_time = static_cast<uint16_t>((hour << 8) | minute);
        settings.backup_due_day = settings.backup_clock_day;
    }
    UserDefaults& u = settings.user_defaults;
    if (u.pointer_speed < POINTER_SPEED_MIN) u.pointer_speed = POINTER_SPEED_MIN;
    if (u.pointer_speed > POINTER_SPEED_MAX) u.pointer_speed = POINTER_SPEED_MAX;
    platform.pointer_buttons = (u.pointer_speed & 1) ? 3 : 2;
}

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
