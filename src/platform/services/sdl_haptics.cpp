/*
 * Plays vibration patterns on a worker thread fed by a short queue. Play adds a kind and wakes
 * Run, which takes kinds in order, waits out each pulse's delay and hands the pulse to Rumble. The
 * mutex guards the queue and the stop flag, while SDL's joystick lock guards the controller calls.
 * The destructor stops and joins the worker before it closes what the worker uses.
 */
#include "platform/services/sdl_haptics.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

namespace orchard {

SdlHaptics::SdlHaptics() {
    subsystems = SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) == 0;
    if (subsystems && SDL_NumHaptics() > 0) {
        SDL_Haptic* h = SDL_HapticOpen(0);
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            device = h;
        } else if (h) {
            SDL_HapticClose(h);
        }
    }
    // Started last, so the worker sees device and subsystems already settled. Without subsystems
    // it just sleeps, as Play then queues nothing.
    worker = std::thread([this] { Run(); });
}

SdlHaptics::~SdlHaptics() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep.
        stopping = true;
    }
    wake.notify_all();
    worker.join();
    if (device) SDL_HapticClose(static_cast<SDL_Haptic*>(device));
    if (subsystems) SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
}

void SdlHaptics::Play(HapticKind _kind) {
    if (!subsystems) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The kind being played has already left the queue, so at most four wait behind it.
        if (queue.size() >= 4) return;  // a burst of pulses never piles up behind the player
        queue.push_back(_kind);
    }
    wake.notify_one();
}

bool SdlHaptics::HasDevice() const {
    if (!subsystems) return false;
    if (device) return true;
    bool any = false;
    SDL_LockJoysticks();
    for (int i = 0; i < SDL_NumJoysticks() && !any; ++i) {
        SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        any = c && SDL_GameControllerHasRumble(c);
    }
    SDL_UnlockJoysticks();
    return any;
}

bool SdlHaptics::Rumble(const Pulse& _pulse) {
    // Scales 0..1 to SDL's 16-bit range: 0.35 gives 22937, and the high-frequency motor below gets
    // half, 11468.
    auto level = static_cast<Uint16>(std::clamp(_pulse.strength, 0.0f, 1.0f) * 0xffff);
    bool played = false;
    // Joystick calls are serialised by SDL's joystick lock, which the main
    // thread's event handling (and closing a controller) also takes.
    SDL_LockJoysticks();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (!c || !SDL_GameControllerHasRumble(c)) continue;
        // The low-frequency motor carries the weight, the high one the sharpness.
        played |= SDL_GameControllerRumble(c, level, static_cast<Uint16>(level / 2), _pulse.lengthMs) == 0;
    }
    SDL_UnlockJoysticks();
    // The haptic device is a fallback, used only when no controller accepted the rumble.
    if (!played && device)
        played = SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(device), _pulse.strength, _pulse.lengthMs) == 0;
    return played;
}

void SdlHaptics::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (stopping) return;
        HapticKind kind = queue.front();
        queue.pop_front();
        for (const Pulse& p : Pattern(kind)) {
            // Waiting on the condition instead of sleeping frees the mutex for Play and lets the
            // destructor cut a pattern short.
            if (p.delayMs > 0 && wake.wait_for(lock, std::chrono::milliseconds(p.delayMs), [this] { return stopping; }))
                return;
            // Released during the SDL calls so that Play need not wait for them.
            lock.unlock();
            Rumble(p);
            lock.lock();
        }
    }
}

}  // namespace orchard
