/*
 * Measures the CPU cost of the screen UI: building the quad list of a HUD, and handling a press
 * and release. Both benchmarks fill a new scene through BuildUi, take its ScreenUi system and set
 * a 1080 by 1920 screen before the timed loop. The benchmark's argument is the number of panels
 * and, for the draw list, also of world labels.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/input/input_event.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen_ui.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"

namespace orchard {
namespace {

// A HUD of _panels panels, each with a rounded background, an icon and two
// labels, plus _worldLabels price labels in the world.
void BuildUi(Scene& _scene, int _panels, int _worldLabels) {
    GameObject& canvas = _scene.CreateObject("MainUI");
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < _panels; ++i) {
        GameObject& panel = _scene.CreateObject("Panel" + std::to_string(i), &canvas);
        auto& rt = panel.AddComponent<RectTransform>();
        rt.size = {300, 120};
        // Three columns and seven rows, so anchors repeat only after 21 panels: panel 4 gets x 0.5
        // and y 4/6.
        rt.anchor = {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i % 7) / 6.0f};
        panel.AddComponent<CanvasGroup>().alpha = 0.9f;
        panel.AddComponent<UiImage>().cornerRadius = 30;
        GameObject& icon = _scene.CreateObject("Icon", &panel);
        icon.AddComponent<RectTransform>().size = {80, 80};
        icon.AddComponent<UiImage>().sprite = "smoothie";
        for (int k = 0; k < 2; ++k) {
            GameObject& label = _scene.CreateObject("Label", &panel);
            label.AddComponent<RectTransform>().size = {200, 60};
            // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "$" + s.
            std::string text = k ? "$" : "";
            // Panel 2 gets the labels "14/50" and "$750", so the texts differ from panel to panel.
            text += k ? std::to_string(250 * (i + 1)) : std::to_string(i * 7) + "/50";
            label.AddComponent<Text>().text = text;
        }
    }
    GameObject& cam = _scene.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 20, -20});
    cam.GetTransform().SetEuler({45, 0, 0});
    cam.AddComponent<Camera>();
    for (int i = 0; i < _worldLabels; ++i) {
        GameObject& o = _scene.CreateObject("Price");
        // Rows of ten, 4 units apart: label 13 stands at x -8, z 4.
        o.GetTransform().SetPosition({static_cast<float>(i % 10) * 4 - 20, 0.5f, static_cast<float>(i / 10) * 4});
        o.AddComponent<Text>().text = std::to_string(100 + i) + "$";
    }
    // Neither benchmark runs a frame, so the start-up steps have to be run here, once all objects
    // exist.
    _scene.RunPendingStartups();
}

void BM_ScreenUiDrawList(benchmark::State& _state) {
    Scene scene;
    BuildUi(scene, static_cast<int>(_state.range(0)), static_cast<int>(_state.range(0)));
    ScreenUi& ui = scene.System<ScreenUi>();
    ui.SetScreenSize({1080, 1920});
    CanvasDrawList list;
    ui.BuildDrawList(list);  // glyphs are baked on first use, outside the timing
    for (auto _ : _state) {
        ui.BuildDrawList(list);
        benchmark::DoNotOptimize(list.quads.data());
    }
    // Read after the loop, so this is the size of the last list built, to set against the time.
    _state.counters["quads"] = static_cast<double>(list.quads.size());
}
BENCHMARK(BM_ScreenUiDrawList)->Arg(10)->Arg(40);

void BM_ScreenUiTouch(benchmark::State& _state) {
    Scene scene;
    // No world labels here: only the panels are present.
    BuildUi(scene, static_cast<int>(_state.range(0)), 0);
    ScreenUi& ui = scene.System<ScreenUi>();
    ui.SetScreenSize({1080, 1920});
    for (auto _ : _state) {
        // Down and up at one point make a full tap, so no iteration leaves the pointer pressed for
        // the next.
        ui.HandleInput(InputEvent::PointerDown({540, 1500}));
        ui.HandleInput(InputEvent::PointerUp({540, 1500}));
    }
}
BENCHMARK(BM_ScreenUiTouch)->Arg(40);

}  // namespace
}  // namespace orchard
