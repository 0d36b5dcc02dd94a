#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/core/item_type.h"
#include "platform/core/vec3.h"
#include "platform/scene/ref.h"
#include "tooling/watch/slice_loss_watch.h"
#include "tooling/watch/spending_ledger.h"

namespace orchard {

class BlenderScript;
class BuildScript;
class CoinScript;
class ContainerScript;
class ProductionScript;
class Scene;
class StallScript;
class StickmanController;
class UpgradeHandler;

// Watches a running game after every frame and notes the milestones of its
// economy: slices cut, products made, products sold, cash collected, and every
// building, machine level and panel purchase with its game time; and samples
// the wallet, the coins earned and spent and the sales at a fixed interval.
// It reads the game's state only, mostly through the lists the game keeps
// (lines, stacks, shelves, queues, piles); objects are told apart by their
// handles, never by address. Cheap enough for every frame of a long run.
class EconomyWatch {
public:
    // _sampleInterval: game seconds between samples; _scanInterval: between the
    // walks over the scene that find new zones, machines, stalls and workers
    // (a hire is noted at the walk after it, so up to that late).
    explicit EconomyWatch(double _sampleInterval = 5.0, double _scanInterval = 0.25)
        : sampleInterval(_sampleInterval), scanInterval(_scanInterval) {}

    // Call once after loading, before the first frame.
    void Begin(const Scene& _scene);
    // Call after every frame.
    void Observe(const Scene& _scene);
    // Takes a last sample at the time reached, unless one was just taken; call at the end of a run.
    void Finish(const Scene& _scene);

    struct Milestone {
        double time = 0.0;
        std::string what;   // "built RaspberryZone", "UpgradeWheels 1", "BlenderUpgradeZone level 1", "SpawnWorker 1"
        std::string kind;   // "building", "machine level", "vehicle", "worker hire", "workers", "farm"
        int64_t price = 0;  // coins it cost: a zone's price, or the panel ladder's 250 x level
                            // (a quick second press of a worker or farm button pays the old price)
        int64_t wallet = 0; // coins in the wallet when it was noted
    };
    struct Sample {
        double time = 0.0;
        int64_t wallet = 0;
        int64_t earned = 0;     // coins of cash that reached the player so far
        int64_t spent = 0;      // coins paid into zones and panels so far
        int64_t smoothies = 0;  // made so far
        int64_t icecreams = 0;
        int64_t served = 0;     // visitors served so far
    };

    int SlicesHarvested() const { return int(slices.size()); }
    int SlicesFed() const { return int(fed.size()); }
    // Slices cut, fed and lost, per container level.
    const SliceLossWatch& SliceLoss() const { return sliceLoss; }
    int SmoothiesMade() const { return int(smoothies.size()); }
    int IcecreamsMade() const { return int(icecreams.size()); }
    int ProductsSold() const { return int(served.size()); }
    int VisitorsServed() const { return int(served.size()); }
    int CashArrived() const { return cashArrived; }
    int64_t StartCoins() const { return startCoins; }
    int64_t CoinsEarned() const;
    int64_t CoinsSpent() const { return ledger.Total(); }
    const std::vector<Milestone>& Purchases() const { return purchases; }
    const std::vector<Sample>& Samples() const { return samples; }
    // Coins earned per minute at each sample, over the minute before it (over
    // the time since the start for samples in the first minute; 0 at time 0).
    std::vector<double> IncomePerMinute() const;

    // How long one stall stood with an empty shelf while a visitor waited at
    // the head of its queue, over a span of game time.
    struct StallIdle {
        std::string stall;            // scene path
        Vec3 position;                // where it stands
        std::vector<ItemType> sells;
        double standing = 0.0;        // seconds of the span it stood (watched)
        double emptyWithQueue = 0.0;  // seconds of those with nothing on the shelf and a visitor waiting
        double Share() const { return standing > 0.0 ? emptyWithQueue / standing : 0.0; }
    };
    // Every stall watched, in the order first seen, over the game time from
    // _from to the last observation.
    std::vector<StallIdle> EmptyWithQueue(double _from = 0.0) const;
    double LastObserved() const { return lastObserved; }

    std::optional<double> firstSlice, firstSmoothie, firstSale, firstCoin, firstBuilt;
    // When everything was bought (seen at a walk over the scene), if it was.
    std::optional<double> Completed() const { return completed; }

    // Coins the game took for everything bought so far, from its own prices:
    // zones by what was paid in, panel purchases by what the panels took.
    int64_t Spent(const Scene& _scene) const;
    // A table of the milestones, one line each, for the test log.
    std::string Report() const;

private:
    using Key = uint64_t;
    void Note(double _time, std::string _what, std::string _kind, int64_t _price);
    void Rescan(const Scene& _scene);
    void ObserveLevels(double _now);
    void TakeSample(double _now);
    void ObserveStalls(double _now);
    template <class T>
    static Key KeyOf(const Ref<T>& _r) { return (uint64_t(_r.index) << 32) | _r.generation; }

    double sampleInterval, scanInterval;
    std::optional<double> completed;
    double nextSample = 0.0, nextScan = 0.0;

    Ref<StickmanController> player;
    Ref<UpgradeHandler> handler;
    std::vector<Ref<BuildScript>> zones;
    std::vector<Ref<BlenderScript>> machines;
    std::vector<Ref<ProductionScript>> lines;
    std::vector<Ref<StallScript>> stalls;
    int32_t hired = 0;  // workers seen at the last walk
    mutable SpendingLedger ledger;

    std::set<Key> slices, fed, smoothies, icecreams, served;
    SliceLossWatch sliceLoss;
    std::vector<Ref<CoinScript>> flyingCash;
    int cashArrived = 0;
    int64_t startCoins = 0;
    std::map<std::string, int32_t> levels;         // what -> level or count last seen
    std::map<std::string, int32_t> startPrices;    // upgrade zone path -> price of the level it was first seen at
    std::map<std::string, int32_t> startLevels;    // upgrade zone path -> that level
    std::vector<Milestone> purchases;
    std::vector<Sample> samples;
    // Per stall: when it was first seen and the spans of game time its shelf
    // stood empty with a visitor waiting (the last one may still be open).
    struct StallWatch {
        Ref<StallScript> stall;
        StallIdle idle;               // stall, position and sells filled; times are per span
        double since = 0.0;
        double until = 0.0;           // last observation that saw it
        std::vector<std::pair<double, double>> empty;
        bool open = false;            // the last span is still going on
    };
    std::vector<StallWatch> stallWatches;
    double lastObserved = 0.0;
};

}  // namespace orchard
