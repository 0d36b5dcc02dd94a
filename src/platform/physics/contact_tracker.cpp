/*
 * Collects the touching collider pairs of a step in one hash table, compares them with the table
 * of the step before and turns the differences into events. A step runs as BeginStep, a Report for
 * each contact point, then EndStep, which swaps the two tables. MarkEntered and Forget work on the
 * table swapped in, so what they write there is what the next EndStep compares with. The slot
 * number in an enter or stay event holds until then.
 */
#include "platform/physics/contact_tracker.h"

#include <utility>

#include "platform/physics/physics_tuning.h"

namespace orchard::physics {

namespace {
// Callers keep just the low bits, so the id in the upper half is folded down first; otherwise
// pairs sharing the id in the lower half would start probing at one slot.
uint32_t Hash(uint64_t _key) {
    _key ^= _key >> 33;
    _key *= 0xff51afd7ed558ccdULL;
    _key ^= _key >> 33;
    return static_cast<uint32_t>(_key);
}
}  // namespace

// _capacity must be a power of two for the mask to work: 1024 gives 0x3FF. Grow keeps this by
// doubling.
void ContactTracker::Table::Init(uint32_t _capacity) {
    slots.assign(_capacity, Entry{});
    order.clear();
    triggers.clear();
    mask = _capacity - 1;
}

// Costs as much as there were pairs, not slots: only the keys are zeroed, and Insert resets the
// other fields when it takes a slot again.
void ContactTracker::Table::Clear() {
    for (uint32_t i : order) slots[i].key = 0;
    order.clear();
    triggers.clear();
}

// Key 0 marks a free slot; no pair has it, as Report puts the larger id, hence at least 1, in the
// lower half. The probe ends because Insert leaves at least half the slots free.
ContactTracker::Entry* ContactTracker::Table::Find(uint64_t _key) {
    for (uint32_t i = Hash(_key) & mask;; i = (i + 1) & mask) {
        if (slots[i].key == _key) return &slots[i];
        if (slots[i].key == 0) return nullptr;
    }
}

uint32_t ContactTracker::Table::Insert(uint64_t _key, bool& _isNew) {
    // With 1024 slots the table holds 512 pairs; the next Insert doubles it, which moves the
    // entries, so slot numbers taken before are void.
    if ((order.size() + 1) * 2 > slots.size()) Grow();
    for (uint32_t i = Hash(_key) & mask;; i = (i + 1) & mask) {
        if (slots[i].key == _key) {
            _isNew = false;
            return i;
        }
        if (slots[i].key == 0) {
            slots[i] = Entry{};
            slots[i].key = _key;
            order.push_back(i);
            _isNew = true;
            return i;
        }
    }
}

void ContactTracker::Table::Grow() {
    std::vector<Entry> old;
    old.swap(slots);
    std::vector<uint32_t> oldOrder;
    oldOrder.swap(order);
    Init(static_cast<uint32_t>(old.size() * 2));
    for (uint32_t i : oldOrder) {
        bool isNew = false;
        uint32_t at = Insert(old[i].key, isNew);
        slots[at] = old[i];
    }
}

ContactTracker::ContactTracker() {
    live.Init(1024);
    collect.Init(1024);
}

void ContactTracker::BeginStep() { collect.Clear(); }

void ContactTracker::Expect(uint32_t _idA, uint32_t _idB) const {
    uint64_t key = _idA < _idB ? (uint64_t(_idA) << 32) | _idB : (uint64_t(_idB) << 32) | _idA;
    __builtin_prefetch(&collect.slots[Hash(key) & collect.mask]);
}

void ContactTracker::Report(State* _a, uint32_t _idA, State* _b, uint32_t _idB, bool _trigger, float _distance,
                            const Vec3& _point) {
    if (_idA == _idB) return;
    // (7, 3) and (3, 7) become one pair; the states swap along with the ids.
    if (_idA > _idB) {
        std::swap(_a, _b);
        std::swap(_idA, _idB);
    }
    uint64_t key = (uint64_t(_idA) << 32) | _idB;
    bool isNew = false;
    Entry& e = collect.slots[collect.Insert(key, isNew)];
    if (isNew) {
        e.a = _a;
        e.b = _b;
        e.trigger = _trigger;
        e.distance = _distance;
        e.point = _point;
    } else if (_distance < e.distance) {
        e.distance = _distance;
        e.point = _point;
    }
}

void ContactTracker::EndStep(std::vector<Event>& _events) {
    // The slots of a thousand pairs lie scattered over both tables: each is
    // asked for a few pairs ahead, so that the waits overlap.
    constexpr size_t kFetchAhead = 8;
    const std::vector<uint32_t>& order = collect.order;
    for (size_t n = 0; n < order.size(); ++n) {
        if (n + 2 * kFetchAhead < order.size()) __builtin_prefetch(&collect.slots[order[n + 2 * kFetchAhead]]);
        if (n + kFetchAhead < order.size())
            __builtin_prefetch(&live.slots[Hash(collect.slots[order[n + kFetchAhead]].key) & live.mask]);
        uint32_t i = order[n];
        Entry& e = collect.slots[i];
        Entry* before = live.Find(e.key);
        // An entry that missed its limit last step, or was forgotten since, counts as no contact:
        // the pair enters anew.
        if (before && !before->present) before = nullptr;
        if (before && before->trigger != e.trigger) before = nullptr;  // switched kind: starts anew
        float limit = e.trigger ? (before ? kTriggerKeepDistance : kTriggerEnterDistance)
                                : (before ? kContactKeepDistance : kContactBeginDistance);
        // A new trigger pair must be nearer than its limit; the others may lie exactly on it.
        e.present = e.trigger && !before ? e.distance < limit : e.distance <= limit;
        if (!e.present) continue;
        if (e.trigger) collect.triggers.push_back(i);
        // The entry is built anew each step, so who heard the enter must be copied, or the exit
        // would reach nobody.
        if (before) {
            e.enteredA = before->enteredA;
            e.enteredB = before->enteredB;
            e.groupsA = before->groupsA;
            e.groupsB = before->groupsB;
            if (e.trigger) _events.push_back({Kind::TRIGGER_STAY, e.a, e.b, e.point, i, true, true, e.groupsA, e.groupsB});
        } else {
            _events.push_back({e.trigger ? Kind::TRIGGER_ENTER : Kind::COLLISION_ENTER, e.a, e.b, e.point, i});
        }
    }
    // Only trigger pairs end with a notice: the others' slots are not read.
    for (uint32_t i : live.triggers) {
        Entry& p = live.slots[i];
        if (!p.present || !p.trigger) continue;
        Entry* now = collect.Find(p.key);
        if (now && now->present && now->trigger) continue;
        if (!p.enteredA && !p.enteredB) continue;
        _events.push_back({Kind::TRIGGER_EXIT, p.a, p.b, p.point, 0, p.enteredA, p.enteredB, p.groupsA, p.groupsB});
    }
    std::swap(live, collect);
}

void ContactTracker::MarkEntered(const Event& _event, bool _sideA, const BodyTriggers::Membership& _groups) {
    if (_event.kind != Kind::TRIGGER_ENTER && _event.kind != Kind::COLLISION_ENTER) return;
    if (_event.slot >= live.slots.size()) return;
    Entry& e = live.slots[_event.slot];
    // A pair forgotten while its enter was being delivered is no longer present and takes no mark.
    if (e.key == 0 || e.a != _event.a || e.b != _event.b || !e.present) return;
    (_sideA ? e.enteredA : e.enteredB) = true;
    (_sideA ? e.groupsA : e.groupsB) = _groups;
}

void ContactTracker::Forget(const State* _state, std::vector<Event>& _events) {
    for (uint32_t i : live.order) {
        Entry& e = live.slots[i];
        if (!e.present || (e.a != _state && e.b != _state)) continue;
        // The slot stays occupied: freeing it would break the probe runs that pass over it. With
        // present cleared, EndStep sends no second exit.
        e.present = false;
        if (!e.trigger) continue;
        // Only the partner hears of it; the removed side is gone, but leaves
        // its per-body groups (its body or object may stay).
        bool toA = e.b == _state && e.enteredA;
        bool toB = e.a == _state && e.enteredB;
        BodyTriggers::Membership groupsA = e.enteredA ? e.groupsA : BodyTriggers::Membership{};
        BodyTriggers::Membership groupsB = e.enteredB ? e.groupsB : BodyTriggers::Membership{};
        if (toA || toB || !groupsA.Empty() || !groupsB.Empty())
            _events.push_back({Kind::TRIGGER_EXIT, e.a, e.b, e.point, 0, toA, toB, groupsA, groupsB});
    }
}

}  // namespace orchard::physics
