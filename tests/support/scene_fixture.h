#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/scene.h"

namespace orchard::test {

// A small scene stepped with a fixed frame time.
class SceneFixture : public ::testing::Test {
protected:
    SceneFixture();
    // Runs the pending creation and start-up steps, as after loading a scene.
    void Start() { scene->RunPendingStartups(); }
    // Steps whole frames of _dt until _seconds of game time have passed.
    void Step(float _seconds, float _dt = 1.0f / 60.0f);
    void Frames(int _count, float _dt = 1.0f / 60.0f);

    std::unique_ptr<Scene> scene;
};

}  // namespace orchard::test
