#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/scene/behaviour.h"

namespace orchard {

class BlenderScript;
class SliceScript;

// The slice container on the vehicle: holds the arrived slices in order of
// arrival and hands them over to machines last-in first-out.
class ContainerScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    // Catches the held slices that have left the catch box and glides them back onto the pile.
    void Update(float _dt) override;

    // The anchor inside the container that arrived slices pile around.
    GameObject* GetTarget() const;
    bool HasSlices() const;
    int32_t SliceCount() const;
    // The most recently arrived slice still in the scene (the next one handed
    // over), null when none is held.
    SliceScript* Newest() const;
    // Appends a slice that is not held yet and refreshes the player's counter;
    // a slice already held changes nothing.
    void AddSlice(SliceScript& _slice);
    // Hands the most recently arrived slice to the machine, which takes it
    // through its own AddSlice; the slice then flies to the machine's target.
    // Allowed only while HasSlices() (the player's side asks first).
    void RemoveSlice(BlenderScript& _blender);
    // Drops _slice from the list if held; the counter is refreshed either way.
    void RemoveSlice(SliceScript& _slice);

    // Scene data.
    Ref<GameObject> sliceTarget;  // anchor; arrived slices become its children
    // The catch box, corners in the container's own space: a held slice lying
    // outside it (pushed through a wall in a sharp turn, or thrown over the
    // rim) glides back onto the pile before it can reach the ground. An empty
    // box (max not above min on every axis) catches nothing.
    Vec3 catchMin;
    Vec3 catchMax;
    // Run-time state: held slices, oldest first.
    std::vector<Ref<SliceScript>> slices;

private:
    void UpdateSliceCount();
};

}  // namespace orchard
