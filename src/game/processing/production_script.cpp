/*
 * Makes products at a steady pace while targetCount is above 0. The machine sets that count
 * through the public Spawn; Update runs the timer and calls the private Spawn, which draws on the
 * machine through RemoveSmoothie, and that may call Stop in turn. Copies of the template go into
 * items and onto the grid that SlotPosition defines, which PlaceAtOnce fills without a batch.
 */
#include "game/processing/production_script.h"

#include <algorithm>

#include "game/core/farm_tally.h"
#include "game/processing/blender_script.h"
#include "game/processing/smoothie_script.h"
#include "platform/services/service_set.h"

namespace orchard {

void ProductionScript::Fields(FieldVisitor& _v) {
    _v.Data("icecream", icecream);
    _v.Data("targetCount", targetCount, Between(0, 1000));
    _v.Data("spawnTimer", spawnTimer, Between(0, 1e6));
    _v.Data("lineSize", lineSize, Between(1, 1000));
    _v.Data("maxAmount", maxAmount, Between(1, 1000));
    _v.Data("startX", startX, Between(-1000, 1000));
    _v.Data("startZ", startZ, Between(-1000, 1000));
    _v.Data("offsetX", offsetX, Between(-1000, 1000));
    _v.Data("offsetZ", offsetZ, Between(-1000, 1000));
    _v.Data("item", item);
    _v.State("items", items);
}

void ProductionScript::Update(float _dt) {
    if (targetCount <= 0) return;
    // 30 sixtieths make 0.5 s. The timer also restarts when Spawn finds the line full, so a
    // blocked line tries again every 0.5 s with targetCount unchanged.
    spawnTimer -= 60.0f * _dt;
    if (spawnTimer <= 0.0f) {
        Spawn();
        spawnTimer = 30.0f;
    }
}

// Replaces the remaining count, does not add to it.
void ProductionScript::Spawn(int32_t _targetCount) { targetCount = _targetCount; }

void ProductionScript::Stop() { targetCount = 0; }

SmoothieScript* ProductionScript::GetItem() const {
    for (const Ref<SmoothieScript>& s : items)
        if (s) return s.Get();
    return nullptr;
}

ItemType ProductionScript::GetType() const { return item ? item->itemType : ItemType::SMOOTHIE; }

void ProductionScript::RemoveItem(SmoothieScript& _item) {
    Ref<SmoothieScript> ref(_item);
    items.erase(std::remove(items.begin(), items.end(), ref), items.end());
    _item.SetParent(nullptr);
}

Vec3 ProductionScript::SlotPosition(int32_t _index) const {
    int32_t size = std::max(1, lineSize);
    int32_t column = _index / size;
    int32_t place = _index % size;
    Vec3 p = GetTransform().LocalPosition();
    // With the defaults, slot 7 is column 1, place 2: x = p.x + 1.3 - 0.6 and z = p.z + 4.0 + 1.8;
    // the mirrored line has p.x - 1.3 + 0.6.
    float x = icecream ? p.x - startX + offsetX * float(column) : p.x + startX - offsetX * float(column);
    return Vec3(x, p.y - 0.1f, p.z + startZ + offsetZ * float(place));
}

Vec3 ProductionScript::ItemPosition() const {
    for (int32_t i = 0; i < 20; ++i) {
        Vec3 slot = SlotPosition(i);
        // A slot counts as taken only once a product lies there. The 0.25 s move in Spawn ends
        // before the next product comes 0.5 s later.
        bool taken = std::any_of(items.begin(), items.end(), [&](const Ref<SmoothieScript>& _s) {
            return _s && ApproxEqual(_s->GetTransform().LocalPosition(), slot);
        });
        if (!taken) return slot;
    }
    return GetTransform().Position();
}

bool ProductionScript::PlaceAtOnce() {
    items.erase(std::remove_if(items.begin(), items.end(), [](const Ref<SmoothieScript>& _s) { return !_s; }),
                items.end());
    if (static_cast<int32_t>(items.size()) >= maxAmount || !item) return false;
    GameObject& copy = Instantiate(item->Owner(), GetTransform().Position(), item->GetTransform().Rotation());
    SmoothieScript* product = copy.IsAlive() ? copy.GetComponent<SmoothieScript>() : nullptr;
    if (!product) return false;
    copy.GetTransform().SetLocalPosition(ItemPosition());
    items.push_back(Ref<SmoothieScript>(product));
    product->SetParent(this);
    return true;
}

void ProductionScript::Spawn() {
    // A product gone from the scene while still listed holds no room.
    items.erase(std::remove_if(items.begin(), items.end(), [](const Ref<SmoothieScript>& _s) { return !_s; }),
                items.end());
    // Leaving before RemoveSmoothie means that a full line costs the machine nothing.
    if (static_cast<int32_t>(items.size()) >= maxAmount || !item) return;
    if (BlenderScript* machine = Owner().GetComponent<BlenderScript>()) machine->RemoveSmoothie(5);

    GameObject& copy = Instantiate(item->Owner(), GetTransform().Position(), item->GetTransform().Rotation());
    Tweens().MoveLocal(copy.GetTransform(), ItemPosition(), 0.25f);
    GetScene().Services().GetSound().Play("product_pop");
    if (FarmTally* tally = FarmTally::In(GetScene())) tally->CountProduct();
    if (SmoothieScript* product = copy.GetComponent<SmoothieScript>()) {
        items.push_back(Ref<SmoothieScript>(product));
        product->SetParent(this);
    }
    // If RemoveSmoothie has just stopped the line, this takes the count from 0 to -1, which Update
    // also treats as stopped.
    --targetCount;
}

}  // namespace orchard
