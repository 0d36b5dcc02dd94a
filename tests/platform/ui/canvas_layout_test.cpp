#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui/canvas_group.h"
#include "platform/ui/fit_to_text.h"
#include "platform/ui/text.h"
#include "ui_test_scene.h"

namespace orchard::test {
namespace {

struct ScaleCase {
    const char* name;
    Vec2 screen;
    CanvasScaleMode mode;
    Vec2 canvasSize;
    float pixelsPerUnit;
};

TEST(CanvasScale, PortraitAndLandscapeWindows) {
    const ScaleCase cases[] = {
        {"reference portrait", {1080, 1920}, CanvasScaleMode::EXPAND, {1080, 1920}, 1.0f},
        {"half-size portrait window", {540, 960}, CanvasScaleMode::EXPAND, {1080, 1920}, 0.5f},
        {"tall phone gains height", {1080, 2400}, CanvasScaleMode::EXPAND, {1080, 2400}, 1.0f},
        {"wide portrait gains width", {1440, 1920}, CanvasScaleMode::EXPAND, {1440, 1920}, 1.0f},
        // Landscape: the whole 1920-unit height still fits, the width grows.
        {"landscape fits the height", {1920, 1080}, CanvasScaleMode::EXPAND, {1920 / 0.5625f, 1920}, 0.5625f},
        {"landscape, half-way match", {1920, 1080}, CanvasScaleMode::MATCH, {1920, 1080}, 1.0f},
    };
    for (const ScaleCase& c : cases) {
        Canvas canvas;
        canvas.scaleMode = c.mode;
        ExpectNear(canvas.CanvasSize(c.screen), c.canvasSize, 0.5f, c.name);
        EXPECT_NEAR(canvas.PixelsPerUnit(c.screen), c.pixelsPerUnit, 1e-4f) << c.name;
        // Corners of the window are the corners of the canvas; the conversion round-trips.
        Vec2 half = c.canvasSize * 0.5f;
        ExpectNear(canvas.ScreenToCanvas({0, 0}, c.screen), {-half.x, half.y}, 0.5f, c.name);
        ExpectNear(canvas.ScreenToCanvas(c.screen, c.screen), {half.x, -half.y}, 0.5f, c.name);
        ExpectNear(canvas.CanvasToScreen(canvas.ScreenToCanvas({123, 456}, c.screen), c.screen), {123, 456}, 1e-2f,
                   c.name);
    }
}

class CanvasLayout : public UiFixture {};

TEST_F(CanvasLayout, AnchorsFollowTheWindowInPortraitAndLandscape) {
    // 200 x 100 at the top-left corner, 20 in from the left and 30 down from the top.
    GameObject& topLeft = Element("TopLeft", nullptr, {200, 100}, {0, 1}, {0, 1}, {20, -30});
    Picture(topLeft, {1, 0, 0, 1});
    // 300 x 80 centred at the bottom edge.
    GameObject& bottom = Element("Bottom", nullptr, {300, 80}, {0.5f, 0}, {0.5f, 0});
    Picture(bottom, {0, 1, 0, 1});

    struct Case {
        Vec2 screen;
        Vec2 half;  // half the canvas size
    } cases[] = {{{1080, 1920}, {540, 960}}, {{1920, 1080}, {1920 / 0.5625f / 2, 960}}};
    for (const Case& c : cases) {
        ui->SetScreenSize(c.screen);
        CanvasDrawList list = Draw();
        ExpectNear(list.canvasSize, c.half * 2.0f, 0.5f, "draw list canvas size");
        ASSERT_EQ(list.quads.size(), 2u);
        Bounds a, b;
        a.Add(list.quads[0]);
        b.Add(list.quads[1]);
        ExpectNear(a.min, {-c.half.x + 20, c.half.y - 130}, 1e-2f, "top-left element");
        ExpectNear(a.max, {-c.half.x + 220, c.half.y - 30}, 1e-2f, "top-left element");
        ExpectNear(b.min, {-150, -c.half.y}, 1e-2f, "bottom element");
        ExpectNear(b.max, {150, -c.half.y + 80}, 1e-2f, "bottom element");
    }
}

TEST_F(CanvasLayout, ChildrenAnchorToTheirParentsRectangle) {
    GameObject& panel = Element("Panel", nullptr, {600, 400}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50});
    // Centre of the panel's right edge, sticking out by half its width.
    GameObject& tab = Element("Tab", &panel, {40, 40}, {1, 0.5f}, {0.5f, 0.5f});
    Picture(tab);
    // Spans the panel's width less 40, 60 high, at its top.
    GameObject& bar = Element("Bar", &panel, {-40, 60}, {0.5f, 1}, {0.5f, 1});
    bar.GetComponent<RectTransform>()->stretchWidth = true;
    Picture(bar);
    // An object without a RectTransform spans its parent.
    GameObject& plain = scene->CreateObject("Plain", &panel);
    Picture(plain);

    CanvasDrawList list = Draw();
    ASSERT_EQ(list.quads.size(), 3u);
    Bounds t, b, p;
    t.Add(list.quads[0]);
    b.Add(list.quads[1]);
    p.Add(list.quads[2]);
    ExpectNear(t.Centre(), {100 + 300, 50}, 1e-2f, "tab on the right edge");
    ExpectNear(t.Size(), {40, 40}, 1e-2f, "tab size");
    ExpectNear(b.min, {100 - 280, 50 + 200 - 60}, 1e-2f, "stretched bar");
    ExpectNear(b.max, {100 + 280, 50 + 200}, 1e-2f, "stretched bar");
    ExpectNear(p.min, {100 - 300, 50 - 200}, 1e-2f, "plain child");
    ExpectNear(p.max, {100 + 300, 50 + 200}, 1e-2f, "plain child");
}

TEST_F(CanvasLayout, RotationAndScaleTurnAboutThePivot) {
    // Pivot at the bottom-left corner, placed at the canvas centre.
    GameObject& e = Element("E", nullptr, {200, 100}, {0.5f, 0.5f}, {0, 0});
    Picture(e);
    e.GetTransform().SetLocalEuler({0, 0, 90});  // counter-clockwise on the screen
    e.GetTransform().SetLocalScale({2, 2, 1});
    CanvasDrawList list = Draw();
    ASSERT_EQ(list.quads.size(), 1u);
    const UiQuad& q = list.quads[0];
    // The pivot stays put; the 400-long side now points up, the 200-long one left.
    ExpectNear(q.corners[0], {0, 0}, 1e-2f, "bottom-left (pivot)");
    ExpectNear(q.corners[1], {0, 400}, 1e-2f, "bottom-right");
    ExpectNear(q.corners[2], {-200, 400}, 1e-2f, "top-right");
    ExpectNear(q.corners[3], {-200, 0}, 1e-2f, "top-left");
}

TEST_F(CanvasLayout, OpacityMultipliesDownTheHierarchyAndInactiveIsSkipped) {
    GameObject& panel = Element("Panel", nullptr, {600, 400}, {0.5f, 0.5f}, {0.5f, 0.5f});
    panel.AddComponent<CanvasGroup>().alpha = 0.5f;
    Picture(panel, {1, 1, 1, 1});
    GameObject& inner = Element("Inner", &panel, {100, 100}, {0.5f, 0.5f}, {0.5f, 0.5f});
    inner.AddComponent<CanvasGroup>().alpha = 0.5f;
    Picture(inner, {1, 1, 1, 0.8f});
    GameObject& hidden = Element("Hidden", &panel, {100, 100}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Picture(hidden);
    GameObject& underHidden = Element("UnderHidden", &hidden, {10, 10}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Picture(underHidden);
    hidden.SetActive(false);
    GameObject& ignored = Element("IgnoredGroup", &panel, {100, 100}, {0.5f, 0.5f}, {0.5f, 0.5f});
    ignored.AddComponent<CanvasGroup>().alpha = 0.0f;
    ignored.GetComponent<CanvasGroup>()->SetEnabled(false);  // a disabled group fades nothing
    Picture(ignored, {0, 0, 1, 1});

    CanvasDrawList list = Draw();
    ASSERT_EQ(list.quads.size(), 3u);
    EXPECT_FLOAT_EQ(list.quads[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(list.quads[1].color.a, 0.5f * 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(list.quads[2].color.a, 0.5f);
    EXPECT_FLOAT_EQ(list.quads[2].color.b, 1.0f);

    // A panel faded out completely draws nothing at all.
    panel.GetComponent<CanvasGroup>()->alpha = 0.0f;
    EXPECT_TRUE(Draw().quads.empty());
}

TEST_F(CanvasLayout, DrawsBackToFrontInHierarchyOrderAndCanvasesBySortingOrder) {
    GameObject& a = Element("A", nullptr, {10, 10}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Picture(a, {0.1f, 0, 0, 1});
    GameObject& a1 = Element("A1", &a, {10, 10}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Picture(a1, {0.2f, 0, 0, 1});
    GameObject& b = Element("B", nullptr, {10, 10}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Picture(b, {0.3f, 0, 0, 1});
    // A second canvas made earlier in the scene but sorted above the main one.
    GameObject& overlay = scene->CreateObject("Overlay");
    overlay.AddComponent<Canvas>().sortingOrder = 1;
    GameObject& top = Element("Top", &overlay, {10, 10}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Picture(top, {0.4f, 0, 0, 1});
    GameObject& a2 = Element("A2", &a, {10, 10}, {0.5f, 0.5f}, {0.5f, 0.5f});  // made last, drawn under B
    Picture(a2, {0.25f, 0, 0, 1});

    CanvasDrawList list = Draw();
    ASSERT_EQ(list.quads.size(), 5u);
    const float order[] = {0.1f, 0.2f, 0.25f, 0.3f, 0.4f};
    for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(list.quads[i].color.r, order[i]) << "quad " << i;

    // Moved to the end of its canvas, A draws over B with its children; the sorted canvas stays on top.
    a.GetTransform().SetAsLastSibling();
    list = Draw();
    ASSERT_EQ(list.quads.size(), 5u);
    const float moved[] = {0.3f, 0.1f, 0.2f, 0.25f, 0.4f};
    for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(list.quads[i].color.r, moved[i]) << "quad " << i;

    // Moved back to the front, A and its children draw under B again.
    a.GetTransform().SetAsFirstSibling();
    list = Draw();
    ASSERT_EQ(list.quads.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(list.quads[i].color.r, order[i]) << "quad " << i;
}

TEST_F(CanvasLayout, PicturesUseTheSpriteAndFallBackToPlainOrRoundedQuads) {
    auto bubble = std::make_shared<Image>();
    bubble->width = bubble->height = 4;
    bubble->rgba.assign(64, 255);
    ui->SetSpriteSource([bubble](std::string_view _name) {
        return _name == "bubble" ? std::shared_ptr<const Image>(bubble) : nullptr;
    });
    GameObject& pic = Element("Pic", nullptr, {100, 100}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Picture(pic).sprite = "bubble";
    GameObject& missing = Element("Missing", nullptr, {100, 100}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Picture(missing, {0, 1, 0, 1}).sprite = "noSuchPicture";
    GameObject& rounded = Element("Rounded", nullptr, {300, 200}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 400});
    Picture(rounded).cornerRadius = 40;

    CanvasDrawList list = Draw();
    ASSERT_EQ(list.quads.size(), 1u + 1u + 9u);
    EXPECT_EQ(list.quads[0].image.get(), bubble.get());
    // Rows of the picture run top to bottom, the screen's y up.
    ExpectNear(list.quads[0].uv[0], {0, 1}, 0, "bottom-left uv");
    ExpectNear(list.quads[0].uv[2], {1, 0}, 0, "top-right uv");
    EXPECT_EQ(list.quads[1].image, nullptr);
    EXPECT_FLOAT_EQ(list.quads[1].color.g, 1.0f);
    Bounds r;
    for (size_t i = 2; i < list.quads.size(); ++i) {
        EXPECT_NE(list.quads[i].image, nullptr) << "rounded pieces sample the corner disc";
        r.Add(list.quads[i]);
    }
    ExpectNear(r.min, {-150, 300}, 1e-3f, "rounded panel bounds");
    ExpectNear(r.max, {150, 500}, 1e-3f, "rounded panel bounds");
    // The corner pieces are radius-sized squares.
    Bounds corner;
    corner.Add(list.quads[2]);
    ExpectNear(corner.Size(), {40, 40}, 1e-3f, "corner piece");
}

struct FitCase {
    const char* name;
    std::string text;
    bool enabled;
    bool measured;     // the layout has a font to measure with
    float width;       // of the pill that follows
};

// A pill anchored at its right edge (as the product counter is) that widens to
// its label: 10 canvas units a character, 100 of margin, 300 at least. Its
// child spans what the pill leaves beside a 100-unit picture.
TEST_F(CanvasLayout, AFitToTextElementWidensToItsLabelAndItsChildrenFollow) {
    GameObject& pill = Element("Pill", nullptr, {300, 110}, {1, 1}, {1, 1}, {-36, -210});
    GameObject& labelObject = Element("Label", &pill, {-100, 100}, {1, 0.5f}, {1, 0.5f});
    labelObject.GetComponent<RectTransform>()->stretchWidth = true;
    Text& label = labelObject.AddComponent<Text>();
    FitToText& fit = pill.AddComponent<FitToText>();
    fit.label = label;
    fit.margin = 100;
    const UiLayout::TextWidth tenEach = [](const Text& _t) { return 10.0f * static_cast<float>(_t.text.size()); };

    const FitCase cases[] = {
        {"short text keeps the least width", "0/5", true, true, 300},
        {"exactly the least width", "12345678901234567890", true, true, 300},
        {"long text widens", "2147483647$ and more", true, true, 300},
        {"longer text widens", "2147483647$ and more and more", true, true, 390},
        {"empty text", "", true, true, 300},
        {"switched off", "2147483647$ and more and more", false, true, 300},
        {"no font", "2147483647$ and more and more", true, false, 300},
    };
    for (const FitCase& c : cases) {
        label.text = c.text;
        fit.SetEnabled(c.enabled);
        UiLayout layout;
        layout.Build(*scene, {1080, 1920}, c.measured ? tenEach : UiLayout::TextWidth{});
        const UiNode& p = layout.Nodes()[static_cast<size_t>(layout.Find(pill))];
        const UiNode& l = layout.Nodes()[static_cast<size_t>(layout.Find(labelObject))];
        const Vec2 pMin = p.toCanvas.Apply(p.rectMin), pMax = p.toCanvas.Apply(p.rectMax);
        const Vec2 lMin = l.toCanvas.Apply(l.rectMin), lMax = l.toCanvas.Apply(l.rectMax);
        EXPECT_NEAR(pMax.x - pMin.x, c.width, 1e-3f) << c.name;
        EXPECT_NEAR(pMax.x, 540.0f - 36.0f, 1e-3f) << c.name << ": the anchored edge stays";
        EXPECT_NEAR(pMax.y - pMin.y, 110.0f, 1e-3f) << c.name << ": the height stays";
        EXPECT_NEAR(lMax.x - lMin.x, c.width - 100.0f, 1e-3f) << c.name << ": the label spans the room beside the picture";
    }
}

}  // namespace
}  // namespace orchard::test
