#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orchard {

class Scene;

// Watches a running game after every frame and notes the milestones of its
// economy: slices cut, products made, products sold, cash collected, and every
// building, machine level and panel purchase with its game time. It reads the
// game's state only; objects are told apart by their handles, never by address.
class EconomyWatch {
public:
    // Call once after loading (the prices of the machine upgrade zones as they start).
    void Begin(const Scene& _scene);
    // Call after every frame.
    void Observe(const Scene& _scene);

    struct Milestone {
        double time = 0.0;
        std::string what;  // "built RaspberryZone", "UpgradeWheels 1", "BlenderUpgradeZone level 1", "worker 1"
    };

    int SlicesHarvested() const { return int(slices.size()); }
    int SlicesFed() const { return int(fed.size()); }
    int SmoothiesMade() const { return int(smoothies.size()); }
    int IcecreamsMade() const { return int(icecreams.size()); }
    int ProductsSold() const { return int(served.size()); }
    int CashArrived() const { return cashArrived; }
    const std::vector<Milestone>& Purchases() const { return purchases; }

    std::optional<double> firstSlice, firstSmoothie, firstSale, firstCoin, firstBuilt;

    // Coins the game took for everything bought so far, from its own prices:
    // zones by what was paid in, panel purchases by the ladder 250 x (level + 1).
    int64_t Spent(const Scene& _scene) const;
    // A table of the milestones, one line each, for the test log.
    std::string Report() const;

private:
    using Key = std::pair<uint32_t, uint32_t>;
    void Note(double _time, std::string _what);

    std::set<Key> slices, fed, smoothies, icecreams, served, flyingCash;
    int cashArrived = 0;
    std::map<std::string, int32_t> levels;         // what -> level or count last seen
    std::map<std::string, int32_t> startPrices;    // upgrade zone path -> price of its first level
    std::vector<Milestone> purchases;
};

}  // namespace orchard
