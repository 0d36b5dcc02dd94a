/*
 * Merges the overlaps of many collider pairs into one enter, stay and exit per listening object
 * and other body. Join counts a pair into its groups and returns their slots; the caller keeps
 * that Membership and passes it to Touched while the pair lasts and to Leave once when it ends.
 * Slots are indices into a vector that may grow, and freed ones are reused, so a Membership must
 * not be used after Leave.
 */
#include "platform/physics/body_triggers.h"

#include "platform/physics/body_state.h"
#include "platform/physics/shape_state.h"
#include "platform/scene/game_object.h"

namespace orchard::physics {

namespace {

// Index in the high half, generation in the low half, so a later object that reuses an index gets
// a different key.
uint64_t HandleOf(const Object& _o) { return (uint64_t(_o.HandleIndex()) << 32) | _o.HandleGeneration(); }

// Disabled components count as well; whether one is enabled is asked at each notice, so it can be
// switched on during an overlap.
bool HasPerBodyListener(const GameObject& _object) {
    for (const auto& c : _object.Components())
        if ((c->Hooks() & Component::HOOK_PHYSICS) && c->HearsTriggersPerBody()) return true;
    return false;
}

}  // namespace

size_t BodyTriggers::KeyHash::operator()(const Key& _k) const {
    uint64_t h = _k.object * 0x9e3779b97f4a7c15ULL ^ (_k.unit + 0x7f4a7c159e3779b9ULL + (_k.object << 6));
    h ^= h >> 29;
    return static_cast<size_t>(h * 0xbf58476d1ce4e5b9ULL);
}

int32_t BodyTriggers::Find(GameObject& _object, const State& _other) {
    const Object& unit = _other.body ? static_cast<const Object&>(*_other.body->rigidbody)
                                     : static_cast<const Object&>(*_other.collider);
    Key key{HandleOf(_object), HandleOf(unit)};
    auto it = byKey.find(key);
    if (it != byKey.end()) return it->second;
    int32_t at;
    if (!free.empty()) {
        at = free.back();
        free.pop_back();
    } else {
        at = static_cast<int32_t>(groups.size());
        groups.emplace_back();
    }
    Group& g = groups[size_t(at)];
    // A reused slot starts from zero, and fresh makes the next Touched report an enter.
    g = Group{};
    g.key = key;
    g.object = &_object;
    g.fresh = true;
    byKey.emplace(key, at);
    return at;
}

BodyTriggers::Membership BodyTriggers::Join(State& _self, State& _other) {
    Membership m;
    GameObject* targets[2] = {&_self.collider->Owner(), nullptr};
    // The body's object is added only if it differs from the collider's own, or the pair would
    // count twice in one group.
    if (_self.body && &_self.body->Owner() != targets[0]) targets[1] = &_self.body->Owner();
    for (int i = 0; i < 2; ++i) {
        if (!targets[i] || !HasPerBodyListener(*targets[i])) continue;
        m.at[i] = Find(*targets[i], _other);
        ++groups[size_t(m.at[i])].count;
    }
    return m;
}

void BodyTriggers::Touched(const Membership& _m, Collider& _other, float _step) {
    for (int32_t at : _m.at) {
        if (at < 0) continue;
        Group& g = groups[size_t(at)];
        // If three pairs of one group are touched in a step, the first reports and the other two
        // stop here. An enter sets stayStep too, so no stay follows it in the same step.
        if (!g.fresh && g.stayStep == step) continue;
        if (!_other.IsAlive()) continue;  // removed by a notice: the next pair of the group reports
        Kind kind = g.fresh ? Kind::ENTER : Kind::STAY;
        g.fresh = false;
        g.stayStep = step;
        if (GameObject* o = g.object.Get()) Notify(*o, kind, _other, _step);
    }
}

void BodyTriggers::Leave(const Membership& _m, Collider& _other) {
    for (int32_t at : _m.at) {
        if (at < 0) continue;
        Group& g = groups[size_t(at)];
        // Three overlapping pairs count down 3, 2, 1, 0, and only the last goes on to the exit.
        if (g.count == 0 || --g.count > 0) continue;
        // Freed before the notice, which may start other notices.
        Ref<GameObject> object = g.object;
        // A group that ended before its enter was reported stays silent.
        const bool heard = !g.fresh;
        byKey.erase(g.key);
        g = Group{};
        free.push_back(at);
        if (GameObject* o = object.Get(); o && heard) Notify(*o, Kind::EXIT, _other, 0.0f);
    }
}

void BodyTriggers::Notify(GameObject& _object, Kind _kind, Collider& _other, float _step) {
    const auto& components = _object.Components();
    size_t n = components.size();  // components added by a notice wait for the next one
    // The second bound is for a notice that removes components and shortens the list.
    for (size_t i = 0; i < n && i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!(c->Hooks() & Component::HOOK_PHYSICS) || !c->HearsTriggersPerBody() || !c->IsActiveAndEnabled())
            continue;
        // A notice may have removed either side. An exit is still delivered for a collider that is
        // gone, because its going can be what ended the overlap.
        if (!_object.IsAlive() || (_kind != Kind::EXIT && !_other.IsAlive())) return;
        switch (_kind) {
            case Kind::ENTER: c->OnTriggerEnter(_other); break;
            case Kind::STAY: c->OnTriggerStay(_other, _step); break;
            case Kind::EXIT: c->OnTriggerExit(_other); break;
        }
    }
}

}  // namespace orchard::physics
