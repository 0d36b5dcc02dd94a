/*
 * Feeds hand-made SDL events to SdlInputTranslator and checks the platform events that come out,
 * or that none do. The fixture sets a fallback window size, so positions can be converted from
 * points or normalised values to drawable pixels without a real window. Mouse, touch, keyboard,
 * game pad and focus events each get their own expectations, among them the ones that must be
 * dropped.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "platform/input/sdl_input_translator.h"

namespace orchard::test {
namespace {

// SDL events made by hand: no window, so the translator's fallback size
// (540 x 960 points on a 1080 x 1920 drawable, a high-density screen) applies.
class SdlTranslation : public ::testing::Test {
protected:
    SdlTranslation() { translator.SetFallbackWindow({540, 960}, {1080, 1920}); }
    // Starts with an empty list on each call, so its size is the number of events this one SDL
    // event produced.
    std::vector<InputEvent> Translate(const SDL_Event& _e) {
        std::vector<InputEvent> out;
        translator.Translate(_e, out);
        return out;
    }
    SdlInputTranslator translator;
};

TEST_F(SdlTranslation, MouseBecomesThePointerInDrawablePixels) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    auto out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    // The drawable is twice the window in both directions, so (100, 200) in points becomes (200,
    // 400) in pixels.
    EXPECT_EQ(out[0], InputEvent::PointerDown({200, 400}));

    e.button.button = SDL_BUTTON_RIGHT;
    EXPECT_TRUE(Translate(e).empty()) << "only the left button";
    e.button.button = SDL_BUTTON_LEFT;
    // SDL marks mouse events it makes up from touches with this id. The finger event arrives as
    // well, so accepting both would press twice.
    e.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_TRUE(Translate(e).empty()) << "SDL's mouse copy of a touch would count twice";

    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 10;
    m.motion.y = 20;
    EXPECT_TRUE(Translate(m).empty()) << "hovering is no drag";
    // Motion carries the set of held buttons; with the left one in it the same movement counts as
    // a drag.
    m.motion.state = SDL_BUTTON_LMASK;
    out = Translate(m);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], InputEvent::PointerMove({20, 40}));

    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    up.button.button = SDL_BUTTON_LEFT;
    up.button.x = 5;
    up.button.y = 6;
    out = Translate(up);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], InputEvent::PointerUp({10, 12}));
}

TEST_F(SdlTranslation, FingersAreScaledFromNormalisedCoordinatesWithTheirOwnIds) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    e.tfinger.fingerId = 3;
    auto out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, InputEventType::POINTER_DOWN);
    // Finger positions run from 0 to 1 across the window: 0.5 * 1080 = 540 and 0.25 * 1920 = 480.
    EXPECT_EQ(out[0].position, Vec2(540, 480));
    EXPECT_NE(out[0].pointer, InputEvent::kMousePointer);
    int64_t first = out[0].pointer;
    e.tfinger.fingerId = 4;
    EXPECT_NE(Translate(e)[0].pointer, first) << "two fingers, two pointers";
    // The release must carry the same pointer id as the press of finger 3, or the press would
    // never be matched to its end.
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 3;
    out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, InputEventType::POINTER_UP);
    EXPECT_EQ(out[0].pointer, first);
}

TEST_F(SdlTranslation, KeysWithoutRepeatsPadAxesWithYUpAndFocusLoss) {
    struct KeyCase {
        SDL_Keycode code;
        Key key;
    } keys[] = {{SDLK_w, Key::W}, {SDLK_a, Key::A}, {SDLK_s, Key::S}, {SDLK_d, Key::D},
                {SDLK_UP, Key::UP}, {SDLK_LEFT, Key::LEFT}, {SDLK_F3, Key::F3}};
    for (const KeyCase& k : keys) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k.code;
        auto out = Translate(e);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], InputEvent::KeyDown(k.key));
        e.key.repeat = 1;
        EXPECT_TRUE(Translate(e).empty()) << "a held key's repeats are not presses";
    }
    // Q has no entry among the keys tested above and must give no event at all, not one with some
    // default key.
    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    other.key.keysym.sym = SDLK_q;
    EXPECT_TRUE(Translate(other).empty());

    // SDL counts the vertical axis positive downwards, so its sign is turned: raw -32768 becomes 1
    // and raw 16384 becomes -0.5. The raw range is lopsided, with 32767 on one side and -32768 on
    // the other; the tolerance of 1e-4 absorbs that difference of about 0.00003.
    struct AxisCase {
        uint8_t axis;
        int16_t raw;
        PadAxis expected;
        float value;
    } axes[] = {{SDL_CONTROLLER_AXIS_LEFTX, 32767, PadAxis::LEFT_X, 1.0f},
                {SDL_CONTROLLER_AXIS_LEFTX, -32768, PadAxis::LEFT_X, -1.0f},
                {SDL_CONTROLLER_AXIS_LEFTY, -32768, PadAxis::LEFT_Y, 1.0f},  // pushed up
                {SDL_CONTROLLER_AXIS_LEFTY, 16384, PadAxis::LEFT_Y, -0.5f}};
    for (const AxisCase& a : axes) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 2;
        e.caxis.axis = a.axis;
        e.caxis.value = a.raw;
        auto out = Translate(e);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].axis, a.expected);
        EXPECT_EQ(out[0].pad, 2);
        EXPECT_NEAR(out[0].value, a.value, 1e-4f);
    }
    // The same SDL event type also reports triggers, so the translator has to look at the axis and
    // drop this one.
    SDL_Event trigger{};
    trigger.type = SDL_CONTROLLERAXISMOTION;
    trigger.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    EXPECT_TRUE(Translate(trigger).empty());

    // The event must name the pad that left, by the same number its axis events carried.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 2;
    auto out = Translate(removed);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], InputEvent::PadDisconnected(2));

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    out = Translate(focus);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, InputEventType::FOCUS_LOST);
}

}  // namespace
}  // namespace orchard::test
