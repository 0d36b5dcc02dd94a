/*
 * Streams float frames to disk as 16-bit samples behind a 44-byte header. Open writes that header
 * with zero sizes to hold its place, each Write appends samples and adds to the frame count, and
 * Close overwrites the header at offset 0 with the real sizes before committing the file.
 */
#include "platform/audio/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/audio/audio_format.h"

namespace orchard {

namespace {

void Put32(unsigned char* _at, uint32_t _v) {
    for (int i = 0; i < 4; ++i) _at[i] = static_cast<unsigned char>(_v >> (8 * i));
}

void Header(unsigned char (&_h)[44], uint64_t _frames) {
    const uint32_t block = kAudioChannels * 2;
    // Capped so that 36 + data still fits 32 bits. With two channels, 100 frames give 400 data
    // bytes and a RIFF size of 436.
    const uint32_t data = uint32_t(std::min<uint64_t>(_frames * block, 0xffffffffu - 36));
    std::memcpy(_h, "RIFF", 4);
    Put32(_h + 4, 36 + data);
    std::memcpy(_h + 8, "WAVEfmt ", 8);
    Put32(_h + 16, 16);
    _h[20] = 1;  // PCM
    _h[21] = 0;
    _h[22] = kAudioChannels;
    _h[23] = 0;
    Put32(_h + 24, kAudioRate);
    Put32(_h + 28, kAudioRate * block);
    _h[32] = static_cast<unsigned char>(block);
    _h[33] = 0;
    _h[34] = 16;
    _h[35] = 0;
    std::memcpy(_h + 36, "data", 4);
    Put32(_h + 40, data);
}

}  // namespace

bool WavWriter::Open(const std::string& _path, std::string& _error) {
    if (!file.Open(_path)) {
        _error = file.Error();
        return false;
    }
    unsigned char h[44];
    Header(h, 0);
    file.Write(std::string_view(reinterpret_cast<const char*>(h), sizeof h));
    return true;
}

void WavWriter::Write(const float* _stereo, size_t _frames) {
    if (!file.IsOpen() || _frames == 0) return;
    std::vector<unsigned char> bytes(_frames * kAudioChannels * 2);
    for (size_t i = 0; i < _frames * kAudioChannels; ++i) {
        // Clamping first keeps loud input from wrapping round. -1 becomes -32767, stored low byte
        // first as 01 80.
        int v = int(std::lround(std::clamp(_stereo[i], -1.0f, 1.0f) * 32767.0f));
        bytes[2 * i] = static_cast<unsigned char>(v & 0xff);
        bytes[2 * i + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
    }
    file.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    frames += _frames;
}

bool WavWriter::Close(std::string& _error) {
    // With nothing open and no failure there is nothing to finish, which counts as success.
    if (!file.IsOpen() && !file.Failed()) return true;
    unsigned char h[44];
    Header(h, frames);
    bool ok = file.WriteAt(0, std::string_view(reinterpret_cast<const char*>(h), sizeof h)) && file.Commit();
    if (!ok) {
        _error = file.Error();
        file.Discard();
    }
    return ok;
}

}  // namespace orchard
