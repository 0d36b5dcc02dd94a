#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/processing/smoothie_script.h"
#include "game/sales/stall_script.h"
#include "game/ui/counter_icon.h"
#include "platform/ui/ui_image.h"
#include "support/player_world.h"

namespace orchard::test {
namespace {

constexpr ItemType S = ItemType::SMOOTHIE;
constexpr ItemType I = ItemType::ICECREAM;

class StackTest : public PlayerWorld {
protected:
    StackTest() {
        player->manipLevel = 2;  // room for 15
        Start();
        Step(0.2f);
    }
    // A product lying far from the player, so it does not pick itself up.
    SmoothieScript& MakeProduct(ItemType _type) {
        GameObject& o = scene->CreateObject("Product" + std::to_string(made++));
        o.GetTransform().SetPosition({-20, 0, 20});
        SmoothieScript& s = o.AddComponent<SmoothieScript>();
        s.itemType = _type;
        return s;
    }
    std::vector<SmoothieScript*> Carry(std::initializer_list<ItemType> _types) {
        std::vector<SmoothieScript*> out;
        for (ItemType t : _types) {
            SmoothieScript& s = MakeProduct(t);
            player->PickItem(s);
            out.push_back(&s);
        }
        return out;
    }
    // A stall 20 units away (out of its own unloading reach) that sells _types.
    StallScript& MakeStall(std::vector<ItemType> _types, int _room = 6, const Vec3& _at = {20, 0, -6}) {
        GameObject& o = scene->CreateObject("Stall");
        o.GetTransform().SetPosition(_at);
        StallScript& stall = o.AddComponent<StallScript>();
        stall.types = std::move(_types);
        stall.maxAmount = _room;
        return stall;
    }
    static Vec3 StackOffset(int _k) {
        return {0, 0.45f * static_cast<float>(_k % 10), -0.6f * static_cast<float>(_k / 10)};
    }
    void ExpectStack(const std::vector<SmoothieScript*>& _expected) {
        ASSERT_EQ(player->items.size(), _expected.size());
        for (size_t k = 0; k < _expected.size(); ++k) {
            EXPECT_EQ(player->items[k].Get(), _expected[k]) << "position " << k;
            EXPECT_TRUE(ApproxEqual(_expected[k]->offset, StackOffset(static_cast<int>(k)))) << "position " << k;
        }
        EXPECT_EQ(itemCounter->GetText(), std::to_string(_expected.size()) + "/15");
    }

    int made = 0;
};

TEST_F(StackTest, ProductsStackInColumnsOfTen) {
    std::vector<SmoothieScript*> carried;
    for (int k = 0; k < 12; ++k) {
        carried.push_back(&MakeProduct(k % 2 ? I : S));
        player->PickItem(*carried.back());
        EXPECT_EQ(carried.back()->state, ItemState::CARRIED);
        EXPECT_EQ(carried.back()->GetTransform().Parent(), &itemPlace->GetTransform());
    }
    ExpectStack(carried);
    // The eleventh product starts a second column one offsetZ further along.
    EXPECT_TRUE(ApproxEqual(carried[10]->offset, {0, 0, -0.6f}));
    EXPECT_TRUE(ApproxEqual(carried[11]->offset, {0, 0.45f, -0.6f}));
    EXPECT_EQ(SoftPulses(), 12);
    EXPECT_EQ(player->GetSmoothies(), 12);
    // Carried products glide to their places under the anchor (from 35 units away).
    Step(2.0f);
    for (size_t k = 0; k < carried.size(); ++k)
        EXPECT_TRUE(ApproxEqual(carried[k]->GetTransform().LocalPosition(), StackOffset(static_cast<int>(k))));
}

TEST_F(StackTest, TheLimitCountsCarriedProducts) {
    player->manipLevel = -1;
    player->AddManipLevel();  // level 0: room for 5
    EXPECT_EQ(player->maxSmoothies, 5);
    Carry({S, S, S, S});
    EXPECT_TRUE(player->EnoughLimit());
    Carry({I});
    EXPECT_FALSE(player->EnoughLimit());
}

struct RestackCase {
    const char* name;
    std::vector<ItemType> stack;   // bottom first
    std::vector<ItemType> sells;
    int given;                     // index in the stack of the product handed over, -1 none
};

void PrintTo(const RestackCase& _c, std::ostream* _os) { *_os << _c.name; }

class RestackTest : public StackTest, public ::testing::WithParamInterface<RestackCase> {};

TEST_P(RestackTest, HandsOverTheTopmostOfTheKindAndClosesTheGap) {
    const RestackCase& c = GetParam();
    std::vector<SmoothieScript*> carried;
    for (ItemType t : c.stack) {
        carried.push_back(&MakeProduct(t));
        player->PickItem(*carried.back());
    }
    StallScript& stall = MakeStall(c.sells);
    const int pulsesBefore = SoftPulses();
    for (ItemType t : c.sells) player->RemoveResources(t, stall.Owner());

    std::vector<SmoothieScript*> expected = carried;
    if (c.given >= 0) {
        SmoothieScript* given = carried[static_cast<size_t>(c.given)];
        EXPECT_EQ(given->state, ItemState::PRODUCTION);
        ASSERT_EQ(stall.items.size(), 1u);
        EXPECT_EQ(stall.items[0].Get(), given);
        expected.erase(expected.begin() + c.given);
        EXPECT_EQ(SoftPulses() - pulsesBefore, static_cast<int>(expected.size()));  // one per re-stacked product
    } else {
        EXPECT_TRUE(stall.items.empty());
        EXPECT_EQ(SoftPulses(), pulsesBefore);
    }
    for (SmoothieScript* s : expected) EXPECT_EQ(s->state, ItemState::CARRIED);
    ExpectStack(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, RestackTest,
    ::testing::Values(RestackCase{"TopSmoothieGoesIceCreamStays", {S, I, S}, {S}, 2},
                      RestackCase{"IceCreamGoesSmoothiesMoveDown", {I, S, S}, {I}, 0},
                      RestackCase{"NothingOfTheKind", {S, S}, {I}, -1},
                      RestackCase{"EmptyStack", {}, {S}, -1},
                      RestackCase{"MiddleOfAColumnOfEleven", {S, S, S, S, S, I, S, S, S, S, S}, {I}, 5}),
    [](const ::testing::TestParamInfo<RestackCase>& _info) { return std::string(_info.param.name); });

struct IconCase {
    const char* name;
    std::vector<ItemType> stack;  // bottom first
    ItemType sold;                // the kind that a stall takes one of
    const char* carried;          // the counter's picture after picking the stack up
    const char* left;             // and after the hand-over
    bool pops;                    // whether the hand-over changes the picture
};

void PrintTo(const IconCase& _c, std::ostream* _os) { *_os << _c.name; }

// The product counter's picture shows the kind of the top product and pops only when it changes.
class ItemIconTest : public StackTest, public ::testing::WithParamInterface<IconCase> {
protected:
    ItemIconTest() {
        GameObject& o = scene->CreateObject("ItemIcon");
        image = &o.AddComponent<UiImage>();
        image->sprite = "smoothie";  // as the scene draws it before anything is carried
        player->itemIcon = o.AddComponent<CounterIcon>();
        player->itemSprites = {"smoothie", "icecream"};
        Start();
    }
    float Scale() const { return image->GetTransform().LocalScale().x; }

    UiImage* image = nullptr;
};

TEST_P(ItemIconTest, ThePictureFollowsTheTopProduct) {
    const IconCase& c = GetParam();
    for (ItemType t : c.stack) player->PickItem(MakeProduct(t));
    EXPECT_EQ(image->sprite, c.carried);
    Step(0.5f);  // the pops of the pick-ups are over
    StallScript& stall = MakeStall({c.sold});
    player->RemoveResources(c.sold, stall.Owner());
    ASSERT_EQ(stall.items.size(), 1u);
    EXPECT_EQ(image->sprite, c.left);
    float peak = Scale();
    for (int i = 0; i < 20; ++i) {
        scene->Frame(1.0f / 60.0f);
        peak = std::max(peak, Scale());
    }
    EXPECT_EQ(peak > 1.01f, c.pops) << "peak scale " << peak;
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, ItemIconTest,
    ::testing::Values(IconCase{"BottomSmoothieGoesIceCreamStaysOnTop", {S, I}, S, "icecream", "icecream", false},
                      IconCase{"TopSmoothieGoesIceCreamComesUp", {I, S}, S, "smoothie", "icecream", true},
                      IconCase{"TheReStackDoesNotFlicker", {S, I, S, I}, S, "icecream", "icecream", false},
                      IconCase{"TheLastGoesAndThePictureStays", {I}, I, "icecream", "icecream", false},
                      IconCase{"IceCreamGoesSmoothieComesUp", {S, S, I}, I, "icecream", "smoothie", true}),
    [](const ::testing::TestParamInfo<IconCase>& _info) { return std::string(_info.param.name); });

TEST_F(StackTest, AFullStallOrATargetWithoutStallTakesNothing) {
    auto carried = Carry({S, I});
    StallScript& full = MakeStall({S}, 0);
    player->RemoveResources(S, full.Owner());
    GameObject& bare = scene->CreateObject("NotAStall");
    player->RemoveResources(I, bare);
    ExpectStack(carried);
    EXPECT_EQ(carried[0]->state, ItemState::CARRIED);
}

// A stall within reach pulls one product of each kind it sells per frame.
TEST_F(StackTest, AStallInReachTakesOneOfEachKindPerFrame) {
    auto carried = Carry({S, I, S, I, S});
    StallScript& stall = MakeStall({S, I}, 6, Position() + Vec3{3, 0, 0});
    Frames(1);  // the stall starts up and takes the top smoothie and the top ice cream
    ExpectStack({carried[0], carried[1], carried[2]});
    Frames(1);
    ExpectStack({carried[0]});
    Frames(1);
    ExpectStack({});
    EXPECT_EQ(stall.items.size(), 5u);
}

}  // namespace
}  // namespace orchard::test
