/*
 * Casts rays into a small row of boxes above a ground plane and checks what they hit first, how
 * far away, and under which layer mask. A table covers single rays in the unchanged scene; the
 * tests after it move, relayer or switch objects and cast again, mostly without a frame between,
 * since a ray must see the scene as it is now. The last test builds its own scenes and compares a
 * fall with rays cast during the step to one without.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// Ground on "Location" at y 0; along +z at height 1: a crate on "Default" at
// z 3, a trigger and a switched-off box on "Location" further on, a wall on
// "Location" at z 12.
class RaycastScene : public SceneFixture {
public:
    // A layer's place in this list is its bit in a mask, so "Location" is 1 and "Player" 3, the
    // numbers the tests pass to SetLayer. The frames run after Start, so each test begins with a
    // world that has already been running.
    void SetUp() override {
        scene->MutableSettings().layers = {"Default", "Location", "Water", "Player"};
        GameObject& ground = scene->CreateObject("Ground");
        ground.SetLayer(1);
        ground.AddComponent<PlaneCollider>().size = {100, 0, 100};
        Box("Crate", 0, {0, 1, 3});
        Box("Sensor", 1, {0, 1, 6}).SetTrigger(true);
        Box("Off", 1, {0, 1, 9}).SetEnabled(false);
        Box("Wall", 1, {0, 1, 12});
        Start();
        Frames(2);
    }
    // The size stays at its default; the expected distances count on faces half a unit from the
    // centre, as 2.5 to the crate at z 3.
    BoxCollider& Box(const char* _name, int _layer, Vec3 _at) {
        GameObject& o = scene->CreateObject(_name);
        o.SetLayer(_layer);
        o.GetTransform().SetPosition(_at);
        return o.AddComponent<BoxCollider>();
    }
    PhysicsWorld& World() { return scene->System<PhysicsWorld>(); }
};

// One ray and its expected first hit. With hit null the test returns early, so distance and normal
// are not looked at.
struct RayCase {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    std::vector<const char*> layers;  // empty: every layer
    const char* hit;                  // nullptr: nothing
    float distance;
    Vec3 normal;
};

class RaycastTable : public RaycastScene, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastTable, FirstHitOnTheMaskedLayers) {
    const RayCase& c = GetParam();
    LayerMask mask = LayerMask::All();
    // An empty list keeps the mask of all layers. Otherwise the bits start at 0 and each name adds
    // its own; an unknown name adds none, so {"Nope"} leaves an empty mask and the ray must miss.
    if (!c.layers.empty()) {
        mask.bits = 0;
        for (const char* name : c.layers) mask.bits |= World().Mask({name}).bits;
    }
    std::optional<RaycastHit> hit = World().Raycast(c.origin, c.direction, c.maxDistance, mask);
    if (!c.hit) {
        // The message is evaluated only when the check fails, and then hit holds a value, so
        // reading it is valid.
        EXPECT_FALSE(hit.has_value()) << "hit " << hit->collider->Owner().Name();
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Owner().Name(), c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // Distance counts in units, not in lengths of the given direction: {0, -7, 0} from y 2 must
    // report 2 and a point at y 0.
    EXPECT_TRUE(Distance(hit->point, c.origin + c.direction.Normalized() * c.distance) < 1e-3f);
    // For unit vectors a dot product of 1 means the same direction.
    EXPECT_NEAR(Dot(hit->normal, c.normal), 1.0f, 1e-3f);
}

const Vec3 kProbe = Vec3{0, -3, 2}.Normalized();  // the player's ground probe: 3 down for 2 ahead

// Some rows sit near a limit: TooShort ends at 2.4, just before the crate's face at 2.5.
// GroundProbe drops 3 / sqrt(13) per unit, so from height 1 it meets the ground after sqrt(13) /
// 3, about 1.2. GroundProbeOverTheEdge starts at y -2, already below the plane, and goes down.
INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastTable,
    ::testing::Values(
        RayCase{"DownOntoTheGround", {5, 2, 0}, {0, -1, 0}, 5, {"Location"}, "Ground", 2, {0, 1, 0}},
        RayCase{"AlongTheRowHitsTheCrateFirst", {0, 1, 0}, {0, 0, 1}, 20, {}, "Crate", 2.5f, {0, 0, -1}},
        RayCase{"LocationOnlySkipsCrateTriggerAndSwitchedOffBox", {0, 1, 0}, {0, 0, 1}, 20, {"Location"}, "Wall",
                11.5f, {0, 0, -1}},
        RayCase{"DefaultOnlyMissesTheGround", {5, 2, 0}, {0, -1, 0}, 5, {"Default"}, nullptr, 0, {}},
        RayCase{"TooShort", {0, 1, 0}, {0, 0, 1}, 2.4f, {}, nullptr, 0, {}},
        RayCase{"UnnormalisedDirection", {5, 2, 0}, {0, -7, 0}, 5, {"Location"}, "Ground", 2, {0, 1, 0}},
        // One unit up and one ahead of a player at the origin: the ground 1 2/3 ahead.
        RayCase{"GroundProbe", {0, 1, -4}, kProbe, 5, {"Location"}, "Ground", std::sqrt(13.0f) / 3.0f, {0, 1, 0}},
        RayCase{"GroundProbeOverTheEdge", {0, -2, 0}, kProbe, 5, {"Location"}, nullptr, 0, {}},
        RayCase{"UnknownLayerNameMasksNothing", {5, 2, 0}, {0, -1, 0}, 5, {"Nope"}, nullptr, 0, {}}),
    [](const auto& _info) { return std::string(_info.param.name); });

using RaycastRules = RaycastScene;

TEST_F(RaycastRules, MaskOfNamesHasTheirBits) {
    EXPECT_EQ(World().Mask({"Location"}), LayerMask::Only(1));
    EXPECT_EQ(World().Mask({"Location", "Player", "Nope"}).bits, (1u << 1) | (1u << 3));
    EXPECT_EQ(World().Mask({}).bits, 0u);
}

TEST_F(RaycastRules, ZeroDirectionOrLengthHitsNothing) {
    // From this origin the table's ray hits the ground at 2, so only the zero can make these miss.
    EXPECT_FALSE(World().Raycast({5, 2, 0}, {0, 0, 0}, 5));
    EXPECT_FALSE(World().Raycast({5, 2, 0}, {0, -1, 0}, 0));
}

// A ray sees colliders as the game left them this frame, before any step.
TEST_F(RaycastRules, SeesChangesMadeSinceTheLastStep) {
    BoxCollider& fresh = Box("Fresh", 0, {0, 1, 1});
    auto hit = World().Raycast({0, 1, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &fresh);
    // Lifted out of the row, it leaves the crate as the nearest again.
    fresh.Owner().GetTransform().SetPosition({0, 5, 1});
    hit = World().Raycast({0, 1, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Owner().Name(), "Crate");
    // On "Location" the crate now comes before the wall, which that mask found first until now.
    scene->FindByName("Crate")->SetLayer(1);
    EXPECT_EQ(World().Raycast({0, 1, 0}, {0, 0, 1}, 20, World().Mask({"Location"}))->collider->Owner().Name(), "Crate");
    // With the crate gone the wall is next: the trigger and the switched-off box between them
    // don't count.
    scene->FindByName("Crate")->SetActive(false);
    EXPECT_EQ(World().Raycast({0, 1, 0}, {0, 0, 1}, 20)->collider->Owner().Name(), "Wall");
}

// A body's colliders may lie on different layers; the mask looks at each.
TEST_F(RaycastRules, EachColliderOfABodyKeepsItsLayer) {
    GameObject& cart = scene->CreateObject("Cart");
    cart.GetTransform().SetPosition({-10, 1, 0});
    cart.AddComponent<Rigidbody>().SetKinematic(true);
    GameObject& front = scene->CreateObject("Front", &cart);
    front.GetTransform().SetLocalPosition({0, 0, 1});
    front.AddComponent<BoxCollider>();
    GameObject& back = scene->CreateObject("Back", &cart);
    back.SetLayer(3);
    back.GetTransform().SetLocalPosition({0, 0, 3});
    back.AddComponent<BoxCollider>();
    Frames(1);
    auto all = World().Raycast({-10, 1, -2}, {0, 0, 1}, 10);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->collider->Owner().Name(), "Front");
    // Front is nearer but on "Default", so the ray must pass it and reach the Back of the same
    // body: its face is at z 2.5, which is 4.5 from the start at -2.
    auto player = World().Raycast({-10, 1, -2}, {0, 0, 1}, 10, World().Mask({"Player"}));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->collider->Owner().Name(), "Back");
    EXPECT_NEAR(player->distance, 4.5f, 1e-3f);
}

// A ray against some layers brings up to date what it can hit there (moved
// bodies, a trigger become solid), whatever happened on the other layers.
TEST_F(RaycastRules, MaskedRaySeesChangesOnItsLayers) {
    // The layer is set on the child with the collider, not on the body's own object. The return
    // type is spelled out because plain deduction would drop the reference.
    auto cart = [&](const char* _name, int _layer, Vec3 _at) -> GameObject& {
        GameObject& o = scene->CreateObject(_name);
        o.GetTransform().SetPosition(_at);
        o.AddComponent<Rigidbody>().SetKinematic(true);
        GameObject& part = scene->CreateObject("Part", &o);
        part.SetLayer(_layer);
        part.AddComponent<BoxCollider>();
        return o;
    };
    GameObject& onGround = cart("GroundCart", 1, {-20, 1, 0});
    GameObject& onDefault = cart("DefaultCart", 0, {-30, 1, 0});
    Frames(1);
    const LayerMask location = World().Mask({"Location"});
    // This move is still pending when the "Location" ray runs first; that ray must not use it up,
    // or the "Default" ray after it would miss the cart.
    onDefault.GetTransform().SetPosition({0, 1, 1});
    auto first = [&](LayerMask _mask) {
        auto hit = World().Raycast({0, 1, 0}, {0, 0, 1}, 20, _mask);
        // Distance in rounded tenths, so name and distance compare as one string: 11.5 to the wall
        // reads "Wall@115".
        return hit ? hit->collider->Owner().Name() + "@" + std::to_string(std::lround(hit->distance * 10.0f)) : "none";
    };
    EXPECT_EQ(first(location), "Wall@115");
    EXPECT_EQ(first(World().Mask({"Default"})), "Part@5");
    onGround.GetTransform().SetPosition({0, 1, 2});
    EXPECT_EQ(first(location), "Part@15");
    onGround.GetTransform().SetPosition({-20, 1, 0});
    scene->FindByName("Sensor")->GetComponent<BoxCollider>()->SetTrigger(false);
    EXPECT_EQ(first(location), "Sensor@55");
    // A frame must not change the answers, nor put the moved cart back where it was.
    Frames(1);
    EXPECT_EQ(first(location), "Sensor@55");
    EXPECT_EQ(first(World().Mask({"Default"})), "Part@5");
    EXPECT_TRUE(Distance(onDefault.GetTransform().Position(), {0, 1, 1}) < 1e-4f);
}

TEST_F(RaycastRules, StartingInsideAColliderDoesNotHitIt) {
    // The start is the crate's centre, so the ray leaves through its far face without reporting
    // it.
    auto hit = World().Raycast({0, 1, 3}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Owner().Name(), "Wall");
}

}  // namespace
}  // namespace orchard::test

namespace orchard::test {
namespace {

// A ray cast from inside a notice (here, every step while a crate carried by
// a moving parent falls through a sensor) must not disturb the simulation:
// the crate falls as it would without it.
TEST(RaycastInNotices, DoNotDisturbTheStep) {
    struct Prober : Component {
        void OnTriggerStay(Collider&, float) override {
            ++probes;
            // The ray's result is ignored; the call itself, in the middle of a step, is what is
            // tested.
            GetScene().System<PhysicsWorld>().Raycast({50, 1, 0}, {0, -1, 0}, 5);
        }
        int probes = 0;
    };
    auto fall = [](bool _probe) {
        Scene scene;
        GameObject& sensor = scene.CreateObject("Sensor");
        auto& box = sensor.AddComponent<BoxCollider>();
        // The sensor reaches from y -20 to 20 around a crate starting at 15, and the carrier
        // drifts only 0.6 in all, so the crate stays within its sides and keeps getting stay
        // notices.
        box.size = {4, 40, 4};
        box.SetTrigger(true);
        GameObject& carrier = scene.CreateObject("Carrier");
        GameObject& crate = scene.CreateObject("Crate", &carrier);
        crate.GetTransform().SetPosition({0, 15, 0});
        crate.AddComponent<BoxCollider>();
        crate.AddComponent<Rigidbody>();
        Prober* prober = _probe ? &crate.AddComponent<Prober>() : nullptr;
        scene.RunPendingStartups();
        for (int i = 0; i < 60; ++i) {
            carrier.GetTransform().Translate({0, 0, 0.01f});  // the crate always has a move pending
            scene.Frame(1.0f / 60.0f);
        }
        if (prober) {
            // Without enough probes the two falls would agree and prove nothing.
            EXPECT_GT(prober->probes, 40);
        }
        return crate.GetTransform().Position().y;
    };
    EXPECT_FLOAT_EQ(fall(true), fall(false));
}

}  // namespace
}  // namespace orchard::test
