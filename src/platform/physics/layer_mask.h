#pragma once

#include <cstdint>

namespace orchard {

// A set of physics layers, bit i for layer i (at most 32 layers).
struct LayerMask {
    uint32_t bits = 0xFFFFFFFFu;

    static constexpr LayerMask All() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Only(int _layer) { return {1u << _layer}; }
    constexpr bool Contains(int _layer) const { return (bits >> _layer) & 1u; }
    constexpr bool operator==(const LayerMask&) const = default;
};

}  // namespace orchard
