// The backup timer's clock: the DOS time of day, and the timer's day count
// that runs on by one whenever a reading is earlier in the day than the one
// before (a midnight has passed).
#pragma once
#include "pc/dos.h"

pc::Dos::Time read_backup_clock();
