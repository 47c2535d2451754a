// The EGA planes one after the other, each from its first byte: what a
// test compares before and after.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/video.h"

inline std::vector<uint8_t> ega_plane_bytes(uint32_t count_per_plane, int planes = 4) {
    std::vector<uint8_t> v(size_t(count_per_plane) * planes);
    for (int p = 0; p < planes; ++p) pc::ega.copy_plane(p, 0, count_per_plane, v.data() + size_t(p) * count_per_plane);
    return v;
}
