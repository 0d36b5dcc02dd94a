#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/camera.h"
#include "platform/ui/font_atlas.h"
#include "platform/ui/text.h"
#include "platform/ui/world_to_canvas.h"
#include "ui_test_scene.h"

namespace orchard::test {
namespace {

// A camera at the origin looking along +z (x right, y up on the screen).
class WorldProjection : public UiFixture {
protected:
    WorldProjection() {
        GameObject& c = scene->CreateObject("Camera");
        c.SetTag("MainCamera");
        camera = &c.AddComponent<Camera>();
        camera->screenSize = {1080, 1920};
    }
    Text& Label(const char* _text, Vec3 _at) {
        GameObject& o = scene->CreateObject(_text);
        o.GetTransform().SetPosition(_at);
        Text& t = o.AddComponent<Text>();
        t.text = _text;
        t.fontSize = 1.0f;  // world units per line
        t.outlineWidth = 0;
        return t;
    }
    // Bounds of the quads from _first, _count of them.
    static Bounds Of(const CanvasDrawList& _l, size_t _first, size_t _count) {
        Bounds b;
        for (size_t i = _first; i < _first + _count; ++i) b.Add(_l.quads[i]);
        return b;
    }

    Camera* camera = nullptr;
};

TEST_F(WorldProjection, WorldToCanvasPlacesPointsLeftRightUpAndDown) {
    struct Case {
        const char* name;
        Vec3 world;
        int sx, sy;  // expected signs of the canvas point
    } cases[] = {
        {"ahead", {0, 0, 10}, 0, 0}, {"right", {2, 0, 10}, 1, 0},  {"left", {-2, 0, 10}, -1, 0},
        {"above", {0, 2, 10}, 0, 1}, {"below", {0, -2, 10}, 0, -1}, {"right and up", {3, 1, 20}, 1, 1},
    };
    for (Vec2 screen : {Vec2{1080, 1920}, Vec2{1920, 1080}}) {
        ui->SetScreenSize(screen);
        camera->screenSize = screen;
        for (const Case& c : cases) {
            bool inFront = false;
            Vec2 p = WorldToCanvas(*scene, c.world, &inFront);
            EXPECT_TRUE(inFront) << c.name;
            auto sign = [](float _v) { return std::abs(_v) < 1e-3f ? 0 : (_v > 0 ? 1 : -1); };
            EXPECT_EQ(sign(p.x), c.sx) << c.name << " x=" << p.x;
            EXPECT_EQ(sign(p.y), c.sy) << c.name << " y=" << p.y;
        }
    }
    bool inFront = true;
    WorldToCanvas(*scene, {0, 0, -5}, &inFront);
    EXPECT_FALSE(inFront) << "behind the camera";
}

TEST_F(WorldProjection, AnElementPlacedAtTheProjectedPointShowsOverTheWorldPoint) {
    // As a visitor's bubble: a child of MainUI anchored at the centre, at the projected local position.
    for (Vec2 screen : {Vec2{540, 960}, Vec2{1280, 720}}) {
        ui->SetScreenSize(screen);
        camera->screenSize = screen;
        Vec3 head{1.5f, 1.5f, 12};
        Vec2 local = WorldToCanvas(*scene, head);
        GameObject& bubble = Element("Bubble", nullptr, {100, 100}, {0.5f, 0.5f}, {0.5f, 0.5f}, local);
        Vec2 shown;
        ASSERT_TRUE(ui->ScreenCentre(bubble, shown));
        Vec3 expected = camera->WorldToScreen(head);
        ExpectNear(shown, {expected.x, expected.y}, 0.05f, "bubble over the head");
        scene->Remove(bubble);
    }
}

TEST_F(WorldProjection, WorldLabelsSitAtTheirPointSizedByDistanceAndHiddenBehind) {
    Label("L", {-1.5f, 0, 10});  // well inside the screen: a label the edge cuts is not drawn
    Label("R", {1.5f, 0, 10});
    CanvasDrawList list = Draw();
    ASSERT_EQ(list.quads.size(), 2u);
    Bounds l = Of(list, 0, 1), r = Of(list, 1, 1);
    EXPECT_LT(l.Centre().x, -50);
    EXPECT_GT(r.Centre().x, 50);
    EXPECT_NEAR(l.Centre().y, 0, 20) << "centred on its point";
    Vec2 rightAt = WorldToCanvas(*scene, {1.5f, 0, 10});
    EXPECT_NEAR(r.Centre().x, rightAt.x, 30);

    // One world unit per line at distance 10 with a 40 degree field of view:
    // 1920 * 0.5 / tan(20 deg) / 10 units high.
    float expectedLine = 960.0f / std::tan(20.0f * 3.14159265f / 180.0f) / 10.0f;
    // A capital letter's box is about two thirds of the line.
    EXPECT_GT(r.Size().y / expectedLine, 0.55f);
    EXPECT_LT(r.Size().y / expectedLine, 0.8f);

    scene->Remove(*scene->FindByName("L"));
    Frames(1);
    Text& near = Label("N", {0, 0, 5});
    Text& far = Label("F", {2, 3, 20});  // clear of N, which would crowd it out
    Text& behind = Label("B", {0, 0, -10});
    (void)behind;
    list = Draw();
    ASSERT_EQ(list.quads.size(), 3u) << "R, N and F; the one behind the camera is hidden";
    // Farthest first: F (20), then R (10.4), then N (5).
    Bounds f = Of(list, 0, 1), n = Of(list, 2, 1);
    EXPECT_GT(f.Centre().x, 0);
    EXPECT_NEAR(n.Size().y / f.Size().y, 4.0f, 0.2f) << "four times nearer, four times larger";
    // A label shrinks with its object and vanishes at zero scale.
    near.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    list = Draw();
    EXPECT_NEAR(Of(list, 2, 1).Size().y, n.Size().y * 0.5f, 1.0f);
    far.GetTransform().SetLocalScale({0, 0, 0});
    EXPECT_EQ(Draw().quads.size(), 2u);
}

}  // namespace
}  // namespace orchard::test
