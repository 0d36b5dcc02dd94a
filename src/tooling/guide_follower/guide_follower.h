#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/item_type.h"
#include "platform/core/vec3.h"
#include "tooling/autopilot/drive_map.h"

namespace orchard {

class Guide;
class Scene;
class StickmanController;
class UpgradeHandler;

// A player who knows the farm only from what the guide has shown: it reads
// the guide's line of text and target, and its own counters on the screen
// (wallet, slices and their limit, products and their limit), nothing else.
// Each place the guide points at with a line is learnt by what the line asks
// ("Drive over the strawberries": a field; "Stop at the blender": an intake;
// "Pick up the smoothies": a line; "Bring them to the stall": a stall;
// "Collect the cash": a cash pile). Whenever the guide points it drives there
// (round buildings, which it sees) and stops within the ring; on a purchase it
// stays while its wallet is paying in, and presses a panel button only while
// the guide highlights it, closing a panel once nothing on it is. While the
// guide is quiet it repeats the loop it learnt, at the places learnt: it
// delivers what it carries to a stall that sells it, collects the cash on a
// pile it knows, picks up products waiting at a line it knows, feeds an intake
// it knows once the container is full, and harvests the fruit growing on a
// field it knows (the fruit next to fruit it has known there: the plot it was
// shown, never another). It draws no random numbers and moves only the
// stick and presses buttons, as a thumb does.
class GuideFollower {
public:
    explicit GuideFollower(Scene& _scene) : scene(_scene) {}

    // Call once between frames: the stick it sets is what the next frame reads.
    void Act(const Guide& _guide, StickmanController& _player);

    // What it has learnt.
    struct Spot {
        Vec3 point;
        ItemType kind = ItemType::SMOOTHIE;  // of a line or a stall
    };
    const std::vector<std::vector<Vec3>>& Fields() const { return fields; }  // fruit places, per plot
    const std::vector<Spot>& Intakes() const { return intakes; }  // kind: what its machine makes
    const std::vector<Spot>& Lines() const { return lines; }
    const std::vector<Spot>& Stalls() const { return stalls; }
    const std::vector<Vec3>& CashPiles() const { return cashPiles; }
    // What it does now ("follow", "pay", "deliver", "collect", "pick up", "feed", "harvest", "wait").
    const char* Doing() const;

private:
    enum class Task { FOLLOW, PAY, DELIVER, COLLECT, PICK_UP, FEED, HARVEST, WAIT };
    // What it sees at the places it knows, looked at every few frames.
    struct Sight {
        std::vector<Vec3> fruit;                             // on known fields
        std::vector<std::pair<Vec3, ItemType>> products;     // waiting at known lines
        std::vector<int32_t> cash;                           // per known pile, cash lying on it
    };

    void Learn(const Guide& _guide);
    void LearnField(const Vec3& _p);
    void Look(const StickmanController& _player);
    bool Sells(ItemType _kind) const;
    bool Carries(const StickmanController& _player, ItemType _kind) const;
    // Chooses the task of this frame and where it leads; false: stand still.
    bool Choose(const Guide& _guide, StickmanController& _player, Vec3& _to, float& _reach);
    // The learnt loop's next task while the guide points at nothing.
    bool ChooseLoop(StickmanController& _player, Vec3& _to, float& _reach);
    // Whether the task in hand still applies; _to follows what it is about.
    bool KeepLoop(StickmanController& _player, Vec3& _to, float& _reach);
    void Begin(Task _task, const Vec3& _point);
    // Standing at the task's place: gives up on a place where nothing happens.
    void Stand(StickmanController& _player);
    int32_t TaskCount(const StickmanController& _player) const;
    // An upgrade panel is open (after its fade-in); _close presses its close button.
    bool PanelOpen(bool _close);
    // Steers towards _to round buildings; true once there (or as near as the path gets).
    bool Drive(StickmanController& _player, const Vec3& _to, float _reach);
    void Avoid(const Vec3& _p, double _seconds);
    bool Avoided(const Vec3& _p) const;
    int PileAt(const Vec3& _p) const;
    double Now() const;

    Scene& scene;
    // Learnt.
    std::vector<std::vector<Vec3>> fields;
    std::vector<Spot> intakes;
    std::vector<Spot> lines;
    std::vector<Spot> stalls;
    std::vector<Vec3> cashPiles;
    ItemType lastLineKind = ItemType::SMOOTHIE;
    // Seen.
    Sight sight;
    double lookedAt = -1.0;
    // Doing.
    Task task = Task::WAIT;
    Vec3 taskPoint;
    double taskSince = 0.0;
    double holdUntil = -1.0;       // game time up to which a purchase is paid in, standing
    Vec3 lastTarget;               // the guide's last purchase target, and when it was seen
    double lastTargetAt = -1.0;
    int32_t walletBefore = 0;      // the wallet at the last frame, to see it pay in
    double paidAt = -1.0;          // game time the wallet last went down
    double pressedAt = -1.0;
    double standingSince = -1.0;   // game time it came to stand at the task's place
    int32_t standCount = -1;       // the task's count when it last moved (slices, products, coins)
    double standCountAt = 0.0;
    std::vector<Vec3> triedStalls; // stalls that took nothing since the stack last changed
    int32_t carriedBefore = -1;
    size_t nextIntake = 0;
    std::vector<std::pair<Vec3, double>> avoided;  // places left alone until a game time
    UpgradeHandler* handler = nullptr;
    bool handlerLooked = false;
    // Driving.
    DriveMap map;
    std::vector<Vec3> path;
    Vec3 goal;
    double mapAt = -1.0, plannedAt = -1.0, progressAt = 0.0;
    float bestDistance = 0.0f;
};

}  // namespace orchard
