/*
 * Sends pointer events into a scene's UI and checks which button, if any, runs its bound operation
 * and which touches fall through to the joystick. The fixture supplies the receiving component and
 * a stick on the canvas; a test then builds its buttons, calls Start, and sends a press and a
 * release as separate events. A press is claimed at pointer down and decided at pointer up, so
 * several tests change something between the two. Results are read back from the counter, the
 * sender list and the stick's direction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input_event.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/virtual_joystick.h"
#include "ui_test_scene.h"

namespace orchard::test {
namespace {

// The game side of a binding: counts presses and remembers the sender.
class PressCounter : public Component {
public:
    void Count() { ++count; }
    // Copies the name, so the record stays valid even if the button's object is removed later.
    void Take(GameObject& _button) { senders.push_back(_button.Name()); }
    int count = 0;
    std::vector<std::string> senders;
};

// Runs as the constant is initialised. A button names its component and operation by string, so
// these names must match the ones MakeButton assigns.
const bool kRegistered = [] {
    ComponentRegistry::Global().Add<PressCounter>("PressCounter");
    ComponentRegistry::Global().AddOperation<PressCounter>("PressCounter", "Count", &PressCounter::Count);
    ComponentRegistry::Global().AddOperation<PressCounter>("PressCounter", "Take", &PressCounter::Take);
    return true;
}();

class ButtonPress : public UiFixture {
protected:
    // The handler sits outside the canvas and the stick inside it: a binding reaches its target by
    // reference, not through the UI hierarchy.
    ButtonPress() {
        target = &scene->CreateObject("Handler").AddComponent<PressCounter>();
        stick = &scene->CreateObject("Joystick", canvasObject).AddComponent<VirtualJoystick>();
    }
    // Anchor and pivot are fractions of the parent and of the element, with y up: {1, 0} is the
    // bottom-right corner. The offset is in canvas units from the anchor to the pivot.
    Button& MakeButton(std::string _name, GameObject* _parent, Vec2 _size, Vec2 _anchor, Vec2 _pivot, Vec2 _offset,
                       const char* _operation = "Count") {
        GameObject& o = Element(std::move(_name), _parent, _size, _anchor, _pivot, _offset);
        Picture(o);
        Button& b = o.AddComponent<Button>();
        b.target = Ref<GameObject>(&target->Owner());
        b.component = "PressCounter";
        b.operation = _operation;
        return b;
    }
    // Press and release share one pixel and one pointer id, so the release ends the press that was
    // just made. Pixels count down from the top of the window.
    void Tap(Vec2 _pixels, int64_t _pointer = 1) {
        ui->HandleInput(InputEvent::PointerDown(_pixels, _pointer));
        ui->HandleInput(InputEvent::PointerUp(_pixels, _pointer));
    }

    PressCounter* target = nullptr;
    VirtualJoystick* stick = nullptr;
};

TEST_F(ButtonPress, ATapOnTheButtonRunsItsOperationAndLeavesTheJoystickAlone) {
    ASSERT_TRUE(kRegistered);
    // 200 x 100 in the bottom-right corner, 50 units in from both edges.
    Button& b = MakeButton("Buy", nullptr, {200, 100}, {1, 0}, {1, 0}, {-50, 50});
    Start();
    Vec2 centre;
    ASSERT_TRUE(ui->ScreenCentre(b.Owner(), centre));
    // The window matches the 1080 x 1920 canvas, so a unit is a pixel. The offset of 50 upwards is
    // subtracted because screen y runs down, giving (930, 1820).
    ExpectNear(centre, {1080 - 50 - 100, 1920 - 50 - 50}, 1e-2f, "the button's place on the screen");
    // A recording hears of every press by a pointer, and of nothing else.
    std::vector<std::string> heard;
    ui->SetPressListener([&](Button& _b) { heard.push_back(_b.Owner().Name()); });

    ui->HandleInput(InputEvent::PointerDown(centre));
    EXPECT_EQ(target->count, 0) << "a button fires on release";
    EXPECT_TRUE(ui->IsHeld(b));
    ui->HandleInput(InputEvent::PointerMove(centre + Vec2{60, 20}));  // still on the button
    ui->HandleInput(InputEvent::PointerUp(centre + Vec2{60, 20}));
    EXPECT_EQ(target->count, 1);
    EXPECT_FALSE(ui->Joystick().Dragging());
    ExpectNear(stick->Direction(), {0, 0}, 0, "the joystick never moved");

    // The same on a half-size landscape window: the layout follows the window.
    ui->SetScreenSize({960, 540});
    // The centre must be asked for again, because the old pixel position belongs to the previous
    // window size.
    ASSERT_TRUE(ui->ScreenCentre(b.Owner(), centre));
    Tap(centre);
    EXPECT_EQ(target->count, 2);
    // Just outside the button's corner: a joystick touch.
    Tap(centre + Vec2{60, 0});
    // The scale is now 540 / 1920 = 0.28125, so half the button's width is about 28 pixels and 60
    // to the right misses, though it still hit at full size.
    EXPECT_EQ(target->count, 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"Buy", "Buy"}));
}

TEST_F(ButtonPress, ReleasingAwayFromTheButtonCancelsAndADragNeverPresses) {
    Button& b = MakeButton("Buy", nullptr, {200, 100}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
    Start();
    Vec2 centre;
    ASSERT_TRUE(ui->ScreenCentre(b.Owner(), centre));
    ui->HandleInput(InputEvent::PointerDown(centre));
    // 300 pixels is past the half width of 100, yet the button keeps the finger: leaving it
    // cancels the press without handing the drag to the stick.
    ui->HandleInput(InputEvent::PointerMove(centre + Vec2{300, 0}));
    ExpectNear(stick->Direction(), {0, 0}, 0, "a finger held by a button does not steer");
    ui->HandleInput(InputEvent::PointerUp(centre + Vec2{300, 0}));
    EXPECT_EQ(target->count, 0);

    // A drag that starts on the free screen and ends over the button steers, and presses nothing.
    ui->HandleInput(InputEvent::PointerDown(centre + Vec2{0, 400}));
    // The finger moves 400 pixels up the screen, which is +y for the stick. Ownership was settled
    // at touch down, so ending over the button changes nothing.
    ui->HandleInput(InputEvent::PointerMove(centre));
    EXPECT_GT(stick->Direction().y, 0.99f);
    ui->HandleInput(InputEvent::PointerUp(centre));
    EXPECT_EQ(target->count, 0);
}

TEST_F(ButtonPress, TheTopmostButtonTakesTheTouchAndHiddenOnesTakeNone) {
    Button& under = MakeButton("Under", nullptr, {300, 300}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, "Take");
    Button& over = MakeButton("Over", nullptr, {100, 100}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, "Take");
    Start();
    // Over spans 490 to 590 across and Under 390 to 690, so the first tap lies on both buttons and
    // the second, at 660, on Under alone.
    Tap({540, 960});
    Tap({540 + 120, 960});
    ASSERT_EQ(target->senders.size(), 2u);
    EXPECT_EQ(target->senders[0], "Over") << "drawn last, so on top";
    EXPECT_EQ(target->senders[1], "Under");

    over.Owner().SetActive(false);
    Tap({540, 960});
    over.Owner().SetActive(true);
    // Switching off interaction makes the hit test look further down instead of swallowing the
    // touch, so Under receives it.
    over.interactable = false;
    Tap({540, 960});
    ASSERT_EQ(target->senders.size(), 4u);
    EXPECT_EQ(target->senders[2], "Under") << "an inactive button is not hit";
    EXPECT_EQ(target->senders[3], "Under") << "a non-interactable button is not hit";

    // A panel faded out takes no touches: they steer instead.
    under.Owner().AddComponent<CanvasGroup>().alpha = 0.0f;
    // Over is still non-interactable, so with Under faded out no button is left to take this
    // point.
    Tap({540, 960});
    EXPECT_EQ(target->senders.size(), 4u);
    ui->HandleInput(InputEvent::PointerDown({540, 960}));
    EXPECT_TRUE(ui->Joystick().Dragging());
}

TEST_F(ButtonPress, HitTestFollowsRotationAndScale) {
    // A long thin button turned upright, scaled by two: 100 wide, 800 tall on the screen.
    Button& b = MakeButton("Tall", nullptr, {400, 50}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
    b.Owner().GetTransform().SetLocalEuler({0, 0, 90});
    b.Owner().GetTransform().SetLocalScale({2, 2, 1});
    Start();
    // Unturned, the button would be 800 wide and 100 tall, and both results would be reversed. The
    // two taps therefore prove that the rotation is applied.
    Tap({540, 960 - 350});
    EXPECT_EQ(target->count, 1) << "350 above the centre is on the button";
    Tap({540 + 200, 960});
    EXPECT_EQ(target->count, 1) << "200 to the right is not";
}

TEST_F(ButtonPress, AHeldButtonIsShadedAndAPressOfARemovedButtonIsDropped) {
    Button& b = MakeButton("Buy", nullptr, {200, 100}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
    Start();
    ui->HandleInput(InputEvent::PointerDown({540, 960}));
    // Drawn while the finger is down. The button owns the touch, so the joystick adds no quads and
    // the single quad is the button's picture.
    CanvasDrawList list = Draw();
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_LT(list.quads[0].color.r, 1.0f);
    // The removal falls between press and release, so the UI must not reach the button through a
    // stale reference on release. From here on b must not be used.
    scene->Remove(b.Owner());
    ui->HandleInput(InputEvent::PointerUp({540, 960}));
    EXPECT_EQ(target->count, 0);
}

}  // namespace
}  // namespace orchard::test
