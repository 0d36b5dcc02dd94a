#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/motion.h"
#include "platform/physics/rigidbody.h"

class btCollisionWorld;

namespace orchard {
struct Time;
}

namespace orchard::physics {

// The replay of the game's moves. A body that the game moved (directly or
// through a parent) makes that move during the physics steps that follow,
// spread over the game time in which it was made, on a clock that trails
// the game by about a step and a frame; bodies carried by the same parent
// get the same share of motion, so a pile rests in its container however it
// turns. The carrying world applies the shares during the step.
class MoveReplay {
public:
    using Body = Rigidbody::Body;

    // At each fixed step, before any body is synced: the game time this step replays.
    void AdvanceClock(const Time& _time, float _step);
    // Transforms -> Bullet for one body: at a fixed step it records the
    // game's new move and hands the body its share for the step (the list
    // Moved()); between steps (a query) the body stands where its transform is.
    void SyncBody(Body& _b, bool _fixedStep, float _step, uint64_t _stepCount, btCollisionWorld& _world);
    // The moves of _b not replayed yet, as one rigid motion (world).
    Pose PendingMotion(const Body& _b);

    // The bodies with a share of motion in the step under way, in sync order.
    std::vector<Body*>& Moved() { return moved; }
    void Forget(const Body& _b);

private:
    // The part of a move's motion from share _from to share _to.
    Pose MovePart(const Pose& _delta, float _from, float _to);
    Twist Screw(const Pose& _share, float _step);

    // The physics clock, in game time: where the replay has got to.
    double clock = 0.0;
    bool clockValid = false;
    double lastSampleTime = -1.0;  // game time of the transforms seen at the last step
    double stepFrom = 0.0;         // this step covers game time stepFrom..stepTo
    double stepTo = 0.0;
    double sampleFrom = 0.0;       // moves seen now were made in sampleFrom..sampleTo
    double sampleTo = 0.0;

    // The last share computed; bodies carried together have the same moves.
    struct PartMemo {
        Pose delta;
        float from = -1.0f;
        float to = -1.0f;
        Pose part;
    } memo;
    struct ScrewMemo {
        Pose share;
        float step = 0.0f;
        Twist twist;
    } screwMemo;

    std::vector<Body*> moved;
};

}  // namespace orchard::physics
