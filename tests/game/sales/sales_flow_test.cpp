/*
 * Checks how products leave the player's stack for the stall and come back as coins. The tests set
 * up the stall and the player before Start, then stack products with Carry and step frames;
 * nearness alone triggers unloading and collecting, as there is no joystick input. The later tests
 * add visitors, who turn shelved products into cash objects, and follow that cash until the
 * player's coin count settles.
 */
#include <gtest/gtest.h>

#include "game/player/stickman_controller.h"
#include "sales_fixture.h"

namespace orchard::test {
namespace {

// The stall scene with the player (a StickmanController tagged "Player", at
// rest: no joystick) carrying products.
class SalesFlowTest : public SalesFixture {
protected:
    // Stores the controller in player, which Carry and Carried dereference, so it has to run
    // before them.
    StickmanController& MakePlayer(Vec3 _position, int32_t _maxSmoothies = 10) {
        GameObject& p = scene->CreateObject("Player");
        p.SetTag("Player");
        p.GetTransform().SetPosition(_position);
        GameObject& place = scene->CreateObject("ItemPlace", &p);
        place.GetTransform().SetLocalPosition({0, 1.5f, -1});
        StickmanController& c = p.AddComponent<StickmanController>();
        c.itemPlace = place;
        c.maxSmoothies = _maxSmoothies;
        c.offsetY = 0.4f;
        player = &c;
        return c;
    }
    // Puts new products of the given kinds on the player's stack, bottom first.
    void Carry(std::initializer_list<ItemType> _kinds, int32_t _price = 5) {
        for (ItemType k : _kinds) {
            SmoothieScript& s = MakeProduct(k, player->GetTransform().Position(), _price);
            // MakeProduct hands out products in state PRODUCTION. Resetting the state here lets a
            // test see that the stall sets PRODUCTION again when it takes the product.
            s.state = ItemState::INACTIVE;
            player->PickItem(s);
        }
    }
    int Carried(ItemType _type) const {
        int n = 0;
        // An empty reference adds 0, because the null check comes before the kind is read.
        for (const Ref<SmoothieScript>& r : player->items) n += r && r->itemType == _type;
        return n;
    }

    StickmanController* player = nullptr;
};

TEST_F(SalesFlowTest, ShelfOfThreeTakesThreeProductsOnThreeConsecutiveFrames) {
    MakeStall({ItemType::SMOOTHIE}, 3);
    MakePlayer({0, 0, 6});
    Start();
    Carry({ItemType::SMOOTHIE, ItemType::SMOOTHIE, ItemType::SMOOTHIE, ItemType::SMOOTHIE, ItemType::SMOOTHIE});
    // Remembered before any frame runs, since the first frame already takes this product off the
    // stack.
    SmoothieScript* top = player->items.back().Get();
    for (size_t frame = 1; frame <= 3; ++frame) {
        Frames(1);
        EXPECT_EQ(stall->items.size(), frame);
        EXPECT_EQ(player->items.size(), 5 - frame);
    }
    EXPECT_EQ(stall->items.front().Get(), top);  // the topmost goes first
    EXPECT_EQ(stall->items.front()->state, ItemState::PRODUCTION);
    // One second also covers the 0.5 s flights, so the positions compared below are those of
    // landed products.
    Step(1.0f);
    EXPECT_EQ(player->items.size(), 2u);  // the full shelf takes nothing more
    EXPECT_EQ(stall->items.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ApproxEqual(stall->items[static_cast<size_t>(i)]->GetTransform().Position(), stall->SlotPosition(i)));
}

TEST_F(SalesFlowTest, TwoKindStallTakesOneOfEachKindInTheSameFrame) {
    MakeStall({ItemType::SMOOTHIE, ItemType::ICECREAM}, 2);
    MakePlayer({3, 0, 3});
    Start();
    // An ice cream lies on top, yet the smoothie is shelved first: the stall goes through its own
    // kinds, not down the stack. The limit of one product per frame holds for each kind, so both
    // arrive together.
    Carry({ItemType::ICECREAM, ItemType::SMOOTHIE, ItemType::SMOOTHIE, ItemType::ICECREAM});
    Frames(1);
    ASSERT_EQ(stall->items.size(), 2u);
    EXPECT_EQ(stall->items[0]->itemType, ItemType::SMOOTHIE);  // in the order of the stall's kinds
    EXPECT_EQ(stall->items[1]->itemType, ItemType::ICECREAM);
    EXPECT_EQ(Carried(ItemType::SMOOTHIE), 1);
    EXPECT_EQ(Carried(ItemType::ICECREAM), 1);
}

struct ReachCase {
    Vec3 player;
    bool unloads;
};

class SalesReachTest : public SalesFlowTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(SalesReachTest, UnloadsOnlyWithinSixAndAHalfUnits) {
    MakeStall({ItemType::SMOOTHIE});
    MakePlayer(GetParam().player);
    Start();
    Carry({ItemType::SMOOTHIE});
    Frames(3);
    EXPECT_EQ(stall->items.size(), GetParam().unloads ? 1u : 0u);
}

// The limit is a true distance and includes 6.5 itself. (4.7, 4.7) stays below 6.5 on each axis
// but is about 6.65 away, so a check per axis would wrongly accept it.
INSTANTIATE_TEST_SUITE_P(Distances, SalesReachTest,
                         ::testing::Values(ReachCase{{0, 0, 6.4f}, true}, ReachCase{{6.5f, 0, 0}, true},
                                           ReachCase{{0, 0, -6.6f}, false}, ReachCase{{4.7f, 0, 4.7f}, false}));

TEST_F(SalesFlowTest, AKindTheStallDoesNotSellStaysWithThePlayer) {
    MakeStall({ItemType::ICECREAM});
    MakePlayer({0, 0, 3});
    Start();
    Carry({ItemType::SMOOTHIE, ItemType::SMOOTHIE, ItemType::ICECREAM});
    Frames(5);
    EXPECT_EQ(stall->items.size(), 1u);
    EXPECT_EQ(Carried(ItemType::SMOOTHIE), 2);
    EXPECT_EQ(Carried(ItemType::ICECREAM), 0);
}

class CashValueTest : public SalesFlowTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(CashValueTest, EachCollectedCashObjectAddsFiveCoinsWhateverThePrice) {
    const int32_t price = GetParam();
    MakeStall({ItemType::SMOOTHIE});
    MakePlayer({-5, 0, 30});  // far from the stall and its pile
    Start();
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -10});
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::WAITING; }, 5.0f));
    // Hands the product over directly, without the shelf. The visitor pays one cash object per
    // unit of price, so price 3 gives 3 objects and later 15 coins.
    v.GotItem(MakeProduct(ItemType::SMOOTHIE, {0, 0, 0}, price));
    Step(1.0f);
    EXPECT_EQ(player->coins, 0);
    EXPECT_EQ(static_cast<int32_t>(stall->money.size()), price);

    player->GetTransform().SetPosition(PILE + Vec3(0, 0, 3));
    ASSERT_TRUE(StepUntil([&] { return stall->money.empty(); }, 5.0f));
    Step(0.05f * static_cast<float>(5 * price) + 0.1f);  // coins arrive one every 0.05 s
    EXPECT_EQ(player->coins, 5 * price);
    EXPECT_EQ(CountCash(), 0);
    // Two more seconds show that no late coins trickle in after the total is reached.
    Step(2.0f);
    EXPECT_EQ(player->coins, 5 * price);
}

INSTANTIATE_TEST_SUITE_P(Prices, CashValueTest, ::testing::Values(1, 3, 5));

TEST_F(SalesFlowTest, CarriedSmoothiesAreSoldToTheQueueAndTheCashReachesTheWallet) {
    // The player stands between the stall and its pile with five smoothies;
    // the spawner sends a visitor every second, three at most.
    MakeStall({ItemType::SMOOTHIE}, 6, 60.0f, 3);
    // About 3.4 units from the stall and 2.5 from the pile, so the player unloads and collects
    // without moving.
    MakePlayer({-3, 0, 1.5f});
    Start();
    Carry({ItemType::SMOOTHIE, ItemType::SMOOTHIE, ItemType::SMOOTHIE, ItemType::SMOOTHIE, ItemType::SMOOTHIE}, 2);
    Step(0.2f);
    EXPECT_TRUE(player->items.empty());
    EXPECT_EQ(stall->items.size(), 5u);

    VisitorSpawner& spawner = *scene->FindObjectOfType<VisitorSpawner>();
    int served = 0;
    std::vector<Ref<VisitorScript>> seen;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        Frames(1);
        // The spawner lists at most three visitors at a time while five sales are expected, so
        // everyone who appears is remembered here.
        for (const Ref<VisitorScript>& r : spawner.visitors)
            if (std::find(seen.begin(), seen.end(), r) == seen.end()) seen.push_back(r);
        served = 0;
        // Counted afresh each frame so nobody counts twice. A visitor whose object is gone counts
        // as served, as does one in JOY or a later state.
        for (const Ref<VisitorScript>& r : seen) served += !r || r->GetState() >= VisitorState::JOY;
        if (served == 5 && stall->money.empty()) break;
    }
    EXPECT_EQ(served, 5);
    EXPECT_TRUE(stall->items.empty());
    // The pile can be empty before its last coins are credited, so they get a second to arrive.
    Step(1.0f);
    EXPECT_EQ(player->coins, 5 * 2 * 5);  // five sales at price 2, 5 coins per cash object
}

}  // namespace
}  // namespace orchard::test
