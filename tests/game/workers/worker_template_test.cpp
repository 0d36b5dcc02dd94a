/*
 * Loads the built-in scene and checks that its worker template is complete: script settings, stack
 * anchor, body parts and the clips its animator's controller must offer. It then instantiates the
 * template and checks that the copy is wired up before any frame runs, and that the scene holds an
 * integration handler with ID 0. Pointers are asserted before use, so a missing piece ends the
 * test there.
 */
#include <gtest/gtest.h>

#include "game/reporting/integration_handler.h"
#include "game/workers/worker_script.h"
#include "platform/animation/animation_library.h"
#include "platform/animation/animator.h"
#include "platform/data/scene_loader.h"
#include "platform/navigation/nav_agent.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// Registers the component types (the fixture does it once per process).
class WorkerTemplateTest : public SceneFixture {};

TEST_F(WorkerTemplateTest, BuiltinSceneHoldsAWorkerTemplateThatCarriesAndAnimates) {
    SceneLoadResult r = LoadBuiltinScene();
    // The message reads faults[0] only when there is one, so a failed load without faults still
    // reports cleanly.
    ASSERT_TRUE(r.Ok()) << (r.faults.empty() ? "" : r.faults[0].message);
    Scene& s = *r.scene;

    GameObject* tmpl = s.FindTemplate("Worker");
    ASSERT_NE(tmpl, nullptr);
    WorkerScript* ws = tmpl->GetComponent<WorkerScript>();
    ASSERT_NE(ws, nullptr);
    EXPECT_GT(ws->offsetY, 0.0f);
    EXPECT_FLOAT_EQ(ws->maxWorkTimer, 60.0f);  // one hand-over a second
    ASSERT_TRUE(ws->itemPlace);
    EXPECT_EQ(ws->itemPlace->Name(), "ItemPlace");
    EXPECT_LT(ws->itemPlace->GetTransform().LocalPosition().z, 0.0f);  // on its back
    for (const char* part : {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"})
        EXPECT_NE(tmpl->FindChild(part), nullptr) << part;

    const Animator* anim = tmpl->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    const AnimationController* controller = s.System<AnimationLibrary>().Find(anim->controller);
    ASSERT_NE(controller, nullptr) << anim->controller;
    for (const char* clip : {"Run", "RunHold", "Idle", "idle_hold"}) {
        bool found = false;
        for (const AnimationClip& c : controller->clips) found = found || c.name == clip;
        EXPECT_TRUE(found) << clip;
    }

    // A hired copy: levels set in the frame it is made; the anchor is its own.
    GameObject& copy = s.Instantiate(*tmpl, Vec3{2, 0, 0}, Quat::Identity());
    WorkerScript& w = *copy.GetComponent<WorkerScript>();
    // No frame has run since Instantiate, so ai, itemPlace and anim must all be set by now.
    w.SetLevel(1, 1);
    ASSERT_TRUE(w.ai);
    EXPECT_FLOAT_EQ(w.ai->Speed(), 6.0f);
    EXPECT_EQ(w.capacity, 2);
    ASSERT_TRUE(w.itemPlace);
    // An anchor still pointing into the template would have tmpl as its parent, not copy.
    EXPECT_EQ(w.itemPlace->Parent(), &copy);
    EXPECT_EQ(w.anim.Get(), copy.GetComponent<Animator>());

    GameObject* handler = s.FindByName("IntegrationHandler");
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->GetComponent<IntegrationHandler>(), nullptr);
    EXPECT_EQ(handler->GetComponent<IntegrationHandler>()->ID, 0);
}

}  // namespace
}  // namespace orchard::test
