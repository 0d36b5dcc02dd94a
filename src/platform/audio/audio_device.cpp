#include "platform/audio/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/audio/audio_format.h"
#include "platform/audio/audio_gesture.h"

namespace orchard {

namespace {
// Silence put ahead of the sound when the queue ran dry, so that frame-time
// jitter does not starve the device between two frames: 40 ms at first, 20 ms
// more each time it ran dry again anyway (slow frames), up to a quarter second.
constexpr size_t kFirstLead = kAudioRate / 25;
constexpr size_t kLeadStep = kAudioRate / 50;
constexpr size_t kLongestLead = kAudioRate / 4;
// More than this queued means the game ran ahead of the device: start over.
constexpr size_t kMostQueued = kAudioRate / 2;
constexpr size_t kFrameBytes = sizeof(float) * kAudioChannels;
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(std::string& _error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        _error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioChannels;
    want.samples = 1024;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        _error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<AudioDevice> d(new AudioDevice);
    d->device = id;
    d->lead = kFirstLead;
    SDL_PauseAudioDevice(id, 0);
    ResumeAudioOnGesture();
    return d;
}

AudioDevice::~AudioDevice() {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Push(const float* _stereo, size_t _frames) {
    if (paused || _frames == 0) return;
    size_t queued = Queued();
    if (queued > kMostQueued) {
        SDL_ClearQueuedAudio(device);
        queued = 0;
    }
    if (queued == 0) {
        if (started) lead = std::min(kLongestLead, lead + kLeadStep);
        started = true;
        std::vector<float> silence(lead * kAudioChannels, 0.0f);
        SDL_QueueAudio(device, silence.data(), Uint32(silence.size() * sizeof(float)));
    }
    SDL_QueueAudio(device, _stereo, Uint32(_frames * kFrameBytes));
}

size_t AudioDevice::Queued() const { return SDL_GetQueuedAudioSize(device) / kFrameBytes; }

void AudioDevice::SetPaused(bool _paused) {
    if (_paused == paused) return;
    paused = _paused;
    if (paused) {
        SDL_ClearQueuedAudio(device);
        started = false;  // running dry after a pause is no sign of slow frames
    }
    SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

std::string AudioDevice::DriverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

}  // namespace orchard
