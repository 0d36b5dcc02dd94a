/*
 * Turns input events into button presses and a joystick direction, and turns the scene's texts,
 * pictures and joystick into a list of canvas quads. A pointer press, the lift of a held pointer
 * and a drawing pass each rebuild the layout, so hit tests and drawing follow the scene as it
 * stands then. Fonts load at first use, one slot per weight, for both measuring and drawing.
 * Drawing appends world labels, then screen nodes, then the joystick, and the label pass looks
 * ahead at what the other two will cover. Held pointers and the drag last between calls.
 */
#include "platform/ui/screen_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/input/input_source.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/font_atlas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/virtual_joystick.h"

namespace orchard {

namespace {

constexpr float kHeldShade = 0.85f;     // a held button's pictures darken to this
constexpr float kBaseDiameter = 2.4f;   // joystick base, in knob-travel radii
constexpr float kKnobDiameter = 1.0f;
constexpr float kHudVisible = 0.02f;    // screen elements fainter than this hide no label
constexpr float kLabelGap = 6.0f;       // canvas units kept clear between two labels of the world

// Multiplies the alpha of the enabled CanvasGroups on the object and all its ancestors, so a group
// at 0.5 inside another at 0.5 leaves 0.25. World labels and the joystick need this walk; screen
// nodes bring their alpha from the layout.
float ChainAlpha(const GameObject& _object) {
    float a = 1.0f;
    for (const GameObject* o = &_object; o; o = o->Parent())
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->Enabled()) a *= std::clamp(g->alpha, 0.0f, 1.0f);
    return a;
}

// _fontSize is separate from the text's own because a world label is drawn at its projected size.
// _alpha carries groups and fades: text alpha 0.5, outline alpha 1 and _alpha 0.5 give 0.25 for
// both colours.
TextStyle StyleOf(const Text& _text, float _alpha, float _fontSize) {
    TextStyle s;
    s.fontSize = _fontSize;
    s.color = _text.color;
    s.color.a *= _alpha;
    s.outlineColor = _text.outlineColor;
    s.outlineColor.a *= _text.color.a * _alpha;  // the outline fades with its text
    s.outlineWidth = _text.outlineWidth;
    s.align = _text.align;
    return s;
}

}  // namespace

ScreenUi::ScreenUi(Scene& _scene) : scene(&_scene) {}
ScreenUi::~ScreenUi() = default;

void ScreenUi::SetScreenSize(Vec2 _pixels) {
    // An empty size is ignored and the previous one stays, which keeps zero out of the scale
    // computations. Once set, this size wins over the camera's.
    if (_pixels.x <= 0 || _pixels.y <= 0) return;
    screen = _pixels;
    screenSet = true;
}

Vec2 ScreenUi::ScreenSize() const {
    if (screenSet) return screen;
    if (Camera* cam = Camera::Main(*scene); cam && cam->screenSize.x > 0 && cam->screenSize.y > 0)
        return cam->screenSize;
    // Used before either a size or a main camera is known, so the layout still has a non-empty
    // screen to work with.
    return {1080, 1920};
}

// The reference is to the one layout member, which the next build fills again. Do not keep nodes
// or indices from it across calls that rebuild.
const UiLayout& ScreenUi::Layout() {
    BuildLayout();
    return layout;
}

void ScreenUi::BuildLayout() {
    layout.Build(*scene, ScreenSize(), [this](const Text& _label) { return PaintedWidth(_label); });
}

// The outline width is a fraction of the font size and counts on both sides: a text 100 wide at
// size 40 with outline 0.1 paints 100 + 2 * 0.1 * 40 = 108. Without a font nothing is painted, so
// the width is 0.
float ScreenUi::PaintedWidth(const Text& _label) {
    TextPainter* p = Painter(_label.bold);
    if (!p) return 0.0f;
    const bool outlined = _label.outlineColor.a > 0.0f && _label.outlineWidth > 0.0f;
    return p->Measure(_label.text, _label.fontSize).x + (outlined ? 2.0f * _label.outlineWidth * _label.fontSize : 0.0f);
}

Canvas* ScreenUi::MainCanvas() {
    Canvas* c = mainCanvas.Get();
    // The remembered canvas is reused only while it is active, enabled and still bears the main
    // canvas name; otherwise the scene is searched again. The result can be null.
    if (c && c->IsActiveAndEnabled() && c->Owner().Name() == UiLayout::kMainCanvasName) return c;
    c = FindMainCanvas(*scene);
    mainCanvas = Ref<Canvas>(c);
    return c;
}

float ScreenUi::PixelsPerUnit() {
    Canvas* c = MainCanvas();
    // With no main canvas, a default-constructed Canvas supplies the scale, so conversions keep
    // working.
    return c ? c->PixelsPerUnit(ScreenSize()) : Canvas().PixelsPerUnit(ScreenSize());
}

// Pixels start at the top left with y down, canvas units at the centre with y up. On a 1080 x 1920
// screen at 2 pixels per unit, pixel (1080, 0) becomes (270, 480), and CanvasToScreen takes it
// back.
Vec2 ScreenUi::ScreenToCanvas(Vec2 _pixels) {
    Vec2 s = ScreenSize();
    float ppu = PixelsPerUnit();
    return {(_pixels.x - s.x * 0.5f) / ppu, (s.y * 0.5f - _pixels.y) / ppu};
}

Vec2 ScreenUi::CanvasToScreen(Vec2 _canvas) {
    Vec2 s = ScreenSize();
    float ppu = PixelsPerUnit();
    return {s.x * 0.5f + _canvas.x * ppu, s.y * 0.5f - _canvas.y * ppu};
}

// The middle is taken in the node's own space and then mapped, so the node's transform is
// included. On false, when the layout has no node for the object, _pixels is left as it was.
bool ScreenUi::ScreenCentre(const GameObject& _object, Vec2& _pixels) {
    const UiLayout& l = Layout();
    int i = l.Find(_object);
    if (i < 0) return false;
    const UiNode& n = l.Nodes()[i];
    _pixels = l.CanvasToScreen(n.toCanvas.Apply((n.rectMin + n.rectMax) * 0.5f));
    return true;
}

// The first enabled joystick found stays the active one until it is disabled or deactivated, so
// enabling a second one does not take over in the middle of a drag.
VirtualJoystick* ScreenUi::ActiveJoystick() {
    VirtualJoystick* j = activeJoystick.Get();
    if (j && j->IsActiveAndEnabled()) return j;
    j = nullptr;
    for (VirtualJoystick* candidate : scene->FindObjectsOfType<VirtualJoystick>())
        if (candidate->Enabled()) {
            j = candidate;
            break;
        }
    activeJoystick = Ref<VirtualJoystick>(j);
    return j;
}

// Runs on releases as well as on moves: the joystick keeps what it was last given, so a lifted
// finger must push the zero, or the direction of keys still held.
void ScreenUi::UpdateJoystick() {
    if (VirtualJoystick* j = ActiveJoystick()) j->SetDirection(joystick.Direction(j->radius, j->padDeadZone));
}

bool ScreenUi::IsHeld(const Button& _button) const {
    for (const auto& [pointer, button] : held)
        if (button.Get() == &_button) return true;
    return false;
}

// A pointer has one owner from press to lift: a button, a blocking element or the joystick, tried
// in that order. A finger that starts on a button therefore never becomes a drag, and a dragging
// finger presses no button it passes over.
void ScreenUi::HandleInput(const InputEvent& _event) {
    switch (_event.type) {
        case InputEventType::POINTER_DOWN: {
            if (held.count(_event.pointer) || (joystick.Dragging() && joystick.DragPointer() == _event.pointer))
                return;  // already down: a repeated press changes nothing
            const UiLayout& l = Layout();
            Vec2 p = l.ScreenToCanvas(_event.position);
            if (Button* b = l.HitButton(p)) {
                held[_event.pointer] = Ref<Button>(b);
                return;
            }
            if (l.BlocksPointer(p)) {
                held[_event.pointer] = Ref<Button>();  // the pointer is spent on the card until it lifts
                return;
            }
            // A press refused here, for want of a joystick or because another pointer drags, is
            // not stored, so its later move and lift do nothing.
            if (ActiveJoystick() && joystick.PointerDown(_event.pointer, p)) UpdateJoystick();
            return;
        }
        case InputEventType::POINTER_MOVE: {
            if (held.count(_event.pointer)) return;
            if (joystick.Dragging() && joystick.PointerMove(_event.pointer, ScreenToCanvas(_event.position)))
                UpdateJoystick();
            return;
        }
        case InputEventType::POINTER_UP: {
            auto it = held.find(_event.pointer);
            if (it != held.end()) {
                // Copied out because erase destroys the map entry.
                Ref<Button> pressed = it->second;
                held.erase(it);
                const UiLayout& l = Layout();
                Button* hit = l.HitButton(l.ScreenToCanvas(_event.position));
                // A press counts only when the pointer lifts over the button it went down on, so
                // sliding off cancels it. The null test on hit matters: a pointer spent on a
                // blocking element holds an empty Ref, which would equal a miss. The listener
                // hears only of presses that Press accepted.
                if (hit && hit == pressed.Get() && hit->Press() && pressListener) pressListener(*hit);
                return;
            }
            if (joystick.PointerUp(_event.pointer)) UpdateJoystick();
            return;
        }
        case InputEventType::KEY_DOWN:
        case InputEventType::KEY_UP:
            joystick.KeyChanged(_event.key, _event.type == InputEventType::KEY_DOWN);
            UpdateJoystick();
            return;
        case InputEventType::PAD_AXIS:
            joystick.PadAxisMoved(_event.pad, _event.axis, _event.value);
            UpdateJoystick();
            return;
        case InputEventType::PAD_DISCONNECTED:
            joystick.PadDisconnected(_event.pad);
            UpdateJoystick();
            return;
        case InputEventType::FOCUS_LOST:
            joystick.ReleaseAll();
            // Forgetting the held pointers presses nothing, and a lift that arrives later finds no
            // entry.
            held.clear();
            UpdateJoystick();
            return;
    }
}

void ScreenUi::Feed(InputSource& _source) {
    std::vector<InputEvent> events;
    _source.Collect(scene->FrameCount(), events);
    for (const InputEvent& e : events) HandleInput(e);
}

TextPainter* ScreenUi::Painter(bool _bold) {
    FontSlot& slot = fonts[_bold ? 1 : 0];
    // The flag is set before loading, so a missing font is reported once per weight and not at
    // every measure or draw. It also means a fontPath changed after the first use is not picked up
    // here. Callers must expect null and skip their text.
    if (!slot.tried) {
        slot.tried = true;
        std::string error;
        std::string path = FontAtlas::ResolvePath(scene->Settings().fontPath, _bold, &error);
        if (!path.empty()) slot.font = FontAtlas::Get(path, &error);
        if (slot.font) {
            slot.painter = std::make_unique<TextPainter>(*slot.font);
        } else {
            std::fprintf(stderr, "orchard: %s; text is not drawn\n", error.c_str());
        }
    }
    return slot.painter.get();
}

// Both weights must resolve and load, even when the scene uses only one. The font slots are not
// touched, so a failure here does not stop Painter from trying later.
bool ScreenUi::CheckFont(std::string& _error) {
    for (bool bold : {true, false}) {
        std::string path = FontAtlas::ResolvePath(scene->Settings().fontPath, bold, &_error);
        if (path.empty() || !FontAtlas::Get(path, &_error)) return false;
    }
    return true;
}

// Returns false and leaves the list alone when the weight has no font; MeasureText answers that
// case with a zero size.
bool ScreenUi::AppendText(CanvasDrawList& _list, std::string_view _text, Vec2 _origin, const TextStyle& _style,
                          bool _bold) {
    TextPainter* p = Painter(_bold);
    if (!p) return false;
    p->Append(_list, _text, _origin, _style);
    return true;
}

Vec2 ScreenUi::MeasureText(std::string_view _text, float _fontSize, bool _bold) {
    TextPainter* p = Painter(_bold);
    return p ? p->Measure(_text, _fontSize) : Vec2{};
}

// The layout must be built before the labels, which read its scale, screen size and nodes. Labels
// go into the list first so that screen elements come after them.
void ScreenUi::BuildDrawList(CanvasDrawList& _out) {
    _out.quads.clear();
    BuildLayout();
    _out.canvasSize = layout.MainCanvasSize();
    DrawWorldLabels(_out);
    for (const UiNode& n : layout.Nodes()) DrawNode(_out, n);
    DrawJoystick(_out);
}

void ScreenUi::DrawNode(CanvasDrawList& _out, const UiNode& _node) {
    if (_node.alpha <= 0.0f) return;
    const GameObject& o = *_node.object;
    bool shaded = false;
    if (Button* b = o.GetComponent<Button>()) shaded = IsHeld(*b);
    for (UiImage* img : o.GetComponents<UiImage>()) {
        if (!img->Enabled()) continue;
        Color c = img->color;
        c.a *= _node.alpha;
        // Only the colour channels darken, so a held button does not turn see-through. Its texts
        // keep their colour.
        if (shaded) c = {c.r * kHeldShade, c.g * kHeldShade, c.b * kHeldShade, c.a};
        painter.Picture(_out, _node.toCanvas, _node.rectMin, _node.rectMax, img->sprite, c, img->cornerRadius);
    }
    for (Text* t : o.GetComponents<Text>()) {
        if (!t->Enabled() || t->text.empty() || t->color.a * _node.alpha <= 0.0f) continue;
        TextPainter* p = Painter(t->bold);
        if (!p) continue;
        Vec2 size = p->Measure(t->text, t->fontSize);
        // This is the line the text is aligned on, not its left edge; the style passes the
        // alignment on to Append.
        float x = t->align == TextAlign::LEFT     ? _node.rectMin.x
                  : t->align == TextAlign::CENTER ? (_node.rectMin.x + _node.rectMax.x) * 0.5f
                                                  : _node.rectMax.x;
        // Append takes the top of the text: in a rectangle from 0 to 100, a text 40 high starts at
        // 50 + 20 = 70 and ends at 30.
        float top = (_node.rectMin.y + _node.rectMax.y) * 0.5f + size.y * 0.5f;  // centred vertically
        p->Append(_out, t->text, {x, top}, StyleOf(*t, _node.alpha, t->fontSize), _node.toCanvas);
    }
}

// Collects upright boxes, in main-canvas units, around what DrawNode and DrawJoystick are about to
// paint. The visibility tests and text placement here have to change along with theirs, or labels
// will hide behind nothing or show under an element.
void ScreenUi::CollectHudBoxes() {
    hudBoxes.clear();
    auto add = [&](const Affine2& _m, Vec2 _min, Vec2 _max) {
        // Starts inside out so that the first corner sets both ends. All four corners are needed
        // because a node may be rotated: a square of 100 turned by 45 degrees needs a box about
        // 141 wide.
        CanvasBox b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
        for (Vec2 c : {_min, Vec2{_max.x, _min.y}, _max, Vec2{_min.x, _max.y}}) {
            Vec2 p = _m.Apply(c);
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
        }
        if (!b.Empty()) hudBoxes.push_back(b);
    };
    for (const UiNode& n : layout.Nodes()) {
        if (n.alpha <= kHudVisible) continue;
        const GameObject& o = *n.object;
        for (UiImage* img : o.GetComponents<UiImage>())
            if (img->Enabled() && img->color.a * n.alpha > kHudVisible) add(n.toCanvas, n.rectMin, n.rectMax);
        for (Text* t : o.GetComponents<Text>()) {
            if (!t->Enabled() || t->text.empty() || t->color.a * n.alpha <= kHudVisible) continue;
            TextPainter* p = Painter(t->bold);
            if (!p) continue;
            // Where DrawNode puts the text, outline included.
            Vec2 size = p->Measure(t->text, t->fontSize) + Vec2{2, 2} * (t->outlineWidth * t->fontSize);
            float x = t->align == TextAlign::LEFT     ? n.rectMin.x
                      : t->align == TextAlign::CENTER ? (n.rectMin.x + n.rectMax.x) * 0.5f - size.x * 0.5f
                                                      : n.rectMax.x - size.x;
            float y = (n.rectMin.y + n.rectMax.y) * 0.5f - size.y * 0.5f;
            add(n.toCanvas, {x, y}, {x + size.x, y + size.y});
        }
    }
    VirtualJoystick* j = ActiveJoystick();
    if (j && j->visible && joystick.Dragging() && j->radius > 0) {
        // Half the base's diameter: a travel radius of 100 gives 100 * 2.4 * 0.5 = 120.
        float r = j->radius * kBaseDiameter * 0.5f;
        Vec2 o = joystick.Origin();
        hudBoxes.push_back({{o.x - r, o.y - r}, {o.x + r, o.y + r}});
    }
}

// Draws each Text with no canvas above it as a flat label at its projected point. It projects and
// culls, tests for occlusion, lets LabelDeclutter decide, fades towards the verdict and appends
// from far to near. The same index means the same label in labels, boxes and worldLabels, so none
// of them may be sorted or thinned out alone.
void ScreenUi::DrawWorldLabels(CanvasDrawList& _out) {
    worldLabels.clear();
    CollectHudBoxes();
    Camera* cam = Camera::Main(*scene);
    if (!cam || cam->screenSize.x <= 0 || cam->screenSize.y <= 0) {
        // With the fades forgotten, labels start at their verdict's opacity when a usable camera
        // returns.
        fades.clear();
        return;
    }
    Vec2 ui = layout.Screen();
    // The camera's screen size may differ from the layout's; a camera 540 wide under a layout 1080
    // wide gives a ratio of 2.
    Vec2 ratio{ui.x / cam->screenSize.x, ui.y / cam->screenSize.y};
    // One over the tangent of half the vertical field of view: 60 degrees give 1 / tan(30) =
    // 1.732.
    float focal = 1.0f / std::tan(cam->fieldOfView * 3.14159265f / 360.0f);
    Vec2 half = layout.MainCanvasSize() * 0.5f;
    float ppu = layout.PixelsPerUnit();

    struct Label {
        Text* text;
        Vec2 at;      // the label's point, main-canvas units
        float size;   // font size, main-canvas units
        float alpha;  // opacity groups above it
        Vec3 world;
        float depth;
    };
    std::vector<Label> labels;
    std::vector<LabelDeclutter::Label> boxes;
    for (Text* t : scene->FindObjectsOfType<Text>()) {
        if (!t->Enabled() || t->text.empty() || CanvasAbove(t->Owner())) continue;
        const Transform& tr = t->GetTransform();
        Vec3 s = cam->WorldToScreen(tr.Position());
        if (s.z <= cam->nearPlane) continue;  // behind the camera or at it
        // A label grows and shrinks with its object (a zone that shrinks away takes its price along).
        Vec3 ls = tr.LossyScale();
        // The geometric mean of the three scales: (2, 2, 2) gives 2 and (2, 1, 0.5) gives 1. One
        // axis at zero makes the whole label vanish.
        float k = std::cbrt(std::abs(ls.x * ls.y * ls.z));
        if (k <= 1e-4f) continue;
        // The font size is in world units here. Size 1 at depth 10, with focal 1.732 and a height
        // of 1920, gives 1.732 * 960 / 10, about 166 pixels; dividing by ppu turns that into
        // canvas units.
        float pixels = t->fontSize * k * focal * cam->screenSize.y * 0.5f / s.z * ratio.y;
        float size = pixels / ppu;
        Vec2 at = layout.ScreenToCanvas({s.x * ratio.x, s.y * ratio.y});
        float reach = size * static_cast<float>(t->text.size());  // generous: no measuring for the cull
        // A label dropped here gets no fade entry either, so on its return it starts at its
        // verdict's opacity.
        if (at.x < -half.x - reach || at.x > half.x + reach || at.y < -half.y - size || at.y > half.y + size) continue;
        float alpha = ChainAlpha(t->Owner());
        if (alpha * t->color.a <= 0.0f) continue;
        TextPainter* p = Painter(t->bold);
        if (!p) continue;
        // The painted box: the text centred on its point vertically, aligned on it across.
        Vec2 box = p->Measure(t->text, size) + Vec2{2, 2} * (t->outlineWidth * size);
        float left = t->align == TextAlign::LEFT ? at.x : t->align == TextAlign::CENTER ? at.x - box.x * 0.5f : at.x - box.x;
        labels.push_back({t, at, size, alpha, tr.Position(), s.z});
        boxes.push_back({{{left, at.y - box.y * 0.5f}, {left + box.x, at.y + box.y * 0.5f}}, s.z, LabelVerdict::SHOWN});
    }

    // Behind a building: rays from the camera to points spread over the
    // label, at its depth; the label hides when a third of them are blocked.
    if (!labels.empty()) {
        occluders.Gather(*scene);
        const Transform& ct = cam->GetTransform();
        Vec3 eye = ct.Position();
        Quat r = ct.Rotation();
        Vec3 right = r.Right(), up = r.Up();
        std::vector<int> near;
        for (size_t i = 0; i < labels.size(); ++i) {
            const Label& l = labels[i];
            const CanvasBox& b = boxes[i].box;
            // The size formula turned round: at depth 10, with ppu 2, focal 1.732 and a screen
            // 1920 high, one canvas unit is 20 / (1.732 * 960), about 0.012 world units.
            float worldPerUnit = l.depth * ppu / (focal * ui.y * 0.5f);  // world units per canvas unit at its depth
            Vec2 extent = (b.max - b.min) * (0.5f * worldPerUnit);
            const GameObject* own = l.text->Owner().Parent() ? l.text->Owner().Parent() : &l.text->Owner();
            occluders.Candidates(eye, l.world, extent.Length(), own, near);
            if (near.empty()) continue;
            // Only what stands clearly in front counts: the label is a card facing
            // the camera, and the ground its lower edge dips into is not in front of it.
            float margin = std::max(extent.y, 0.05f);
            int blocked = 0;
            for (float fy : {0.2f, 0.5f, 0.8f})
                for (float fx : {0.15f, 0.5f, 0.85f}) {
                    Vec2 c{b.min.x + (b.max.x - b.min.x) * fx, b.min.y + (b.max.y - b.min.y) * fy};
                    // Offsets count from the label's anchor point, not the middle of its box,
                    // because l.world is where the anchor is. For a left-aligned text they all go
                    // to the right.
                    Vec3 target = l.world + right * ((c.x - l.at.x) * worldPerUnit) + up * ((c.y - l.at.y) * worldPerUnit);
                    if (occluders.Blocks(near, eye, target, margin)) ++blocked;
                }
            // Nine rays are cast, so three blocked ones are enough.
            if (blocked * 3 >= 9) boxes[i].verdict = LabelVerdict::OCCLUDED;
        }
        occluders.Clear();
    }
    const CanvasBox screenBox{-half, half};
    // Has to follow the occlusion test: labels already marked OCCLUDED are passed over and take no
    // room from those behind them.
    LabelDeclutter::Resolve(boxes, hudBoxes, kLabelGap, &screenBox);

    // Fades follow game time; a label seen for the first time starts where its verdict puts it.
    double now = scene->GetTime().time;
    // The share of a full fade that the elapsed time allows: if a fade took 0.2 seconds, 0.05
    // seconds would give 0.25. A clock that went back gives 0, and a long gap finishes the fade at
    // once.
    float step = std::clamp(float(now - fadeClock), 0.0f, kLabelFadeSeconds) / kLabelFadeSeconds;
    fadeClock = now;
    std::vector<Fade> nextFades;
    nextFades.reserve(labels.size());
    std::vector<size_t> order(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        order[i] = i;
        float target = boxes[i].verdict == LabelVerdict::SHOWN ? 1.0f : 0.0f;
        float opacity = target;
        for (const Fade& f : fades)
            if (f.text == labels[i].text) {
                // Moves by at most one step and never past the target: from 0.4 towards 1 with
                // step 0.25 gives 0.65.
                opacity = f.opacity + std::clamp(target - f.opacity, -step, step);
                break;
            }
        nextFades.push_back({Ref<Text>(labels[i].text), opacity});
        worldLabels.push_back({Ref<Text>(labels[i].text), boxes[i].box, labels[i].depth, boxes[i].verdict, opacity});
    }
    // Only labels collected in this pass carry over, so entries of vanished texts drop out.
    fades = std::move(nextFades);

    // Far to near, so where fading labels overlap the nearer one is appended later. Only the
    // indices are sorted, which keeps the parallel lists in step.
    std::stable_sort(order.begin(), order.end(), [&](size_t _a, size_t _b) { return labels[_a].depth > labels[_b].depth; });
    for (size_t i : order) {
        const Label& l = labels[i];
        float opacity = worldLabels[i].opacity;
        // Opacity decides, not the verdict, so a label that has just been hidden is still drawn
        // while it fades out.
        if (opacity <= 0.0f) continue;
        // Not null here: a label whose weight has no painter was skipped when the list was
        // collected.
        TextPainter* p = Painter(l.text->bold);
        Vec2 size = p->Measure(l.text->text, l.size);
        p->Append(_out, l.text->text, {l.at.x, l.at.y + size.y * 0.5f}, StyleOf(*l.text, l.alpha * opacity, l.size));
    }
}

// The discs appear only during a drag; keys and pads steer without showing them.
void ScreenUi::DrawJoystick(CanvasDrawList& _out) {
    VirtualJoystick* j = ActiveJoystick();
    if (!j || !j->visible || !joystick.Dragging() || j->radius <= 0) return;
    Vec2 origin = joystick.Origin();
    Vec2 offset = joystick.Current() - origin;
    // The knob stops at the travel radius while the pointer goes on: a drag of (300, 400) with
    // radius 100 puts it at (60, 80).
    if (offset.Length() > j->radius) offset = offset.Normalized() * j->radius;
    float alpha = ChainAlpha(j->Owner());
    auto disc = [&](Vec2 _centre, float _diameter, const std::string& _sprite, float _fallbackAlpha) {
        float r = _diameter * 0.5f;
        // Without a sprite the picture is a translucent white square whose corner radius is half
        // its side, which makes it a circle.
        Color c = painter.Sprite(_sprite) ? Color::White() : Color{1, 1, 1, _fallbackAlpha};
        c.a *= alpha;
        painter.Picture(_out, Affine2::Translate(_centre), {-r, -r}, {r, r}, _sprite, c, r);
    };
    disc(origin, j->radius * kBaseDiameter, j->baseSprite, 0.35f);
    disc(origin + offset, j->radius * kKnobDiameter, j->knobSprite, 0.85f);
}

}  // namespace orchard
