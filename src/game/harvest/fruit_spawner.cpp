/*
 * Keeps a plot stocked with fruit on a grid of fixed places. Update counts down and asks
 * SpawnFruit for one fruit at a time, which picks a template, puts the copy on the first free
 * place and plays its growth. No table of places is stored: SpawnPlace works out which are taken
 * from the positions of the fruit in currentFruits, so PlacePosition and PlaceIndex must stay
 * exact inverses. RemoveFruit takes a fruit off that list, which frees its place.
 */
#include "game/harvest/fruit_spawner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/core/scene_names.h"
#include "game/harvest/item_script.h"

namespace orchard {

void FruitSpawner::Fields(FieldVisitor& _v) {
    // The spawn interval 90 - 15 x level (sixtieths of a second) stays above 0.
    _v.Data("farmLevel", farmLevel, Between(0, 5));
    _v.Data("maxCount", maxCount, Between(1, 1000));
    _v.Data("spawnTimer", spawnTimer, Between(0, 1e6));
    _v.Data("maxTimer", maxTimer, Between(1, 1e6));  // sixtieths of a second: a fruit a frame at most
    _v.Data("spawnEffect", spawnEffect);
    _v.Data("fruits", fruits, NotEmpty());
    _v.State("currentFruits", currentFruits);
    _v.State("_fruit", _fruit);
}

// Eight columns to a row, in the plot's own space. Index 10 is column 2 of row 1, at x -3.5 and z
// -5.5.
Vec3 FruitSpawner::PlacePosition(int32_t _index) {
    return Vec3(-8.0f + 2.25f * float(_index % 8), 0.35f, -8.0f + 2.5f * float(_index / 8));
}

void FruitSpawner::OnStart() {
    currentFruits.clear();
    bool strawberry = std::any_of(fruits.begin(), fruits.end(), [](const Ref<ItemScript>& _f) {
        return _f && _f->Owner().Name().find(names::STRAWBERRY) != std::string::npos;
    });
    // A plot with a strawberry template starts with up to eight fruit, without the effect;
    // maxCount still limits them. Other plots start empty.
    if (strawberry)
        for (int i = 0; i < 8; ++i) SpawnFruit(false);
    // Until this runs, refills use the maxTimer from the scene data; afterwards the level decides.
    Invoke(&FruitSpawner::Initialize, 1.5f);
}

void FruitSpawner::Update(float _dt) {
    // The timer counts sixtieths of a second, so a frame of 0.1 s takes off 6. It restarts from
    // maxTimer without carrying the overshoot, hence one fruit at most per frame, and it keeps
    // running while the plot is full.
    spawnTimer -= 60.0f * _dt;
    if (spawnTimer <= 0.0f) {
        spawnTimer = maxTimer;
        SpawnFruit(true);
    }
}

// The countdown under way is left alone, so the new interval first applies after the next spawn
// attempt.
void FruitSpawner::SetLevel(int32_t _level) {
    farmLevel = _level;
    maxTimer = IntervalForLevel(_level);
}

void FruitSpawner::Initialize() { maxTimer = IntervalForLevel(farmLevel); }

void FruitSpawner::RemoveFruit(ItemScript& _item) {
    Ref<ItemScript> ref(_item);
    currentFruits.erase(std::remove(currentFruits.begin(), currentFruits.end(), ref), currentFruits.end());
}

// Rounds to the nearest cell, then accepts it only if the fruit really sits there: x -3.5 and z
// -5.5 give column 2, row 1, index 10. A fruit moved off its place gives -1 and no longer holds
// it.
int32_t FruitSpawner::PlaceIndex(const Vec3& _local) {
    const long column = std::lround((_local.x + 8.0f) / 2.25f);
    const long row = std::lround((_local.z + 8.0f) / 2.5f);
    // The upper bound on the row keeps row * 8 + column within int32_t.
    if (column < 0 || column >= 8 || row < 0 || row > std::numeric_limits<int32_t>::max() / 8 - 1) return -1;
    const int32_t index = static_cast<int32_t>(row * 8 + column);
    return ApproxEqual(_local, PlacePosition(index)) ? index : -1;
}

Vec3 FruitSpawner::SpawnPlace() const {
    // One pass over the fruit, not one per place: a plot of a thousand places stays cheap to refill.
    std::vector<bool> taken(static_cast<size_t>(std::max(maxCount, 0)), false);
    for (const Ref<ItemScript>& f : currentFruits) {
        if (!f) continue;
        const int32_t i = PlaceIndex(f->GetTransform().LocalPosition());
        if (i >= 0 && i < maxCount) taken[static_cast<size_t>(i)] = true;
    }
    for (int32_t i = 0; i < maxCount; ++i)
        if (!taken[static_cast<size_t>(i)]) return PlacePosition(i);
    // SpawnFruit does not get this far: it calls with fewer than maxCount fruit listed, and each
    // takes one place at most, so the loop finds a gap.
    return PlacePosition(static_cast<int32_t>(currentFruits.size()));
}

void FruitSpawner::SpawnFruit(bool _effect) {
    // A fruit that left the scene some other way than by harvest frees its place.
    currentFruits.erase(std::remove_if(currentFruits.begin(), currentFruits.end(),
                                       [](const Ref<ItemScript>& _f) { return !_f; }),
                        currentFruits.end());
    if (static_cast<int32_t>(currentFruits.size()) >= maxCount || fruits.empty()) return;
    const Ref<ItemScript>& chosen = fruits[Rand().Range(0, static_cast<int>(fruits.size()))];
    if (!chosen) return;

    Transform& plot = GetTransform();
    GameObject& object = Instantiate(chosen->Owner(), plot.Position(), plot.Rotation());
    Transform& t = object.GetTransform();
    t.SetParent(&plot, true);
    ItemScript* fruit = object.GetComponent<ItemScript>();
    _fruit = fruit;
    // Set after parenting, because the place is local to the plot. The new fruit is not in
    // currentFruits yet, so it cannot block a place itself.
    t.SetLocalPosition(SpawnPlace());

    // Grow from nothing, then squash and stretch the height; dropped with the fruit.
    Vec3 size = t.LocalScale();
    // The copy's own scale is saved first, as it is what the growth returns to.
    t.SetLocalScale(Vec3::Zero());
    Ref<GameObject> grown(object);
    Ref<GameObject> effectTemplate = _effect ? spawnEffect : Ref<GameObject>();
    TweenService& tweens = Tweens();
    // The height goes to 1, 1.2, 0.85, 1.1 and back to 1 times its size, 0.6 s in all. Each step
    // starts when the last completes and checks the fruit again, since it may be gone by then.
    tweens.Scale(t, size, 0.2f).OnComplete([grown, effectTemplate, size, &tweens] {
        if (!grown) return;
        Transform& ft = grown->GetTransform();
        if (effectTemplate) {
            GameObject& fx = grown->GetScene().Instantiate(*effectTemplate, ft.Position(),
                                                           effectTemplate->GetTransform().Rotation());
            fx.GetTransform().SetParent(&ft, true);
        }
        Transform* pt = &ft;
        tweens.ScaleAxis(ft, 1, 1.2f * size.y, 0.1f).OnComplete([pt, grown, size, &tweens] {
            if (!grown) return;
            tweens.ScaleAxis(*pt, 1, 0.85f * size.y, 0.1f).OnComplete([pt, grown, size, &tweens] {
                if (!grown) return;
                tweens.ScaleAxis(*pt, 1, 1.1f * size.y, 0.1f).OnComplete([pt, grown, size, &tweens] {
                    if (grown) tweens.ScaleAxis(*pt, 1, size.y, 0.1f);
                });
            });
        });
    });

    if (fruit) {
        currentFruits.push_back(Ref<ItemScript>(fruit));
        // Tells the fruit which spawner it belongs to; this is separate from the transform's
        // parent set above.
        fruit->SetParent(*this);
    }
}

}  // namespace orchard
