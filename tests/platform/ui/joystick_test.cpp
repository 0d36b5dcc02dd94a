/*
 * Feeds touch, key and gamepad events to the UI and checks the direction the virtual joystick ends
 * up with. A finger takes precedence over keys, and keys over the pad; each source keeps its own
 * state, so letting go of one reveals the next. Directions have y up and a length of at most 1,
 * while pointer positions are window pixels with y down. The last tests cover how the stick shares
 * the screen with pointer-blocking pictures and how it is drawn during a drag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/input/input_event.h"
#include "platform/ui/button.h"
#include "platform/ui/virtual_joystick.h"
#include "ui_test_scene.h"

namespace orchard::test {
namespace {

// One over the square root of two: each component of a unit vector on a diagonal.
constexpr float kInvSqrt2 = 0.70710678f;

// Starts the scene with a stick of radius 150, so a drag of 75 canvas units is exactly half a
// deflection. Elements that a test adds come after Start.
class Joystick : public UiFixture {
protected:
    Joystick() {
        stick = &scene->CreateObject("Joystick", canvasObject).AddComponent<VirtualJoystick>();
        stick->radius = 150;
        Start();
    }
    void Send(const InputEvent& _e) { ui->HandleInput(_e); }
    // The message goes into the failure text, which is how a row of a table is identified when it
    // fails.
    void ExpectDirection(Vec2 _expected, const std::string& _what) { ExpectNear(stick->Direction(), _expected, 1e-4f, _what); }

    VirtualJoystick* stick = nullptr;
};

TEST_F(Joystick, DragTable) {
    // At the reference window one pixel is one canvas unit; y grows down the screen.
    const Vec2 start{400, 1200};
    // The expected value is the drag divided by 150 with y flipped, then capped at length 1. For
    // {-30, 40} that gives (-0.2, -0.267); {300, -300} is about 424 long, so it keeps its
    // direction but shrinks to a unit vector.
    struct Case {
        const char* name;
        Vec2 drag;  // pixels from where the finger went down
        Vec2 expected;
    } cases[] = {
        {"centre", {0, 0}, {0, 0}},
        {"half right", {75, 0}, {0.5f, 0}},
        {"full right", {150, 0}, {1, 0}},
        {"up is +y", {0, -75}, {0, 0.5f}},
        {"down-left", {-30, 40}, {-0.2f, -40.0f / 150.0f}},
        {"beyond the radius to the right", {600, 0}, {1, 0}},
        {"beyond the radius on a diagonal", {300, -300}, {kInvSqrt2, kInvSqrt2}},
    };
    for (const Case& c : cases) {
        // Each row is a complete touch with its own press and release, so no deflection carries
        // over from the row before.
        Send(InputEvent::PointerDown(start, 7));
        ExpectDirection({0, 0}, std::string(c.name) + ": at touch down");
        EXPECT_TRUE(ui->Joystick().Dragging());
        Send(InputEvent::PointerMove(start + c.drag, 7));
        ExpectDirection(c.expected, c.name);
        // The small allowance is for rounding when a long drag is normalised.
        EXPECT_LE(stick->Direction().Length(), 1.0f + 1e-5f) << c.name;
        Send(InputEvent::PointerUp(start + c.drag, 7));
        ExpectDirection({0, 0}, std::string(c.name) + ": released");
        EXPECT_FALSE(ui->Joystick().Dragging());
    }
}

TEST_F(Joystick, DragIsMeasuredInCanvasUnitsOnAnyWindow) {
    // A half-size window: 75 pixels are 150 canvas units, a full deflection.
    ui->SetScreenSize({540, 960});
    Send(InputEvent::PointerDown({270, 480}));
    Send(InputEvent::PointerMove({270 + 75, 480}));
    ExpectDirection({1, 0}, "full deflection");
    // The deflection is measured from the touch-down point, not from the last move: 37.5 pixels
    // are 75 units, half the radius.
    Send(InputEvent::PointerMove({270 + 37.5f, 480}));
    ExpectDirection({0.5f, 0}, "half deflection");
}

TEST_F(Joystick, OnlyTheFirstFingerDrivesTheStick) {
    Send(InputEvent::PointerDown({500, 1000}, 1));
    Send(InputEvent::PointerDown({100, 100}, 2));
    // This finger moves 300 pixels, enough for a full deflection if it counted.
    Send(InputEvent::PointerMove({100, 400}, 2));
    ExpectDirection({0, 0}, "a second finger changes nothing");
    Send(InputEvent::PointerMove({575, 1000}, 1));
    ExpectDirection({0.5f, 0}, "the first finger still drives");
    // The release has to be matched by pointer id, or lifting this finger would centre a stick
    // that the first one still holds.
    Send(InputEvent::PointerUp({100, 400}, 2));
    ExpectDirection({0.5f, 0}, "lifting the second finger changes nothing");
    Send(InputEvent::PointerUp({575, 1000}, 1));
    ExpectDirection({0, 0}, "released");
    // Now the other finger may start a drag of its own.
    Send(InputEvent::PointerDown({100, 100}, 2));
    // The new drag has its own origin at {100, 100}. Moving 150 pixels down the screen gives -1 on
    // y.
    Send(InputEvent::PointerMove({100, 250}, 2));
    ExpectDirection({0, -1}, "a new drag");
}

TEST_F(Joystick, KeyTable) {
    struct Case {
        const char* name;
        // Keys held together; opposite ones cancel, two keys for one direction count once, and a
        // diagonal is scaled to length 1.
        std::vector<Key> held;
        Vec2 expected;
    } cases[] = {
        {"W", {Key::W}, {0, 1}},
        {"S", {Key::S}, {0, -1}},
        {"A", {Key::A}, {-1, 0}},
        {"Right arrow", {Key::RIGHT}, {1, 0}},
        {"W and D", {Key::W, Key::D}, {kInvSqrt2, kInvSqrt2}},
        {"Up and Left arrows", {Key::UP, Key::LEFT}, {-kInvSqrt2, kInvSqrt2}},
        {"A and D cancel", {Key::A, Key::D}, {0, 0}},
        {"W and Up count once", {Key::W, Key::UP}, {0, 1}},
        {"other keys do nothing", {Key::SPACE, Key::F3}, {0, 0}},
    };
    for (const Case& c : cases) {
        for (Key k : c.held) Send(InputEvent::KeyDown(k));
        ExpectDirection(c.expected, c.name);
        // Releasing the keys returns the stick to zero, so the next row starts with nothing held.
        for (Key k : c.held) Send(InputEvent::KeyUp(k));
        ExpectDirection({0, 0}, std::string(c.name) + ": released");
    }
    // Releasing one of two keys leaves the other's direction.
    Send(InputEvent::KeyDown(Key::W));
    Send(InputEvent::KeyDown(Key::D));
    // The direction must be worked out again from the keys still down; simply clearing it on a key
    // up would lose D.
    Send(InputEvent::KeyUp(Key::W));
    ExpectDirection({1, 0}, "D still held");
    Send(InputEvent::KeyUp(Key::D));
}

TEST_F(Joystick, PadStickTableWithDeadZone) {
    // Values up to 0.2 read as zero and the rest is stretched over the full range: 0.6 gives (0.6
    // - 0.2) / (1 - 0.2) = 0.5. This way the stick does not jump as it leaves the dead zone.
    stick->padDeadZone = 0.2f;
    struct Case {
        const char* name;
        Vec2 stick;
        Vec2 expected;
    } cases[] = {
        {"resting noise", {0.1f, 0.1f}, {0, 0}},
        {"at the dead zone's edge", {0.2f, 0}, {0, 0}},
        {"full right", {1, 0}, {1, 0}},
        {"rescaled past the dead zone", {0.6f, 0}, {0.5f, 0}},
        {"full down", {0, -1}, {0, -1}},
        {"corner is capped at 1", {1, 1}, {kInvSqrt2, kInvSqrt2}},
    };
    for (const Case& c : cases) {
        // Axes arrive as separate events, so both are sent for each row; otherwise an old value of
        // the other axis would remain.
        Send(InputEvent::PadAxisMoved(0, PadAxis::LEFT_X, c.stick.x));
        Send(InputEvent::PadAxisMoved(0, PadAxis::LEFT_Y, c.stick.y));
        ExpectDirection(c.expected, c.name);
    }
    // The last row left the left stick in its corner, and that direction must survive this event.
    Send(InputEvent::PadAxisMoved(0, PadAxis::RIGHT_X, 1));
    ExpectDirection({kInvSqrt2, kInvSqrt2}, "the right stick does not steer");
    Send(InputEvent::PadDisconnected(0));
    ExpectDirection({0, 0}, "an unplugged pad is centred");
}

TEST_F(Joystick, TouchOverridesKeysAndPadAndFocusLossReleasesAll) {
    Send(InputEvent::KeyDown(Key::W));
    // The pad is pushed left while W is held, so the result shows precedence rather than a sum of
    // the two.
    Send(InputEvent::PadAxisMoved(3, PadAxis::LEFT_X, -1));
    ExpectDirection({0, 1}, "keys before the pad");
    Send(InputEvent::PointerDown({500, 500}));
    Send(InputEvent::PointerMove({650, 500}));
    ExpectDirection({1, 0}, "the finger wins");
    Send(InputEvent::PointerUp({650, 500}));
    ExpectDirection({0, 1}, "back to the held key");
    Send(InputEvent::KeyUp(Key::W));
    ExpectDirection({-1, 0}, "then the pad");
    // A key, a finger and the pad are now active together, so a zero after the focus loss shows
    // that none of the three lingers.
    Send(InputEvent::KeyDown(Key::D));
    Send(InputEvent::PointerDown({500, 500}));
    Send(InputEvent::PointerMove({500, 300}));
    Send(InputEvent::FocusLost());
    ExpectDirection({0, 0}, "focus lost releases everything");
    EXPECT_FALSE(ui->Joystick().Dragging());
    // No press came after the focus loss, so this move belongs to no drag, although the finger was
    // never reported as lifted.
    Send(InputEvent::PointerMove({500, 100}));
    ExpectDirection({0, 0}, "a move after focus loss is no drag");
}

TEST_F(Joystick, ADirectionSetByCodeStaysUntilTheNextInput) {
    stick->SetDirection({0, 1});
    Frames(10);
    ExpectDirection({0, 1}, "frames without input keep it");
    Send(InputEvent::KeyDown(Key::A));
    // With the key up again the input amounts to zero, and that zero replaces the direction set by
    // code instead of restoring it.
    Send(InputEvent::KeyUp(Key::A));
    ExpectDirection({0, 0}, "input replaces it");
}

TEST_F(Joystick, ACardThatBlocksThePointerNeitherSteersNorPassesThePress) {
    // A half-screen card with a button on it; the rest of the screen is free.
    GameObject& card = Element("Card", nullptr, {1080, 960}, {0.5f, 1}, {0.5f, 1});
    UiImage& cardImage = Picture(card);
    // The card covers the top half of the window, y from 0 to 960. Blocking stops a touch there
    // from reaching the stick, but buttons on the card are still hit.
    cardImage.blocksPointer = true;
    GameObject& keep = Element("Keep", &card, {300, 100}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Picture(keep);
    // No target is bound, so the test watches IsHeld instead of a count.
    Button& button = keep.AddComponent<Button>();

    Send(InputEvent::PointerDown({100, 300}, 1));
    // 150 pixels would be a full deflection if the card let the touch through.
    Send(InputEvent::PointerMove({250, 300}, 1));
    ExpectDirection({0, 0}, "a drag that starts on the card");
    Send(InputEvent::PointerUp({250, 300}, 1));

    Send(InputEvent::PointerDown({540, 480}, 2));
    EXPECT_TRUE(ui->IsHeld(button)) << "the button on the card still takes its press";
    Send(InputEvent::PointerUp({540, 480}, 2));

    Send(InputEvent::PointerDown({540, 1500}, 3));
    Send(InputEvent::PointerMove({690, 1500}, 3));
    ExpectDirection({1, 0}, "below the card the stick steers");
    Send(InputEvent::PointerUp({690, 1500}, 3));

    cardImage.blocksPointer = false;
    // The point lies on the card but off the button, which spans 390 to 690 across and 430 to 530
    // down, so the stick is next to receive it.
    Send(InputEvent::PointerDown({100, 300}, 4));
    Send(InputEvent::PointerMove({250, 300}, 4));
    ExpectDirection({1, 0}, "a card that does not block lets the drag steer");
}

TEST_F(Joystick, BaseAndKnobAreDrawnWhereTheFingerWentDown) {
    EXPECT_TRUE(Draw().quads.empty()) << "nothing while idle";
    // Finger down 240 pixels left of and 160 above the centre: canvas (-240, 160).
    Send(InputEvent::PointerDown({300, 800}));
    Send(InputEvent::PointerMove({300 + 400, 800}));  // far beyond the radius
    CanvasDrawList list = Draw();
    // No sprites in this fixture: each disc is a rounded panel of radius half its size,
    // which leaves only its four corner pieces.
    ASSERT_EQ(list.quads.size(), 2u * 4u);
    // The base comes first in the list and so lies under the knob: quads 0 to 3 are the base, 4 to
    // 7 the knob.
    Bounds base, knob;
    for (size_t i = 0; i < 4; ++i) base.Add(list.quads[i]);
    for (size_t i = 4; i < 8; ++i) knob.Add(list.quads[i]);
    ExpectNear(base.Centre(), {-240, 160}, 1e-2f, "base at the touch-down point");
    // The finger is 400 units away, but the knob stops at the radius: -240 + 150 = -90.
    ExpectNear(knob.Centre(), {-240 + 150, 160}, 1e-2f, "knob held at the radius");
    EXPECT_GT(base.Size().x, knob.Size().x);

    // The image stays empty because the test compares its address, not its pixels.
    auto picture = std::make_shared<Image>();
    ui->SetSpriteSource([picture](std::string_view _n) {
        return _n == "joystickBase" || _n == "joystickKnob" ? std::shared_ptr<const Image>(picture) : nullptr;
    });
    // The drag is still in progress, so the new sprite source shows on the next draw without
    // another touch.
    list = Draw();
    ASSERT_EQ(list.quads.size(), 2u) << "the named pictures when they exist";
    EXPECT_EQ(list.quads[0].image.get(), picture.get());
    Send(InputEvent::PointerUp({700, 800}));
    EXPECT_TRUE(Draw().quads.empty());
}

}  // namespace
}  // namespace orchard::test
