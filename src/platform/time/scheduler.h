#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/time/routine.h"
#include "platform/time/time.h"

namespace orchard {

class Component;

// Delayed calls and timed routines. Each belongs to a component and dies with
// it: a call or routine step of a removed component never runs.
class Scheduler {
public:
    explicit Scheduler(const Time& _clock) : clock(&_clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs _call _seconds from now (game time), in frame step 4.
    void Invoke(const Component& _owner, float _seconds, std::function<void()> _call);
    // Runs the routine at once up to its first wait.
    void StartRoutine(const Component& _owner, Routine _routine);
    // Stops every routine of _owner; delayed calls stay.
    void StopRoutines(const Component& _owner);
    // Forgets everything of _owner (on removal).
    void Forget(const Component& _owner);
    // Runs the calls and routine steps that are due, in order of due time.
    void RunDue();
    size_t PendingCount() const;
    size_t RoutineCount(const Component& _owner) const;
    // Routines of every owner waiting to resume (PendingCount less the delayed calls).
    size_t RoutineCount() const;

private:
    struct Entry {
        RefBase owner;
        const Component* ownerPtr;
        double due;
        uint64_t order;
        std::function<void()> call;   // a delayed call, or
        Routine::Handle routine;      // a routine waiting to resume
        bool dead = false;
    };
    void Resume(Entry& _entry);

    const Time* clock;
    std::vector<Entry> entries;
    uint64_t nextOrder = 0;
    // Routines being resumed now (a routine may start another), innermost
    // last. They are out of `entries` while they run, so a stop or removal
    // from inside one marks it here and it is freed once it suspends.
    struct Running {
        const Component* owner;
        bool stopped;
    };
    std::vector<Running> running;
    void MarkRunningStopped(const Component& _owner);
};

}  // namespace orchard
