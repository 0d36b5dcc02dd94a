#include <gtest/gtest.h>

#include <string>

#include "game/ui/ui_handler.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/text.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

class UIHandlerTest : public SceneFixture {
protected:
    UIHandlerTest() {
        GameObject& labelObject = scene->CreateObject("Notice");
        label = &labelObject.AddComponent<Text>();
        label->SetAlpha(0.0f);
        labelObject.GetTransform().SetLocalScale(Vec3::Zero());
        handler = &scene->CreateObject("UIHandler").AddComponent<UIHandler>();
        handler->label = label;
        handler->buildingTexts = {"Great job!", "Built!", "Awesome!"};
        Start();
    }
    float Alpha() const { return label->Alpha(); }
    float Scale() const { return label->GetTransform().LocalScale().x; }

    Text* label = nullptr;
    UIHandler* handler = nullptr;
};

// One notice: in over 0 to 0.75 s, shown until 1 s, fading 1 to 2 s, shrinking 1.25 to 1.75 s.
TEST_F(UIHandlerTest, OneNoticeFollowsItsTimeline) {
    handler->ShowText("Upgraded!");
    EXPECT_EQ(label->GetText(), "Upgraded!");
    Step(0.4f);
    EXPECT_GT(Alpha(), 0.0f);
    EXPECT_LT(Alpha(), 1.0f);
    EXPECT_GT(Scale(), 0.0f);
    EXPECT_LT(Scale(), 1.0f);
    Step(0.4f);  // 0.8 s
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Step(0.3f);  // 1.1 s: fading, not yet shrinking
    EXPECT_LT(Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Step(0.55f);  // 1.65 s
    EXPECT_GT(Scale(), 0.0f);
    EXPECT_GT(Alpha(), 0.0f);
    Step(0.1f);  // 1.75 s
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    EXPECT_GT(Alpha(), 0.0f);
    Step(0.25f);  // 2 s
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    EXPECT_EQ(label->GetText(), "Upgraded!");  // the text stays; the label is just invisible
}

// A second notice begun 0.5 s after the first: the first one's fade-out and
// shrink still run; the second's follow at 1.5 s and 1.75 s after its own start.
TEST_F(UIHandlerTest, OverlappingNoticesKeepBothTimelines) {
    handler->ShowText("First");
    Step(0.5f);
    handler->ShowText("Second");
    EXPECT_EQ(label->GetText(), "Second");
    Step(0.95f);  // 1.45 s: the first notice's fade-out (from 1 s) and shrink (from 1.25 s) run,
                  // the second's own ones have not begun; the later-made tween writes last.
    EXPECT_LT(Alpha(), 1.0f);
    EXPECT_LT(Scale(), 1.0f);
    Step(0.3f);  // 1.75 s: the first notice's shrink has ended the second one's scale too;
                 // the second's own shrink (1.75 to 2.25 s) starts from there
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    Step(0.45f);  // 2.2 s: the first fade-out ended at 2 s, the second's runs until 2.5 s
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    EXPECT_GT(Alpha(), 0.0f);
    Step(0.3f);  // 2.5 s
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    EXPECT_EQ(label->GetText(), "Second");
}

TEST_F(UIHandlerTest, FixedNoticesAndTheirSceneOperations) {
    struct Case {
        const char* operation;
        const char* text;
    };
    const Case cases[] = {{"ShowUpgradeText", "Upgraded!"}, {"ShowRoomText", "New Zone Unlocked!"}};
    for (const Case& c : cases) {
        const ComponentRegistry::Operation* op = ComponentRegistry::Global().FindOperation("UIHandler", c.operation);
        ASSERT_NE(op, nullptr) << c.operation;
        (*op)(*handler, nullptr, 0);
        EXPECT_EQ(label->GetText(), c.text);
        Step(2.0f);
        EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    }
}

TEST_F(UIHandlerTest, BuildingTextIsDrawnFromTheSceneList) {
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 60; ++i) {
        handler->ShowBuildingText();
        const std::string& shown = label->GetText();
        bool known = false;
        for (size_t k = 0; k < handler->buildingTexts.size(); ++k)
            if (shown == handler->buildingTexts[k]) known = seen[k] = true;
        EXPECT_TRUE(known) << shown;
    }
    // Every entry can be drawn, the last one included.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(UIHandlerTest, AnEmptyTextListShowsNothing) {
    handler->buildingTexts.clear();
    label->SetText("before");
    handler->ShowBuildingText();
    Step(0.5f);
    EXPECT_EQ(label->GetText(), "before");
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(UIHandlerTest, InstanceFindsTheSceneHandler) { EXPECT_EQ(&UIHandler::Instance(*scene), handler); }

}  // namespace
}  // namespace orchard::test
