// The HUD counters of the built-in scene at the values that play can reach:
// each number is painted inside its pill, clear of the pill's picture and of
// its round ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/data/scene_loader.h"
#include "platform/scene/game_object.h"
#include "platform/ui/screen_ui.h"
#include "platform/ui/text.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

struct Rect {
    float left, right, bottom, top;
};

struct PillCase {
    const char* pill;   // under MainUI
    const char* icon;   // the picture inside it
    const char* label;  // the counter's label inside it
    std::string text;   // as the game writes it
};

void PrintTo(const PillCase& _c, std::ostream* _os) { *_os << _c.pill << " \"" << _c.text << "\""; }

class CounterPillTest : public SceneFixture, public ::testing::WithParamInterface<PillCase> {
protected:
    void SetUp() override {
        SceneLoadResult r = LoadBuiltinScene();
        ASSERT_TRUE(r.Ok()) << (r.faults.empty() ? "" : r.faults[0].message);
        farm = std::move(r.scene);
        ui = &farm->System<ScreenUi>();
        ui->SetScreenSize({540, 960});  // a phone held upright
        std::string error;
        if (!ui->CheckFont(error)) GTEST_SKIP() << error;
    }
    GameObject& Object(const std::string& _path) {
        GameObject* o = farm->FindByPath(_path);
        EXPECT_NE(o, nullptr) << _path;
        return *o;
    }
    // An element's rectangle in main-canvas units (the HUD is neither turned nor scaled).
    Rect Placed(const GameObject& _o) {
        const UiLayout& l = ui->Layout();
        const int i = l.Find(_o);
        EXPECT_GE(i, 0) << _o.Name() << " is not laid out";
        if (i < 0) return {};
        const UiNode& n = l.Nodes()[static_cast<size_t>(i)];
        const Vec2 lo = n.toCanvas.Apply(n.rectMin), hi = n.toCanvas.Apply(n.rectMax);
        return {lo.x, hi.x, lo.y, hi.y};
    }

    std::unique_ptr<Scene> farm;
    ScreenUi* ui = nullptr;
};

TEST_P(CounterPillTest, TheNumberIsPaintedInsideItsPillBesideThePicture) {
    const PillCase c = GetParam();
    const std::string root = std::string("MainUI/") + c.pill + "/";
    Text* label = Object(root + c.label).GetComponent<Text>();
    ASSERT_NE(label, nullptr);
    label->SetText(c.text);
    ASSERT_EQ(label->align, TextAlign::CENTER);

    const Rect pill = Placed(Object("MainUI/" + std::string(c.pill)));
    const Rect icon = Placed(Object(root + c.icon));
    const Rect box = Placed(label->Owner());
    const float half = ui->PaintedWidth(*label) * 0.5f;
    const float centre = (box.left + box.right) * 0.5f;
    const float rounding = (pill.top - pill.bottom) * 0.25f;  // the round end leaves no room at its rim
    EXPECT_GE(centre - half, icon.right) << "the number runs over the picture";
    EXPECT_LE(centre + half, pill.right - rounding) << "the number runs out of the pill";
    EXPECT_GE(icon.left, pill.left);
    // The pill stays on the screen (1080 canvas units wide at the reference).
    const float halfScreen = ui->Layout().MainCanvasSize().x * 0.5f;
    EXPECT_GE(pill.left, -halfScreen);
    EXPECT_LE(pill.right, halfScreen);
}

INSTANTIATE_TEST_SUITE_P(
    Hud, CounterPillTest,
    ::testing::Values(PillCase{"Wallet", "CoinIcon", "CoinText", "0$"},
                      PillCase{"Wallet", "CoinIcon", "CoinText", "999$"},
                      PillCase{"Wallet", "CoinIcon", "CoinText", "55575$"},
                      PillCase{"Wallet", "CoinIcon", "CoinText", "1000000$"},
                      PillCase{"Wallet", "CoinIcon", "CoinText", "2147483647$"},
                      PillCase{"Slices", "SliceIcon", "SlicesText", "0/50"},
                      PillCase{"Slices", "SliceIcon", "SlicesText", "100/100"},
                      PillCase{"Items", "ItemIcon", "ItemsText", "0/5"},
                      PillCase{"Items", "ItemIcon", "ItemsText", "15/15"}));

}  // namespace
}  // namespace orchard::test
