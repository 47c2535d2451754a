// Placed symbols: a definition's tracks, texts and pins drawn through the
// symbol's origin, quarter turns and mirror.
#include "render/symbol_draw.h"

#include "database/records.h"

namespace {

constexpr uint8_t VARIANT_TALL_RECT = 4;  // E; F, G, H follow
constexpr uint8_t VARIANT_FINGER_UP = 8;  // I; J left, K down, L right
constexpr uint8_t VARIANT_FINGER_LEFT = 9;
constexpr uint8_t VARIANT_FINGER_RIGHT = 11;

} // namespace

uint8_t rotate_pad_shape(uint8_t variant, uint8_t orientation) {
    const uint8_t turns = orientation & ORIENT_TURNS_MASK;
    if (variant < VARIANT_TALL_RECT) return variant;
    if (variant < VARIANT_FINGER_UP) return (turns & 1) ? uint8_t(variant ^ 2) : variant;
    if (variant >= PAD_VARIANT_COUNT) return variant;  // no shape: nothing to turn
    uint8_t v = uint8_t(VARIANT_FINGER_UP + ((variant - VARIANT_FINGER_UP + turns) & 3));
    if ((orientation & ORIENT_MIRRORED) && (v == VARIANT_FINGER_LEFT || v == VARIANT_FINGER_RIGHT))
        v = v == VARIANT_FINGER_LEFT ? VARIANT_FINGER_RIGHT : VARIANT_FINGER_LEFT;
    return v;
}
