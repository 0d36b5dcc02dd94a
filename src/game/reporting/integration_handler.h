#pragma once

#include <cstdint>

#include "platform/scene/behaviour.h"

namespace orchard {

// Cuts play time into levels of 40 to 59 whole seconds and reports the start
// and the (always won) end of each to the scene's analytics service.
class IntegrationHandler : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;

    int32_t GetID() const { return ID; }

    // Scene data: the number of the level being reported; raised after each level.
    int32_t ID = 0;

private:
    // Reports one level: start, a wait of 40..59 s, finish, then the next level.
    Routine LevelRaiser();
};

}  // namespace orchard
