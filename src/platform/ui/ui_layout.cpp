/*
 * Places the elements of a scene's canvases for one window size and answers hit tests on the
 * result. Build picks the main canvas as the common unit, sorts the outermost canvases and lets
 * Walk add their children depth first to one flat node list. Each node carries its transform and
 * opacity already combined with those of its parents. List order is drawing order, which HitButton
 * relies on by searching from the back. Nodes point at live objects and are not refreshed by later
 * scene changes, so Build must run again after these.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/fit_to_text.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"

namespace orchard {

namespace {

// The turn of a rotation about the screen's z axis, radians, counter-clockwise.
float ZAngle(const Quat& _q) {
    // Turns the x axis and measures its angle on the screen. When it points straight along z, no
    // angle can be read and the element stays unturned.
    Vec3 r = _q * Vec3::Right();
    if (std::abs(r.x) < 1e-9f && std::abs(r.y) < 1e-9f) return 0.0f;
    return std::atan2(r.y, r.x);
}

// Several enabled groups on one object multiply, so 0.5 and 0.5 give 0.25. Disabled groups count
// as fully opaque.
float GroupAlpha(const GameObject& _object) {
    float a = 1.0f;
    for (CanvasGroup* g : _object.GetComponents<CanvasGroup>())
        if (g->Enabled()) a *= std::clamp(g->alpha, 0.0f, 1.0f);
    return a;
}

}  // namespace

// The search starts at the object itself and also accepts a disabled canvas. In Build this means a
// canvas below a disabled one is not treated as a root.
Canvas* CanvasAbove(const GameObject& _object) {
    for (const GameObject* o = &_object; o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

Canvas* FindMainCanvas(const Scene& _scene) {
    if (GameObject* o = _scene.FindByName(UiLayout::kMainCanvasName))
        if (Canvas* c = o->GetComponent<Canvas>(); c && c->Enabled()) return c;
    for (Canvas* c : _scene.FindObjectsOfType<Canvas>())
        if (c->Enabled()) return c;
    return nullptr;
}

void UiLayout::Build(const Scene& _scene, Vec2 _screen, const TextWidth& _textWidth) {
    nodes.clear();
    screen = _screen;
    std::vector<Canvas*> roots;
    for (Canvas* c : _scene.FindObjectsOfType<Canvas>()) {
        if (!c->Enabled()) continue;
        GameObject* parent = c->Owner().Parent();
        if (parent && CanvasAbove(*parent)) continue;  // a nested canvas is a plain element
        roots.push_back(c);
    }
    // A stable sort keeps canvases with equal sortingOrder in the order the scene returned them.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* _a, const Canvas* _b) { return _a->sortingOrder < _b->sortingOrder; });
    main = FindMainCanvas(_scene);
    // Without a main canvas, a default-built one supplies the scale and size, so pixelsPerUnit
    // still gets a value to divide by.
    Canvas fallback;
    const Canvas& reference = main ? *main : fallback;
    pixelsPerUnit = reference.PixelsPerUnit(_screen);
    mainSize = reference.CanvasSize(_screen);

    for (Canvas* c : roots) {
        // Converts this canvas's units to main-canvas units: at 1.5 pixels per unit against 0.5
        // for the main canvas, the factor is 3.
        float toMain = c->PixelsPerUnit(_screen) / pixelsPerUnit;
        Vec2 size = c->CanvasSize(_screen);
        UiNode n;
        n.object = &c->Owner();
        n.toCanvas = Affine2::Scale({toMain, toMain});
        // The origin of a canvas is its centre. Its own transform is not applied; just its
        // children's transforms count.
        n.rectMin = size * -0.5f;
        n.rectMax = size * 0.5f;
        n.alpha = GroupAlpha(c->Owner());
        int index = static_cast<int>(nodes.size());
        nodes.push_back(n);
        for (Transform* child : c->GetTransform().Children())
            if (child->Owner().IsAlive()) Walk(child->Owner(), index, n.alpha, _textWidth);
    }
}

void UiLayout::Walk(GameObject& _object, int _parent, float _alpha, const TextWidth& _textWidth) {
    // Returning here also drops the whole subtree, as children are reached through their parent
    // alone.
    if (!_object.ActiveSelf()) return;
    // Copy what is needed: pushing nodes may move the vector.
    const Affine2 parentToCanvas = nodes[_parent].toCanvas;
    const Vec2 pMin = nodes[_parent].rectMin, pMax = nodes[_parent].rectMax;
    const Vec2 pSize = pMax - pMin;

    // An element without a RectTransform takes its parent's size and sits at its centre.
    Vec2 size = pSize, anchor{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    if (RectTransform* rt = _object.GetComponent<RectTransform>()) {
        anchor = rt->anchor;
        pivot = rt->pivot;
        // On a stretched axis the size is added to the parent's, so -40 in a parent 1000 wide
        // gives 960.
        size = {rt->stretchWidth ? pSize.x + rt->size.x : rt->size.x,
                rt->stretchHeight ? pSize.y + rt->size.y : rt->size.y};
    }
    if (_textWidth)
        for (FitToText* fit : _object.GetComponents<FitToText>()) {
            const Text* label = fit->label.Get();
            if (!fit->Enabled() || !label || label->GetText().empty()) continue;
            // Fitting can widen an element but not narrow it: a label of 180 with margin 40 turns
            // a width of 200 into 220, while 300 stays. It must come before the rectangle is
            // computed, so that the pivot decides to which side the extra width goes.
            size.x = std::max(size.x, _textWidth(*label) + fit->margin);
        }
    const Transform& t = _object.GetTransform();
    Vec3 offset = t.LocalPosition();
    Vec3 scale = t.LocalScale();
    // The anchor is a fraction of the parent's rectangle: with a left edge at -540 and a width of
    // 1080, anchor 1 gives 540, the right edge.
    Vec2 anchorPoint{pMin.x + anchor.x * pSize.x, pMin.y + anchor.y * pSize.y};
    // Applied from right to left: scale and turn about the pivot, then move it to the anchor plus
    // the local position. The element's own scale thus leaves its offset unchanged.
    Affine2 local = Affine2::Translate(anchorPoint + Vec2{offset.x, offset.y}) *
                    Affine2::Rotate(ZAngle(t.LocalRotation())) * Affine2::Scale({scale.x, scale.y});

    UiNode n;
    n.object = &_object;
    n.parent = _parent;
    n.toCanvas = parentToCanvas * local;
    // Puts the pivot at the origin: a width of 200 spans -100 to 100 with pivot 0.5, and 0 to 200
    // with pivot 0.
    n.rectMin = {-pivot.x * size.x, -pivot.y * size.y};
    n.rectMax = {(1.0f - pivot.x) * size.x, (1.0f - pivot.y) * size.y};
    n.alpha = _alpha * GroupAlpha(_object);
    int index = static_cast<int>(nodes.size());
    nodes.push_back(n);
    for (Transform* child : _object.GetTransform().Children())
        if (child->Owner().IsAlive()) Walk(child->Owner(), index, n.alpha, _textWidth);
}

// A linear search; the index holds until the next Build.
int UiLayout::Find(const GameObject& _object) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].object == &_object) return static_cast<int>(i);
    return -1;
}

// Pixels count from the top left with y down, canvas units from the centre with y up. On a 1080 x
// 1920 screen at 0.5 pixels per unit, pixel (0, 0) becomes (-1080, 1920).
Vec2 UiLayout::ScreenToCanvas(Vec2 _pixels) const {
    return {(_pixels.x - screen.x * 0.5f) / pixelsPerUnit, (screen.y * 0.5f - _pixels.y) / pixelsPerUnit};
}

Vec2 UiLayout::CanvasToScreen(Vec2 _canvas) const {
    return {screen.x * 0.5f + _canvas.x * pixelsPerUnit, screen.y * 0.5f - _canvas.y * pixelsPerUnit};
}

bool UiLayout::Contains(int _index, Vec2 _canvasPoint) const {
    if (_index < 0 || static_cast<size_t>(_index) >= nodes.size()) return false;
    const UiNode& n = nodes[_index];
    Affine2 inverse;
    // An element whose transform cannot be inverted, such as one scaled to zero, contains no
    // point.
    if (!n.toCanvas.Inverse(inverse)) return false;
    // Testing in element space keeps the check a plain range test even for turned elements. Points
    // on the edge count as inside.
    Vec2 p = inverse.Apply(_canvasPoint);
    return p.x >= n.rectMin.x && p.x <= n.rectMax.x && p.y >= n.rectMin.y && p.y <= n.rectMax.y;
}

Button* UiLayout::HitButton(Vec2 _canvasPoint) const {
    // Runs from last drawn to first, so the first match is the topmost and a button inside another
    // wins over its parent.
    for (size_t i = nodes.size(); i-- > 0;) {
        const UiNode& n = nodes[i];
        if (n.alpha <= 0.01f) continue;
        Button* b = n.object->GetComponent<Button>();
        if (!b || !b->Enabled() || !b->interactable) continue;
        if (Contains(static_cast<int>(i), _canvasPoint)) return b;
    }
    return nullptr;
}

bool UiLayout::BlocksPointer(Vec2 _canvasPoint) const {
    // One match is enough, so the direction of this search does not matter.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& n = nodes[i];
        if (n.alpha <= 0.01f) continue;
        const UiImage* image = n.object->GetComponent<UiImage>();
        if (image && image->Enabled() && image->blocksPointer && Contains(static_cast<int>(i), _canvasPoint)) return true;
    }
    return false;
}

}  // namespace orchard
