// The backup timer: arming the due time of the next save prompt, on the
// timer's own day count.
#include "pc/dos.h"
#include "platform/platform.h"
#include "settings/backup_clock.h"
#include "settings/settings.h"

// Keeps the backup timer's day count and arms the next due time on it. A reading earlier in the
// day than the last one, such as 5 after 1430 minutes, adds a day. Arming reads the clock first so
// that the due day is current.
pc::Dos::Time read_backup_clock() {
    const pc::Dos::Time now = pc::dos.get_time();
    const uint16_t minute = uint16_t(now.hour * 60 + now.minute);
    if (minute < settings.backup_clock_minute) ++settings.backup_clock_day;
    settings.backup_clock_minute = minute;
    return now;
}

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
        // The hour may be 24: 23:50 plus 20 minutes is stored as 24:10, which check_backup_timer
        // moves to the next day after midnight.
        settings.backup_due_time = static_cast<uint16_t>((hour << 8) | minute);
        settings.backup_due_day = settings.backup_clock_day;
    }
    UserDefaults& u = settings.user_defaults;
    if (u.pointer_speed < POINTER_SPEED_MIN) u.pointer_speed = POINTER_SPEED_MIN;
    if (u.pointer_speed > POINTER_SPEED_MAX) u.pointer_speed = POINTER_SPEED_MAX;
    // Runs even when the timer is turned off; an odd clamped speed gives 3, an even one 2.
    platform.pointer_buttons = (u.pointer_speed & 1) ? 3 : 2;
}

