/*
 * Checks that a counter's icon swaps its picture and gives a short pop in scale when the picture
 * really changes, and that it always comes back to the scale it had in the scene. An icon is built
 * at scale 2, Show is called, and the largest scale seen over the following frames is compared
 * with popScale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/ui/counter_icon.h"
#include "platform/ui/ui_image.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

struct IconCase {
    const char* shown;  // before
    const char* asked;  // Show's argument
    const char* after;  // the picture then
    bool pops;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failing case, so it
// has to stay in the namespace of IconCase.
void PrintTo(const IconCase& _c, std::ostream* _os) { *_os << _c.shown << " -> \"" << _c.asked << "\""; }

// Kept apart from the parameterised fixture so that a plain TEST_F can use it and choose its own
// first picture. MakeIcon must run before Scale or either pointer is used.
class CounterIconWorld : public SceneFixture {
protected:
    void MakeIcon(const std::string& _sprite) {
        GameObject& o = scene->CreateObject("Icon");
        o.GetTransform().SetLocalScale({2, 2, 2});  // the scene's own scale is where a pop returns to
        image = &o.AddComponent<UiImage>();
        image->sprite = _sprite;
        icon = &o.AddComponent<CounterIcon>();
        // Comes last, so that the scale, the picture and both components are in place when the
        // icon starts up.
        Start();
    }
    float Scale() const { return icon->GetTransform().LocalScale().x; }

    UiImage* image = nullptr;
    CounterIcon* icon = nullptr;
};

class CounterIconTest : public CounterIconWorld, public ::testing::WithParamInterface<IconCase> {
protected:
    void SetUp() override { MakeIcon(GetParam().shown); }
};

TEST_P(CounterIconTest, AChangedPicturePopsAndSettlesAtTheSceneScale) {
    const IconCase c = GetParam();
    icon->Show(c.asked);
    EXPECT_EQ(image->sprite, c.after);
    // Sampled right after Show and then after each frame, so a jump made at once counts as well.
    // With a scene scale of 2, a pop must pass 2.4 and stay within 2 times popScale.
    float peak = Scale();
    for (int i = 0; i < 30; ++i) {  // 0.5 s, beyond the pop's 0.2 s
        scene->Frame(1.0f / 60.0f);
        peak = std::max(peak, Scale());
    }
    if (c.pops) {
        EXPECT_GT(peak, 2.0f * 1.2f) << "no visible pop";
        EXPECT_LE(peak, 2.0f * icon->popScale + 1e-4f);
    } else {
        EXPECT_FLOAT_EQ(peak, 2.0f) << "a picture that stays must not pop";
    }
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Pictures, CounterIconTest,
                         ::testing::Values(IconCase{"strawberry", "cherry", "cherry", true},
                                           IconCase{"smoothie", "icecream", "icecream", true},
                                           IconCase{"cherry", "cherry", "cherry", false},
                                           IconCase{"plum", "", "plum", false}));

// A change during a pop starts it again from the scene scale: pops never pile up.
TEST_F(CounterIconWorld, QuickChangesNeverGrowBeyondOnePop) {
    MakeIcon("strawberry");
    float peak = Scale();
    // Each name differs from the one before, and the first from the starting picture, so every
    // Show is a real change. At 3 frames apart, each one interrupts a pop of 0.2 s, or 12 frames;
    // starting from the current scale instead would add up over the six changes.
    const char* kinds[] = {"cherry", "plum", "raspberry", "cherry", "plum", "strawberry"};
    for (const char* kind : kinds) {
        icon->Show(kind);
        for (int i = 0; i < 3; ++i) {  // 0.05 s: inside the rise
            scene->Frame(1.0f / 60.0f);
            peak = std::max(peak, Scale());
        }
    }
    EXPECT_LE(peak, 2.0f * icon->popScale + 1e-4f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
    EXPECT_EQ(image->sprite, "strawberry");
}

}  // namespace
}  // namespace orchard::test
