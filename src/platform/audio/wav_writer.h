#pragma once

#include <cstdint>
#include <string>

#include "platform/data/atomic_file.h"

namespace orchard {

// Writes interleaved stereo floats as a 16-bit PCM WAV file at kAudioRate,
// as they come; Close fills in the sizes. The same samples give the same bytes.
// The file goes through an AtomicFile: it takes its name whole in Close, and
// a writer never closed leaves the old file as it was.
class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False with the reason in _error.
    bool Open(const std::string& _path, std::string& _error);
    void Write(const float* _stereo, size_t _frames);
    // Finishes the header; false with the reason in _error.
    bool Close(std::string& _error);
    uint64_t FramesWritten() const { return frames; }

private:
    AtomicFile file;
    uint64_t frames = 0;
};

}  // namespace orchard
