/*
 * Checks the stall piece by piece: the shelf and its slots, the hand-over to the visitor at the
 * head, the cash pile, and the queue. Each test makes its stall before Start, calls the stall's
 * methods directly and steps frames to let flights finish. Two flight times shape most waits: 0.5
 * s for a product to reach the shelf and 0.25 s for cash to reach the pile. A product that lands
 * is either sold at once to a waiting head or stays until a visitor can take it.
 */
#include <gtest/gtest.h>

#include "sales_fixture.h"

namespace orchard::test {
namespace {

class StallShelfTest : public SalesFixture {};

// Compares addresses, so another product of the same kind does not match. A product still flying
// to its slot counts too, because the stall lists it from AddItem on.
bool OnShelf(const StallScript& _stall, const SmoothieScript& _p) {
    for (const Ref<SmoothieScript>& i : _stall.items)
        if (i.Get() == &_p) return true;
    return false;
}

TEST_F(StallShelfTest, ProductFliesToTheFirstSlotAndStaysWithoutVisitors) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    SmoothieScript& p = MakeProduct(ItemType::SMOOTHIE);
    stall->AddItem(p);
    EXPECT_EQ(p.Owner().Parent(), &stall->Owner());  // kept under the stall
    // The target is fixed inside AddItem, before a frame has run; slot 0 is the shelf anchor
    // itself.
    EXPECT_TRUE(ApproxEqual(p.targetPos, SHELF));
    Step(0.25f);
    EXPECT_FALSE(ApproxEqual(p.GetTransform().Position(), SHELF));  // still flying
    Step(0.3f);
    EXPECT_TRUE(ApproxEqual(p.GetTransform().Position(), SHELF));
    Step(2.0f);
    EXPECT_TRUE(OnShelf(*stall, p));
    EXPECT_TRUE(stall->HasItem(ItemType::SMOOTHIE));
    EXPECT_FALSE(stall->HasItem(ItemType::ICECREAM));
}

TEST_F(StallShelfTest, HasSpaceUntilMaxAmountProducts) {
    MakeStall({ItemType::SMOOTHIE}, 3);
    Start();
    // No frame runs between the calls, so the products are all still in flight. HasSpace has to
    // count them, or the player could overfill the shelf during the 0.5 s before they land.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(stall->HasSpace()) << i;
        stall->AddItem(MakeProduct(ItemType::SMOOTHIE));
    }
    EXPECT_FALSE(stall->HasSpace());
}

TEST_F(StallShelfTest, SlotChoiceAfterGapsTakesTheHighestFreeSlotBelowTheCount) {
    // Slots 0 and 2 hold ice creams, 1 and 3 smoothies; giving both ice creams
    // away leaves slots 1 and 3 taken.
    MakeStall({ItemType::SMOOTHIE, ItemType::ICECREAM});
    Start();
    const ItemType kinds[] = {ItemType::ICECREAM, ItemType::SMOOTHIE, ItemType::ICECREAM, ItemType::SMOOTHIE};
    std::vector<SmoothieScript*> placed;
    for (ItemType k : kinds) {
        placed.push_back(&MakeProduct(k));
        stall->AddItem(*placed.back());
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(ApproxEqual(placed[i]->targetPos, stall->SlotPosition(i))) << i;
    Step(0.5f);
    GameObject& buyer = scene->CreateObject("Buyer");
    VisitorScript& visitor = buyer.AddComponent<VisitorScript>();
    EXPECT_EQ(stall->RemoveItem(ItemType::ICECREAM, visitor), placed[0]);
    EXPECT_EQ(stall->RemoveItem(ItemType::ICECREAM, visitor), placed[2]);
    // A third request finds no ice cream left and gets null, while the two smoothies stay.
    EXPECT_EQ(stall->RemoveItem(ItemType::ICECREAM, visitor), nullptr);
    ASSERT_EQ(stall->items.size(), 2u);

    SmoothieScript& next = MakeProduct(ItemType::SMOOTHIE);
    stall->AddItem(next);
    // With the new product the count is 3, so slots 0 to 2 are considered. Slot 1 is taken and
    // slot 2 is the highest free one, at 2 units along x.
    EXPECT_TRUE(ApproxEqual(next.targetPos, SHELF + Vec3(2, 0, 0)));
    SmoothieScript& after = MakeProduct(ItemType::SMOOTHIE);
    stall->AddItem(after);
    // Now the count is 4 and slots 1, 2 and 3 are taken, which leaves only slot 0 at the anchor.
    EXPECT_TRUE(ApproxEqual(after.targetPos, SHELF));
}

TEST_F(StallShelfTest, RemoveItemGivesTheFirstOfItsKindFliesItToTheVisitorAndRemovesIt) {
    MakeStall({ItemType::SMOOTHIE, ItemType::ICECREAM});
    Start();
    // The ice cream goes on first so that the wanted smoothie is not at the front of the list;
    // taking simply the front item would fail here.
    SmoothieScript& ice = MakeProduct(ItemType::ICECREAM);
    SmoothieScript& first = MakeProduct(ItemType::SMOOTHIE);
    SmoothieScript& second = MakeProduct(ItemType::SMOOTHIE);
    Shelve(ice);
    Shelve(first);
    Shelve(second);
    GameObject& buyer = scene->CreateObject("Buyer");  // outside any queue: serves itself from no shelf
    buyer.GetTransform().SetPosition({0, 0, -4});
    VisitorScript& v = buyer.AddComponent<VisitorScript>();
    // Taken while the product still exists. Once the object is removed, the plain reference to it
    // must not be used, but this one can still be tested.
    Ref<GameObject> firstRef(first.Owner());

    EXPECT_EQ(stall->RemoveItem(ItemType::SMOOTHIE, v), &first);
    EXPECT_FALSE(OnShelf(*stall, first));
    EXPECT_EQ(stall->items.size(), 2u);
    Step(0.25f);
    EXPECT_TRUE(ApproxEqual(first.GetTransform().Position(), v.GetTransform().Position() + Vec3(0, 1, 0)));
    Step(0.3f);
    EXPECT_FALSE(firstRef);  // shrunk and removed
    EXPECT_TRUE(OnShelf(*stall, second));
    EXPECT_TRUE(OnShelf(*stall, ice));
}

TEST_F(StallShelfTest, RemoveItemOfAKindNotOnTheShelfChangesNothing) {
    MakeStall({ItemType::SMOOTHIE, ItemType::ICECREAM});
    Start();
    SmoothieScript& p = MakeProduct(ItemType::SMOOTHIE);
    Shelve(p);
    // Made after the product has landed, and no frame follows. The visitor is therefore still
    // walking, which is what state ARRIVED stands for in these tests, and cannot serve itself.
    VisitorScript& v = MakeVisitor(ItemType::ICECREAM, {0, 0, -4});
    EXPECT_EQ(stall->RemoveItem(ItemType::ICECREAM, v), nullptr);
    EXPECT_EQ(stall->items.size(), 1u);
    EXPECT_EQ(v.GetState(), VisitorState::ARRIVED);
    EXPECT_EQ(CountCash(), 0);
}

TEST_F(StallShelfTest, ProductTakenWhileStillFlyingGoesStraightToTheVisitor) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    SmoothieScript& p = MakeProduct(ItemType::SMOOTHIE);
    Ref<GameObject> ref(p.Owner());
    stall->AddItem(p);
    Step(0.1f);
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -4});
    EXPECT_EQ(stall->RemoveItem(ItemType::SMOOTHIE, v), &p);
    // 0.35 s after AddItem the product would still be on its way to the shelf. Being above the
    // visitor already proves that the new flight replaced the first one.
    Step(0.25f);
    EXPECT_TRUE(ApproxEqual(p.GetTransform().Position(), v.GetTransform().Position() + Vec3(0, 1, 0)));
    Step(0.3f);
    EXPECT_FALSE(ref);
}

class StallHandOverTest : public SalesFixture {};

TEST_F(StallHandOverTest, ProductLandingWhileTheHeadWaitsIsPaidAtTheLanding) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -10});
    // The head stops 4 units from the stall, so it walks 6 units at 3 units/s and waits after
    // about 2 s, well inside the limit of 5 s.
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::WAITING; }, 5.0f));
    SmoothieScript& p = MakeProduct(ItemType::SMOOTHIE, {0, 0, 3}, 3);
    Ref<GameObject> ref(p.Owner());
    stall->AddItem(p);
    // 27 of the 30 flight frames: nothing may be sold before the landing. The next 0.05 s adds the
    // last three.
    Step(0.45f);
    EXPECT_EQ(v.GetState(), VisitorState::WAITING);
    EXPECT_EQ(CountCash(), 0);
    Step(0.05f);  // the landing frame
    EXPECT_EQ(v.GetState(), VisitorState::JOY);
    EXPECT_EQ(CountCash(), 3);
    EXPECT_TRUE(stall->items.empty());  // never stays on the shelf
    EXPECT_TRUE(ref);                   // still flying on to the visitor
    Step(0.25f);
    EXPECT_TRUE(ApproxEqual(p.GetTransform().Position(), v.GetTransform().Position() + Vec3(0, 1, 0)));
    Step(0.3f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(CountCash(), 3);  // the flight's arrival pays nothing more
}

TEST_F(StallHandOverTest, ProductLandingWhileTheHeadStillWalksStaysUntilItArrives) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -12});  // 8 units to walk at 3 units/s
    SmoothieScript& p = MakeProduct(ItemType::SMOOTHIE);
    Shelve(p);
    // Together with Shelve 0.6 s have passed, about 1.8 of the 8 units, so the product has landed
    // long before the head arrives.
    Step(0.1f);
    EXPECT_EQ(v.GetState(), VisitorState::ARRIVED);
    EXPECT_TRUE(OnShelf(*stall, p));
    EXPECT_EQ(CountCash(), 0);
    // Stops at the first frame that ends in another state. Finding JOY there, not WAITING, shows
    // that arrival and purchase happen in one frame.
    ASSERT_TRUE(StepUntil([&] { return v.GetState() != VisitorState::ARRIVED; }, 5.0f));
    EXPECT_EQ(v.GetState(), VisitorState::JOY);  // served in its arrival frame
    EXPECT_EQ(CountCash(), 5);
    EXPECT_FALSE(OnShelf(*stall, p));
}

TEST_F(StallHandOverTest, ProductOfAnotherKindStaysWhileTheHeadWaits) {
    MakeStall({ItemType::SMOOTHIE, ItemType::ICECREAM});
    Start();
    VisitorScript& v = MakeVisitor(ItemType::ICECREAM, {0, 0, -10});
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::WAITING; }, 5.0f));
    SmoothieScript& p = MakeProduct(ItemType::SMOOTHIE);
    Shelve(p);
    // A full second after AddItem the landing is well past, so a wrong sale would have shown up by
    // now.
    Step(0.5f);
    EXPECT_TRUE(OnShelf(*stall, p));
    EXPECT_EQ(v.GetState(), VisitorState::WAITING);
    EXPECT_EQ(CountCash(), 0);
}

TEST_F(StallHandOverTest, ProductLandingWhileTheHeadCheersWaitsForTheNextVisitor) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    VisitorScript& head = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -10});
    VisitorScript& next = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -14});
    // The second visitor joins at distance 6.5 and has 7.5 units to walk, about 2.5 s. The head is
    // in place after about 2 s, so both are waiting from here on.
    ASSERT_TRUE(StepUntil([&] { return next.GetState() == VisitorState::WAITING; }, 5.0f));
    // Sold to the head on landing, which makes it cheer. The second product then lands 0.5 s
    // later, while the head is still cheering.
    Shelve(MakeProduct(ItemType::SMOOTHIE));
    ASSERT_EQ(head.GetState(), VisitorState::JOY);
    SmoothieScript& second = MakeProduct(ItemType::SMOOTHIE);
    Shelve(second);
    EXPECT_TRUE(OnShelf(*stall, second));  // the cheering head blocks the queue
    EXPECT_EQ(next.GetState(), VisitorState::WAITING);
    // Only the first product, at the default price of 5, has been paid for.
    EXPECT_EQ(CountCash(), 5);
}

class CashPileTest : public SalesFixture {};

struct PileCase {
    int ordinal;  // 1-based
    Vec3 offset;  // from the cash anchor
};

// Bills fill columns of ten, 0.15 apart in height, and each new column stands 0.3 further along x.
// Bill 11 thus starts column 1 at x 0.3, and bill 70 is the top of column 6 at x 1.8 and height
// 1.35. From bill 71 on they go back to the first column.
TEST_F(CashPileTest, PlacesOfTheDefaultDividerPile) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    std::vector<GameObject*> cash;
    for (int i = 0; i < 78; ++i) {
        GameObject& m = scene->Instantiate(*cashTemplate, {0, 0, -4}, Quat::Identity());
        stall->AddCash(m);
        cash.push_back(&m);
    }
    // Seven columns of ten take 70 bills; moneyCount holds the 8 beyond them.
    EXPECT_EQ(stall->moneyCount, 8);
    Step(0.3f);
    const PileCase cases[] = {
        {1, {0, 0, 0}},       {10, {0, 1.35f, 0}},  {11, {0.3f, 0, 0}},
        {70, {1.8f, 1.35f, 0}}, {71, {0, 0.75f, 0}}, {78, {0, 0.9f, 0}},
    };
    for (const PileCase& c : cases) {
        Vec3 at = cash[static_cast<size_t>(c.ordinal - 1)]->GetTransform().Position();
        Vec3 want = PILE + c.offset;
        EXPECT_NEAR(at.x, want.x, 1e-4f) << c.ordinal;
        EXPECT_NEAR(at.y, want.y, 1e-4f) << c.ordinal;
        EXPECT_NEAR(at.z, want.z, 1e-4f) << c.ordinal;
    }
    // On the pile each bill is turned a quarter about y and unlocked.
    EXPECT_NEAR(cash[0]->GetTransform().Euler().y, 90.0f, 1e-3f);
    EXPECT_FALSE(cash[0]->GetComponent<CoinScript>()->locked);
}

// Of 72 bills two are overflow. Removing two leaves 70, which still fills seven columns and keeps
// the count at 2; the third removal leaves 69 and sets it to 0.
TEST_F(CashPileTest, OverflowCountResetsOnceCollectionDropsBelowSevenColumns) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    std::vector<CoinScript*> cash;
    for (int i = 0; i < 72; ++i) {
        GameObject& m = scene->Instantiate(*cashTemplate, {0, 0, -4}, Quat::Identity());
        stall->AddCash(m);
        cash.push_back(m.GetComponent<CoinScript>());
    }
    ASSERT_EQ(stall->moneyCount, 2);
    stall->RemoveCash(*cash[0]);
    stall->RemoveCash(*cash[1]);
    EXPECT_EQ(stall->moneyCount, 2);  // 70 left: still seven columns
    stall->RemoveCash(*cash[2]);
    EXPECT_EQ(stall->moneyCount, 0);
    EXPECT_EQ(stall->money.size(), 69u);
    // Places come from the count alone: the next one goes to column 6, row 9.
    GameObject& m = scene->Instantiate(*cashTemplate, {0, 0, -4}, Quat::Identity());
    stall->AddCash(m);
    Step(0.3f);
    EXPECT_TRUE(ApproxEqual(m.GetTransform().Position(), PILE + Vec3(1.8f, 1.35f, 0)));
}

// With one bill per column the second bill opens column 1, at x 0.3 and height 0. The divider is
// set before Start, so the stall never runs with another value.
TEST_F(CashPileTest, ZeroDividerIsTreatedAsOnePerColumn) {
    MakeStall({ItemType::SMOOTHIE});
    stall->divider = 0;
    Start();
    GameObject& a = scene->Instantiate(*cashTemplate, {0, 0, -4}, Quat::Identity());
    GameObject& b = scene->Instantiate(*cashTemplate, {0, 0, -4}, Quat::Identity());
    stall->AddCash(a);
    stall->AddCash(b);
    Step(0.3f);
    EXPECT_TRUE(ApproxEqual(b.GetTransform().Position(), PILE + Vec3(0.3f, 0, 0)));
}

TEST_F(CashPileTest, LockedCashIsNotCollectedAndIsPickedInTheFirstFrameAfterLanding) {
    MakeStall({ItemType::SMOOTHIE});
    MakePlayerMarker(PILE + Vec3(0, 0, 2));
    Start();
    GameObject& m = scene->Instantiate(*cashTemplate, {0, 0, -4}, Quat::Identity());
    CoinScript& coin = *m.GetComponent<CoinScript>();
    stall->AddCash(m);
    EXPECT_TRUE(coin.locked);
    EXPECT_EQ(coin.parent.Get(), stall);
    int frames = 0;
    // The limit of 60 frames ends the loop if the cash never unlocks; the frame count below would
    // then fail.
    while (coin.locked && frames < 60) {
        scene->Frame(1.0f / 60.0f);
        ++frames;
        if (coin.locked) {
            EXPECT_FALSE(coin.picked) << frames;  // within 5 units all along
        }
    }
    // The cash unlocks in frame 15 but is picked only in frame 16, so landing and picking never
    // share a frame.
    EXPECT_EQ(frames, 15);  // 0.25 s of flight
    EXPECT_FALSE(coin.picked);
    scene->Frame(1.0f / 60.0f);
    EXPECT_TRUE(coin.picked);
}

TEST_F(CashPileTest, CashIsPickedOnlyWithinFiveUnitsHorizontally) {
    MakeStall({ItemType::SMOOTHIE});
    // High above the pile but 5.5 units aside: height does not count, distance does.
    GameObject& player = MakePlayerMarker(PILE + Vec3(0, 20, 5.5f));
    Start();
    GameObject& m = scene->Instantiate(*cashTemplate, {0, 0, -4}, Quat::Identity());
    CoinScript& coin = *m.GetComponent<CoinScript>();
    stall->AddCash(m);
    // One second is far beyond the 0.25 s flight, so the cash is unlocked and only the distance of
    // 5.5 holds it back.
    Step(1.0f);
    EXPECT_FALSE(coin.picked);
    player.GetTransform().SetPosition(PILE + Vec3(0, 20, 4.9f));
    Frames(1);
    EXPECT_TRUE(coin.picked);
}

TEST_F(CashPileTest, PickedCashFliesWithGrowingSpeedLeavesThePileAndIsRemovedOnArrival) {
    MakeStall({ItemType::SMOOTHIE});
    GameObject& player = MakePlayerMarker(PILE + Vec3(0, 0, 4));
    Start();
    GameObject& m = scene->Instantiate(*cashTemplate, {0, 0, -4}, Quat::Identity());
    Ref<GameObject> ref(m);
    CoinScript& coin = *m.GetComponent<CoinScript>();
    stall->AddCash(m);
    // 18 frames: 15 of flight, picking in the next one, and two more on the way to the player.
    Step(0.3f);
    ASSERT_TRUE(coin.picked);
    Vec3 before = m.GetTransform().Position();
    float speed = coin.moveSpeed;
    Frames(6);
    // Six frames of 1/60 s add 0.1 to the speed.
    EXPECT_NEAR(coin.moveSpeed, speed + 6.0f / 60.0f, 1e-4f);  // grows by the frame time each frame
    EXPECT_LT(Distance(m.GetTransform().Position(), player.GetTransform().Position()),
              Distance(before, player.GetTransform().Position()));
    ASSERT_TRUE(StepUntil([&] { return !ref; }, 3.0f));
    EXPECT_TRUE(stall->money.empty());
}

class StallQueueFixture : public SalesFixture {};

// Someone joining gets 1.5 plus 2.5 for each place, counting their own: 4, 6.5 and 9. The form
// with an index starts at 3.5 for the head and adds 2.5 for each place behind it.
TEST_F(StallQueueFixture, DistancesGrowWithTheQueueAndTheHeadIsTheFirstToJoin) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    EXPECT_FLOAT_EQ(stall->GetQueueDistance(), 1.5f);
    EXPECT_EQ(stall->GetFirstVisitor(), nullptr);
    EXPECT_FALSE(stall->HasVisitors());
    VisitorScript& a = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -10});
    VisitorScript& b = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -14});
    VisitorScript& c = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -18});
    EXPECT_FLOAT_EQ(a.distance, 4.0f);
    EXPECT_FLOAT_EQ(b.distance, 6.5f);
    EXPECT_FLOAT_EQ(c.distance, 9.0f);
    EXPECT_EQ(stall->GetFirstVisitor(), &a);
    EXPECT_FALSE(stall->HasVisitors());  // the head is still walking
    ASSERT_TRUE(StepUntil([&] { return a.GetState() == VisitorState::WAITING; }, 5.0f));
    EXPECT_TRUE(stall->HasVisitors());
    stall->RemoveQueue(a);
    // The second visitor moves up to the head although it has not finished walking.
    EXPECT_EQ(stall->GetFirstVisitor(), &b);
    const float spaced[] = {3.5f, 6.0f, 8.5f};
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(stall->GetQueueDistance(i), spaced[i]);
}

TEST_F(StallQueueFixture, RandomKindIsDrawnUniformlyFromTheKindsSold) {
    MakeStall({ItemType::SMOOTHIE, ItemType::ICECREAM});
    Start();
    int ice = 0;
    for (int i = 0; i < 400; ++i) ice += stall->GetRandomItem() == ItemType::ICECREAM;
    // 400 even draws give about 200 ice creams with a standard deviation of 10. The bounds lie six
    // deviations away, so a fair draw practically never fails here, while a clearly skewed one
    // does.
    EXPECT_GT(ice, 140);
    EXPECT_LT(ice, 260);
    stall->types = {ItemType::ICECREAM};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(stall->GetRandomItem(), ItemType::ICECREAM);
    stall->AddItemType(ItemType::SMOOTHIE);
    EXPECT_EQ(stall->GetItems().size(), 2u);
}

}  // namespace
}  // namespace orchard::test
