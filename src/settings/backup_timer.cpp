// The backup timer: arming the due time of the next save prompt.
#include "pc/dos.h"
#include "platform/platform.h"
#include "settings/settings.h"

void arm_backup_timer(uint8_t minutes) {
    if (minutes == 0) {
        settings.backup_due_time = BACKUP_OFF;
    } else {
        pc::Dos::Time now = pc::dos.get_time();
        unsigned hour = now.hour;
        unsigned minute = now.minute + minutes;
        if (minute >= 60) {
            minute -= 60;
            hour += 1;
        }
        settings.backup_due_time = static_cast<uint16_t>((hour << 8) | minute);
    }
    UserDefaults& u = settings.user_defaults;
    if (u.pointer_speed < POINTER_SPEED_MIN) u.pointer_speed = POINTER_SPEED_MIN;
    if (u.pointer_speed > POINTER_SPEED_MAX) u.pointer_speed = POINTER_SPEED_MAX;
    platform.pointer_buttons = (u.pointer_speed & 1) ? 3 : 2;
}
