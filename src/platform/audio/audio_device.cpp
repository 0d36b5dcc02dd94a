#include "platform/audio/audio_device.h"

#include <SDL.h>

#include <vector>

#include "platform/audio/audio_format.h"

namespace orchard {

namespace {
// Silence put ahead of the sound when the queue ran dry: frame-time jitter
// then never starves the device between two frames.
constexpr size_t kLeadFrames = kAudioRate / 25;
// More than this queued means the game ran ahead of the device: start over.
constexpr size_t kMostQueued = kAudioRate / 4;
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
    SDL_PauseAudioDevice(id, 0);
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
        std::vector<float> lead(kLeadFrames * kAudioChannels, 0.0f);
        SDL_QueueAudio(device, lead.data(), Uint32(lead.size() * sizeof(float)));
    }
    SDL_QueueAudio(device, _stereo, Uint32(_frames * kFrameBytes));
}

size_t AudioDevice::Queued() const { return SDL_GetQueuedAudioSize(device) / kFrameBytes; }

void AudioDevice::SetPaused(bool _paused) {
    if (_paused == paused) return;
    paused = _paused;
    if (paused) SDL_ClearQueuedAudio(device);
    SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

std::string AudioDevice::DriverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

}  // namespace orchard
