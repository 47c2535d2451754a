// A fingerprint of every byte of the design database: the benchmarks check
// that the design they build is the one their timings were taken on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "database/database.h"

namespace bench {

inline uint64_t design_hash() {
    const auto* p = reinterpret_cast<const uint8_t*>(&db);
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < sizeof db; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

} // namespace bench
