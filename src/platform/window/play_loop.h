#pragma once

#include <cstdint>
#include <functional>

#include "platform/input/input_queue.h"
#include "platform/window/frame_times.h"
#include "platform/window/scene_view.h"

namespace orchard {

class InputSource;
class Renderer;
class Scene;
class Window;

// The interactive frame loop: window events become input for the screen UI,
// the scene steps with the real frame time (not while the window has lost
// its focus: the game pauses), and every frame is drawn and shown. F3 shows
// the frame-time overlay. Main thread.
class PlayLoop {
public:
    PlayLoop(Scene& _scene, Window& _window, Renderer& _renderer);
    ~PlayLoop();

    // Loops until the window is closed (or _maxFrames frames, when above 0).
    void Run(uint64_t _maxFrames = 0);
    // One pass: events, a scene frame of _dt seconds (the measured time when
    // negative), drawing. False once the window wants to close.
    bool Step(float _dt = -1.0f);

    // The live events, pushed for the coming frame; the UI reads from the
    // input source, which is this queue unless replaced (a recorder around it).
    InputQueue& LiveInput() { return live; }
    void SetInputSource(InputSource* _source) { source = _source; }
    // Replaces the scene step (Scene::Frame by default), e.g. with a session's.
    void SetStepFunction(std::function<void(float)> _step) { step = std::move(_step); }
    // Called with every key pressed, before the game sees it (the app's own keys: M mutes).
    void SetKeyListener(std::function<void(Key)> _listener) { keyListener = std::move(_listener); }
    SceneView& View() { return view; }
    const FrameTimes& Times() const { return times; }
    bool Paused() const { return paused; }
    // Frames drawn and their real time since the loop began (paused frames
    // excluded), and the part of it spent stepping and drawing (the rest waits
    // for the display or the frame cap).
    uint64_t FramesRun() const { return framesRun; }
    double SecondsRun() const { return secondsRun; }
    double WorkSecondsRun() const { return workSecondsRun; }
    // When the last frame went to the display: steady-clock seconds (CLOCK_MONOTONIC on Linux).
    double LastShownAt() const { return lastShown; }
    // Frames a second at most when the display does not pace the loop (0: no cap).
    void SetFrameCap(float _fps) { frameCap = _fps; }

private:
    Scene* scene;
    Window* window;
    Renderer* renderer;
    InputQueue live;
    InputSource* source;
    std::function<void(float)> step;
    std::function<void(Key)> keyListener;
    SceneView view;
    FrameTimes times;
    double lastTick = -1.0;
    float updateMs = 0.0f, renderMs = 0.0f;
    bool paused = false;
    uint64_t framesRun = 0;
    double secondsRun = 0.0;
    double workSecondsRun = 0.0;
    double lastShown = 0.0;
    float frameCap = 60.0f;
    struct Translator;
    Translator* translator;
};

}  // namespace orchard
