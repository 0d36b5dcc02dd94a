#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/vec2.h"
#include "platform/ui/affine2.h"

namespace orchard {

class Button;
class Canvas;
class GameObject;
class Scene;
class Text;

// One screen element placed for the current window.
struct UiNode {
    GameObject* object = nullptr;
    int parent = -1;      // index of the parent's node; -1 for a canvas
    Affine2 toCanvas;     // element space (origin at its pivot) to main-canvas units
    Vec2 rectMin;         // the element's rectangle in element space
    Vec2 rectMax;
    float alpha = 1.0f;   // CanvasGroup opacities multiplied down the hierarchy
};

// The layout of every active canvas that is not itself under another canvas,
// computed afresh by Build, in drawing order: canvases by sorting order (ties
// in creation order), each depth first, a parent before its children and
// children in their order. Inactive objects and their children are left out.
// All placements are in the units of the main canvas (the one named
// kMainCanvasName, else the first); other canvases are scaled into them.
class UiLayout {
public:
    static constexpr std::string_view kMainCanvasName = "MainUI";
    // Painted width of a label in canvas units, outline included, as it is
    // drawn at its font size; what FitToText elements widen to.
    using TextWidth = std::function<float(const Text& _label)>;

    // Without _textWidth (no font) FitToText elements keep their RectTransform width.
    void Build(const Scene& _scene, Vec2 _screen, const TextWidth& _textWidth = {});

    const std::vector<UiNode>& Nodes() const { return nodes; }
    // Index of _object's node, -1 when it is not laid out (inactive, not under a canvas).
    int Find(const GameObject& _object) const;
    // The main canvas, null when the scene has none (a 1080 x 1920 reference then applies).
    Canvas* MainCanvas() const { return main; }
    Vec2 MainCanvasSize() const { return mainSize; }
    float PixelsPerUnit() const { return pixelsPerUnit; }
    Vec2 Screen() const { return screen; }
    Vec2 ScreenToCanvas(Vec2 _pixels) const;
    Vec2 CanvasToScreen(Vec2 _canvas) const;
    // The topmost button under a main-canvas point that would take a touch:
    // active, enabled, interactable and visible (opacity above 1%).
    Button* HitButton(Vec2 _canvasPoint) const;
    // True when a visible picture that blocks the pointer (a card over the farm) covers the point.
    bool BlocksPointer(Vec2 _canvasPoint) const;
    // Whether a main-canvas point lies inside node _index's rectangle.
    bool Contains(int _index, Vec2 _canvasPoint) const;

private:
    void Walk(GameObject& _object, int _parent, float _alpha, const TextWidth& _textWidth);

    std::vector<UiNode> nodes;
    Canvas* main = nullptr;
    Vec2 mainSize{1080, 1920};
    float pixelsPerUnit = 1.0f;
    Vec2 screen{1080, 1920};
};

// The canvas above _object (or on it), null for objects in the world.
Canvas* CanvasAbove(const GameObject& _object);
// The scene's main canvas: the enabled canvas on the active object named
// UiLayout::kMainCanvasName, else the first enabled one; null when there is none.
Canvas* FindMainCanvas(const Scene& _scene);

}  // namespace orchard
