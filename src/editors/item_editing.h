// The one-key prompts the item editors share.
#pragma once
#include <cstdint>

// A prompt's answer when Esc ended it.
constexpr uint8_t PROMPT_CANCELLED = 0xFF;

// Keys until one of first to last, given as 0 onwards; any other key shows
// the refusal and the wait goes on.  Esc brings back the status line and
// gives PROMPT_CANCELLED.
uint8_t read_choice_key(uint8_t refusal, uint8_t first, uint8_t last);

// The prompt shown, then read_choice_key.
uint8_t read_choice(uint8_t prompt, uint8_t refusal, uint8_t first, uint8_t last);

// A layer key by design mode: "0" or "9" while creating a symbol, else
// "0" to "9"; PROMPT_CANCELLED after Esc.  The prompt is the caller's.
uint8_t read_layer_key();
