#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/behaviour.h"

namespace orchard {

class StallScript;
class VisitorScript;

// Creates visitors for its parent stall: one attempt in the first frame and
// then every maxTimer sixtieths of a second, while fewer than maxCount of its
// visitors are queued.
class VisitorSpawner : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnCreate() override;
    void Update(float _dt) override;

    // Drops _visitor from the list; the rest get queue distances 3.5, 6.0, ... in list order.
    void RemoveVisitor(VisitorScript& _visitor);

    // Fields in declared order.
    float timer = 0.0f;                        // state: sixtieths of a second to the next attempt
    Ref<StallScript> stall;                    // state: the parent's stall, taken at creation
    float maxTimer = 300.0f;                   // data: sixtieths of a second between attempts
    int32_t maxCount = 6;                      // data: most of its visitors queued at once
    Ref<VisitorScript> visitor;                // data: visitor template
    std::vector<Ref<VisitorScript>> visitors;  // state: its visitors still in the queue
};

}  // namespace orchard
