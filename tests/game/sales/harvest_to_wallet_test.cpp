#include <gtest/gtest.h>

#include "support/harvest_world.h"
#include "game/sales/coin_script.h"
#include "game/sales/stall_script.h"
#include "game/sales/visitor_script.h"
#include "game/sales/visitor_spawner.h"

namespace orchard::test {
namespace {

// The whole road of a fruit to a coin, driven through the joystick: the
// strawberry plot, the blender with its intake and line, and the smoothie
// stall at (16, 0, -8) with its spawner, pile and "Finish" point.
class HarvestToWalletTest : public HarvestWorld {
protected:
    HarvestToWalletTest() {
        plot = &MakeStrawberryPlot();
        blender = &MakeBlenderWithIntake();
        MakeSmoothieStall();
    }

    void MakeSmoothieStall() {
        GameObject& cash = scene->CreateTemplate("Cash");
        cash.AddComponent<CoinScript>().moveSpeed = 6.0f;
        GameObject& bubble = scene->CreateTemplate("Bubble");
        scene->CreateObject("Picture", &bubble);
        GameObject& visitorTemplate = scene->CreateTemplate("Visitor");
        VisitorScript& v = visitorTemplate.AddComponent<VisitorScript>();
        v.moveSpeed = 3.0f;
        v.money = cash;
        v.pictureTemplate = bubble;
        v.smileTemplate = scene->CreateTemplate("Smiley");

        GameObject& root = scene->CreateObject("SmoothieStall");
        root.GetTransform().SetPosition({16, 0, -8});
        GameObject& shelf = scene->CreateObject("Shelf", &root);
        shelf.GetTransform().SetLocalPosition({-2.5f, 1.1f, 0});
        GameObject& pile = scene->CreateObject("CashPoint", &root);
        pile.GetTransform().SetLocalPosition({-5.5f, 0.36f, -0.3f});
        scene->CreateObject("Finish", &root).GetTransform().SetLocalPosition({10, 0, 6});
        stall = &root.AddComponent<StallScript>();
        stall->types = {ItemType::SMOOTHIE};
        stall->maxAmount = 6;
        stall->itemPosition = shelf;
        stall->moneyPoint = pile;
        GameObject& sp = scene->CreateObject("VisitorSpawner", &root);
        sp.GetTransform().SetLocalPosition({0, 0, -16});
        spawner = &sp.AddComponent<VisitorSpawner>();
        spawner->maxTimer = 300.0f;
        spawner->maxCount = 6;
        spawner->visitor = v;
    }

    FruitSpawner* plot = nullptr;
    BlenderScript* blender = nullptr;
    StallScript* stall = nullptr;
    VisitorSpawner* spawner = nullptr;
};

TEST_F(HarvestToWalletTest, FromTheFirstStrawberryToCoinsInTheWallet) {
    Begin();
    ASSERT_EQ(plot->currentFruits.size(), 8u);

    // Harvest the first row and empty the container into the blender.
    ASSERT_TRUE(DriveTo({0, 0, 2}));
    ASSERT_TRUE(DriveTo({-23, 0, 2}));
    Step(1.0f);
    ASSERT_GT(container->SliceCount(), 0);
    ASSERT_TRUE(DriveTo({-2, 0, 0.4f}));
    ASSERT_TRUE(DriveTo({8, 0, 0.4f}));
    Step(15.0f);
    ProductionScript& line = *blender->Owner().GetComponent<ProductionScript>();
    ASSERT_GE(line.items.size(), 5u);

    // Pick five smoothies off the line.
    ASSERT_TRUE(DriveTo({12, 0, 1}));
    ASSERT_TRUE(DriveTo({12, 0, 9.5f}));
    ASSERT_TRUE(DriveTo({9.5f, 0, 9.5f}));
    Step(0.5f);
    ASSERT_EQ(player->items.size(), 5u);

    // Drive up to the stall: it takes one smoothie per frame onto its shelf.
    ASSERT_TRUE(DriveTo({14, 0, 9.5f}));
    ASSERT_TRUE(DriveTo({15, 0, -2.5f}));
    Step(0.2f);
    EXPECT_TRUE(player->items.empty());
    EXPECT_EQ(itemCounter->GetText(), "0/5");
    const int32_t coinsBefore = player->coins;

    // The queue buys all five (a visitor every 5 s; each cheers 2 s at the head).
    ASSERT_TRUE(StepUntil([&] { return stall->items.empty(); }, 60.0f));
    const int32_t cash = static_cast<int32_t>(stall->money.size());
    EXPECT_EQ(cash, 25);  // five smoothies at 5 cash objects each
    EXPECT_EQ(player->coins, coinsBefore);  // the pile is out of reach

    // Beside the pile every cash object flies in and adds 5 coins, one at a time.
    ASSERT_TRUE(DriveTo({11, 0, -4.5f}));
    ASSERT_TRUE(StepUntil([&] { return stall->money.empty(); }, 10.0f));
    ASSERT_TRUE(StepUntil([&] { return player->coins == coinsBefore + 5 * cash; }, 10.0f));
    EXPECT_EQ(coinText->GetText(), std::to_string(coinsBefore + 5 * cash) + "$");
    EXPECT_TRUE(scene->FindObjectsOfType<CoinScript>().empty());
}

}  // namespace
}  // namespace orchard::test
