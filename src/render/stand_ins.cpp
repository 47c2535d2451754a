// Weak forms of the routines of render/stand_ins.h.
#include "render/stand_ins.h"

[[gnu::weak]] void show_menu_buttons() {}
[[gnu::weak]] void hide_menu_buttons() {}
