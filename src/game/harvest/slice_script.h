#pragma once

#include <cstdint>
#include <string>

#include "platform/core/color.h"
#include "platform/scene/behaviour.h"

namespace orchard {

class Collider;
class ContainerScript;
class RollerScript;
class Rigidbody;

// One fruit slice: a small dynamic body with a juice colour. It pops up, glides
// into the container, lies there as a physical body, and is lost when it
// touches the ground ("Location") or water ("Water") after arriving.
class SliceScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnCreate() override;
    void OnCollisionEnter(const Collision& _collision) override;

    // Starts the flight into the roller's container (ignored once picked).
    void SetTarget(RollerScript& _roller);
    // Freezes the slice for its flight to a machine: kinematic, collider off.
    void Removed();
    // A free body again: dynamic with zero velocity, collider on.
    void Unfreeze();
    // Collider off, glides over 0.25 s to a random place of the pile above
    // the container's anchor (0.3 higher for every 10 of the _held slices
    // before it), then lies there: zero velocity, mass 1000, collider on.
    // Call only while the slice is a child of the anchor.
    void GlideIntoPile(int32_t _held);
    // A slice of a resumed farm: arrived in _box at once, gliding onto its pile.
    void ArriveAtOnce(ContainerScript& _box);
    // Lying in the pile as a physical body (not gliding, not frozen for a flight).
    bool Lying() const;

    // Scene data.
    bool picked = false;         // reached the container; never cleared
    Color color = Color::White();  // juice colour, mixed by the blender
    std::string sprite;            // its fruit's picture on the slice counter; empty for none
    // Run-time state.
    Ref<ContainerScript> container;  // kept after the slice has left it
    Ref<Rigidbody> RB;               // own body, found at creation
    Ref<Collider> BC;                // own collider, found at creation

private:
    // Arrival at the container, when the upward flight completes.
    void Moved();
    // Detaches, shrinks to nothing over 0.25 s and removes the slice.
    void Discard();
};

}  // namespace orchard
