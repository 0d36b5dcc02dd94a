#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/scene/behaviour.h"

namespace orchard::test {

// Writes every physics notice it hears into a shared log, as
// "<what> <other object>"; consecutive stays with the same other count once.
// The log outlives the component (a removed object's memory goes after the frame).
class NoticeLog : public Behaviour {
public:
    using Lines = std::vector<std::string>;

    void OnTriggerEnter(Collider& _other) override {
        Add("enter " + _other.Owner().Name());
        if (removeSelfOnEnter) Remove(Owner());
        if (removeOtherOnEnter) Remove(_other.Owner());
    }
    void OnTriggerStay(Collider& _other, float _step) override {
        lastStep = _step;
        std::string line = "stay " + _other.Owner().Name();
        if (lines->empty() || lines->back() != line) Add(line);
    }
    void OnTriggerExit(Collider& _other) override { Add("exit " + _other.Owner().Name()); }
    void OnCollisionEnter(const Collision& _c) override {
        Add("hit " + _c.otherObject->Name());
        lastCollision = _c;
    }

    void Add(const std::string& _line) { lines->push_back(_line); }

    std::shared_ptr<Lines> lines = std::make_shared<Lines>();
    bool removeSelfOnEnter = false;
    bool removeOtherOnEnter = false;
    float lastStep = 0.0f;
    Collision lastCollision;
};

}  // namespace orchard::test
