#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/scene/behaviour.h"
#include "tooling/autopilot/autopilot_goal.h"
#include "tooling/autopilot/drive_map.h"

namespace orchard {

class BlenderScript;
class BuildScript;
class Button;
class CanvasGroup;
class CoinScript;
class ItemScript;
class SmoothieScript;
class StallScript;
class StickmanController;
class UpgradeHandler;
class VirtualJoystick;
class WorkerScript;

// Plays the game from the player's object the way a thumb on the screen would:
// it only moves the player's virtual joystick and presses the buttons of an
// open upgrade panel (Button::Press); everything else it merely looks at.
// Once per frame, after every per-frame step, it decides:
//   a panel is open: after it has faded in, buy the wanted purchase on it, else close it;
//   a task under way is finished first (see KeepTask); otherwise the first that applies:
//   pick up products waiting on a production line (stack not full, a stall sells them,
//   and the stalls want more of them than the workers already carry or fetch; the
//   kind they want most first, then the nearest);
//   unload products at the nearest stall that sells their kind and has room;
//   collect cash lying at a stall (a pile worth the trip, or one close by; once
//   nothing is left to buy, only much cash makes a trip worth it);
//   spend: pay into the cheapest open build or upgrade zone, or buy the cheapest
//   panel purchase once the wallet holds its price (standing still in the zone or spot);
//   feed a machine with room once the container is (nearly) full or no fruit is left
//   (the one whose product the stalls are shortest of, else the nearest; none
//   whose product they have enough of while the one they are short of is at work,
//   unless the container is nearly full),
//   standing still in its "Stock" zone until the container is empty or the machine is on;
//   harvest the nearest fruit while the container has room;
//   feed any machine with room; else wait beside a working line or a stall.
// It drives round buildings on a map of the ground that it takes from the
// scene's colliders (DriveMap) and turns each wanted world direction into a
// stick direction through the inverse of the vehicle's 45-degree stick mapping.
// It draws no random numbers and creates no objects, so the game it plays is
// the one that its joystick values and presses, replayed, play again.
class Autopilot : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;
    // Decides after every per-frame step, so the joystick value it writes is
    // what the whole next frame reads, as it would be for input given between frames.
    void LateUpdate(float _dt) override;

    // Called with the scene path of every button the autopilot presses, right after the press.
    void SetPressListener(std::function<void(const std::string& _buttonPath)> _listener) {
        pressListener = std::move(_listener);
    }

    // Scene data.
    float steerTolerance = 3.0f;  // degrees the held stick may be off the wanted direction before it moves
    float arriveRadius = 0.6f;    // units from a spot's centre that count as standing in it
    float cellSize = 1.0f;        // units, the drive map's cells
    float clearance = 1.8f;       // units kept between the vehicle's centre and buildings
    float mapInterval = 2.0f;     // seconds between two scans of the drive map (buildings appear)
    float pressDelay = 0.6f;      // seconds a panel is shown before a press, and between presses
    int32_t payAtCoins = 100;     // coins in hand before driving to pay into a zone (or what it still needs)
    float payShare = 0.25f;       // or this share of a zone's full price, when more: dear zones are paid in a few visits
    int32_t collectAtCash = 8;    // cash objects lying about before a trip across the farm to collect them
    int32_t collectAtCashLate = 120; // the same once nothing is left to buy: the time goes to the fruit
    float collectNear = 15.0f;    // units within which any cash is collected on the way
    int32_t fullMargin = 10;      // slices short of the container's limit that count as full (slices fall off the top)
    float fruitClearance = 2.5f;  // units kept between the vehicle's centre and fruit it has no room for, on the way elsewhere
    float stallReach = 4.5f;      // units from a stall's centre where the vehicle stops to unload
    float cashReach = 2.0f;       // units from the middle of a cash pile where the vehicle stops
    float lineReach = 1.5f;       // units from a product on a line where the vehicle stops
    float giveUpSeconds = 30.0f;  // seconds one task may take before it is left for a while
    // The operation of a panel button to buy once before anything else (such
    // as "SpawnWorker"); empty: the cheapest purchase always comes first.
    std::string firstPurchase;

    // Run-time state.
    AutopilotGoal goal = AutopilotGoal::IDLE;
    Ref<GameObject> target;               // the object of the current task
    Vec3 destination;                     // where the vehicle heads for the task
    std::vector<Vec3> waypoints;          // the path there, next corner first
    bool standing = false;                // arrived and holding the stick at rest
    int32_t presses = 0;                  // buttons pressed so far
    bool firstBought = false;             // firstPurchase has been pressed
    std::vector<Ref<GameObject>> avoided; // targets left for a while (unreachable, or no progress)
    std::vector<float> avoidedUntil;      // game time, seconds, at which each of them is tried again

private:
    // One candidate task: what, about which object, where to go and how near.
    struct Task {
        AutopilotGoal goal = AutopilotGoal::IDLE;
        GameObject* object = nullptr;
        Vec3 point;
        float reach = 0.6f;
    };
    // Something to spend coins on.
    struct Wish {
        int32_t cost = 0;             // coins still to pay
        int32_t price = 0;            // the full price (a zone's, or the purchase's)
        int rank = 0;                 // build zone 0, upgrade zone 1, panel purchase 2
        GameObject* place = nullptr;  // the zone, or the panel spot
        Button* button = nullptr;     // the panel's button for a purchase
        float distance = 0.0f;
    };

    // What the autopilot sees of the scene in one frame.
    struct Sight;
    // Fills _sight from the objects found at the last look round (every 0.1 s, like a glance).
    void Look(Sight& _sight);

    Task Choose(StickmanController& _player, const Sight& _s);
    // The task in hand, while it still applies: a started task is finished
    // before another is chosen (harvesting and waiting excepted).
    bool KeepTask(StickmanController& _player, const Sight& _s, Task& _task);
    bool PickUpTask(StickmanController& _player, const Sight& _s, Task& _task);
    bool UnloadTask(StickmanController& _player, const Sight& _s, Task& _task);
    bool CollectTask(StickmanController& _player, const Sight& _s, Task& _task, bool _anyDistance);
    bool SpendTask(StickmanController& _player, const Sight& _s, Task& _task);
    bool FeedTask(StickmanController& _player, const Sight& _s, Task& _task, bool _onlyWhenDue);
    bool HarvestTask(StickmanController& _player, const Sight& _s, Task& _task);
    bool IdleTask(StickmanController& _player, const Sight& _s, Task& _task);

    // The open panel is dealt with: true while one is shown.
    bool HandlePanel(StickmanController& _player, const Sight& _s);
    // The cheapest thing to spend coins on, when there is any.
    bool BestWish(StickmanController& _player, const Sight& _s, Wish& _wish) const;
    CanvasGroup* PanelOf(const Sight& _s, const GameObject& _spot) const;
    // The "Stock" zone of a machine: a child tagged "Stock" with a trigger box.
    static GameObject* StockZoneOf(const BlenderScript& _machine);
    // Whether the task in hand is still _goal about _object, so its place can stay.
    bool Same(AutopilotGoal _goal, const GameObject* _object) const { return goal == _goal && target.Get() == _object; }

    void Begin(const Task& _task);
    void Drive(StickmanController& _player, VirtualJoystick& _stick, const Task& _task, const Sight& _s);
    // Slices the container can still take beside those flying up to it.
    int32_t SliceRoom(const StickmanController& _player) const;
    static int32_t SlicesOf(const ItemScript& _fruit);
    void Steer(VirtualJoystick& _stick, const Vec3& _from, const Vec3& _to);
    void Rest(VirtualJoystick& _stick);
    bool Press(Button& _button);
    void Avoid(GameObject* _object, float _seconds);
    bool IsAvoided(const GameObject* _object) const;
    // The task's count whose change means progress: coins paid into a zone, slices held, products carried.
    int32_t ProgressCount(StickmanController& _player) const;
    // A place within _radius of _centre to stand at, nearest to _from, outside every zone.
    Vec3 StandingPoint(const Sight& _s, const Vec3& _centre, float _radius, const Vec3& _from) const;
    double Now() const;

    DriveMap map;
    std::function<void(const std::string&)> pressListener;
    double taskSince = 0.0;            // game time the task began
    double progressAt = 0.0;           // game time of the last progress (nearer, or the task's count moved)
    float bestDistance = 0.0f;         // nearest the vehicle has come to the next corner
    int32_t progressCount = 0;         // the task's count at the last progress
    double mapAt = -1.0;               // game time of the last drive map scan
    size_t zonesSeen = 0;              // build and upgrade zones seen at the last frame
    double plannedAt = -1.0;           // game time of the last path search
    double pressedAt = -1.0;           // game time of the last press
    Ref<CanvasGroup> closing;          // a panel closed by the autopilot, still fading out
    Ref<CanvasGroup> shownPanel;       // the open panel being dealt with
    double shownAt = 0.0;              // game time it was first seen open
    Ref<GameObject> leftSpot;          // the panel spot whose visit is over; unused until the vehicle leaves it
    int32_t failedPresses = 0;         // presses in a row that bought nothing
    // The objects found at the last look round.
    double lookedAt = -1.0;
    std::vector<Ref<StallScript>> seenStalls;
    std::vector<Ref<BlenderScript>> seenMachines;
    std::vector<Ref<SmoothieScript>> seenProducts;
    std::vector<Ref<CoinScript>> seenCash;
    std::vector<Ref<ItemScript>> seenFruit;
    std::vector<Ref<BuildScript>> seenZones;
    std::vector<Ref<GameObject>> seenSpots;
    std::vector<Ref<WorkerScript>> seenWorkers;
    Ref<UpgradeHandler> seenHandler;
};

}  // namespace orchard
