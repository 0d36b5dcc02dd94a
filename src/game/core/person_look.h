#pragma once

#include <cstdint>
#include <vector>

#include "game/core/look_slot.h"
#include "platform/scene/behaviour.h"

namespace orchard {

class Random;

// How one visitor or worker looks. When the person is made from its template
// it draws, from the looks' own random stream, one colour of each slot's
// palette for the parts that show the slot's material, and a height a little
// above or below the template's. Only the person's own renderers change, so
// people of one template still draw together.
class PersonLook : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnCreate() override;
    // Draws the look from _random and puts it on: colours every mesh renderer
    // of the person's hierarchy and scales the person by the drawn height.
    void Dress(Random& _random);

    std::vector<LookSlot> slots;  // data: the parts that vary, each with its palette
    float heightSpread = 0.0f;    // data: the height factor is drawn from 1 - spread to 1 + spread
    std::vector<int32_t> picks;   // state: the palette index drawn for each slot
    float height = 1.0f;          // state: the drawn height factor (1 until dressed)
};

}  // namespace orchard
