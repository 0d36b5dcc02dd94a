#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/frame_builder.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/png_file.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/blend_shapes.h"
#include "platform/ui/canvas_draw_list.h"
#include "platform/render/sprite_library.h"
#include "platform/window/window.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// One hidden window (and GL context) for the whole suite.
class GlContext {
public:
    static GlContext& Get() {
        static GlContext c;
        return c;
    }
    Window* window = nullptr;
    std::unique_ptr<Window> owned;
    std::unique_ptr<GlRenderer> renderer;
    std::string error;

private:
    GlContext() {
        WindowOptions o;
        o.hidden = true;
        o.width = 64;
        o.height = 64;
        o.vsync = false;
        owned = Window::Open(o, &error);
        window = owned.get();
        if (!window) return;
        renderer = GlRenderer::Create({}, &error);
    }
};

class ScreenshotTest : public SceneFixture {
protected:
    void SetUp() override {
        GlContext& c = GlContext::Get();
        ASSERT_NE(c.window, nullptr) << c.error;
        ASSERT_NE(c.renderer, nullptr) << c.error;
        renderer = c.renderer.get();
    }

    // Ground, a sun and a camera looking along +z and down at the origin.
    void BuildStage() {
        auto& mats = scene->System<MaterialLibrary>();
        mats.Add("grass", {0.44f, 0.75f, 0.29f, 1});
        mats.Add("red", {0.9f, 0.2f, 0.2f, 1});
        GameObject& ground = scene->CreateObject("Ground");
        ground.AddComponent<MeshRenderer>().mesh = "plane";
        ground.GetComponent<MeshRenderer>()->material = "grass";
        ground.GetTransform().SetLocalScale({3, 1, 3});
        GameObject& sun = scene->CreateObject("Sun");
        sun.GetTransform().SetEuler({50, 30, 0});
        sun.AddComponent<Light>();
        GameObject& cam = scene->CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPosition({0, 8, -12});
        cam.GetTransform().SetEuler({30, 0, 0});
        cam.AddComponent<Camera>();
    }

    Image Shoot(int _w, int _h, const CanvasDrawList* _ui = nullptr) {
        RenderFrame frame;
        FrameBuilder::Build(*scene, {float(_w), float(_h)}, frame);
        return renderer->RenderToImage(frame, _ui, 4);
    }

    GlRenderer* renderer = nullptr;
};

TEST_F(ScreenshotTest, DemoScene) {
    BuildStage();
    auto& lib = scene->System<MeshLibrary>();
    MeshDescription tree;
    MeshPart trunk;
    trunk.primitive = "cylinder";
    trunk.scale = {0.3f, 1.2f, 0.3f};
    trunk.position = {0, 0.6f, 0};
    trunk.material = "bark";
    MeshPart crown;
    crown.primitive = "sphere";
    crown.scale = {1.4f, 1.4f, 1.4f};
    crown.position = {0, 1.7f, 0};
    crown.material = "leaves";
    tree.parts = {trunk, crown};
    lib.Add("tree", tree);
    scene->System<MaterialLibrary>().Add("bark", {0.55f, 0.35f, 0.2f, 1});
    scene->System<MaterialLibrary>().Add("leaves", {0.25f, 0.65f, 0.3f, 1});
    const char* prims[] = {"box", "roundedBox", "cylinder", "cone", "sphere", "capsule", "tree", "jarFill"};
    for (int i = 0; i < 8; ++i) {
        GameObject& o = scene->CreateObject(prims[i]);
        auto& mr = o.AddComponent<MeshRenderer>();
        mr.mesh = prims[i];
        mr.material = "red";
        if (i % 2) mr.SetColor({0.2f + 0.1f * i, 0.5f, 0.9f - 0.1f * i, 1});
        o.GetTransform().SetPosition({-5.25f + 1.5f * i, 0.6f, 0});
        o.GetTransform().SetEuler({0, 25.0f * i, 0});
        if (std::string(prims[i]) == "jarFill") o.AddComponent<BlendShapes>().weights = {40, 40};
    }
    const char* sprites[] = {"smoothie", "icecream", "lock", "build", "upgrade", "money", "smile2", "strawberry"};
    for (int i = 0; i < 8; ++i) {
        GameObject& o = scene->CreateObject(sprites[i]);
        auto& s = o.AddComponent<SpriteRenderer>();
        s.sprite = sprites[i];
        s.billboard = true;
        s.size = 1.2f;
        o.GetTransform().SetPosition({-5.25f + 1.5f * i, 2.4f, 0});
    }
    const char* presets[] = {"confetti", "juice", "sparkles", "pillar"};
    for (int i = 0; i < 4; ++i) {
        GameObject& o = scene->CreateObject(presets[i]);
        auto& p = o.AddComponent<ParticleSystem>();
        p.preset = presets[i];
        p.colors = {{1, 0.3f, 0.4f, 1}, {1, 0.85f, 0.2f, 1}, {0.3f, 0.7f, 1, 1}};
        if (i == 1) p.colors = {{0.95f, 0.2f, 0.35f, 1}};
        if (i == 3) p.colors = {{1, 0.9f, 0.5f, 1}};
        p.lifetime = 2.0f;
        o.GetTransform().SetPosition({-4.5f + 3.0f * i, 0.3f, 4});
    }
    Start();
    Step(0.4f);
    CanvasDrawList ui;
    ui.canvasSize = {1080, 1920};
    UiQuad q;
    q.corners[0] = {-500, 700};
    q.corners[1] = {-200, 700};
    q.corners[2] = {-200, 900};
    q.corners[3] = {-500, 900};
    q.uv[0] = {0, 1};
    q.uv[1] = {1, 1};
    q.uv[2] = {1, 0};
    q.uv[3] = {0, 0};
    q.image = SpriteLibrary::Global().Get("cash");
    ui.quads.push_back(q);
    Image img = Shoot(540, 960, &ui);
    std::string err;
    const char* out = std::getenv("ORCHARD_DEMO_PNG");
    if (out) ASSERT_TRUE(PngFile::Write(out, img, &err)) << err;
}

}  // namespace
}  // namespace orchard::test
