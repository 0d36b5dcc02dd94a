/*
 * Keeps a fixed ring of frame durations: Add overwrites the oldest sample once the ring is full,
 * and the readers work from the write position and the fill count.
 */
#pragma once

#include <array>
#include <cstddef>

namespace orchard {

// The last frames' durations in milliseconds, for the frame-time overlay.
class FrameTimes {
public:
    static constexpr size_t kCapacity = 120;
    void Add(float _ms) {
        samples[next] = _ms;
        next = (next + 1) % kCapacity;
        if (count < kCapacity) ++count;
    }
    size_t Count() const { return count; }
    // Adding the capacity before stepping back keeps the unsigned index from wrapping: with next
    // at 0 it reads slot 119.
    float Last() const { return count ? samples[(next + kCapacity - 1) % kCapacity] : 0.0f; }
    float Average() const {
        float sum = 0.0f;
        for (size_t i = 0; i < count; ++i) sum += samples[i];
        return count ? sum / float(count) : 0.0f;
    }
    float Max() const {
        float m = 0.0f;
        for (size_t i = 0; i < count; ++i) m = samples[i] > m ? samples[i] : m;
        return m;
    }
    // The _i-th oldest sample still kept.
    float At(size_t _i) const { return samples[(next + kCapacity - count + _i) % kCapacity]; }

private:
    std::array<float, kCapacity> samples{};
    size_t next = 0;
    size_t count = 0;
};

}  // namespace orchard
