// The vehicle's container in the built-in farm, at each of its levels: filled
// to its limit with the scene's own slices, the pile keeps every slice, at
// rest and while the vehicle drives at top speed through sharp turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/harvest/container_script.h"
#include "game/harvest/roller_script.h"
#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "platform/scene/scene.h"
#include "platform/ui/virtual_joystick.h"
#include "support/autopilot_session.h"
#include "tooling/watch/slice_loss_watch.h"

namespace orchard::test {
namespace {

// Open ground of the built-in farm, away from plots, buildings and water.
const Vec3 kOpenGround{20.0f, 0.0f, -20.0f};

uint64_t Seed() {
    const char* s = std::getenv("ORCHARD_CONTAINER_SEED");  // another seed, to look at the spread
    return s && *s ? std::strtoull(s, nullptr, 10) : 3;
}

// The built-in farm without the autopilot, the vehicle on open ground at the
// given container level and at top speed.
class FullContainer {
public:
    explicit FullContainer(int32_t _level) : run(AutopilotSession::Options(Seed(), false)) {
        if (!run.Ok()) return;
        Scene& scene = run.GetScene();
        player = scene.FindObjectOfType<StickmanController>(true);
        if (!player) return;
        run.RunUntil(0.2);  // the player's levels are applied 0.1 s after start-up
        for (int32_t l = player->GetContainLevel(); l < _level; ++l) player->AddContainLevel();
        while (player->GetSpeedLevel() < 2) player->AddSpeedLevel();
        player->GetTransform().SetPosition(kOpenGround);
        run.RunUntil(0.3);
        container = player->container.Get();
        for (RollerScript* r : scene.FindObjectsOfType<RollerScript>())
            if (r->Owner().ActiveInHierarchy()) roller = r;
    }

    bool Ok() const { return run.Ok() && player && container && roller; }
    Scene& GetScene() { return run.GetScene(); }

    // Cuts _together fruit side by side at the roller every _gap seconds, of
    // every kind in turn, until the container holds its limit. Only as many
    // slices are cut as have room, those still flying up counted, so that
    // none is turned away by a full container.
    void Fill(int _together, double _gap) {
        Scene& scene = GetScene();
        const char* kinds[] = {"StrawberrySlices", "RaspberrySlices", "CherrySlices", "PlumSlices"};
        for (int n = 0; container->SliceCount() < player->maxSlices && scene.GetTime().time < 120.0; n += _together) {
            int room = player->maxSlices - container->SliceCount();
            for (const Ref<SliceScript>& s : cut)
                if (s && !s->picked) --room;
            for (int k = 0; k < _together && room > 0; ++k) {
                const GameObject* kind = scene.FindTemplate(kinds[(n + k) % 4]);
                ASSERT_NE(kind, nullptr) << kinds[(n + k) % 4];
                const Vec3 at = roller->GetTransform().TransformPoint(Vec3(0.8f * float(k) - 0.4f * float(_together - 1), 0, 0));
                GameObject& fruit = scene.Instantiate(*kind, at, Quat::Identity());
                for (SliceScript* s : fruit.GetComponentsInChildren<SliceScript>()) {
                    if (room-- <= 0) {
                        scene.Remove(s->Owner());
                        continue;
                    }
                    cut.emplace_back(s);
                    s->SetTarget(*roller);
                }
            }
            Rest(_gap);
        }
        ASSERT_EQ(container->SliceCount(), player->maxSlices) << "the container did not fill";
    }

    // Slices cut that are no longer held, or no longer in the scene.
    int Lost() const {
        return int(std::count_if(cut.begin(), cut.end(), [&](const Ref<SliceScript>& _s) {
            return !_s || std::find(container->slices.begin(), container->slices.end(), _s) == container->slices.end();
        }));
    }

    // Holds the stick in each direction for its time, in turn, then lets go.
    void Drive(const std::vector<std::pair<Vec2, double>>& _legs) {
        for (const auto& [direction, seconds] : _legs) {
            player->joystick->SetDirection(direction);
            Rest(seconds);
        }
        player->joystick->SetDirection(Vec2{});
    }
    // Steps frames for _seconds of game time, the slice watch looking after each.
    void Rest(double _seconds) {
        run.RunUntil(GetScene().GetTime().time + _seconds, [&] {
            watch.Scan(GetScene(), player);
            watch.Observe(player, {});
        });
    }

    AutopilotSession run;
    StickmanController* player = nullptr;
    ContainerScript* container = nullptr;
    RollerScript* roller = nullptr;
    std::vector<Ref<SliceScript>> cut;
    SliceLossWatch watch;
};

// How the fruit comes: fruit cut together, and seconds between two cuts.
struct Pace {
    const char* name;
    int together;
    double gap;
};
const Pace kPaces[] = {
    {"OneFruitAtATime", 1, 0.6},
    {"ARowAtTopSpeed", 1, 0.225},
    {"AWideRollerAcrossRows", 3, 0.25},
    {"AsFastAsTheRollerCuts", 1, 0.05},
};

void PrintTo(const Pace& _pace, std::ostream* _out) { *_out << _pace.name; }

class FullContainerTest : public ::testing::TestWithParam<std::tuple<int32_t, Pace>> {};

TEST_P(FullContainerTest, KeepsEverySliceAtRest) {
    const auto& [level, pace] = GetParam();
    FullContainer box(level);
    ASSERT_TRUE(box.Ok()) << box.run.Errors();
    box.Fill(pace.together, pace.gap);
    ASSERT_EQ(box.player->maxSlices, 50 + 25 * level);
    box.Rest(15.0);
    EXPECT_EQ(box.Lost(), 0);
    EXPECT_EQ(box.container->SliceCount(), box.player->maxSlices);
    // The watch of the economy report sees the same: every slice cut is still on board.
    EXPECT_EQ(box.watch.Cut(), box.player->maxSlices);
    EXPECT_EQ(box.watch.Lost(), 0);
    EXPECT_EQ(box.watch.Underway(), box.player->maxSlices);
}

// Zig-zags, U-turns and full circles of quarter turns at 10 units a second on
// open ground; the vehicle faces a new direction of the stick at once.
TEST_P(FullContainerTest, KeepsEverySliceThroughSharpTurnsAtTopSpeed) {
    const auto& [level, pace] = GetParam();
    FullContainer box(level);
    ASSERT_TRUE(box.Ok()) << box.run.Errors();
    box.Fill(pace.together, pace.gap);
    box.Rest(1.0);
    const Vec2 up{0, 1}, down{0, -1}, left{-1, 0}, right{1, 0}, upRight{0.707f, 0.707f}, downLeft{-0.707f, -0.707f};
    box.Drive({{left, 0.6}, {down, 0.5}, {right, 0.8}, {up, 0.8}, {down, 0.8}, {upRight, 0.3}, {downLeft, 0.3},
               {up, 0.4}, {right, 0.4}, {down, 0.4}, {left, 0.4}, {up, 0.4}, {right, 0.4}, {down, 0.4}, {left, 0.4}});
    const Vec3 end = box.player->GetTransform().Position();
    EXPECT_GT(std::abs(end.x - kOpenGround.x) + std::abs(end.z - kOpenGround.z), 1.0f) << "the vehicle did not drive";
    box.Rest(3.0);
    EXPECT_EQ(box.Lost(), 0);
    EXPECT_EQ(box.container->SliceCount(), box.player->maxSlices);
    EXPECT_EQ(box.watch.Lost(), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, FullContainerTest, ::testing::Combine(::testing::Values(0, 1, 2), ::testing::ValuesIn(kPaces)),
                         [](const auto& _info) {
                             return "Level" + std::to_string(std::get<0>(_info.param)) + "_" + std::get<1>(_info.param).name;
                         });

}  // namespace
}  // namespace orchard::test
