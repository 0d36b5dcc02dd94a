#pragma once

#include <cstdint>
#include <vector>

#include "game/core/item_type.h"
#include "game/workers/worker_states.h"
#include "platform/core/vec3.h"
#include "platform/scene/behaviour.h"

namespace orchard {

class Animator;
class NavAgent;
class SmoothieScript;
class StallScript;

// A hired carrier: walks on the navigation mesh to the nearest production line
// with a product, stacks products on its back up to its capacity, walks to the
// nearest stall with room that sells a kind it carries, and hands one product
// over per wait of maxWorkTimer ticks.
class WorkerScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    // Binds anim and ai, so that SetLevel works before the start-up step.
    void OnCreate() override;
    void OnStart() override;
    void Update(float _dt) override;

    // Walking speed 5.5 + 0.5 x _level units per second; capacity _capacity + 1.
    // Allowed from the worker's creation on (also in the frame it was created).
    virtual void SetLevel(int32_t _level, int32_t _capacity);
    // False while the agent computes its path; else remaining distance <= stopping
    // distance, or the agent stands where it arrived (it was within it and has
    // been pushed off by less than the crowd's slack since).
    virtual bool DestinationReached() const;
    // Some carried product is of kind _type.
    virtual bool HasItem(ItemType _type) const;
    // Chooses the next step: fetch from the nearest line, deliver to the nearest
    // stall with room that sells a carried kind, or stand idle for one wait.
    virtual void FindStation();
    // Puts _item on top of the stack on the back (it glides to its offset).
    virtual void AddItem(SmoothieScript& _item);
    // Hands one product of a kind drawn from _stall over to it, if it has room.
    virtual void RemoveItem(StallScript& _stall);

    WorkerStates GetState() const { return state; }
    int32_t GetCapacity() const { return capacity; }
    int32_t ItemCount() const { return static_cast<int32_t>(items.size()); }
    // Stack offset of the product at index _n: (0, offsetY x (n mod 10), offsetZ x (n div 10)).
    Vec3 StackOffset(int32_t _n) const;

    // Fields in declared order.
    int32_t capacity = 1;                     // data: most products carried at once
    WorkerStates state = WorkerStates::IDLE;  // state
    float workTimer = 0.0f;                   // state: countdown of the wait, sixtieths of a second
    float maxWorkTimer = 60.0f;               // data: length of each wait, sixtieths of a second
    float offsetY = 0.45f;                    // data: stack spacing upwards, units
    float offsetZ = -0.5f;                    // data: spacing between stack columns, units
    Ref<SmoothieScript> itemToPick;           // state: the product being fetched
    Ref<StallScript> stall;                   // state: the stall being served
    Vec3 target;                              // state: scene position of the destination
    Ref<GameObject> itemPlace;                // data: stack anchor on the back
    std::vector<Ref<SmoothieScript>> items;   // state: carried products, bottom first
    Ref<Animator> anim;                       // state: bound at creation
    Ref<NavAgent> ai;                         // state: bound at creation
    bool turned = false;                      // state: the turn to face the stall has begun
    bool queued = false;                      // state: waits at the stall behind another worker

    // Stopping distances, units: at a product and at a stall.
    static constexpr float kPickDistance = 0.2f;
    static constexpr float kStallDistance = 5.0f;

private:
    // Binds anim and ai unless bound already.
    void Bind();
    // _stall sells a kind that some carried product is of.
    bool CanDeliverTo(const StallScript& _stall) const;
    // Whether this worker stands within reach of _item together with another
    // worker fetching it: pressed against each other, neither would ever get
    // within the stopping distance, so the one deciding first takes it.
    bool Contested(const SmoothieScript& _item) const;
    // GIVING to _stall and waiting there: arrived, or queued behind another.
    bool WaitsAt(const StallScript& _stall) const;
    // Whether this worker, within a little of its stopping distance at _stall,
    // stands pressed against another worker that waits there: held off by it
    // (or by a row of them), it waits in the row instead of pressing for ever.
    bool QueuedAt(const StallScript& _stall) const;
    void GoIdle();
    void Play(const char* _state);
    // Drops carried entries whose product left the scene.
    void ForgetRemovedItems();
};

}  // namespace orchard
