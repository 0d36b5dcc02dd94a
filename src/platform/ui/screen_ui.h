#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/vec2.h"
#include "platform/input/input_event.h"
#include "platform/render/canvas_draw_list.h"
#include "platform/render/occluder_set.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_system.h"
#include "platform/ui/joystick_input.h"
#include "platform/ui/label_declutter.h"
#include "platform/ui/text_painter.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_painter.h"

namespace orchard {

class Button;
class Canvas;
class FontAtlas;
class InputSource;
class Scene;
class Text;
class VirtualJoystick;

// The screen UI of a scene: lays out the canvases for the window, routes
// touches, clicks, keys and pad sticks to the buttons and the virtual
// joystick, and produces the draw list of the UI for the renderer.
//
// Per frame the app (main thread, between frames):
//   ui.SetScreenSize(drawablePixels);         // when the window changes
//   ui.HandleInput(event) for each event;     // or ui.Feed(source)
//   scene.Frame(dt);
//   ui.BuildDrawList(list); renderer draws list over the 3D view.
// Headless runs need no font: text is only rasterised by BuildDrawList and
// the text helpers.
class ScreenUi final : public SceneSystem {
public:
    explicit ScreenUi(Scene& _scene);
    ~ScreenUi() override;

    // The window's drawable size in pixels: the space of pointer events. Until
    // set, the main camera's screen size (else 1080 x 1920).
    void SetScreenSize(Vec2 _pixels);
    Vec2 ScreenSize() const;
    // Whether SetScreenSize has been called (a window or a replay of one).
    bool ScreenSizeSet() const { return screenSet; }

    // One input event. A pointer that goes down on a button belongs to it, and
    // releasing it over the same button presses it (Button::Press); a pointer
    // that goes down elsewhere drives the virtual joystick if no other does.
    void HandleInput(const InputEvent& _event);
    // Every event of _source for the coming frame (Scene::FrameCount()).
    void Feed(InputSource& _source);

    // The UI of this frame, back to front: labels of the world (farthest
    // first), then each canvas in order, then the joystick while dragged.
    // A label of the world shows only where nothing drawn stands between it
    // and the camera (its own object aside), the screen holds the whole of it,
    // no screen element covers it and no nearer label crowds it; it fades in
    // and out over kLabelFadeSeconds of game time.
    void BuildDrawList(CanvasDrawList& _out);

    // A label of the world as the last BuildDrawList placed it.
    struct WorldLabel {
        Ref<Text> text;
        CanvasBox box;  // main-canvas units, outline included
        float depth = 0.0f;
        LabelVerdict verdict = LabelVerdict::SHOWN;
        float opacity = 1.0f;  // the fade it was drawn with, 0 to 1
    };
    const std::vector<WorldLabel>& WorldLabels() const { return worldLabels; }
    // The screen elements that labels of the world kept clear of in the last BuildDrawList.
    const std::vector<CanvasBox>& HudBoxes() const { return hudBoxes; }
    static constexpr float kLabelFadeSeconds = 0.2f;
    // The layout for the current window (rebuilt by this call). FitToText
    // elements widen to their labels, which loads the font on first use.
    const UiLayout& Layout();
    // Painted width of _label in canvas units, outline included; 0 without a font.
    float PaintedWidth(const Text& _label);

    // The main canvas (see FindMainCanvas), remembered between calls.
    Canvas* MainCanvas();
    // A screen point in main-canvas units and back (no layout needed).
    Vec2 ScreenToCanvas(Vec2 _pixels);
    Vec2 CanvasToScreen(Vec2 _canvas);
    // Window pixels per main-canvas unit.
    float PixelsPerUnit();
    // Centre of _object's rectangle in window pixels; false when it is not laid out.
    bool ScreenCentre(const GameObject& _object, Vec2& _pixels);

    // Text helpers for other overlays (the frame-time display): appends _text
    // in main-canvas units with the top of its first line at _origin; false
    // when no font can be loaded (the message is printed once).
    bool AppendText(CanvasDrawList& _list, std::string_view _text, Vec2 _origin, const TextStyle& _style,
                    bool _bold = true);
    // Size of _text at _fontSize; zero when no font can be loaded.
    Vec2 MeasureText(std::string_view _text, float _fontSize, bool _bold = true);
    // The painter of the bold or regular font, null when none can be loaded.
    TextPainter* Painter(bool _bold);
    // Checks that the font can be loaded, for a clear message before drawing starts.
    bool CheckFont(std::string& _error);

    // Replaces the picture look-up (tests; defaults to SpriteLibrary::Global()).
    void SetSpriteSource(UiPainter::SpriteSource _source) { painter.SetSpriteSource(std::move(_source)); }

    const JoystickInput& Joystick() const { return joystick; }
    bool IsHeld(const Button& _button) const;
    // Called with every button that a pointer pressed and whose operation ran
    // (a recording of the session notes it).
    void SetPressListener(std::function<void(Button& _button)> _listener) { pressListener = std::move(_listener); }

private:
    void BuildLayout();
    VirtualJoystick* ActiveJoystick();
    void UpdateJoystick();
    void DrawNode(CanvasDrawList& _out, const UiNode& _node);
    void DrawWorldLabels(CanvasDrawList& _out);
    void CollectHudBoxes();
    void DrawJoystick(CanvasDrawList& _out);

    Scene* scene;
    Vec2 screen;
    bool screenSet = false;
    UiLayout layout;
    UiPainter painter;
    JoystickInput joystick;
    std::map<int64_t, Ref<Button>> held;  // pointers that went down on a button
    Ref<Canvas> mainCanvas;
    Ref<VirtualJoystick> activeJoystick;
    std::function<void(Button&)> pressListener;

    OccluderSet occluders;
    std::vector<WorldLabel> worldLabels;
    std::vector<CanvasBox> hudBoxes;
    struct Fade {
        Ref<Text> text;
        float opacity = 1.0f;
    };
    std::vector<Fade> fades;  // by label, what was drawn last
    double fadeClock = 0.0;   // game time of the last fade step

    struct FontSlot {
        std::shared_ptr<FontAtlas> font;
        std::unique_ptr<TextPainter> painter;
        bool tried = false;
    };
    FontSlot fonts[2];  // regular, bold
};

}  // namespace orchard
