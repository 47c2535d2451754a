#include "settings/value_repeat.h"

#include "pc/keyboard.h"
#include "platform/platform.h"

void pause_value_repeat() {
    const bool shifted = pc::bios_keyboard.shift_flags() & (pc::SHIFT_LEFT | pc::SHIFT_RIGHT);
    for (int i = shifted ? 2 : 4; i > 0; --i) wait_next_tick();
}
