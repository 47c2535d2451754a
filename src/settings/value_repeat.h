// The pace of held-key value repeats.
#pragma once

// Waits 4 changes of the clock tick, or 2 while either Shift key is held.
void pause_value_repeat();
