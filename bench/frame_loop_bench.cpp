/*
 * Times whole scene frames at 100, 1000 and 5000 spinning objects, each with an empty child, so
 * the scene holds twice as many objects as the argument says.
 */
#include <benchmark/benchmark.h>

#include "platform/scene/behaviour.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"

namespace {

using namespace orchard;

// A behaviour with a per-frame hook, a timer and a tween now and then: the
// shape of most game behaviours.
class Spinner : public Behaviour {
public:
    void Update(float _dt) override {
        timer -= 60.0f * _dt;
        // The timer counts sixtieths of a second, so a reset to 30 gives a tween every half
        // second.
        if (timer <= 0.0f) {
            timer = 30.0f;
            Tweens().Scale(GetTransform(), GetTransform().LocalScale().x > 1.0f ? 1.0f : 1.2f, 0.25f);
        }
        GetTransform().SetLocalRotation(GetTransform().LocalRotation() * Quat::AngleAxis(90.0f * _dt, Vec3::Up()));
    }
    float timer = 0.0f;
};

void BM_FrameLoop(benchmark::State& _state) {
    Scene scene;
    for (int i = 0; i < _state.range(0); ++i) {
        GameObject& o = scene.CreateObject("Spinner");
        o.GetTransform().SetPosition({float(i % 50), 0, float(i / 50)});
        // Staggered starts spread the tweens: with 1000 spinners about 33 begin per frame, not all
        // at once.
        o.AddComponent<Spinner>().timer = float(i % 30);
        scene.CreateObject("Child", &o);
    }
    scene.RunPendingStartups();
    for (auto _ : _state) scene.Frame(1.0f / 60.0f);
    _state.SetItemsProcessed(_state.iterations() * _state.range(0));
}
BENCHMARK(BM_FrameLoop)->Arg(100)->Arg(1000)->Arg(5000);

}  // namespace
