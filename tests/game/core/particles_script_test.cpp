/*
 * Checks that an effect object removes itself, children included, once its delay has run from its
 * own start-up.
 */
#include <gtest/gtest.h>

#include "game/core/particles_script.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

class ParticlesScriptTest : public SceneFixture {};

TEST_F(ParticlesScriptTest, EffectIsGoneItsDelayAfterStartUp) {
    GameObject& effect = scene->CreateObject("Burst");
    scene->CreateObject("Spark", &effect);
    effect.AddComponent<ParticlesScript>().delay = 2.0f;
    // Ref turns false when its object is removed, so it can be asked afterwards where a plain
    // reference would dangle.
    Ref<GameObject> ref(effect);
    Ref<GameObject> child(*effect.Child(0));
    Start();
    Step(1.95f);
    EXPECT_TRUE(ref);
    Step(0.05f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(child);  // the whole effect object goes
}

TEST_F(ParticlesScriptTest, ACopyOfATemplateCountsFromItsOwnStartUp) {
    GameObject& effectTemplate = scene->CreateTemplate("Burst");
    effectTemplate.AddComponent<ParticlesScript>().delay = 0.5f;
    Start();
    // Twice the delay passes before the copy is made, so a count begun at scene start would
    // already have run out.
    Step(1.0f);
    Ref<GameObject> copy(scene->Instantiate(effectTemplate, Vec3{1, 0, 1}, Quat::Identity()));
    Step(0.45f);
    EXPECT_TRUE(copy);
    Step(0.1f);
    EXPECT_FALSE(copy);
    EXPECT_NE(scene->FindTemplate("Burst"), nullptr);  // the template itself stays
}

}  // namespace
}  // namespace orchard::test
