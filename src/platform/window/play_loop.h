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
// the frame-time overlay. Held by the app (a pause panel), the UI still takes
// input and frames are drawn, but the scene does not step. Main thread.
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
    // Called in each unpaused pass after the UI took its input and before the
    // scene steps, so that a button that holds the loop holds this very pass.
    void SetAfterInput(std::function<void()> _hook) { afterInput = std::move(_hook); }
    // Held, a pass feeds the UI and draws but steps nothing: no game time
    // passes. The first frame after is a normal one, not the hold's length.
    void SetHeld(bool _held) { held = _held; }
    bool Held() const { return held; }
    SceneView& View() { return view; }
    const FrameTimes& Times() const { return times; }
    bool Paused() const { return paused; }
    // Whether this pass came back from a pause (the focus regained, a page
    // shown again), also when the time away fell between two passes.
    bool Returned() const { return returned; }
    // Frames drawn and their real time since the loop began (paused and held
    // frames excluded), and the part of it spent stepping and drawing (the rest waits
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
    std::function<void()> afterInput;
    SceneView view;
    FrameTimes times;
    double lastTick = -1.0;
    float updateMs = 0.0f, renderMs = 0.0f;
    bool paused = false;
    bool returned = false;
    bool everStepped = false;
    bool held = false;
    bool heldLast = false;  // the last pass was held
    uint64_t framesRun = 0;
    double secondsRun = 0.0;
    double workSecondsRun = 0.0;
    double lastShown = 0.0;
    float frameCap = 60.0f;
    struct Translator;
    Translator* translator;
};

}  // namespace orchard
