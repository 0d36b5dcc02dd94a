/*
 * Feeds one stall with customers. OnCreate takes the stall from the parent object, and Update runs
 * a countdown that copies the visitor template into the scene while the list has room. The order
 * of the visitors list sets the queue places, so whenever a visitor drops out, through
 * RemoveVisitor or by being destroyed elsewhere, the rest are renumbered from 0.
 */
#include "game/sales/visitor_spawner.h"

#include <algorithm>

#include "game/sales/stall_script.h"
#include "game/sales/visitor_script.h"

namespace orchard {

void VisitorSpawner::Fields(FieldVisitor& _v) {
    _v.State("timer", timer);
    _v.State("stall", stall);
    _v.Data("maxTimer", maxTimer, Between(0.6, 1e6));
    _v.Data("maxCount", maxCount, Between(1, 100));
    _v.Data("visitor", visitor);
    _v.State("visitors", visitors);
}

void VisitorSpawner::OnCreate() {
    GameObject* parent = Owner().Parent();
    stall = parent ? parent->GetComponent<StallScript>() : nullptr;
}

void VisitorSpawner::Update(float _dt) {
    // A visitor removed by someone else no longer counts and leaves a gap that closes.
    if (std::any_of(visitors.begin(), visitors.end(), [](const Ref<VisitorScript>& _v) { return !_v; })) {
        std::erase_if(visitors, [](const Ref<VisitorScript>& _v) { return !_v; });
        for (size_t i = 0; i < visitors.size(); ++i) visitors[i]->SetQueue(static_cast<int32_t>(i));
    }

    // The timer counts sixtieths of a second, so a frame of 0.5 s takes off 30.
    timer -= 60.0f * _dt;
    if (timer > 0.0f) return;
    StallScript* s = stall.Get();
    VisitorScript* tpl = visitor.Get();
    if (s && tpl && !s->GetItems().empty() && static_cast<int32_t>(visitors.size()) < maxCount) {
        GameObject& copy = Instantiate(tpl->Owner(), GetTransform().Position(), Quat::Identity());
        if (VisitorScript* v = copy.GetComponent<VisitorScript>()) {
            v->Initialize(s->GetRandomItem(), *s);
            v->SetParent(*this);
            visitors.push_back(v);
        }
    }
    // The wait restarts even when no visitor was made: with maxTimer at 300, a full queue is tried
    // again 5 s later.
    timer = maxTimer;
}

void VisitorSpawner::RemoveVisitor(VisitorScript& _visitor) {
    auto it = std::find_if(visitors.begin(), visitors.end(),
                           [&](const Ref<VisitorScript>& _v) { return _v.Get() == &_visitor; });
    if (it != visitors.end()) visitors.erase(it);
    for (size_t i = 0; i < visitors.size(); ++i)
        if (VisitorScript* v = visitors[i].Get()) v->SetQueue(static_cast<int32_t>(i));
}

}  // namespace orchard
