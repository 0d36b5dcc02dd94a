#pragma once

#include "platform/scene/behaviour.h"

namespace orchard {

// An effect object that removes itself `delay` seconds after its start-up.
class ParticlesScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override { _v.Data("delay", delay); }
    void OnStart() override;
    void Destruction();

    float delay = 1.0f;  // seconds
};

}  // namespace orchard
