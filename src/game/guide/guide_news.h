#pragma once

#include <string>
#include <vector>

#include "game/core/item_type.h"
#include "platform/core/vec3.h"
#include "platform/scene/ref.h"

namespace orchard {

class BlenderScript;
class FruitSpawner;
class GameObject;
class StallScript;

// What was built since the guide first looked round, to be shown once each:
// a new plot's fruit, a new machine's intake and, once they wait on its line,
// its first products, a new stall and, once cash lies on its pile, that cash.
// The plots, machines and stalls of the first look (the farm as it started or
// was resumed) are known and never news.
class GuideNews {
public:
    enum class Kind { PLOT, MACHINE, LINE, STALL, CASH };
    struct Item {
        Kind kind = Kind::PLOT;
        Ref<GameObject> object;  // the plot's, machine's or stall's object
    };
    // Where an item leads the player, and the line naming it.
    struct Place {
        GameObject* object = nullptr;  // the fruit, intake zone, product, stall or cash point
        float reach = 0.0f;            // units from the object that count as there
        std::string text;
    };

    // Notes what the scene holds now; new plots, machines and stalls become news.
    void Look(const std::vector<FruitSpawner*>& _plots, const std::vector<BlenderScript*>& _machines,
              const std::vector<StallScript*>& _stalls);
    // The next look is taken as the farm's start again (a resumed farm, a step set from outside).
    void Forget();
    // The first item that can be shown now (a line's products waiting, cash on a pile), or null.
    const Item* Ready() const;
    // Where _item leads from _from; false when it has nothing to show (its object is gone).
    static bool PlaceOf(const Item& _item, const Vec3& _from, Place& _out);
    // _item has been shown; its follow-up (the line's products, the stall's cash) waits for its turn.
    void Done(const Item& _item);
    size_t Pending() const { return items.size(); }

    // "Harvest the raspberries", from the name of the plot's first fruit template.
    static std::string HarvestText(const FruitSpawner& _plot);

private:
    // A live stall the guide knows sells _type.
    bool Sold(ItemType _type) const;

    bool seenOnce = false;
    std::vector<Ref<GameObject>> known;  // plots, machines and stalls seen so far
    std::vector<Item> items;             // in the order they came
};

}  // namespace orchard
