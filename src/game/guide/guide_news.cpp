/*
 * Turns the differences between successive looks at the scene into a queue of things to point at.
 * Look compares objects by identity with the known list and, after the first look, queues the
 * strangers. Ready scans the queue for an item whose moment has come, PlaceOf resolves it to an
 * object, a reach and a line of text, and Done takes it out and may queue a follow-up. Nothing is
 * ready until a look after the first finds something new, because that first look only fills the
 * known list.
 */
#include "game/guide/guide_news.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/core/scene_names.h"
#include "game/guide/guide_reach.h"
#include "game/harvest/fruit_spawner.h"
#include "game/harvest/item_script.h"
#include "game/processing/blender_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/coin_script.h"
#include "game/sales/stall_script.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace orchard {

namespace {
// Distance over the ground: height is left out, so a target 3 units across and 4 along is 5 away
// however high it sits.
float Flat(const Vec3& _a, const Vec3& _b) {
    const float dx = _a.x - _b.x, dz = _a.z - _b.z;
    return std::sqrt(dx * dx + dz * dz);
}

const char* Plural(ItemType _kind) { return _kind == ItemType::ICECREAM ? "ice creams" : "smoothies"; }

// The one of _objects nearest to _from, or null.
template <class T>
GameObject* Nearest(const std::vector<Ref<T>>& _objects, const Vec3& _from) {
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const Ref<T>& r : _objects) {
        const T* t = r.Get();
        // Refs whose object is gone and objects switched off are passed over, so the result can be
        // null even for a list with entries.
        if (!t || !t->Owner().ActiveInHierarchy()) continue;
        const float d = Flat(_from, t->GetTransform().Position());
        // The strict comparison keeps the earlier entry when two are equally near.
        if (d < bestDistance) {
            bestDistance = d;
            best = &t->Owner();
        }
    }
    return best;
}

// Looks at direct children only and takes the first active one with the stock tag; a machine whose
// intake is switched off gives null.
GameObject* IntakeOf(const BlenderScript& _machine) {
    for (Transform* child : _machine.GetTransform().Children())
        if (child->Owner().Tag() == names::STOCK && child->Owner().ActiveInHierarchy()) return &child->Owner();
    return nullptr;
}

bool Live(const Ref<GameObject>& _object) { return _object && _object->ActiveInHierarchy(); }
}  // namespace

void GuideNews::Look(const std::vector<FruitSpawner*>& _plots, const std::vector<BlenderScript*>& _machines,
                     const std::vector<StallScript*>& _stalls) {
    // Records an object once, by identity, however many looks it appears in. With two plots at the
    // first look and a third at the second, known grows to 3 while items holds just the third.
    auto note = [&](GameObject& _object, Kind _kind) {
        if (std::any_of(known.begin(), known.end(), [&](const Ref<GameObject>& _k) { return _k.Get() == &_object; }))
            return;
        known.push_back(Ref<GameObject>(_object));
        if (seenOnce) items.push_back({_kind, Ref<GameObject>(_object)});
    };
    for (FruitSpawner* p : _plots) note(p->Owner(), Kind::PLOT);
    for (BlenderScript* m : _machines) note(m->Owner(), Kind::MACHINE);
    for (StallScript* s : _stalls) note(s->Owner(), Kind::STALL);
    // Set after all three loops, so everything in the first look counts as known; set any earlier,
    // the later loops would queue the farm's own machines or stalls as news.
    seenOnce = true;
    // Objects that have left the scene are dropped from both lists, which keeps known from growing
    // with dead entries and Ready from walking over them.
    std::erase_if(known, [](const Ref<GameObject>& _k) { return !_k; });
    std::erase_if(items, [](const Item& _i) { return !_i.object; });
}

// Pending items go too, so news not yet shown is lost; what still stands is recorded silently by
// the next look.
void GuideNews::Forget() {
    seenOnce = false;
    known.clear();
    items.clear();
}

// The known list mixes plots, machines and stalls, so entries without a stall component are
// skipped. A stall that Look has not recorded yet does not count.
bool GuideNews::Sold(ItemType _type) const {
    for (const Ref<GameObject>& k : known) {
        if (!Live(k)) continue;
        const StallScript* s = k->GetComponent<StallScript>();
        if (s && std::find(s->GetItems().begin(), s->GetItems().end(), _type) != s->GetItems().end()) return true;
    }
    return false;
}

// An item that must still wait does not block those behind it: with a line that has no products
// first and a new plot second, the plot is returned. The pointer leads into items, so it holds
// only until Look, Done or Forget changes that list.
const GuideNews::Item* GuideNews::Ready() const {
    for (const Item& item : items) {
        if (!Live(item.object)) continue;
        switch (item.kind) {
            case Kind::LINE: {
                const BlenderScript* m = item.object->GetComponent<BlenderScript>();
                const ProductionScript* line = m ? m->Production() : nullptr;
                // Its products are news once they wait and a stall that sells them stands.
                if (line && Sold(line->GetType()) &&
                    std::any_of(line->items.begin(), line->items.end(),
                                [](const Ref<SmoothieScript>& _p) { return bool(_p); }))
                    return &item;
                break;
            }
            case Kind::CASH: {
                const StallScript* s = item.object->GetComponent<StallScript>();
                // Coins already picked or still locked do not count, so a pile made up of those
                // keeps the item waiting.
                if (s && std::any_of(s->money.begin(), s->money.end(),
                                     [](const Ref<CoinScript>& _c) { return _c && !_c->picked && !_c->locked; }))
                    return &item;
                break;
            }
            // Plots, machines and stalls need no further condition than being active.
            default: return &item;
        }
    }
    return nullptr;
}

// Use _out only when the result is true. A missing object leaves it untouched, while a later
// failure, such as a machine without an active intake, can leave the reach and text filled in
// beside a null object.
bool GuideNews::PlaceOf(const Item& _item, const Vec3& _from, Place& _out) {
    GameObject* o = _item.object.Get();
    if (!o) return false;
    _out = Place();
    switch (_item.kind) {
        case Kind::PLOT: {
            const FruitSpawner* plot = o->GetComponent<FruitSpawner>();
            if (!plot) return false;
            _out.object = Nearest(plot->currentFruits, _from);
            _out.reach = guide_reach::kFruit;
            if (!_out.object) _out.object = o;  // nothing grown yet: the plot itself
            _out.text = HarvestText(*plot);
            return true;
        }
        case Kind::MACHINE: {
            const BlenderScript* m = o->GetComponent<BlenderScript>();
            const ProductionScript* line = m ? m->Production() : nullptr;
            _out.object = m ? IntakeOf(*m) : nullptr;
            _out.reach = guide_reach::kZone;
            _out.text = line && line->GetType() == ItemType::ICECREAM ? "Stop at the ice cream machine" : "Stop at the blender";
            return _out.object != nullptr;
        }
        case Kind::LINE: {
            const BlenderScript* m = o->GetComponent<BlenderScript>();
            const ProductionScript* line = m ? m->Production() : nullptr;
            if (!line) return false;
            _out.object = Nearest(line->items, _from);
            _out.reach = guide_reach::kProduct;
            _out.text = std::string("Pick up the ") + Plural(line->GetType());
            return _out.object != nullptr;
        }
        case Kind::STALL: {
            const StallScript* s = o->GetComponent<StallScript>();
            if (!s) return false;
            _out.object = o;
            _out.reach = guide_reach::kStall;
            // The first listed product names what to bring; a stall with an empty list is treated
            // as selling smoothies.
            const ItemType kind = s->GetItems().empty() ? ItemType::SMOOTHIE : s->GetItems().front();
            _out.text = std::string("Bring the ") + Plural(kind) + " here";
            return true;
        }
        case Kind::CASH: {
            const StallScript* s = o->GetComponent<StallScript>();
            if (!s) return false;
            _out.object = s->moneyPoint ? s->moneyPoint.Get() : o;
            _out.reach = guide_reach::kCash;
            _out.text = "Collect the cash";
            return true;
        }
    }
    return false;
}

void GuideNews::Done(const Item& _item) {
    // Erasing shifts the later items, so a reference into the list would then name a different
    // item when the follow-up is chosen below.
    const Item done = _item;  // _item may point into the list
    auto at = std::find_if(items.begin(), items.end(),
                           [&](const Item& _i) { return _i.kind == done.kind && _i.object.Get() == done.object.Get(); });
    // An item no longer queued adds no follow-up, so finishing the same machine twice cannot queue
    // its line twice.
    if (at == items.end()) return;
    items.erase(at);
    // Follow-ups join the end of the queue, behind news that came earlier. LINE and CASH add
    // nothing, which ends each chain.
    if (done.kind == Kind::MACHINE) items.push_back({Kind::LINE, done.object});
    if (done.kind == Kind::STALL) items.push_back({Kind::CASH, done.object});
}

// Reads the plot's templates, not its grown fruit, so the name is known even while the plot is
// empty. Without a live template the text is "Harvest the fruit".
std::string GuideNews::HarvestText(const FruitSpawner& _plot) {
    std::string name = "fruit";
    for (const Ref<ItemScript>& f : _plot.fruits)
        if (f) {
            name = f->Owner().Name();
            break;
        }
    // "raspberry" -> "raspberries", "plum" -> "plums"; a name already plural stays.
    if (name != "fruit" && !name.ends_with("s")) {
        // The length test guards the look at the second-last letter. A y after a vowel takes a
        // plain s.
        if (name.size() > 1 && name.back() == 'y' && std::string_view("aeiou").find(name[name.size() - 2]) == std::string_view::npos)
            name = name.substr(0, name.size() - 1) + "ies";
        else
            name += "s";
    }
    return "Harvest the " + name;
}

}  // namespace orchard
