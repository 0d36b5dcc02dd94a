#pragma once

#include <cstdint>
#include <vector>

#include "game/core/item_type.h"
#include "platform/core/vec3.h"
#include "platform/scene/behaviour.h"

namespace orchard {

class SmoothieScript;

// A machine's production line, on the machine's own object: makes one product
// every 0.5 s while a batch is asked for and it has room, laying them out on a
// grid of slots beside the machine (mirrored on an ice-cream line).
class ProductionScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void Update(float _dt) override;

    // Starts a batch: the line makes up to _targetCount products at its pace.
    void Spawn(int32_t _targetCount);
    // A product of a resumed farm: laid at the first free slot at once, made by
    // no batch. False when the line is full or no copy was made (the scene is full).
    bool PlaceAtOnce();
    // The line makes no further product.
    void Stop();
    // The oldest product on the line, or nullptr when it is empty.
    SmoothieScript* GetItem() const;
    // The kind that the line makes (its template's itemType).
    ItemType GetType() const;
    // Takes _item off the line and clears its parent; called by its PickUp.
    void RemoveItem(SmoothieScript& _item);
    // Position (relative to the line's parent) of slot _index.
    Vec3 SlotPosition(int32_t _index) const;

    // Scene data.
    bool icecream = false;     // mirrors the grid's columns
    int32_t targetCount = 0;   // products still to make; <= 0 means stopped
    float spawnTimer = 0.0f;   // sixtieths of a second to the next product
    int32_t lineSize = 5;      // slots per column
    int32_t maxAmount = 10;    // most products on the line at once
    float startX = 1.3f;
    float startZ = 4.0f;
    float offsetX = 0.6f;
    float offsetZ = 0.9f;
    Ref<SmoothieScript> item;  // product template
    // Run-time state: products on the line, oldest first.
    std::vector<Ref<SmoothieScript>> items;

private:
    // Makes one product unless the line is full.
    void Spawn();
    // The first free slot of 0..19, else the line's own position.
    Vec3 ItemPosition() const;
};

}  // namespace orchard
