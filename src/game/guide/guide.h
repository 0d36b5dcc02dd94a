#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/guide/guide_news.h"
#include "game/guide/guide_step.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace orchard {

class BlenderScript;
class BuildScript;
class Button;
class CanvasGroup;
class FarmEnding;
class ItemScript;
class StallScript;
class StickmanController;
class Text;
class UiImage;
class UpgradeHandler;

// What the guide shows the player: a place to drive to (with how near counts
// as there), or a panel button to press.
struct GuideTarget {
    bool shown = false;  // something is pointed at
    Vec3 point;          // where to drive
    float reach = 0.0f;  // units from point that count as there
    std::string button;  // scene path of the highlighted panel button; empty when the target is a place
};

// Teaches the farm's loop once. Until the first drag a hand shows the drag;
// then each step names what to do and points at its place (an arrow on the
// ground from the vehicle while the place is on screen, a pointer at the
// screen's edge while it is not, a pulsing ring round the place) and ends on
// the game event it asks for. After that it stays quiet until the wallet can
// pay something, then points at the cheapest such purchase until the player
// gets there. Whatever is built later is shown once, before any purchase: a
// new plot's fruit, a new machine's intake and then its first products, a
// new stall and then its first cash (GuideNews). It only reads the game and
// shows: it draws no random numbers and changes nothing the game plays with.
// The scene is looked at again once a second, at once when the step changes
// or the pointed-at object goes.
class Guide : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;
    void Update(float _dt) override;

    GuideStep Step() const { return step; }
    // The step of a resumed farm; the pictures follow at the next frame. What
    // the farm holds at the next look counts as known, not as news.
    void SetStep(GuideStep _step);
    // The line naming the step ("Drive over the strawberries"); empty when none shows.
    const std::string& StepText() const { return text; }
    const GuideTarget& Target() const { return current; }
    bool Onboarding() const { return step != GuideStep::DONE; }
    // The pause panel's "Skip guide": ends the onboarding at once.
    void Skip();

    // "Build a second stall", or what the zone builds ("Build the ice cream stall").
    static std::string BuildText(const BuildScript& _zone, int32_t _stallsOfItsKind);

    // Scene data.
    Ref<CanvasGroup> dragHint;    // the hand and "Drag to drive", shown until the first drag
    Ref<GameObject> hand;         // moves along the drag's path inside dragHint
    Vec2 handFrom{-150.0f, 0.0f}; // canvas units, the hand's local position at the start of a drag
    Vec2 handTo{150.0f, 60.0f};   // and at its end
    float handCycle = 1.6f;       // seconds of one shown drag, pause included
    Ref<CanvasGroup> banner;      // the step's line of text with its backing
    Ref<Text> bannerText;
    Ref<GameObject> edgePointer;  // screen arrow, a child of the main canvas anchored at its centre
    float edgeMargin = 110.0f;    // canvas units kept between the edge pointer and the screen's edge
    float topInset = 110.0f;      // canvas units at the top that the counters cover: a place there counts as off screen
    Ref<GameObject> arrow;        // world arrow lying on the ground, its picture pointing along +y
    float arrowAhead = 3.2f;      // units from the vehicle to the arrow's middle
    Ref<GameObject> ring;         // world ring lying on the ground round the target
    float ringScale = 1.0f;       // the ring's scale round a point; it grows by a fifth per unit of reach
    float groundHeight = 0.12f;   // units above the ground for the arrow and the ring
    float pulsePeriod = 1.2f;     // seconds of one pulse of the ring and a highlighted button
    Ref<GameObject> skipButton;   // the pause panel's "Skip guide", shown while the onboarding runs

    // Run-time state.
    GuideStep step = GuideStep::DRAG;

private:
    StickmanController* Player() const;
    // The scene's stalls, machines, zones, panel spots and the nearest fruit, taken again.
    void LookRound(StickmanController& _player);
    // Whether the current step's event happened since the last frame; the counts move on.
    bool StepDone(StickmanController& _player);
    void TakeCounts(StickmanController& _player);
    // Coins paid into the build zones (not the machines' upgrade zones).
    int64_t PaidIntoZones() const;
    void Choose(StickmanController& _player);
    void ChoosePurchase(StickmanController& _player);
    // The first piece of news that can be shown, pointed at; false when there is none.
    bool ChooseNews(StickmanController& _player);
    // Whether the shown news' own event happened since the last frame.
    bool NewsSeen(StickmanController& _player) const;
    void EndNews();
    // The loop's first steps again while the products wait for slices: the fruit, or the intake.
    void ChooseFeeding(StickmanController& _player, GameObject*& _object, float& _reach);
    // The nearest machine's "Stock" zone.
    GameObject* NearestIntake(const Vec3& _from) const;
    // Some machine holds slices, runs or has products coming or waiting.
    bool Making() const;
    void Show(StickmanController& _player, float _dt);
    void ShowDrag(bool _on);
    void ShowPlace(StickmanController& _player, bool _on, float _dt);
    void ShowButton(Button* _button);
    void SetWorldAlpha(GameObject* _object, float _alpha);

    // Cached sight of the scene, taken once a second.
    std::vector<Ref<StallScript>> stalls;
    std::vector<Ref<BlenderScript>> machines;
    std::vector<Ref<BuildScript>> zones;
    std::vector<Ref<GameObject>> spots;
    GuideNews news;
    bool newsShown = false;          // the target is newsItem's place
    GuideNews::Item newsItem;
    Ref<UpgradeHandler> handler;
    Ref<FarmEnding> ending;
    Ref<ItemScript> nearestFruit;
    float sinceLook = 0.0f;
    bool lookNow = true;
    // The counts whose rise ends a step, as the last frame saw them.
    bool counted = false;       // the counts below have been taken once
    int32_t sliceCount = 0;     // in the container
    int32_t machineSlices = 0;
    int32_t carried = 0;
    int32_t wallet = 0;
    int64_t paidIn = 0;
    int32_t cashCoins = 0;      // the tally's coins earned from cash
    // What is pointed at.
    Ref<GameObject> targetObject;  // the place's object; its loss asks for a new look
    Ref<Button> targetButton;      // a panel purchase's button
    Ref<GameObject> pulsedButton;  // the button being pulsed, at scale 1 when left
    GuideTarget current;
    std::string text;
    float clock = 0.0f;            // seconds, for the hand and the pulses
    float placeAlpha = 0.0f;       // the arrow, ring and edge pointer fade in and out together
};

}  // namespace orchard
