/*
 * Checks how a ProductionScript makes products at a steady pace and lays them in slots, and how a
 * SmoothieScript leaves the line for a carrier. A test sets up a line, starts the scene, orders
 * products with Spawn and steps time until they appear in the line's items. PickUp then takes a
 * product out of that list and puts it under an anchor, which frees its slot. The expected times
 * rest on 60 frames a second and one product every 30 frames, the first in the frame after the
 * order.
 */
#include <gtest/gtest.h>

#include "support/harvest_world.h"

namespace orchard::test {
namespace {

class ProductionTest : public HarvestWorld {
protected:
    // A line without a machine at _position, far from the player unless moved there.
    ProductionScript& MakeLine(const Vec3& _position, int _max = 10, bool _icecream = false) {
        // Registered under the name given to the product template below, so the products of the
        // line take productColor as their own colour.
        scene->System<MaterialLibrary>().Add("smoothie", productColor);
        GameObject& o = scene->CreateObject("Line");
        o.GetTransform().SetPosition(_position);
        ProductionScript& line = o.AddComponent<ProductionScript>();
        line.maxAmount = _max;
        line.icecream = _icecream;
        line.item = MakeProductTemplate("Product", ItemType::SMOOTHIE, "smoothie").GetComponent<SmoothieScript>();
        // A carried product turns to these angles; the pick-up test compares its final rotation
        // with them.
        line.item->defaultAngles = {0, 90, 0};
        return line;
    }
    // Starts the scene and lets _line make one product and settle it in its slot.
    SmoothieScript& FirstProduct(ProductionScript& _line) {
        // Starts the scene itself, so the caller must not have done so. The product exists after
        // one frame; the rest of the 0.6 s lets its glide and its white flash end.
        Start();
        _line.Spawn(1);
        Step(0.6f);
        return *_line.items[0];
    }
    static MeshRenderer& Renderer(SmoothieScript& _s) { return *_s.Owner().GetComponent<MeshRenderer>(); }
    // Finds the slot by comparing local positions, so a product that is still gliding, or lies
    // beyond the twenty slots, gives -1.
    static int SlotOf(const ProductionScript& _line, const SmoothieScript& _s) {
        for (int i = 0; i < 20; ++i)
            if (ApproxEqual(_s.GetTransform().LocalPosition(), _line.SlotPosition(i))) return i;
        return -1;
    }

    const Color productColor{0.9f, 0.3f, 0.5f, 1};
};

TEST_F(ProductionTest, SlotsLieInColumnsOfFiveAndMirrorOnAnIcecreamLine) {
    ProductionScript& line = MakeLine({8, 0, 4});
    // With the line at x 8, z 4, slot 0 lies 1.3 to the side and 4 ahead. Each further slot adds
    // 0.9 in z and each column of five moves 0.6 in x: slot 19 is column 3, row 4, so x = 9.3 -
    // 1.8 = 7.5 and z = 8 + 3.6 = 11.6. An ice cream line has the x offsets negated: 8 - 1.3 = 6.7
    // for slot 0.
    const struct {
        bool icecream;
        int slot;
        Vec3 at;
    } cases[] = {{false, 0, {9.3f, -0.1f, 8}},   {false, 4, {9.3f, -0.1f, 11.6f}}, {false, 5, {8.7f, -0.1f, 8}},
                 {false, 19, {7.5f, -0.1f, 11.6f}}, {true, 0, {6.7f, -0.1f, 8}},     {true, 5, {7.3f, -0.1f, 8}},
                 {true, 19, {8.5f, -0.1f, 11.6f}}};
    for (const auto& c : cases) {
        line.icecream = c.icecream;
        Vec3 p = line.SlotPosition(c.slot);
        EXPECT_NEAR(p.x, c.at.x, 1e-5f) << c.slot << " " << c.icecream;
        EXPECT_NEAR(p.y, c.at.y, 1e-5f) << c.slot << " " << c.icecream;
        EXPECT_NEAR(p.z, c.at.z, 1e-5f) << c.slot << " " << c.icecream;
    }
}

TEST_F(ProductionTest, AFullLineWaitsAndResumesIntoTheFreedSlot) {
    ProductionScript& line = MakeLine({20, 0, 20});
    Start();
    line.Spawn(20);
    std::vector<int> madeAt;
    // Ten products need about 271 frames; the rest of the 420 shows that the full line makes no
    // eleventh.
    for (int frame = 1; frame <= 60 * 7; ++frame) {
        size_t before = line.items.size();
        Frames(1);
        if (line.items.size() != before) madeAt.push_back(frame);
    }
    ASSERT_EQ(madeAt.size(), 10u);
    EXPECT_EQ(madeAt[0], 1);  // the first product comes in the first frame
    for (size_t i = 1; i < madeAt.size(); ++i) EXPECT_NEAR(madeAt[i] - madeAt[i - 1], 30, 1) << i;
    // Index and slot agree only as long as no product has left the line.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SlotOf(line, *line.items[i]), i);
    EXPECT_EQ(line.targetCount, 10);

    GameObject& anchor = scene->CreateObject("Anchor");
    SmoothieScript& third = *line.items[3];
    // The product leaves the list within this call, before another frame runs.
    third.PickUp(anchor, {0, 0, 0});
    EXPECT_EQ(line.items.size(), 9u);
    Step(0.55f);
    ASSERT_EQ(line.items.size(), 10u);
    Step(0.3f);
    // The new product is appended to the list but takes the lowest free slot, so the last entry
    // lies in slot 3.
    EXPECT_EQ(SlotOf(line, *line.items.back()), 3);
    // Ten of the twenty were still owed, and the replacement used up one of them.
    EXPECT_EQ(line.targetCount, 9);
    Step(2.0f);
    EXPECT_EQ(line.items.size(), 10u);
}

TEST_F(ProductionTest, StopEndsTheBatchAtOnce) {
    ProductionScript& line = MakeLine({20, 0, 20});
    Start();
    line.Spawn(20);
    Frames(1);
    line.Stop();
    // Three seconds would be enough for six more products if the remaining 19 had not been
    // dropped.
    Step(3.0f);
    EXPECT_EQ(line.items.size(), 1u);
    EXPECT_EQ(line.targetCount, 0);
}

TEST_F(ProductionTest, BeyondTwentyProductsANewOneGoesToTheLinePosition) {
    // The maximum of 30 keeps the line from counting as full, so the 21st product is made although
    // there is no slot left for it.
    ProductionScript& line = MakeLine({20, 0, 20}, 30);
    Start();
    line.Spawn(21);
    // The 21st product comes 20 intervals of 0.5 s after the first, at about 10 s.
    Step(11.0f);
    ASSERT_EQ(line.items.size(), 21u);
    EXPECT_TRUE(ApproxEqual(line.items[20]->GetTransform().Position(), Vec3(20, 0, 20)));
    EXPECT_EQ(SlotOf(line, *line.items[19]), 19);
}

TEST_F(ProductionTest, GetItemGivesTheOldestOrNothing) {
    ProductionScript& line = MakeLine({20, 0, 20});
    // An empty line that has not started yet must already answer both questions, with null and
    // with its template's type.
    EXPECT_EQ(line.GetItem(), nullptr);
    EXPECT_EQ(line.GetType(), ItemType::SMOOTHIE);
    Start();
    line.Spawn(3);
    Step(1.2f);
    ASSERT_EQ(line.items.size(), 3u);
    SmoothieScript* oldest = line.items[0].Get();
    EXPECT_EQ(line.GetItem(), oldest);
    GameObject& anchor = scene->CreateObject("Anchor");
    oldest->PickUp(anchor, {0, 0, 0});
    EXPECT_EQ(line.GetItem(), line.items[0].Get());
    EXPECT_NE(line.GetItem(), oldest);
}

TEST_F(ProductionTest, EachProductDrawsFiveFromTheMachineOnItsObject) {
    // The machine and the line share one object, which ties the products of this line to this jar.
    BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4});
    ProductionScript& line = *b.Owner().GetComponent<ProductionScript>();
    BlendShapes& jar = *b.blended->GetComponent<BlendShapes>();
    Start();
    jar.SetWeight(0, 50);
    jar.SetWeight(1, 78);
    line.Spawn(2);
    // The first product comes at once and the second after 0.5 s, so this point lies between them:
    // 50 + 5 = 55 for shape 0, while shape 1 would reach 83 and is held at 80.
    Step(0.3f);
    EXPECT_FLOAT_EQ(jar.Weight(0), 55.0f);
    EXPECT_FLOAT_EQ(jar.Weight(1), 80.0f);  // shape 1 never rises above 80
    Step(0.5f);
    EXPECT_FLOAT_EQ(jar.Weight(0), 60.0f);
    EXPECT_EQ(line.items.size(), 2u);
}

TEST_F(ProductionTest, ANewProductFlashesWhiteAndKeepsTheColourOfItsBatch) {
    ProductionScript& line = MakeLine({20, 0, 20});
    Start();
    line.Spawn(1);
    Frames(1);
    ASSERT_EQ(line.items.size(), 1u);
    SmoothieScript& s = *line.items[0];
    EXPECT_EQ(s.defMat, productColor);
    EXPECT_EQ(s.state, ItemState::INACTIVE);
    EXPECT_EQ(s.parent.Get(), &line);
    // Green tells the flash from the product's colour most clearly, as it is 0.3 there and 1 in
    // white.
    EXPECT_GT(Renderer(s).GetColor().g, 0.9f);  // near white
    Step(0.45f);
    EXPECT_EQ(Renderer(s).GetColor(), productColor);
    // The next batch's colour does not repaint it.
    scene->System<MaterialLibrary>().Find("smoothie")->color = Color{0, 1, 0, 1};
    EXPECT_EQ(Renderer(s).GetColor(), productColor);
    // Unlike the flash of a new product, SetWhite on its own does not fade back.
    s.SetWhite();
    Step(0.25f);
    EXPECT_EQ(Renderer(s).GetColor(), Color::White());
}

TEST_F(ProductionTest, PickUpMovesTheProductOntoTheStackWithAFlashAndAPulse) {
    ProductionScript& line = MakeLine({20, 0, 20});
    SmoothieScript& s = FirstProduct(line);
    GameObject& anchor = scene->CreateObject("Anchor");
    anchor.GetTransform().SetPosition({20, 1, 15});
    s.PickUp(anchor, {0, 0.9f, 0});
    EXPECT_EQ(s.state, ItemState::CARRIED);
    EXPECT_EQ(s.parent.Get(), nullptr);
    EXPECT_TRUE(line.items.empty());
    EXPECT_EQ(s.GetTransform().Parent(), &anchor.GetTransform());
    EXPECT_EQ(Renderer(s).GetColor(), Color::White());
    // The pulse is over before the loop ends, so its height is caught by looking at the scale
    // after every frame.
    float peak = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        peak = std::max(peak, s.GetTransform().LocalScale().x);
    }
    EXPECT_NEAR(peak, 1.2f, 0.01f);
    EXPECT_FLOAT_EQ(s.GetTransform().LocalScale().x, 1.0f);
    EXPECT_EQ(Renderer(s).GetColor(), productColor);
    EXPECT_TRUE(ApproxEqual(s.GetTransform().LocalPosition(), {0, 0.9f, 0}));
    EXPECT_LT(Angle(s.GetTransform().LocalRotation(), Quat::FromEuler({0, 90, 0})), 0.01f);
}

TEST_F(ProductionTest, TheCarriedGlideIsAtMostThirtyUnitsPerSecond) {
    ProductionScript& line = MakeLine({20, 0, 20});
    SmoothieScript& s = FirstProduct(line);
    GameObject& anchor = scene->CreateObject("Anchor");
    anchor.GetTransform().SetPosition({20, 0, 0});
    s.PickUp(anchor, {0, 0, 0});
    // Read after PickUp because the product now has a new parent; both positions are then local to
    // the anchor.
    Vec3 start = s.GetTransform().LocalPosition();
    Frames(6);
    // Six frames are 0.1 s, which at 30 units a second makes 3 units. The anchor is about 24 units
    // away, so the product cannot have arrived and the speed limit alone sets the distance.
    EXPECT_NEAR((start - s.GetTransform().LocalPosition()).Length(), 3.0f, 0.01f);
}

TEST_F(ProductionTest, PickUpOnACarriedProductOnlyChangesItsOffset) {
    ProductionScript& line = MakeLine({20, 0, 20});
    SmoothieScript& s = FirstProduct(line);
    GameObject& anchor = scene->CreateObject("Anchor");
    s.PickUp(anchor, {0, 0.9f, 0});
    Step(1.0f);
    s.PickUp(anchor, {0, 0.45f, 0});
    EXPECT_EQ(s.offset, Vec3(0, 0.45f, 0));
    EXPECT_EQ(s.state, ItemState::CARRIED);
    // Checked right after the call and again three frames later, so neither an immediate nor a
    // delayed flash or pulse goes unnoticed.
    EXPECT_EQ(Renderer(s).GetColor(), productColor);
    Frames(3);
    EXPECT_FLOAT_EQ(s.GetTransform().LocalScale().x, 1.0f);
    EXPECT_EQ(Renderer(s).GetColor(), productColor);
    Step(0.3f);
    EXPECT_TRUE(ApproxEqual(s.GetTransform().LocalPosition(), {0, 0.45f, 0}));
}

TEST_F(ProductionTest, WithRoomForTwoTwoOfThreeProductsInReachAreTakenInOneFrame) {
    ProductionScript& line = MakeLine({20, 0, 20});
    Begin();
    line.Spawn(3);
    Step(1.5f);
    ASSERT_EQ(line.items.size(), 3u);
    // Lowered before the player comes into reach, since products are taken as soon as a frame
    // finds them there.
    player->maxSmoothies = 2;
    // Slots 0 to 2 lie along z at x 21.3; the middle one is 0.9 from the others.
    playerObject->GetTransform().SetPosition({21.3f, 0, 24.9f});
    // All three are in reach in this frame, so the limit must be applied product by product; a
    // check made once per frame would let the third one through.
    Frames(1);
    EXPECT_EQ(player->items.size(), 2u);
    EXPECT_EQ(line.items.size(), 1u);
    int carried = 0;
    // Searches the whole scene instead of the player's list, so a product marked as carried but
    // missing from that list would also be counted.
    for (SmoothieScript* s : scene->FindObjectsOfType<SmoothieScript>()) {
        carried += s->state == ItemState::CARRIED;
        if (s->state == ItemState::CARRIED) {
            EXPECT_EQ(s->GetTransform().Parent(), &itemPlace->GetTransform());
        }
    }
    EXPECT_EQ(carried, 2);
    Step(0.5f);
    EXPECT_EQ(line.items.size(), 1u);
    EXPECT_EQ(line.items[0]->state, ItemState::INACTIVE);
}

TEST_F(ProductionTest, AProductHandedToAStallIsNeverPickedUpAgain) {
    ProductionScript& line = MakeLine({0, 0, 0});
    Start();
    line.Spawn(1);
    Frames(1);
    SmoothieScript& s = *line.items[0];
    GameObject& anchor = scene->CreateObject("Anchor");
    s.PickUp(anchor, {0, 0, 0});
    s.GetTransform().SetParent(nullptr, true);
    // From this state on the product must neither glide towards its old offset nor be taken again,
    // so half a second later its parent, state and position are unchanged.
    s.SetState(ItemState::PRODUCTION);
    s.GetTransform().SetPosition({1, 0, -6});
    Vec3 at = s.GetTransform().Position();
    Step(0.5f);
    EXPECT_EQ(s.GetState(), ItemState::PRODUCTION);
    EXPECT_EQ(s.GetTransform().Parent(), nullptr);
    EXPECT_TRUE(ApproxEqual(s.GetTransform().Position(), at));
}

}  // namespace
}  // namespace orchard::test
