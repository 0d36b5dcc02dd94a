#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace orchard {

// The device the mixed sound goes to (SDL audio: the system's output on the
// desktop, Web Audio in the browser), fed by pushing frames in step with the
// game. Main thread.
class AudioDevice {
public:
    // The device at kAudioRate in stereo, or null with SDL's reason in _error.
    static std::unique_ptr<AudioDevice> Open(std::string& _error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Queues interleaved stereo floats. A device that ran dry is first given
    // a short lead of silence, so the next frames' sound keeps flowing.
    void Push(const float* _stereo, size_t _frames);
    // Frames queued and not yet played.
    size_t Queued() const;
    // Paused, the device plays nothing and what was queued is dropped.
    void SetPaused(bool _paused);
    // The SDL driver's name ("pulseaudio", "disk", "emscripten").
    std::string DriverName() const;

private:
    AudioDevice() = default;
    unsigned device = 0;
    bool paused = false;
    bool started = false;  // sound was queued since the device opened or resumed
    size_t lead = 0;       // frames of silence put ahead when the queue ran dry
};

}  // namespace orchard
