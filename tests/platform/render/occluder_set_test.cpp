#include <gtest/gtest.h>

#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/occluder_set.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// A 2 x 4 x 2 wall at the origin, looked through along +z from z = -10.
class OccluderSetTest : public SceneFixture {
protected:
    OccluderSetTest() {
        wall = &scene->CreateObject("Wall");
        wall->GetTransform().SetLocalScale({2, 4, 2});
        renderer = &wall->AddComponent<MeshRenderer>();
        renderer->mesh = "box";
        Start();
    }
    bool Blocks(Vec3 _to, const GameObject* _ignore = nullptr, float _margin = 0.05f) {
        OccluderSet set;
        set.Gather(*scene);
        return set.Blocks(kEye, _to, _ignore, _margin);
    }
    static constexpr Vec3 kEye{0, 1, -10};
    GameObject* wall = nullptr;
    MeshRenderer* renderer = nullptr;
};

TEST_F(OccluderSetTest, APointBehindTheWallIsHiddenAndOnesBesideOrInFrontAreNot) {
    struct Case {
        const char* name;
        Vec3 to;
        bool blocked;
    } cases[] = {
        {"straight behind", {0, 1, 5}, true},
        {"behind, near its top edge", {0, 1.9f, 1.5f}, true},
        {"behind, past its side", {3, 1, 5}, false},
        {"behind, above it", {0, 4, 5}, false},
        {"in front of it", {0, 1, -2}, false},
        {"at its front face", {0, 1, -1}, false},  // the point's own surface
    };
    for (const Case& c : cases) EXPECT_EQ(Blocks(c.to), c.blocked) << c.name;
}

TEST_F(OccluderSetTest, TheWallFollowsItsTransformAndRotation) {
    wall->GetTransform().SetPosition({6, 0, 0});
    EXPECT_FALSE(Blocks({0, 1, 5})) << "moved aside";
    EXPECT_TRUE(Blocks({12, 1, 10})) << "the ray to a point beyond it crosses it";
    wall->GetTransform().SetPosition({0, 0, 0});
    wall->GetTransform().SetLocalScale({8, 4, 0.2f});
    EXPECT_TRUE(Blocks({3.5f, 1, 5})) << "a wide, thin wall";
    wall->GetTransform().SetLocalEuler({0, 90, 0});
    EXPECT_FALSE(Blocks({3.5f, 1, 5})) << "turned edge-on it is thin across";
}

TEST_F(OccluderSetTest, WhatIsNotDrawnSolidHidesNothing) {
    const Vec3 behind{0, 1, 5};
    ASSERT_TRUE(Blocks(behind));
    renderer->SetColor({1, 1, 1, 0.5f});
    EXPECT_FALSE(Blocks(behind)) << "see-through";
    renderer->ClearColor();
    scene->System<MaterialLibrary>().Add("glass", Color{0.8f, 0.9f, 1.0f, 0.4f});
    renderer->material = "glass";
    EXPECT_FALSE(Blocks(behind)) << "a see-through shared material";
    renderer->material = "";
    renderer->SetEnabled(false);
    EXPECT_FALSE(Blocks(behind)) << "switched off";
    renderer->SetEnabled(true);
    wall->GetTransform().SetLocalScale({0, 0, 0});
    EXPECT_FALSE(Blocks(behind)) << "shrunk to nothing";
    wall->GetTransform().SetLocalScale({2, 4, 2});
    wall->SetActive(false);
    EXPECT_FALSE(Blocks(behind)) << "inactive";
    wall->SetActive(true);
    EXPECT_TRUE(Blocks(behind));
}

TEST_F(OccluderSetTest, TheIgnoredObjectAndItsPartsHideNothingOthersStill) {
    GameObject& part = scene->CreateObject("Part", wall);
    part.GetTransform().SetLocalPosition({0, 0, 1});
    part.AddComponent<MeshRenderer>().mesh = "sphere";
    GameObject& other = scene->CreateObject("Other");
    other.GetTransform().SetPosition({0, 1, 3});
    other.AddComponent<MeshRenderer>().mesh = "box";
    Start();
    EXPECT_TRUE(Blocks({0, 1, 5}, wall)) << "the other box still stands in the way";
    other.SetActive(false);
    EXPECT_FALSE(Blocks({0, 1, 5}, wall)) << "the wall and its part are the label's own";
    EXPECT_TRUE(Blocks({0, 1, 5}, &part)) << "ignoring a part leaves its parent";
}

TEST_F(OccluderSetTest, AHitWithinTheMarginOfTheEndDoesNotCount) {
    // A point 0.3 inside the wall's front face (z = -1), as the lower edge of
    // a label dips into the ground.
    const Vec3 dipped{0, 1, -0.7f};
    EXPECT_TRUE(Blocks(dipped, nullptr, 0.05f));
    EXPECT_FALSE(Blocks(dipped, nullptr, 0.5f)) << "the face lies within 0.5 of the end";
}

}  // namespace
}  // namespace orchard::test
