// Defaults of new items, owned by the item editors and outliving them.
#pragma once
#include <cstdint>

struct ItemDefaults {
    // Track editor: layer and width code of new segments.
    uint8_t default_segment_layer = 0x10;  // layer in bits 7-4
    uint8_t default_width_code = 0;
};
extern ItemDefaults item_defaults;
