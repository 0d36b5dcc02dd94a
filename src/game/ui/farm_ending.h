#pragma once

#include <cstdint>
#include <string>

#include "platform/core/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace orchard {

class CanvasGroup;
class FarmTally;
class Text;
class UIHandler;

// Celebrates the farm's completion once: when nothing is left to buy, the
// farm's tally has not celebrated yet and the last purchase's notice is gone
// (a few seconds at most), it shows the notice, bursts confetti
// round the middle of the camera's view, plays the success haptic and a sound,
// then fades in the summary card with the tally's figures. The card only
// shows; the game goes on behind it, and "Keep playing" fades it out. While
// the card shows, this behaviour's object is kept the last of its parent's
// children, so that on a canvas it draws over what is added there later.
class FarmEnding : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    // Looks at what is left to buy once a second of game time (the look walks the scene);
    // keeps the object last among its siblings while the card shows.
    void Update(float _dt) override;

    // Starts the celebration now, whatever is left to buy; nothing when the
    // scene keeps no tally or its ending has been shown.
    void Celebrate();
    // The card's button: fades the card out and deactivates it.
    void KeepPlaying();
    bool CardShown() const { return cardShown; }

    // "48 min", "1 h 12 min", "2 h"; "under 1 min" below a minute. Whole minutes, rounded down.
    static std::string PlayTimeText(double _seconds);
    // 45200 as "45,200".
    static std::string GroupedNumber(int64_t _value);

    // Scene data.
    Ref<CanvasGroup> card;        // the summary, inactive until shown
    Ref<GameObject> panel;        // optional: the part of the card that pops in
    Ref<Text> timeText;           // the figures, each optional
    Ref<Text> coinsText;
    Ref<Text> visitorsText;
    Ref<Text> productsText;
    Ref<GameObject> confetti;     // optional template of one burst
    int32_t bursts = 8;
    float burstInterval = 0.3f;   // seconds between bursts
    float burstRadius = 4.5f;     // units round the middle of the camera's view
    float burstHeight = 2.5f;     // units above the ground
    float burstScale = 1.0f;      // times the template's piece size and speed
    float cardDelay = 1.8f;       // seconds from the notice to the card, so the notice is read first
    std::string noticeText = "Farm complete!";
    std::string sound = "farm_complete";

    // Run-time state.
    float sinceLook = 0.0f;       // seconds of game time since the last look
    int32_t heldLooks = 0;        // looks that found the farm complete but a notice still on screen
    bool cardShown = false;       // the card is showing or fading in

private:
    UIHandler* Notices() const;
    // The notice label is showing something (not at rest: invisible or shrunk away).
    bool NoticeOnScreen() const;
    void Burst(int32_t _index);
    void ShowCard();
    void WriteFigures(const FarmTally& _tally);
    // Where the middle of the main camera's view crosses the height _height
    // (so bursts there show mid-screen), else the player, else the origin.
    Vec3 ViewCentre(float _height) const;
};

}  // namespace orchard
