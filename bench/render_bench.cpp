/*
 * Measures rendering stage by stage: gathering a scene into a RenderFrame, passing that frame to a
 * null backend, building primitive meshes, painting an icon, and drawing whole frames through
 * OpenGL. The frame benchmarks share one synthetic farm, and those that draw add a grid of UI
 * quads. Scenes, quads and renderers are set up before the timed loops, so only the stage in
 * question is counted.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/canvas_draw_list.h"
#include "platform/render/frame_builder.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/null_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitive_meshes.h"
#include "platform/render/sdf_painter.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/scene.h"
#include "platform/window/window.h"
#include "support/bench_display.h"

namespace {

using namespace orchard;

// A farm-sized scene: ground and water, _props composed trees and fruit,
// walkers made of several parts, a few pictures and two running effects.
void BuildFarm(Scene& _scene, int _props) {
    // Materials are registered under names that the mesh parts and renderers below refer to by
    // string, so a renamed entry must be changed in both places.
    auto& mats = _scene.System<MaterialLibrary>();
    mats.Add("grass", {0.44f, 0.75f, 0.29f, 1});
    mats.Add("water", {0.25f, 0.6f, 0.9f, 1});
    mats.Add("bark", {0.55f, 0.35f, 0.2f, 1});
    mats.Add("leaves", {0.25f, 0.65f, 0.3f, 1});
    mats.Add("fruit", {0.9f, 0.15f, 0.25f, 1});
    mats.Add("skin", {1.0f, 0.82f, 0.65f, 1});
    MeshDescription tree;
    tree.parts.resize(3);
    tree.parts[0].primitive = "cylinder";
    tree.parts[0].scale = {0.3f, 1.2f, 0.3f};
    tree.parts[0].position = {0, 0.6f, 0};
    tree.parts[0].material = "bark";
    tree.parts[1].primitive = "sphere";
    tree.parts[1].scale = {1.4f, 1.2f, 1.4f};
    tree.parts[1].position = {0, 1.7f, 0};
    tree.parts[1].material = "leaves";
    tree.parts[2].primitive = "sphere";
    tree.parts[2].scale = {0.3f, 0.3f, 0.3f};
    tree.parts[2].position = {0.5f, 1.5f, -0.5f};
    tree.parts[2].material = "fruit";
    _scene.System<MeshLibrary>().Add("tree", tree);

    GameObject& ground = _scene.CreateObject("Ground");
    ground.AddComponent<MeshRenderer>().mesh = "plane";
    ground.GetComponent<MeshRenderer>()->material = "grass";
    ground.GetTransform().SetLocalScale({6, 1, 8});
    GameObject& water = _scene.CreateObject("Water");
    water.AddComponent<MeshRenderer>().mesh = "plane";
    water.GetComponent<MeshRenderer>()->material = "water";
    water.GetComponent<MeshRenderer>()->castShadows = false;
    water.GetTransform().SetPosition({0, -0.3f, 0});
    water.GetTransform().SetLocalScale({30, 1, 30});
    for (int i = 0; i < _props; ++i) {
        GameObject& o = _scene.CreateObject("Prop");
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        // The props cycle through three meshes: 100 of them give 34 trees, 33 spheres and 33
        // rounded boxes.
        r.mesh = i % 3 == 0 ? "tree" : (i % 3 == 1 ? "sphere" : "roundedBox");
        r.material = "fruit";
        // Rows of 20, 2.5 apart. The integer division i / 20 happens before the cast and gives
        // whole rows: prop 45 is in column 5 of row 2, at x = -12.5, z = -20. More props lengthen
        // the grid along z without packing it tighter.
        o.GetTransform().SetPosition({float(i % 20) * 2.5f - 25.0f, 0.5f, float(i / 20) * 2.5f - 25.0f});
    }
    for (int i = 0; i < 12; ++i) {
        GameObject& w = _scene.CreateObject("Walker");
        w.GetTransform().SetPosition({float(i) - 6.0f, 0, 3});
        // Each string is both the object's name and its mesh. Four children for each of 12 walkers
        // add 48 mesh renderers below parent transforms.
        for (const char* part : {"capsule", "sphere", "box", "box"}) {
            GameObject& p = _scene.CreateObject(part, &w);
            MeshRenderer& r = p.AddComponent<MeshRenderer>();
            r.mesh = part;
            r.material = "skin";
            p.GetTransform().SetLocalScale({0.4f, 0.4f, 0.4f});
        }
    }
    for (int i = 0; i < 10; ++i) {
        GameObject& s = _scene.CreateObject("Icon");
        SpriteRenderer& sr = s.AddComponent<SpriteRenderer>();
        sr.sprite = i % 2 ? "lock" : "build";
        sr.billboard = true;
        s.GetTransform().SetPosition({float(i) * 2.0f - 10.0f, 2.5f, -2});
    }
    for (const char* preset : {"confetti", "sparkles"}) {
        GameObject& e = _scene.CreateObject(preset);
        ParticleSystem& p = e.AddComponent<ParticleSystem>();
        p.preset = preset;
        p.loop = true;
        p.count = 60;
    }
    GameObject& sun = _scene.CreateObject("Sun");
    sun.GetTransform().SetEuler({55, 30, 0});
    sun.AddComponent<Light>();
    GameObject& cam = _scene.CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 18, -16});
    cam.GetTransform().SetEuler({48, 0, 0});
    cam.AddComponent<Camera>();
    // Start-ups run first, then one step of a sixtieth of a second. BM_GatherFrame and
    // BM_NullRender never step the scene themselves, so what they gather is the state left here.
    _scene.RunPendingStartups();
    _scene.Frame(1.0f / 60.0f);
}

CanvasDrawList HudQuads(int _count) {
    CanvasDrawList ui;
    // Twice the 540 x 960 the frames are gathered at, so the aspect ratio is the same.
    ui.canvasSize = {1080, 1920};
    for (int i = 0; i < _count; ++i) {
        UiQuad q;
        // Rows of 20 going down from y = 800. Quads are 30 wide at a pitch of 40, leaving gaps of
        // 10: quad 25 starts at x = -200, y = 760.
        float x = float(i % 20) * 40.0f - 400.0f, y = 800.0f - float(i / 20) * 40.0f;
        // The corners go round the outline in order; swapping two neighbours would make the quad
        // cross itself.
        q.corners[0] = {x, y};
        q.corners[1] = {x + 30, y};
        q.corners[2] = {x + 30, y + 30};
        q.corners[3] = {x, y + 30};
        q.color = {1, 1, 1, 0.8f};
        ui.quads.push_back(q);
    }
    return ui;
}

void BM_GatherFrame(benchmark::State& _state) {
    Scene scene;
    BuildFarm(scene, int(_state.range(0)));
    RenderFrame frame;
    // The same frame object is refilled on each pass and the scene stands still, so every
    // iteration gathers the same farm.
    for (auto _ : _state) {
        FrameBuilder::Build(scene, {540, 960}, frame);
        benchmark::DoNotOptimize(frame.meshes.data());
    }
    _state.counters["meshes"] = double(frame.meshes.size());
}
BENCHMARK(BM_GatherFrame)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

void BM_NullRender(benchmark::State& _state) {
    Scene scene;
    BuildFarm(scene, 400);
    RenderFrame frame;
    // Gathered once, outside the loop, so the timing covers Render alone.
    FrameBuilder::Build(scene, {540, 960}, frame);
    CanvasDrawList ui = HudQuads(200);
    NullRenderer r;
    for (auto _ : _state) r.Render(frame, &ui);
    _state.counters["drawCalls"] = r.Stats().drawCalls;
}
BENCHMARK(BM_NullRender)->Unit(benchmark::kMicrosecond);

void BM_BuildPrimitive(benchmark::State& _state) {
    const std::string_view names[] = {"box", "roundedBox", "cylinder", "sphere", "capsule"};
    // The argument indexes the array directly, so the DenseRange bounds below must stay within its
    // five entries, 0 to 4.
    std::string_view name = names[_state.range(0)];
    for (auto _ : _state) benchmark::DoNotOptimize(PrimitiveMeshes::Build(name));
    _state.SetLabel(std::string(name));
}
BENCHMARK(BM_BuildPrimitive)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_PaintIcon(benchmark::State& _state) {
    for (auto _ : _state) {
        // Created inside the loop, so setting up the 256 x 256 painter is part of the measured
        // time. The star is filled after the disc in order to lie over it.
        SdfPainter p(256, 256);
        p.FillOutlined([](Vec2 _q) { return SdfPainter::Circle(_q, {0, 0}, 0.8f); }, {1, 0.8f, 0.2f, 1}, {0, 0, 0, 1}, 0.06f);
        p.Fill([](Vec2 _q) { return SdfPainter::Star(_q, {0, 0}, 0.6f, 0.25f, 5); }, {1, 1, 1, 1});
        benchmark::DoNotOptimize(p.Finish());
    }
}
BENCHMARK(BM_PaintIcon)->Unit(benchmark::kMillisecond);

// The OpenGL backend, on whatever GL the display offers (Mesa's llvmpipe
// under Xvfb: software). Args: props, multisampling, shadow map size.
void BM_GlRenderFarm(benchmark::State& _state) {
    // Kept across calls, since the library may enter this function several times for each argument
    // set. A stored error also prevents another attempt at opening a window, which is why a
    // failure without a message is given one below.
    static std::unique_ptr<Window> window;
    static std::string error;
    if (!window && error.empty() && bench::EnsureDisplay(&error)) {
        WindowOptions o;
        // The window only supplies the GL context: drawing goes offscreen, with the multisampling
        // passed to RenderOffscreen.
        o.hidden = true;
        o.width = 64;
        o.height = 64;
        o.samples = 0;
        o.vsync = false;
        window = Window::Open(o, &error);
        if (!window && error.empty()) error = "no window";
    }
    if (!window) {
        _state.SkipWithError(("needs a display: " + error).c_str());
        return;
    }
    GlRenderer::Options ro;
    ro.shadowMapSize = int(_state.range(2));
    std::string err;
    // Needs the window's context, so it comes after the window. It is local, so each call starts
    // with a new renderer built for its own shadow map size.
    std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(ro, &err);
    if (!renderer) {
        _state.SkipWithError(err.c_str());
        return;
    }
    Scene scene;
    BuildFarm(scene, int(_state.range(0)));
    RenderFrame frame;
    CanvasDrawList ui = HudQuads(200);
    FrameBuilder::Build(scene, {540, 960}, frame);
    // One untimed frame takes the first-use costs, and Finish keeps its work from spilling into
    // the first measured iteration.
    renderer->RenderOffscreen(frame, &ui, int(_state.range(1)));
    renderer->Finish();
    for (auto _ : _state) {
        scene.Frame(1.0f / 60.0f);
        FrameBuilder::Build(scene, {540, 960}, frame);
        renderer->RenderOffscreen(frame, &ui, int(_state.range(1)));
        // Waits for the drawing to complete; without it the loop could time little more than the
        // submission of commands.
        renderer->Finish();
    }
    _state.counters["drawCalls"] = renderer->Stats().drawCalls;
    _state.counters["triangles"] = renderer->Stats().triangles;
    _state.SetLabel(window->GlDescription());
}
// The argument sets vary one value at a time around 400 props, no multisampling and a 2048 shadow
// map. Real time is used because a software driver may draw on other threads, which the main
// thread's CPU time would miss.
BENCHMARK(BM_GlRenderFarm)
    ->Args({100, 0, 2048})
    ->Args({400, 0, 2048})
    ->Args({400, 4, 2048})
    ->Args({400, 0, 1024})
    ->Args({400, 0, 0})
    ->Args({1600, 0, 2048})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
