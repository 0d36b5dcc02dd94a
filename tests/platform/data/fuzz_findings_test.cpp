// Scenes that the fuzzing of the scene loader (or its review) turned up: each
// loads and runs without a sanitizer report, and what the faulty version got
// wrong is checked here in plain builds too.
#include <gtest/gtest.h>

#include "data_test_components.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/scene_loader.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/navigation/navigation_world.h"

namespace orchard::test {
namespace {

TEST(FuzzFindingsTest, AGroundTooLargeForTheTileGridBuildsNoMeshInsteadOfOneWrongTile) {
    RegisterDataTestComponents();
    // 1e30 units across: the tile count once went through a float to int
    // conversion out of range (undefined; one tile in practice).
    for (const char* scale : {"[1e30, 1, 1e30]", "[1e30, 1, 1]", "[1, 1, 1e30]"}) {
        SCOPED_TRACE(scale);
        SceneLoadResult r = LoadScene(std::string(R"({ "objects": [ { "name": "Ground", "scale": )") + scale + R"(,
          "components": [ { "type": "BoxCollider", "size": [70, 1, 70] }, { "type": "NavSource" }, { "type": "NavMeshSurface" } ] } ] })",
                                      "ground.json");
        ASSERT_TRUE(r.Ok()) << r.faults[0].Text();
        NavMeshSurface* surface = r.scene->FindObjectOfType<NavMeshSurface>();
        ASSERT_NE(surface, nullptr);
        EXPECT_FALSE(surface->BuildNavMesh());
        EXPECT_FALSE(r.scene->System<NavigationWorld>().HasMesh());
        r.scene->Frame(1.0f / 60.0f);
    }
    SceneLoadResult fits = LoadScene(R"({ "objects": [ { "name": "Ground",
      "components": [ { "type": "BoxCollider", "size": [70, 1, 70] }, { "type": "NavSource" }, { "type": "NavMeshSurface" } ] } ] })",
                                     "ground.json");
    ASSERT_TRUE(fits.Ok());
    EXPECT_TRUE(fits.scene->FindObjectOfType<NavMeshSurface>()->BuildNavMesh());
}

// The built-in scene with the number of _field in the first component of _type set to _value.
std::string FarmWith(const std::string& _type, const std::string& _field, const std::string& _value) {
    std::string text(BuiltinSceneText());
    size_t at = text.find("\"type\": \"" + _type + "\",");
    if (at != std::string::npos) at = text.find("\"" + _field + "\": ", at);
    if (at == std::string::npos) return {};
    at += _field.size() + 4;
    return text.replace(at, text.find_first_of(",\n}", at) - at, _value);
}

TEST(FuzzFindingsTest, NumbersThatWouldOverflowOrWedgeTheRunningGameAreFaultsOfTheFile) {
    RegisterDataTestComponents();
    // Levels: once loaded, 2147483647 overflowed the capacities computed from it (50 + 25 * level).
    struct Case {
        const char* type;
        const char* field;
        const char* value;
        const char* message;
    };
    const Case kCases[] = {
        {"StickmanController", "containerLevel", "2147483647",
         "StickmanController.containerLevel 2147483647 is out of range (expected a whole number from 0 to 2)"},
        {"StickmanController", "manipLevel", "3", "StickmanController.manipLevel 3 is out of range (expected a whole number from 0 to 2)"},
        {"StickmanController", "speedLevel", "-1", "StickmanController.speedLevel -1 is out of range"},
        {"UpgradeHandler", "capacityLevel", "2147483647", "UpgradeHandler.capacityLevel 2147483647 is out of range"},
        // The wallet and the level number only grow while the game runs: a start at the top of an int overflowed.
        {"StickmanController", "coins", "2147483647",
         "StickmanController.coins 2147483647 is out of range (expected a whole number from 0 to 1000000000)"},
        {"IntegrationHandler", "ID", "2147483647", "IntegrationHandler.ID 2147483647 is out of range"},
        // A visitor pays one cash object per unit of the price: billions of objects.
        {"SmoothieScript", "price", "2147483647", "SmoothieScript.price 2147483647 is out of range (expected a whole number from 0 to 1000)"},
        // A burst of 2147483647 particles, emitted over half a second, filled the memory until the process was killed.
        {"ParticleSystem", "count", "2147483647", "ParticleSystem.count 2147483647 is out of range (expected a whole number from 0 to 10000)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.field);
        std::string text = FarmWith(c.type, c.field, c.value);
        ASSERT_FALSE(text.empty());
        SceneLoadResult r = LoadScene(text, "farm.json");
        ASSERT_EQ(r.faults.size(), 1u) << (r.faults.empty() ? "" : r.faults[0].Text());
        EXPECT_EQ(r.faults[0].message.rfind(c.message, 0), 0u) << r.faults[0].Text();
    }
    SceneLoadResult top = LoadScene(FarmWith("StickmanController", "containerLevel", "2"), "farm.json");
    EXPECT_TRUE(top.Ok()) << "the top level itself is a sound start";
}

}  // namespace
}  // namespace orchard::test
