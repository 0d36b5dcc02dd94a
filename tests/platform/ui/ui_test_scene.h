/*
 * Lets a UI test place anchored elements and pictures on a 1080 x 1920 screen and measure what
 * gets drawn. Elements are objects under the MainUI canvas, and a draw builds a fresh list of
 * quads from the scene's ScreenUi. The corners of chosen quads are then folded into a box, whose
 * centre and size can be compared with expected values within a tolerance.
 */
#pragma once

#include <algorithm>
#include <string>

#include "platform/render/canvas_draw_list.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen_ui.h"
#include "platform/ui/ui_image.h"
#include "support/scene_fixture.h"

namespace orchard::test {

// A scene with the "MainUI" canvas and helpers to place elements on it.
class UiFixture : public SceneFixture {
protected:
    UiFixture() {
        canvasObject = &scene->CreateObject("MainUI");
        canvas = &canvasObject->AddComponent<Canvas>();
        ui = &scene->System<ScreenUi>();
        ui->SetScreenSize({1080, 1920});
        // Pictures resolve to nothing unless a test provides them: plain quads.
        ui->SetSpriteSource([](std::string_view) { return std::shared_ptr<const Image>(); });
    }

    GameObject& Element(std::string _name, GameObject* _parent, Vec2 _size, Vec2 _anchor, Vec2 _pivot,
                        Vec2 _offset = {}) {
        // Without a parent the element hangs directly under MainUI.
        GameObject& o = scene->CreateObject(std::move(_name), _parent ? _parent : canvasObject);
        auto& rt = o.AddComponent<RectTransform>();
        rt.size = _size;
        rt.anchor = _anchor;
        rt.pivot = _pivot;
        // The offset is a local position, so it counts from the parent and moves along with it.
        o.GetTransform().SetLocalPosition({_offset.x, _offset.y, 0});
        return o;
    }
    UiImage& Picture(GameObject& _o, Color _c = Color::White()) {
        auto& img = _o.AddComponent<UiImage>();
        img.color = _c;
        return img;
    }
    CanvasDrawList Draw() {
        CanvasDrawList list;
        ui->BuildDrawList(list);
        return list;
    }

    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    ScreenUi* ui = nullptr;
};

struct Bounds {
    // Starts inside out, min above max, so the first point added sets both corners. Until then
    // Size() is negative.
    Vec2 min{1e30f, 1e30f};
    Vec2 max{-1e30f, -1e30f};
    void Add(Vec2 _p) {
        min = {std::min(min.x, _p.x), std::min(min.y, _p.y)};
        max = {std::max(max.x, _p.x), std::max(max.y, _p.y)};
    }
    void Add(const UiQuad& _q) {
        for (const Vec2& c : _q.corners) Add(c);
    }
    Vec2 Centre() const { return (min + max) * 0.5f; }
    Vec2 Size() const { return max - min; }
};

inline void ExpectNear(Vec2 _actual, Vec2 _expected, float _tolerance, const std::string& _what) {
    EXPECT_NEAR(_actual.x, _expected.x, _tolerance) << _what;
    EXPECT_NEAR(_actual.y, _expected.y, _tolerance) << _what;
}

}  // namespace orchard::test
