/*
 * Checks which world labels are shown, first on hand-made boxes and then in whole scenes. The rule
 * tests pass boxes, depths and screen elements straight to LabelDeclutter::Resolve and compare the
 * verdicts it leaves behind. The scene tests put a camera, texts and boxes in a scene, build draw
 * lists through ScreenUi and read back each label's verdict, box and opacity. Opacity follows game
 * time, so those tests step the scene between draws.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/label_declutter.h"
#include "platform/ui/text.h"
#include "ui_test_scene.h"

namespace orchard::test {
namespace {

using Verdict = LabelVerdict;

// The box is centred on the point, so two labels at the same height touch when their x differ by
// 100. _in is the verdict the label already has when it reaches Resolve.
LabelDeclutter::Label At(float _x, float _y, float _depth, Verdict _in = Verdict::SHOWN) {
    return {{{_x - 50, _y - 20}, {_x + 50, _y + 20}}, _depth, _in};  // 100 x 40
}

TEST(LabelDeclutterRule, NearerLabelsWinAndHiddenOnesBlockNothing) {
    // Labels at x 0 and 103 leave 3 units between them, less than the gap of 6, while 0 and 107
    // leave 7. In the chain each neighbour overlaps the next by 10, but the crowded middle label
    // blocks nothing, so the far one stays. A label at y 0 spans -20 to 20: an element starting at
    // 15 only meets empty line space, one starting at 8 reaches the letters.
    struct Case {
        const char* name;
        std::vector<LabelDeclutter::Label> labels;
        std::vector<CanvasBox> hud;
        // In the order of the labels, not of their depth.
        std::vector<Verdict> expected;
    } cases[] = {
        {"apart", {At(0, 0, 10), At(300, 0, 20)}, {}, {Verdict::SHOWN, Verdict::SHOWN}},
        {"overlapping: the nearer shows", {At(0, 0, 20), At(60, 10, 10)}, {}, {Verdict::CROWDED, Verdict::SHOWN}},
        {"same depth: the earlier shows", {At(0, 0, 10), At(60, 10, 10)}, {}, {Verdict::SHOWN, Verdict::CROWDED}},
        {"closer than the gap", {At(0, 0, 10), At(103, 0, 20)}, {}, {Verdict::SHOWN, Verdict::CROWDED}},
        {"just clear of the gap", {At(0, 0, 10), At(107, 0, 20)}, {}, {Verdict::SHOWN, Verdict::SHOWN}},
        {"a hidden nearer one leaves room", {At(0, 0, 20), At(60, 10, 10, Verdict::OCCLUDED)}, {},
         {Verdict::SHOWN, Verdict::OCCLUDED}},
        {"a chain: the middle one goes, the far one stays", {At(0, 0, 10), At(90, 0, 20), At(180, 0, 30)}, {},
         {Verdict::SHOWN, Verdict::CROWDED, Verdict::SHOWN}},
        {"under a screen element", {At(0, 0, 10)}, {{{-20, -10}, {20, 10}}}, {Verdict::UNDER_HUD}},
        {"under a screen element, leaving room", {At(0, 0, 10), At(60, 0, 20)}, {{{-40, -10}, {-20, 10}}},
         {Verdict::UNDER_HUD, Verdict::SHOWN}},
        {"its empty line space under an element", {At(0, 0, 10)}, {{{-100, 15}, {100, 60}}}, {Verdict::SHOWN}},
        {"its letters under an element", {At(0, 0, 10)}, {{{-100, 8}, {100, 60}}}, {Verdict::UNDER_HUD}},
        {"an element shrunk to nothing", {At(0, 0, 10)}, {{{0, 0}, {0, 0}}}, {Verdict::SHOWN}},
    };
    for (Case& c : cases) {
        // Resolve writes the verdicts into the labels it is given, so the cases cannot be const.
        LabelDeclutter::Resolve(c.labels, c.hud, 6.0f);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(int(c.labels[i].verdict), int(c.expected[i])) << c.name << ", label " << i;
    }
}

TEST(LabelDeclutterRule, TheScreenHoldsAWholeLabelOrNone) {
    // The screen is centred on the origin. A label at x 490 ends exactly at 540 and still fits, at
    // 492 it ends at 542 and is cut. At y 945 the box passes the top by 5, which is only empty
    // line space; at -955 it passes the bottom by 15 and loses part of its letters.
    const CanvasBox screen{{-540, -960}, {540, 960}};
    struct Case {
        const char* name;
        LabelDeclutter::Label label;
        Verdict expected;
    } cases[] = {
        {"inside", At(0, 0, 10), Verdict::SHOWN},
        {"touching the right edge", At(490, 0, 10), Verdict::SHOWN},
        {"past the right edge", At(492, 0, 10), Verdict::CUT},
        {"past the left edge", At(-500, 300, 10), Verdict::CUT},
        {"its empty line space past the top", At(0, 945, 10), Verdict::SHOWN},
        {"its letters past the bottom", At(-200, -955, 10), Verdict::CUT},
    };
    for (Case& c : cases) {
        // Resolved alone and without screen elements, so only the screen's edge can change the
        // verdict.
        std::vector<LabelDeclutter::Label> one{c.label};
        LabelDeclutter::Resolve(one, {}, 6.0f, &screen);
        EXPECT_EQ(int(one[0].verdict), int(c.expected)) << c.name;
    }
    // A cut label crowds none.
    std::vector<LabelDeclutter::Label> two{At(492, 0, 10), At(440, 0, 20)};
    // The boxes overlap from x 442 to 490 and the first label is nearer, so it would win if it
    // were not cut.
    LabelDeclutter::Resolve(two, {}, 6.0f, &screen);
    EXPECT_EQ(int(two[1].verdict), int(Verdict::SHOWN));
}

// A camera at the origin looking along +z and a label 10 ahead.
class WorldLabels : public UiFixture {
protected:
    WorldLabels() {
        GameObject& c = scene->CreateObject("Camera");
        c.SetTag("MainCamera");
        c.AddComponent<Camera>().screenSize = {1080, 1920};
        label = &Label("600$", {0, 0, 10});
    }
    Text& Label(const char* _text, Vec3 _at, GameObject* _parent = nullptr) {
        GameObject& o = scene->CreateObject(_text, _parent);
        o.GetTransform().SetPosition(_at);
        Text& t = o.AddComponent<Text>();
        t.text = _text;
        t.fontSize = 1.0f;
        return t;
    }
    GameObject& Box(Vec3 _at, Vec3 _scale, GameObject* _parent = nullptr) {
        GameObject& o = scene->CreateObject("Box", _parent);
        o.GetTransform().SetPosition(_at);
        o.GetTransform().SetLocalScale(_scale);
        o.AddComponent<MeshRenderer>().mesh = "box";
        return o;
    }
    // Null when the text has no label placed. The tests look the label up again after each draw
    // instead of keeping the pointer.
    const ScreenUi::WorldLabel* Placed(const Text& _t) const {
        for (const ScreenUi::WorldLabel& l : ui->WorldLabels())
            if (l.text == &_t) return &l;
        return nullptr;
    }
    // The draw list once every fade has run its course.
    CanvasDrawList Settled() {
        // The first draw takes up the changed scene at the current game time, the step lets one
        // whole fade pass, and the second draw shows the opacities at their end.
        Draw();
        Step(ScreenUi::kLabelFadeSeconds);
        return Draw();
    }
    Verdict VerdictOf(const Text& _t) const {
        const ScreenUi::WorldLabel* l = Placed(_t);
        // A text without a placed label also reads as SHOWN, so check Placed or the quads too
        // where the label must exist.
        return l ? l->verdict : Verdict::SHOWN;
    }
    Text* label = nullptr;
};

TEST_F(WorldLabels, ABuildingInFrontHidesTheLabelItsOwnObjectDoesNot) {
    Start();
    ASSERT_FALSE(Draw().quads.empty());
    ASSERT_NE(Placed(*label), nullptr);
    EXPECT_EQ(int(VerdictOf(*label)), int(Verdict::SHOWN));
    const CanvasBox box = Placed(*label)->box;

    GameObject& wall = Box({0, 0, 5}, {4, 4, 1});
    Start();
    EXPECT_TRUE(Settled().quads.empty()) << "a label behind a wall is not drawn over it";
    EXPECT_EQ(int(VerdictOf(*label)), int(Verdict::OCCLUDED));

    // The wall's top edge (its near face at z = 4.5) lowered to cover the
    // label's bottom tenth only: 263.7 canvas units per world unit at depth 10.
    const float unitsPerWorld = 960.0f / std::tan(20.0f * 3.14159265f / 180.0f) / 10.0f;
    // Goes from canvas units to world units at depth 10, then along the line of sight to the
    // wall's near face. A canvas height of -26.37 is -0.1 at depth 10 and -0.045 at depth 4.5.
    float edge = (box.min.y + 0.1f * (box.max.y - box.min.y)) / unitsPerWorld * 4.5f / 10.0f;
    // The wall is 4 high, so its centre lies 2 below the wanted top edge.
    wall.GetTransform().SetPosition({0, edge - 2.0f, 5});
    EXPECT_FALSE(Settled().quads.empty());
    EXPECT_EQ(int(VerdictOf(*label)), int(Verdict::SHOWN)) << "a sliver in front does not hide it";
    wall.GetTransform().SetPosition({0, 0, 15});
    EXPECT_FALSE(Settled().quads.empty()) << "behind the label";

    // The label of a building sits in it: its own object never hides it.
    GameObject& machine = Box({0, 0, 10}, {3, 3, 3});
    Start();
    // The machine spans z 8.5 to 11.5, so its front stands between the camera and the label at 10.
    // Being the label's parent is what exempts it.
    label->Owner().SetParent(&machine);
    EXPECT_FALSE(Settled().quads.empty());
    EXPECT_EQ(int(VerdictOf(*label)), int(Verdict::SHOWN));
}

TEST_F(WorldLabels, ScreenElementsCoverLabelsAndNearerLabelsCrowdFartherOnes) {
    Start();
    // The label's own quad count is the baseline, so the test need not know how many quads a text
    // takes.
    size_t alone = Settled().quads.size();
    ASSERT_GT(alone, 0u);
    // A pill at the centre of the screen, where the label is.
    GameObject& pill = Element("Pill", nullptr, {400, 160}, {0.5f, 0.5f}, {0.5f, 0.5f});
    UiImage& picture = Picture(pill);
    EXPECT_EQ(Settled().quads.size(), 1u) << "the pill only";
    EXPECT_EQ(int(VerdictOf(*label)), int(Verdict::UNDER_HUD));
    picture.color.a = 0.0f;
    EXPECT_EQ(Settled().quads.size(), alone) << "an invisible element covers nothing";
    // The pill now spans y 520 to 680, far above the label at the centre.
    pill.GetTransform().SetLocalPosition({0, 600, 0});
    picture.color.a = 1.0f;
    EXPECT_EQ(Settled().quads.size(), alone + 1) << "moved away";

    // A nearer label on the same line of sight wins.
    Text& nearer = Label("75/100", {0.3f, 0, 6});
    // At depth 6 a world unit is about 440 canvas units, so this text sits some 132 units right of
    // the centre with lines about 176 high.
    nearer.fontSize = 0.4f;
    // One draw is enough here: verdicts change at once, only opacity needs game time.
    CanvasDrawList list = Draw();
    EXPECT_EQ(int(VerdictOf(nearer)), int(Verdict::SHOWN));
    EXPECT_EQ(int(VerdictOf(*label)), int(Verdict::CROWDED));
    EXPECT_TRUE(Placed(nearer)->box.Touches(Placed(*label)->box, 0.0f)) << "they do overlap";
    nearer.GetTransform().SetPosition({0, 1.2f, 6});
    Draw();
    EXPECT_EQ(int(VerdictOf(*label)), int(Verdict::SHOWN)) << "apart again";
    EXPECT_FALSE(Placed(nearer)->box.Touches(Placed(*label)->box, 6.0f));
}

TEST_F(WorldLabels, ALabelFadesOutAndInOverGameTimeAndStartsAsItsVerdictSays) {
    Start();
    Draw();
    EXPECT_FLOAT_EQ(Placed(*label)->opacity, 1.0f);
    GameObject& wall = Box({0, 0, 5}, {4, 4, 1});
    Start();
    Draw();
    EXPECT_FLOAT_EQ(Placed(*label)->opacity, 1.0f) << "no game time has passed";
    Step(ScreenUi::kLabelFadeSeconds * 0.5f);
    CanvasDrawList half = Draw();
    EXPECT_NEAR(Placed(*label)->opacity, 0.5f, 0.1f);
    ASSERT_FALSE(half.quads.empty());
    EXPECT_NEAR(half.quads.front().color.a, 0.5f, 0.1f) << "drawn faded";
    Draw();
    EXPECT_NEAR(Placed(*label)->opacity, 0.5f, 0.1f) << "a second draw list of the same frame changes nothing";
    // Only half the fade is left, so a whole fade's time takes the opacity to zero, where the
    // label adds no quads at all.
    Step(ScreenUi::kLabelFadeSeconds);
    EXPECT_TRUE(Draw().quads.empty());
    wall.SetActive(false);
    // No draw comes between removing the wall and this step. The next draw applies the time passed
    // towards the verdict it finds then, so the opacity rises from 0 to about 0.5.
    Step(ScreenUi::kLabelFadeSeconds * 0.5f);
    Draw();
    EXPECT_NEAR(Placed(*label)->opacity, 0.5f, 0.1f) << "fading in";
    Step(ScreenUi::kLabelFadeSeconds);
    Draw();
    EXPECT_FLOAT_EQ(Placed(*label)->opacity, 1.0f);

    // A label seen for the first time shows as its verdict says, unfaded.
    Text& late = Label("250$", {-1.5f, 2, 12});
    // At depth 12 the text lands about 330 units left of the centre and 440 above it, clear of the
    // first label, so it is expected to start fully opaque.
    late.fontSize = 0.5f;
    Draw();
    EXPECT_FLOAT_EQ(Placed(late)->opacity, 1.0f);
}

}  // namespace
}  // namespace orchard::test
