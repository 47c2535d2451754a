// Defaults of new items, owned by the item editors and outliving them.
#pragma once
#include <cstdint>

struct ItemDefaults {
    // Track editor: layer and width code of new segments.
    uint8_t default_segment_layer = 0x10;  // layer in bits 7-4
    uint8_t default_width_code = 0;
    // Pad editor: the top three bits of a new pad's x and y words (held
    // in bits 7-5) and its flags byte.
    uint8_t pad_default_x_bits = 0;
    uint8_t pad_default_y_bits = 0xA0;
    uint8_t pad_default_flags = 0x01;
    // Text editor: the top three bits of a new text's x word (bits 7-5),
    // bit 15 of its y word (held in bit 7), and its attribute.
    uint8_t text_default_x_bits = 0;
    uint8_t text_default_y_bit = 0;
    uint8_t text_default_attr = 0;
    // Symbol editor: the top three bits of a new symbol's x word.
    uint8_t last_symbol_layer_bits = 0;
};
extern ItemDefaults item_defaults;
