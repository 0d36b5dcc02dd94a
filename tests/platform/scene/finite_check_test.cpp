/*
 * Builds a fresh three-object scene for each case, spoils the placement of the child Cart, and
 * checks how FirstNonFiniteTransform describes it, or that it returns an empty string when all is
 * finite.
 */
#include "platform/scene/finite_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {
namespace {

TEST(FiniteCheckTest, NamesTheFirstObjectWhosePlacementIsNotANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so nan and inf are handed
        // in as arguments.
        void (*spoil)(Transform&, float, float);
        const char* told;  // the start of the description; empty: all finite
    };
    const Case cases[] = {
        {"all finite", [](Transform&, float, float) {}, ""},
        {"a position", [](Transform& _t, float _nan, float) { _t.SetLocalPosition({1, _nan, 0}); }, "Farm/Cart: position (1, nan, 0)"},
        {"a scale", [](Transform& _t, float, float _inf) { _t.SetLocalScale({_inf, 1, 1}); }, "Farm/Cart: position (0, 0, 0), rotation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        GameObject& farm = scene.CreateObject("Farm");
        GameObject& cart = scene.CreateObject("Cart");
        cart.SetParent(&farm);
        scene.CreateObject("Barn");
        c.spoil(cart.GetTransform(), nan, inf);
        const std::string found = FirstNonFiniteTransform(scene);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. An empty told matches any text, hence the next check.
        EXPECT_EQ(found.rfind(c.told, 0), 0u) << found;
        EXPECT_EQ(found.empty(), std::string(c.told).empty());
    }
}

}  // namespace
}  // namespace orchard
