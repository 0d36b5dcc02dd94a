// The pause panel of the built-in farm, driven through its own buttons.
#include <gtest/gtest.h>

#include <string>

#include "game/ui/pause_panel.h"
#include "platform/data/scene_loader.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/virtual_joystick.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// Prefix of the settings card's objects. It ends in a slash, so a name such as "Resume" is
// appended directly.
const std::string kCard = "MainUI/Pause/Menu/Settings/";

// Compares field by field with EXPECT, so one run reports every field that differs. Volumes are
// compared exactly, and a setting added to GameSettings is covered only once it has a line here.
void ExpectSame(const GameSettings& _got, const GameSettings& _want) {
    EXPECT_EQ(_got.sound, _want.sound);
    EXPECT_EQ(_got.music, _want.music);
    EXPECT_EQ(_got.effectsVolume, _want.effectsVolume);
    EXPECT_EQ(_got.musicVolume, _want.musicVolume);
    EXPECT_EQ(_got.haptics, _want.haptics);
}

class PausePanelTest : public SceneFixture {
protected:
    // The loading lives in SetUp rather than in a constructor because ASSERT needs a function
    // returning void. A fatal failure here also keeps the test body from running with a null
    // panel.
    void SetUp() override {
        SceneLoadResult r = LoadBuiltinScene();
        ASSERT_TRUE(r.Ok()) << (r.faults.empty() ? "" : r.faults[0].message);
        // The fixture takes ownership of the scene; panel is a plain pointer into it and is valid
        // only while farm holds that scene.
        farm = std::move(r.scene);
        panel = farm->FindObjectOfType<PausePanel>();
        ASSERT_NE(panel, nullptr);
    }
    // Returns a reference, so it can use only EXPECT; the message names the path that was not
    // found. The lookup has to reach inactive objects too, since tests ask for the closed menu and
    // its labels.
    GameObject& Object(const std::string& _path) {
        GameObject* o = farm->FindByPath(_path);
        EXPECT_NE(o, nullptr) << _path;
        return *o;
    }
    // A press of the button at _path, as a finger's release runs it.
    void Press(const std::string& _path) {
        // The ASSERTs leave only this helper, not the test that called it, so the path in the
        // message tells which press failed.
        Button* b = Object(_path).GetComponent<Button>();
        ASSERT_NE(b, nullptr) << _path;
        ASSERT_TRUE(b->Press()) << _path << " is bound to nothing";
    }
    std::string Label(const std::string& _path) { return Object(_path).GetComponent<Text>()->GetText(); }
    // Asks about the whole chain of parents: "Resume" counts as hidden when the menu or the card
    // above it is inactive, whatever its own flag says.
    bool Shown(const std::string& _path) { return Object(_path).ActiveInHierarchy(); }

    std::unique_ptr<Scene> farm;
    PausePanel* panel = nullptr;
};

TEST_F(PausePanelTest, TheGearOpensResumeClosesAndTheStickRestsWhileOpen) {
    VirtualJoystick* stick = Object("MainUI/Joystick").GetComponent<VirtualJoystick>();
    EXPECT_FALSE(Shown("MainUI/Pause/Menu")) << "closed at the start";
    // A push to the side before opening, so that the zero direction checked below shows that
    // opening the panel let go of the stick.
    stick->SetDirection({1, 0});
    Transform& canvas = Object("MainUI").GetTransform();
    farm->CreateObject("Bubble", &canvas.Owner());  // added during play, as a visitor's bubble is
    Press("MainUI/Pause/Gear");
    EXPECT_TRUE(panel->IsOpen());
    // The last child of the canvas is drawn on top. The bubble was added after the panel, so
    // opening has to move the panel behind it in the child order.
    EXPECT_EQ(canvas.Child(canvas.ChildCount() - 1), &panel->GetTransform()) << "the panel draws over the bubble";
    EXPECT_EQ(Object("MainUI/Pause").GetTransform().LocalPosition(), Vec3{}) << "and keeps its place";
    EXPECT_TRUE(Shown(kCard + "Resume"));
    EXPECT_FALSE(Shown("MainUI/Pause/Menu/Confirm"));
    EXPECT_FALSE(stick->Enabled()) << "a finger on the panel does not steer";
    EXPECT_EQ(stick->Direction().Length(), 0.0f);
    Press(kCard + "Resume");
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(Shown("MainUI/Pause/Menu"));
    EXPECT_TRUE(stick->Enabled());
    // The same method opens a closed panel and closes an open one, without going through the
    // buttons.
    panel->Toggle();
    EXPECT_TRUE(panel->IsOpen());
    panel->Toggle();
    EXPECT_FALSE(panel->IsOpen());
}

// Each switch flips its setting, reads "ON"/"OFF" and takes its colour; twice is back where it was.
TEST_F(PausePanelTest, EachSwitchFlipsItsSettingAndItsLabel) {
    struct Case {
        const char* button;
        // A pointer to member lets one loop read and change a different switch of GameSettings in
        // each pass.
        bool GameSettings::*setting;
    };
    const Case cases[] = {{"Sound", &GameSettings::sound}, {"Music", &GameSettings::music}, {"Haptics", &GameSettings::haptics}};
    Press("MainUI/Pause/Gear");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const std::string path = kCard + c.button;
        const GameSettings before = panel->Settings();
        // The rest of the pass relies on the switch being on at first: the expected copy is set to
        // false outright, not inverted.
        ASSERT_TRUE(before.*c.setting);
        EXPECT_EQ(Label(path + "/State"), "ON");
        Press(path);
        GameSettings flipped = before;
        flipped.*c.setting = false;
        ExpectSame(panel->Settings(), flipped);  // and nothing else moved
        EXPECT_EQ(Label(path + "/State"), "OFF");
        EXPECT_EQ(Object(path).GetComponent<UiImage>()->color, panel->offColor);
        // The second press also restores the state for the next pass, which again expects its own
        // switch to be on.
        Press(path);
        EXPECT_TRUE(panel->Settings().*c.setting);
        EXPECT_EQ(Label(path + "/State"), "ON");
        EXPECT_EQ(Object(path).GetComponent<UiImage>()->color, panel->onColor);
    }
}

// - and + move a volume in steps of 0.1 and stop at 0 and 1; the percentage
// and the bar follow, and an empty bar is hidden.
TEST_F(PausePanelTest, VolumesStepByATenthAndStopAtTheEnds) {
    struct Case {
        const char* row;
        float GameSettings::*volume;
    };
    Press("MainUI/Pause/Gear");
    // Each row starts from full volume, so the first press of "+" already tests the upper stop.
    for (const Case& c : {Case{"EffectsVolume", &GameSettings::effectsVolume}, Case{"MusicVolume", &GameSettings::musicVolume}}) {
        SCOPED_TRACE(c.row);
        const std::string row = kCard + c.row;
        RectTransform* bar = Object(row + "/Track/Fill").GetComponent<RectTransform>();
        EXPECT_EQ(panel->Settings().*c.volume, 1.0f);
        Press(row + "/Up");
        EXPECT_EQ(panel->Settings().*c.volume, 1.0f) << "1 is the top";
        EXPECT_EQ(Label(row + "/Track/Value"), "100%");
        EXPECT_FLOAT_EQ(bar->size.x, panel->barWidth);
        // Three steps down from 1: 0.9, 0.8, 0.7. The bar shrinks in proportion, to 0.7 of
        // barWidth.
        for (int i = 0; i < 3; ++i) Press(row + "/Down");
        EXPECT_NEAR(panel->Settings().*c.volume, 0.7f, 1e-6f);
        EXPECT_EQ(Label(row + "/Track/Value"), "70%");
        EXPECT_NEAR(bar->size.x, panel->barWidth * 0.7f, 1e-3f);
        // From 0.7, seven presses reach 0 and the other five push against the bottom. The value
        // must be exactly 0, neither negative nor a small remainder.
        for (int i = 0; i < 12; ++i) Press(row + "/Down");
        EXPECT_EQ(panel->Settings().*c.volume, 0.0f) << "0 is the bottom";
        EXPECT_EQ(Label(row + "/Track/Value"), "0%");
        EXPECT_FALSE(bar->Owner().ActiveSelf());
        // Climbing from exactly 0, the comparison with 1 has no tolerance, so rounding gathered
        // over the ten steps must not show in the result.
        for (int i = 0; i < 10; ++i) Press(row + "/Up");
        EXPECT_EQ(panel->Settings().*c.volume, 1.0f) << "ten steps up reach 1 exactly";
        EXPECT_TRUE(bar->Owner().ActiveSelf());
    }
}

// A volume off the grid (from a saved farm) goes to the next mark in the direction pressed.
TEST(PausePanelStep, AVolumeBetweenMarksGoesToTheNextMark) {
    struct Case {
        float from;
        int steps;
        float to;
    };
    // 0.75 lies between marks, so one step up gives 0.8, not 0.85, and one step down gives 0.7,
    // not 0.65. 0.3 is already on a mark and must move a whole step, to 0.4 or 0.2, despite float
    // rounding.
    for (const Case& c : {Case{0.75f, 1, 0.8f}, Case{0.75f, -1, 0.7f}, Case{0.3f, 1, 0.4f}, Case{0.3f, -1, 0.2f},
                          Case{0.05f, -1, 0.0f}, Case{0.95f, 1, 1.0f}, Case{0.0f, -1, 0.0f}})
        EXPECT_NEAR(PausePanel::StepVolume(c.from, c.steps, 0.1f), c.to, 1e-6f) << c.from << " by " << c.steps;
}

TEST_F(PausePanelTest, NewFarmAsksFirstAndOnlyYesAsksForOne) {
    Press("MainUI/Pause/Gear");
    // Called directly, because the "Yes" button belongs to a question that has not been asked yet.
    panel->ConfirmNewFarm();
    EXPECT_FALSE(panel->TakeNewFarm()) << "yes without the question does nothing";
    EXPECT_TRUE(panel->IsOpen());

    // The question takes the place of the settings card inside the same menu, so the panel counts
    // as open throughout.
    Press(kCard + "NewFarm");
    EXPECT_TRUE(panel->IsAsking());
    EXPECT_TRUE(Shown("MainUI/Pause/Menu/Confirm"));
    EXPECT_FALSE(Shown(kCard + "Resume"));
    EXPECT_EQ(Label("MainUI/Pause/Menu/Confirm/Title"), "Start a new farm?");
    EXPECT_FALSE(panel->TakeNewFarm()) << "the question alone asks for nothing";

    Press("MainUI/Pause/Menu/Confirm/No");
    EXPECT_FALSE(panel->IsAsking());
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_TRUE(Shown(kCard + "Resume"));
    EXPECT_FALSE(panel->TakeNewFarm());

    // Escape while asking resumes and forgets the question.
    Press(kCard + "NewFarm");
    panel->Toggle();
    EXPECT_FALSE(panel->IsOpen());
    // Opened again, the panel must start from its settings and not from the question left behind.
    Press("MainUI/Pause/Gear");
    EXPECT_FALSE(panel->IsAsking());
    EXPECT_FALSE(panel->TakeNewFarm());

    Press(kCard + "NewFarm");
    Press("MainUI/Pause/Menu/Confirm/Yes");
    EXPECT_FALSE(panel->IsOpen()) << "yes closes the panel";
    EXPECT_TRUE(panel->TakeNewFarm());
    // Taking the request clears it, so code that polls TakeNewFarm gets one new farm for each
    // "Yes".
    EXPECT_FALSE(panel->TakeNewFarm()) << "once";
}

TEST_F(PausePanelTest, SetSettingsRoundTripsAndRewritesTheLabels) {
    // Most values differ from the full volumes and switched-on state the farm starts with, so
    // labels left unwritten would show. Music stays on to prove that SetSettings does not simply
    // turn everything off.
    GameSettings s;
    s.sound = false;
    s.music = true;
    s.effectsVolume = 0.3f;
    s.musicVolume = 0.0f;
    s.haptics = false;
    panel->SetSettings(s);
    ExpectSame(panel->Settings(), s);
    EXPECT_EQ(Label(kCard + "Sound/State"), "OFF");
    EXPECT_EQ(Label(kCard + "Music/State"), "ON");
    EXPECT_EQ(Label(kCard + "Haptics/State"), "OFF");
    EXPECT_EQ(Label(kCard + "EffectsVolume/Track/Value"), "30%");
    EXPECT_EQ(Label(kCard + "MusicVolume/Track/Value"), "0%");
    EXPECT_FALSE(panel->IsOpen()) << "setting does not open the panel";

    // Values outside 0 to 1 are pulled to the nearer end: 7 becomes 1 and -1 becomes 0.
    s.effectsVolume = 7.0f;
    s.musicVolume = -1.0f;
    panel->SetSettings(s);
    EXPECT_EQ(panel->Settings().effectsVolume, 1.0f);
    EXPECT_EQ(panel->Settings().musicVolume, 0.0f);
}

}  // namespace
}  // namespace orchard::test
