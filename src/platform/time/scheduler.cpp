/*
 * Runs delayed calls and coroutines against the game clock. Invoke and StartRoutine add entries
 * tagged with an owner, a due time and a rising order number; RunDue runs those that are due, and
 * Resume carries a routine to its next wait, where Wait records the wake time. Entries are marked
 * dead first and erased only at the end of RunDue, because calls may add or stop entries during
 * the pass.
 */
#include "platform/time/scheduler.h"

#include <algorithm>

#include "platform/scene/component.h"

namespace orchard {

namespace {
// Due times within this margin count as reached, so float sums of frame times
// never push a call one frame late.
constexpr double kDueSlack = 1e-6;
}  // namespace

void Wait::await_suspend(Routine::Handle _h) const noexcept {
    // Only notes the wake time, which Resume copies into the entry: at clock time 2.0 a wait of
    // 0.5 gives 2.5.
    auto& p = _h.promise();
    p.wakeTime = (p.clock ? p.clock->time : 0.0) + seconds;
}

Scheduler::~Scheduler() {
    for (Entry& e : entries)
        if (e.routine) e.routine.destroy();
}

void Scheduler::Invoke(const Component& _owner, float _seconds, std::function<void()> _call) {
    Entry e{};
    e.owner.SetObject(&_owner);
    e.ownerPtr = &_owner;
    e.due = clock->time + _seconds;
    e.order = nextOrder++;
    e.call = std::move(_call);
    entries.push_back(std::move(e));
}

void Scheduler::StartRoutine(const Component& _owner, Routine _routine) {
    Routine::Handle h = _routine.Release();
    if (!h) return;
    // Set before the first resume, since the routine's first Wait reads it.
    h.promise().clock = clock;
    Entry e{};
    e.owner.SetObject(&_owner);
    e.ownerPtr = &_owner;
    e.order = nextOrder++;
    e.routine = h;
    Resume(e);
    // A routine that finished or was stopped in its first run is never queued.
    if (e.routine) entries.push_back(std::move(e));
}

void Scheduler::Resume(Entry& _entry) {
    Routine::Handle h = _entry.routine;
    // Routines can start others while they run, so this is a stack. The flag lets a routine stop
    // its own owner's routines: its frame must not be destroyed while it executes, so that waits
    // until it has suspended.
    running.push_back({_entry.ownerPtr, false});
    h.resume();
    bool stopped = running.back().stopped;
    running.pop_back();
    if (h.done() || stopped) {
        h.destroy();
        _entry.routine = {};
        _entry.dead = true;
    } else {
        _entry.due = h.promise().wakeTime;
    }
}

void Scheduler::MarkRunningStopped(const Component& _owner) {
    for (Running& r : running)
        if (r.owner == &_owner) r.stopped = true;
}

// Leaves the owner's delayed calls in place; Forget drops those too.
void Scheduler::StopRoutines(const Component& _owner) {
    MarkRunningStopped(_owner);
    for (Entry& e : entries) {
        if (e.ownerPtr != &_owner || !e.routine || e.dead) continue;
        e.routine.destroy();
        e.routine = {};
        e.dead = true;
    }
}

void Scheduler::Forget(const Component& _owner) {
    MarkRunningStopped(_owner);
    for (Entry& e : entries) {
        if (e.ownerPtr != &_owner || e.dead) continue;
        if (e.routine) {
            e.routine.destroy();
            e.routine = {};
        }
        e.call = nullptr;
        e.dead = true;
    }
}

// A routine being resumed is not counted, as its entry is out of the list until it waits again.
size_t Scheduler::PendingCount() const {
    size_t n = 0;
    for (const Entry& e : entries) n += !e.dead;
    return n;
}

size_t Scheduler::RoutineCount(const Component& _owner) const {
    size_t n = 0;
    for (const Entry& e : entries) n += e.ownerPtr == &_owner && e.routine && !e.dead;
    return n;
}

size_t Scheduler::RoutineCount() const {
    size_t n = 0;
    for (const Entry& e : entries) n += e.routine && !e.dead;
    return n;
}

void Scheduler::RunDue() {
    const double now = clock->time + kDueSlack;
    std::vector<size_t> due;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].dead && entries[i].due <= now) due.push_back(i);
    // Earliest due time first, ties in the order they were added.
    std::sort(due.begin(), due.end(), [&](size_t _a, size_t _b) {
        const Entry& a = entries[_a];
        const Entry& b = entries[_b];
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Entries added while running go to the end of the list and wait for the next pass.
    std::vector<uint64_t> orders;
    for (size_t i : due) orders.push_back(entries[i].order);
    for (uint64_t order : orders) {
        // Looked up afresh each time, since an earlier call may have grown the vector and moved
        // its entries.
        auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& _e) { return _e.order == order; });
        if (it == entries.end() || it->dead) continue;
        // The owner no longer exists, so its routine is destroyed unresumed and its call never
        // made.
        if (!it->owner.GetObject()) {
            if (it->routine) it->routine.destroy();
            it->routine = {};
            it->dead = true;
            continue;
        }
        if (it->routine) {
            Entry e = std::move(*it);
            it->dead = true;
            // Moving a coroutine handle only copies it, so it is cleared here to leave a single
            // owner of the frame.
            it->routine = {};
            Resume(e);
            if (e.routine) {
                e.dead = false;
                // Goes back with its old order number, already handled in this pass, so even a
                // zero wait lasts until the next one.
                entries.push_back(std::move(e));
            }
        } else {
            // Moved to a local because the call may add entries, and a reallocation would move the
            // function while it runs.
            std::function<void()> call = std::move(it->call);
            it->dead = true;
            call();
        }
    }
    std::erase_if(entries, [](const Entry& _e) { return _e.dead; });
}

}  // namespace orchard
