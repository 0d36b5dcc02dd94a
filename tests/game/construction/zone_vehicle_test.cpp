#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "construction_fixture.h"

namespace orchard::test {
namespace {

struct VehicleCase {
    bool upgrade;      // a machine upgrade zone, else a build zone
    bool partsTagged;  // the vehicle's parts carry the player's tag too
};
void PrintTo(const VehicleCase& _c, std::ostream* _os) {
    *_os << (_c.upgrade ? "upgrade zone" : "build zone") << (_c.partsTagged ? ", parts tagged Player" : "");
}

// The vehicle as the farm builds it: one body with its own box, tub walls and
// a roller trigger ahead, all inside the zone; whichever of them a notice
// names, the zone is paid once per physics step at the pace of one body.
class ZoneAndVehicle : public ConstructionFixture, public ::testing::WithParamInterface<VehicleCase> {
protected:
    void AddParts(bool _tagged) {
        GameObject* parts[] = {&MakeBox("WallL", "Player", {-0.85f, 1.6f, -0.3f}, {0.1f, 1.2f, 1.8f}, false, playerObject),
                               &MakeBox("WallR", "Player", {0.85f, 1.6f, -0.3f}, {0.1f, 1.2f, 1.8f}, false, playerObject),
                               &MakeBox("Roller", "Player", {0, 0.35f, 1.5f}, {1.8f, 0.5f, 0.5f}, true, playerObject)};
        for (GameObject* p : parts) p->SetTag(_tagged ? "Player" : "Untagged");
    }
};

TEST_P(ZoneAndVehicle, A250PriceIsPaidInAbout3Point4Seconds) {
    const VehicleCase c = GetParam();
    AddParts(c.partsTagged);
    UpgradeScript* upgrade = c.upgrade ? &MakeUpgradeZone("Upgrade", {0, 0, 0}, {0, 0, 8}, 250, {}, 1) : nullptr;
    BuildScript* zone = upgrade ? upgrade : &MakeZone("Zone", BuildType::SMOOTHIESTALL, 250, {0, 0, 0});
    player->coins = 1000;
    Place({0, 0, 0});
    Start();
    int steps = 0;
    // An upgrade zone starts on its next price at once.
    auto paid = [&] { return upgrade ? upgrade->level >= 1 : zone->capacity >= 250; };
    while (!paid() && steps < 1000) {
        scene->Frame(kStep);
        ++steps;
    }
    EXPECT_NEAR(float(steps) * kStep, 3.4f, 0.15f);
    EXPECT_EQ(player->coins, 750);
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneAndVehicle,
                         ::testing::Values(VehicleCase{false, false}, VehicleCase{false, true}, VehicleCase{true, false},
                                           VehicleCase{true, true}));

}  // namespace
}  // namespace orchard::test
