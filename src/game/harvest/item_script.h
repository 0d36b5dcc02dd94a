#pragma once

#include "platform/scene/behaviour.h"

namespace orchard {

class FruitSpawner;
class SliceScript;

// One fruit on a plot, with a trigger collider. The roller entering it while
// the vehicle moves and the container has room cuts it into slices.
class ItemScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnTriggerEnter(Collider& _other) override;

    void SetParent(FruitSpawner& _spawner);

    // Scene data.
    Ref<GameObject> juice;    // splash template, shown where the fruit is harvested
    Ref<SliceScript> slice;   // slice object template: a root slice and slices below it
    // Run-time state.
    Ref<FruitSpawner> spawner;  // the plot that grew this fruit; none when placed by hand
};

}  // namespace orchard
