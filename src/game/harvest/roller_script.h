#pragma once

#include "platform/scene/behaviour.h"

namespace orchard {

class ContainerScript;

// On each roller of the vehicle (its collider is tagged "Roller"): names the
// container that the slices it cuts fly into.
class RollerScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;

    ContainerScript* GetContainer() const;

    // Scene data.
    Ref<ContainerScript> target;  // the container that slices cut by this roller fly to
};

}  // namespace orchard
