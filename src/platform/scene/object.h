#pragma once

#include <cstdint>

namespace orchard {

class Scene;

// Base of everything a Ref can point at: game objects and components.
// Each lives in a slot of the process-wide handle table; removal bumps the
// slot's generation so every Ref to it tests absent at once.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint32_t HandleIndex() const { return handleIndex; }
    uint32_t HandleGeneration() const { return handleGeneration; }
    // False from the moment the object is removed from its scene.
    bool IsAlive() const { return alive; }

private:
    friend class Scene;
    friend class HandleTable;
    uint32_t handleIndex = 0;
    uint32_t handleGeneration = 0;
    bool alive = false;
};

}  // namespace orchard
