/*
 * Turns changes of transforms into motion of Bullet bodies, spread over the physics steps.
 * AdvanceClock picks the span of game time a step covers and must run before the fixed-step calls
 * of SyncBody, which read it. SyncBody queues the difference between a body's transform and the
 * last one seen as a move, then takes the share due by stepTo. An ordinary share is stored in the
 * body, which is listed in moved; one too large for a step places the body directly.
 */
#include "platform/physics/move_replay.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/body_state.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_helpers.h"
#include "platform/physics/physics_tuning.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"

namespace orchard::physics {

void MoveReplay::AdvanceClock(const Time& _time, float _step) {
    double dt = std::max(double(_time.deltaTime), 1e-6);
    double seen = _time.time - _time.deltaTime;  // the game time of the transforms as they are now
    if (!clockValid) {
        // The physics clock trails the game, so that a move is known before it is replayed. With
        // steps of 0.02, frames of 0.01 and seen = 0.99 it starts at 0.96, and the first step
        // covers 0.96 to 0.98.
        clock = seen - (_step + dt);
        lastSampleTime = seen - dt;
        clockValid = true;
    }
    sampleFrom = std::min(lastSampleTime, seen);
    sampleTo = seen;
    stepFrom = clock;
    double to = clock + _step;
    if (to > seen) to = seen;                                        // never ahead of the game
    if (seen - to > 3.0 * _step + 2.0 * dt) to = seen - (_step + dt);  // after a stall
    stepTo = std::max(to, stepFrom);
    clock = stepTo;
    lastSampleTime = seen;
}

Pose MoveReplay::MovePart(const Pose& _delta, float _from, float _to) {
    auto same = [](const Pose& _a, const Pose& _b) {
        return _a.position == _b.position && _a.rotation == _b.rotation;
    };
    // Bodies moved by one parent ask for the same part; the memo spares the work when the numbers
    // repeat.
    if (memo.from == _from && memo.to == _to && same(memo.delta, _delta)) return memo.part;
    // Undoes the part already replayed, then goes on to _to: the parts 0 to 0.4 and 0.4 to 1 chain
    // up to _delta.
    Pose part = _from <= 0.0f ? Power(_delta, _to)
                              : Power(_delta, _to) * Power(_delta, _from).Inverse();
    memo = {_delta, _from, _to, part};
    return part;
}

Twist MoveReplay::Screw(const Pose& _share, float _step) {
    if (screwMemo.step == _step && screwMemo.share.position == _share.position &&
        screwMemo.share.rotation == _share.rotation)
        return screwMemo.twist;
    screwMemo = {_share, _step, ScrewOf(_share, _step)};
    return screwMemo.twist;
}

Pose MoveReplay::PendingMotion(const Body& _b) {
    Pose pending;
    for (const Body::Move& m : _b.moves) pending = MovePart(m.delta, m.done, 1.0f) * pending;
    return pending;
}

// moved holds bare pointers, so a body has to leave it before it is destroyed.
void MoveReplay::Forget(const Body& _b) { moved.erase(std::remove(moved.begin(), moved.end(), &_b), moved.end()); }

void MoveReplay::SyncBody(Body& _b, bool _fixedStep, float _step, uint64_t _stepCount, btCollisionWorld& _world) {
    Transform& t = _b.Owner().GetTransform();
    uint64_t stamp = t.ChangeStamp();
    bool changed = stamp != _b.stamp;
    auto place = [&](const Pose& _object) {
        btTransform pose = ToBt(_object * _b.comOffset);
        _b.rb->setWorldTransform(pose);
        _b.rb->setInterpolationWorldTransform(pose);
    };
    if (!_fixedStep) {
        // Between steps (a ray cast): the body stands where its transform is,
        // until the next step takes up its physics pose again.
        if (_b.forcePose && _b.moves.empty() && !changed) {
            place(_b.ObjectPose());
            _b.forcePose = false;
        } else if (changed || _b.forcePose || !_b.moves.empty()) {
            // Only the first query saves the physics pose; a second one before the step would save
            // the shown pose instead. _b.stamp is left alone, so the step still sees the change.
            if (!_b.displaced) {
                _b.displacedFrom = ToPose(_b.rb->getWorldTransform());
                _b.displaced = true;
            }
            place(_b.ObjectPose());
        } else {
            return;
        }
        if (_b.inWorld) _world.updateSingleAabb(_b.rb.get());
        return;
    }
    if (_b.displaced) {
        btTransform back = ToBt(_b.displacedFrom);
        _b.rb->setWorldTransform(back);
        _b.rb->setInterpolationWorldTransform(back);
        _b.displaced = false;
    }
    if (changed) {
        Pose now{t.Position(), t.Rotation()};
        const Transform* parent = t.Parent();
        Vec3 lp = t.LocalPosition();
        Quat lr = t.LocalRotation();
        // Unchanged local values under the same parent mean that the parent did the moving.
        bool localSame = _b.localValid && lp == _b.localPosition && lr == _b.localRotation;
        Pose delta;
        bool carried = false;
        if (localSame && parent && parent == _b.parentSeen) {
            // Through the parent: the same move for every body it carries.
            Pose parentNow{parent->Position(), parent->Rotation()};
            delta = parentNow * _b.parentExpected.Inverse();
            _b.parentExpected = parentNow;
            carried = true;
        } else {
            delta = now * _b.expected.Inverse();
            _b.parentSeen = parent;
            _b.parentExpected = parent ? Pose{parent->Position(), parent->Rotation()} : Pose{};
        }
        bool jump = !_b.expectedValid || IsJump(_b.expected, now);
        _b.expected = now;
        _b.expectedValid = true;
        _b.stamp = stamp;
        _b.localPosition = lp;
        _b.localRotation = lr;
        _b.localValid = true;
        _b.depth = DepthOf(t);
        if (jump) {
            // A jump: the body is simply put there.
            _b.moves.clear();
            _b.forcePose = true;
            _b.rb->activate(true);
        } else if (!IsIdentity(delta)) {
            // One move made by the body itself makes the whole queue count as not carried, until
            // the queue runs empty.
            if (_b.moves.empty()) _b.movesCarried = true;
            _b.movesCarried = _b.movesCarried && carried;
            _b.moves.push_back({sampleFrom, sampleTo, delta, 0.0f});
        }
    }
    if (_b.forcePose) {
        // Placed anew (a new shape, a new kind): where the physics has it now.
        place(_b.moves.empty() ? _b.ObjectPose() : PendingMotion(_b).Inverse() * _b.ObjectPose());
        _b.forcePose = false;
    }
    if (_b.moves.empty()) {
        if (!_b.IsDynamic()) {
            // Standing still: no push from last step's motion.
            _b.rb->setLinearVelocity(btVector3(0, 0, 0));
            _b.rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        return;
    }
    Pose share;
    for (Body::Move& m : _b.moves) {
        // A move from 1.00 to 1.04 with stepTo = 1.01 gives f = 0.25; at 1.03 it is 0.75, and the
        // part between the two is replayed. A move without duration is taken whole, which avoids a
        // division by zero.
        float f = m.to > m.from ? static_cast<float>(std::clamp((stepTo - m.from) / (m.to - m.from), 0.0, 1.0))
                                : (stepTo >= m.to ? 1.0f : 0.0f);
        if (f <= m.done) continue;
        share = MovePart(m.delta, m.done, f) * share;
        m.done = f;
    }
    // Read before an emptied queue resets the flag.
    bool carried = _b.movesCarried;
    std::erase_if(_b.moves, [](const Body::Move& _m) { return _m.done >= 1.0f; });
    if (_b.moves.empty()) _b.movesCarried = true;
    if (IsIdentity(share) || !_b.inWorld) {
        if (!_b.IsDynamic()) {
            _b.rb->setLinearVelocity(btVector3(0, 0, 0));
            _b.rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        return;
    }
    Pose start = ToPose(_b.rb->getWorldTransform());
    if (_b.IsDynamic() && carried) {
        // Carried by a parent: the body keeps its motion relative to the carrier.
        btQuaternion turn = ToBt(share.rotation);
        _b.rb->setLinearVelocity(quatRotate(turn, _b.rb->getLinearVelocity()));
        _b.rb->setAngularVelocity(quatRotate(turn, _b.rb->getAngularVelocity()));
    }
    // A share larger than a step's worth of motion (a catch-up) is a jump.
    Vec3 c = start.position;
    // The share turns about the world origin, so share.position alone can be large for a body that
    // merely spins in place far out; what counts is how far its centre goes.
    float travel = (share.rotation * c + share.position - c).Length();
    float turn = 2.0f * std::acos(std::min(1.0f, std::abs(share.rotation.w)));
    if (travel > kMaxStepTravel || turn > kMaxStepTurnDegrees * 0.01745329f) {
        btTransform end = ToBt(share * start);
        _b.rb->setWorldTransform(end);
        _b.rb->setInterpolationWorldTransform(end);
        _b.rb->activate(true);
        return;
    }
    // The body is not moved here: its pose stays at start, and the twist, share and sweep are left
    // for step _stepCount. A jump returns above and is not listed in moved.
    _b.twist = Screw(share, _step);
    _b.replay = share;
    _b.replayCarried = carried;
    _b.sweep = SweepOf(*_b.rb, share);
    _b.replayStep = _stepCount;
    moved.push_back(&_b);
    // A body the game set in place wakes up; a carried one sleeps on if it sleeps.
    if (_b.IsDynamic() && !carried) _b.rb->activate(true);
}

}  // namespace orchard::physics
