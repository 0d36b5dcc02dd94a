#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/scene/behaviour.h"

namespace orchard {

class ItemScript;

// A farm plot: grows fruit on a grid of 8 columns (2.25 apart) and rows 2.5
// apart, one fruit per interval on the first free place, up to maxCount.
class FruitSpawner : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;
    void Update(float _dt) override;

    // farmLevel = _level; the interval becomes 90 - 15 * _level sixtieths of a
    // second from the next spawn on (the running countdown is kept).
    void SetLevel(int32_t _level);
    // Run by name 1.5 s after start-up: maxTimer = 90 - 15 * farmLevel.
    void Initialize();
    // Frees the fruit's place; called at harvest.
    void RemoveFruit(ItemScript& _item);
    // Local position of the first free place (see the grid above).
    Vec3 SpawnPlace() const;
    // Grows one fruit unless the plot is full; _effect shows the spawn effect.
    void SpawnFruit(bool _effect);

    // Local position of spawn place _index.
    static Vec3 PlacePosition(int32_t _index);
    // The spawn place at local position _local, or -1 when _local is none.
    static int32_t PlaceIndex(const Vec3& _local);
    // Spawn interval in sixtieths of a second for a farm level.
    static float IntervalForLevel(int32_t _level) { return 90.0f - 15.0f * float(_level); }

    // Scene data.
    int32_t farmLevel = 0;
    int32_t maxCount = 50;
    float spawnTimer = 0.0f;   // sixtieths of a second
    float maxTimer = 80.0f;    // sixtieths of a second
    Ref<GameObject> spawnEffect;
    std::vector<Ref<ItemScript>> fruits;  // templates, one drawn per spawn; not empty
    // Run-time state.
    std::vector<Ref<ItemScript>> currentFruits;  // in spawn order
    Ref<ItemScript> _fruit;                      // the latest fruit grown
};

}  // namespace orchard
