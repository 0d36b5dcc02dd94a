#pragma once

#include <cstdint>

#include "game/processing/blender_script.h"

namespace orchard {

class ParticleSystem;

// The second machine: no jar and no colour. A batch of n slices makes n div 2
// ice creams (at least one), counted down as its production line makes them;
// a particle burst plays for every slice consumed.
class IcecreamMachineScript : public BlenderScript {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;

    // Idle and holding fewer than maxAmount slices (no jar test).
    bool HasSpace() override;
    // Does nothing: there is no jar to spin.
    void Update(float _dt) override;
    void AddSlice(SliceScript& _slice) override;
    // One ice cream made (_amount ignored); the last one stops the line and
    // lets the machine take slices again.
    void RemoveSmoothie(int32_t _amount) override;
    void TurnOn() override;
    // Consumes the slices one every 0.1 s, then asks the line for the whole
    // batch: max(20, icecreamCount) products, so no batch is cut at 20.
    Routine RemoveFruits() override;
    // Upgrade is the blender's: the same models, levels and capacities.

    // The ice creams still to make once the batch is past its start.
    int32_t OwedProducts() const override;
    // Any number; _color is not used: ice creams keep their own.
    bool ResumeBatch(int32_t _owed, const Color& _color) override;

    // Scene data.
    int32_t icecreamCount = 0;     // ice creams still to make; 0 at start-up
    Ref<ParticleSystem> effect;    // played once per slice consumed

protected:
    // No jar and no colour to mix.
    void Tint(const SliceScript& /*_slice*/, bool /*_tween*/) override {}

private:
    // The start of a batch after _delay seconds (1 s).
    Routine SmoothieEffect(float _delay);
};

}  // namespace orchard
