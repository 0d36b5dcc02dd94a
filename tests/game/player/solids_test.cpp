// The vehicle among solids: it slides along them, never ends a frame inside
// one at any speed level or frame time, turns without wedging itself into a
// wall, and is pushed out gently by a solid that appears on it.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "support/footprint.h"
#include "support/player_world.h"

namespace orchard::test {
namespace {

constexpr float kPi = 3.14159265f;
constexpr double kTolerance = 0.01;  // units a frame may end inside a solid (float noise)

// The player's world with a layer "Solid": a machine-sized box at (12, 0, 0)
// and a trunk of radius 0.55 at (-12, 0, 0).
class SolidsTest : public PlayerWorld {
protected:
    SolidsTest() {
        scene->MutableSettings().layers.push_back("Solid");
        box = &MakeBox("Machine", "Solid", {12, 1.75f, 0}, {3.7f, 3.5f, 3.7f});
        GameObject& trunk = scene->CreateObject("Trunk");
        trunk.SetLayer(scene->LayerIndex("Solid"));
        trunk.GetTransform().SetPosition({-12, 1.5f, 0});
        CylinderCollider& c = trunk.AddComponent<CylinderCollider>();
        c.radius = 0.55f;
        c.height = 3.0f;
    }

    // The stick position that drives towards the horizontal world direction _dir
    // (the inverse of the vehicle's 45-degree stick turn).
    static Vec2 StickFor(Vec3 _dir) {
        const float c = std::cos(kPi / 4), s = std::sin(kPi / 4);
        const Vec3 d = _dir.Normalized();
        return {d.x * c - d.z * s, d.x * s + d.z * c};
    }
    Rect2 Footprint() const {
        const Vec3 p = Position();
        const Vec3 f = Forward();
        return {{p.x, p.z}, 0.8, 1.3, std::atan2(f.x, f.z) * 180.0 / kPi};
    }
    // How deep the vehicle's box stands in either solid.
    double Depth() const {
        const Rect2 machine{{12, 0}, 1.85, 1.85, 0};
        const Circle2 trunk{{-12, 0}, 0.55};
        return std::max(OverlapDepth(Footprint(), machine), OverlapDepth(Footprint(), trunk));
    }

    GameObject* box = nullptr;
};

struct Approach {
    const char* what;
    Vec3 target;     // solid centre aimed at
    float degrees;   // direction of approach, about y, from the solid's -x side
    float offset;    // sideways miss of the solid's centre, units
    int speedLevel;  // 0 to 2: 8 to 10 units per second
    float dt;        // frame time, seconds
};

void PrintTo(const Approach& _a, std::ostream* _os) { *_os << _a.what; }

class ApproachTable : public SolidsTest, public ::testing::WithParamInterface<Approach> {};

TEST_P(ApproachTable, NoFrameEndsInsideASolid) {
    const Approach a = GetParam();
    player->speedLevel = a.speedLevel;
    const float rad = a.degrees * kPi / 180.0f;
    const Vec3 dir{std::cos(rad), 0, std::sin(rad)};
    const Vec3 side{-dir.z, 0, dir.x};
    const Vec3 start = a.target - dir * 8.0f + side * a.offset;
    Place({start.x, 0, start.z}, std::atan2(dir.x, dir.z) * 180.0f / kPi);
    Start();
    Stick(StickFor(dir));
    double deepest = -1e9;
    float nearest = 1e9f;
    for (int i = 0; i < int(3.0f / a.dt); ++i) {
        Frames(1, a.dt);
        deepest = std::max(deepest, Depth());
        nearest = std::min(nearest, std::hypot(Position().x - a.target.x, Position().z - a.target.z));
    }
    EXPECT_LE(deepest, kTolerance) << a.what;
    // It did drive up to the solid (within its half length and the solid's size).
    EXPECT_LT(nearest, 1.3f + 1.85f * 1.42f + 0.5f) << a.what;
    EXPECT_FLOAT_EQ(Position().y, 0.0f);
}

const Vec3 kMachine{12, 0, 0};
const Vec3 kTrunk{-12, 0, 0};
INSTANTIATE_TEST_SUITE_P(
    Solids, ApproachTable,
    ::testing::Values(Approach{"machine head on, level 0, 60 fps", kMachine, 0, 0, 0, 1 / 60.0f},
                      Approach{"machine head on, level 2, 0.333 s", kMachine, 0, 0, 2, 0.333f},
                      Approach{"machine 30 degrees, level 2, 0.333 s", kMachine, 30, 0, 2, 0.333f},
                      Approach{"machine 45 degrees at its corner, level 1, 0.1 s", kMachine, 45, 0, 1, 0.1f},
                      Approach{"machine 60 degrees, level 2, 60 fps", kMachine, 60, 0.5f, 2, 1 / 60.0f},
                      Approach{"machine grazing 85 degrees, level 2, 0.333 s", kMachine, 85, 1.0f, 2, 0.333f},
                      Approach{"machine edge on, 2.2 to the side, level 2, 0.2 s", kMachine, 0, 2.2f, 2, 0.2f},
                      Approach{"trunk head on, level 2, 0.333 s", kTrunk, 180, 0, 2, 0.333f},
                      Approach{"trunk off centre, level 0, 60 fps", kTrunk, 180, 0.6f, 0, 1 / 60.0f},
                      Approach{"trunk at 135 degrees, level 2, 0.25 s", kTrunk, 135, 0.3f, 2, 0.25f},
                      Approach{"trunk grazing, level 1, 0.333 s", kTrunk, 200, 1.2f, 1, 0.333f}));

TEST_F(SolidsTest, AnAngledDriveSlidesAlongTheWallInsteadOfStopping) {
    // 30 degrees into the machine's west face: the vehicle ends beyond the face's end.
    Place({4, 0, -2}, 0);
    Start();
    Stick(StickFor({std::cos(30 * kPi / 180), 0, std::sin(30 * kPi / 180)}));
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        ASSERT_LE(Depth(), kTolerance) << "frame " << i;
    }
    EXPECT_GT(Position().z, 1.85f);  // past the face's north end
    EXPECT_TRUE(player->IsMoving());
}

TEST_F(SolidsTest, HeadOnTheVehicleStopsAtTheFaceAndStaysThere) {
    Place({4, 0, 0}, 90);
    Start();
    Stick(StickFor({1, 0, 0}));
    Step(2.0f);
    EXPECT_NEAR(Position().x, 12 - 1.85f - 1.3f, 0.15f);
    EXPECT_NEAR(Position().z, 0.0f, 1e-3f);
    EXPECT_TRUE(player->IsMoving());
}

TEST_F(SolidsTest, TurningBesideAWallDoesNotSwingTheBoxIntoIt) {
    // Alongside the west face heading north, then the stick turned east at once:
    // the long box would swing 0.5 into the face; it is put back out.
    Place({12 - 1.85f - 0.8f - 0.05f, 0, 0}, 0);
    Start();
    Frames(2);
    for (Vec3 dir : {Vec3(1, 0, 0), Vec3(1, 0, 1), Vec3(0, 0, 1), Vec3(1, 0, -1)}) {
        Stick(StickFor(dir));
        for (int i = 0; i < 20; ++i) {
            Frames(1);
            ASSERT_LE(Depth(), kTolerance);
        }
    }
}

TEST_F(SolidsTest, ASolidAppearingOnTheVehicleFoldsItOutGently) {
    Place({0, 0, 0}, 0);
    Start();
    Frames(2);
    // A stall's counter appears right across the standing vehicle.
    GameObject& counter = MakeBox("Counter", "Solid", {0.5f, 1.5f, 0}, {6.8f, 3.0f, 1.7f});
    (void)counter;
    const Rect2 solid{{0.5, 0}, 3.4, 0.85, 0};
    ASSERT_GT(OverlapDepth(Footprint(), solid), 1.0);
    Vec3 last = Position();
    int frames = 0;
    while (OverlapDepth(Footprint(), solid) > kTolerance && frames < 600) {
        Frames(1);
        ++frames;
        const float step = std::hypot(Position().x - last.x, Position().z - last.z);
        // A little each frame; the last tenth of a unit or so at once.
        ASSERT_LE(step, std::max(player->pushOutSpeed / 60.0f, 0.2f) + 1e-3f) << "frame " << frames;
        last = Position();
    }
    EXPECT_LE(OverlapDepth(Footprint(), solid), kTolerance);
    EXPECT_GT(frames, 20);  // gently: it took a while, it was no jump
    EXPECT_FLOAT_EQ(Position().y, 0.0f);
    // Once out it stays out and stands still.
    Step(1.0f);
    EXPECT_NEAR(Position().x, last.x, 1e-4f);
    EXPECT_NEAR(Position().z, last.z, 1e-4f);
}

TEST_F(SolidsTest, AVehicleInsideASolidCanDriveOutOfIt) {
    Place({0, 0, 0}, 0);
    Start();
    MakeBox("Counter", "Solid", {0, 1.5f, 0.3f}, {6.8f, 3.0f, 1.7f});
    Frames(1);
    Stick(StickFor({0, 0, -1}));
    Step(1.0f);
    const Rect2 solid{{0, 0.3}, 3.4, 0.85, 0};
    EXPECT_LE(OverlapDepth(Footprint(), solid), kTolerance);
    EXPECT_LT(Position().z, -2.0f);  // it drove out at its own speed, not only pushed
}

TEST_F(SolidsTest, WithoutASolidLayerTheVehicleDrivesAsBefore) {
    scene->MutableSettings().layers.pop_back();  // "Solid" unknown: the boxes are on no layer it knows
    player->solidLayer = "Solid";
    Place({4, 0, 0}, 90);
    Start();
    Stick(StickFor({1, 0, 0}));
    Step(1.0f);
    EXPECT_NEAR(Position().x, 12.0f, 0.2f);  // through the machine
}

}  // namespace
}  // namespace orchard::test
