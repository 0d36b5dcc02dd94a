#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace orchard {

// Writes interleaved stereo floats as a 16-bit PCM WAV file at kAudioRate,
// as they come; Close fills in the sizes. The same samples give the same bytes.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False with the reason in _error.
    bool Open(const std::string& _path, std::string& _error);
    void Write(const float* _stereo, size_t _frames);
    // Finishes the header; false with the reason in _error.
    bool Close(std::string& _error);
    uint64_t FramesWritten() const { return frames; }

private:
    std::FILE* file = nullptr;
    std::string path;
    uint64_t frames = 0;
    bool failed = false;
};

}  // namespace orchard
