#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/core/item_type.h"
#include "platform/core/vec3.h"
#include "platform/scene/ref.h"
#include "tooling/watch/spending_ledger.h"

namespace orchard {

class CoinScript;
class ProductionScript;
class Scene;
class SmoothieScript;
class StallScript;
class StickmanController;
class WorkerScript;

// One broken rule of the economy, as first seen.
struct InvariantFailure {
    double time = 0.0;        // game time, seconds
    std::string invariant;    // one of the InvariantWatch::k... names
    std::string figures;      // what was seen, with the numbers
    int64_t repeats = 0;      // later checks that found the same subject broken again
};

// Checks the rules that every run of the game keeps, from the game's own
// state, after every frame:
//  - the wallet never goes below zero (every frame);
//  - every coin in the wallet is accounted for: starting coins + 5 per cash
//    object that reached the player - coins spent on zones and panels
//    (every frame; a shortfall may last only while cash is still counting in,
//    4 x (0.05 s + dt), or until the next scan finds a zone that came with a
//    building and was paid into at once, 1.5 s);
//  - nothing lost: each product made is on a line, on a carrier's stack, on a
//    stall's shelf (also while flying to it) or handed to a visitor, and only
//    a handed product leaves the scene (every frame);
//  - no leaks (every scan interval), with bounds taken from the scene:
//    products: a line holds at most its maxAmount, the player's stack its
//    maxSmoothies, a worker its capacity, a shelf its maxAmount, and a product
//    handed to a visitor is gone within 2 s; fruit: the plots' maxCount
//    together; slices: the player's maxSlices + every machine's maxAmount +
//    every fruit on the plots cut at once (maxCount x the slices of the
//    largest fruit); visitors: per spawner maxCount + 1 + the visitors it can
//    make while one leaves (2 s cheering + twice the way spawner-stall-Finish
//    + the queue, at the visitor's speed, over its maxTimer interval); cash:
//    every cash object is on its stall's pile list, and there are no more than
//    the prices of the products handed over less the cash collected;
//  - every transform is finite: local position, rotation and scale of every
//    object (every scan interval);
//  - no worker stands stuck: a worker that could deliver (it carries a kind
//    that a stall with room sells) or fetch (it has room, and a line holds a
//    kind that a stall with room sells) never stays within kStillRadius of
//    one spot with the same number of products for more than kStuckSeconds
//    (every scan interval).
// Reads game state only; cheap enough to run in every autopilot run.
class InvariantWatch {
public:
    static constexpr const char* kWalletNotNegative = "wallet never negative";
    static constexpr const char* kCoinsAccounted = "coins accounted";
    static constexpr const char* kNothingLost = "nothing lost";
    static constexpr const char* kNoLeak = "no leak";
    static constexpr const char* kFiniteTransforms = "finite transforms";
    static constexpr const char* kNoWorkerStuck = "no worker stuck";
    // Game seconds a worker may stand still while it could deliver or fetch.
    static constexpr double kStuckSeconds = 30.0;
    // Units a worker may be pushed about and still count as standing.
    static constexpr float kStillRadius = 1.0f;
    // Coins one cash object adds to the wallet.
    static constexpr int32_t kCashWorth = 5;

    // _scanInterval: game seconds between the full scans (leaks, transforms).
    explicit InvariantWatch(double _scanInterval = 0.5) : scanInterval(_scanInterval) {}

    // Call once after loading, before the first frame.
    void Begin(const Scene& _scene);
    // Call after every frame.
    void Observe(const Scene& _scene);

    bool Holds() const { return failures.empty(); }
    const std::vector<InvariantFailure>& Failures() const { return failures; }
    // One line per failure: "12.3 s  coins accounted: ...".
    std::string Describe() const;

    // Figures of the run so far, as the checks count them.
    int64_t StartCoins() const { return startCoins; }
    int64_t CashArrived() const { return cashArrived; }
    int64_t CoinsSpent() const { return ledger.Total(); }
    int64_t ProductsMade(ItemType _type) const { return made[Index(_type)]; }
    int64_t ProductsGiven(ItemType _type) const { return given[Index(_type)]; }

    // The longest time a worker stood still while it could deliver or fetch.
    struct StandStill {
        double seconds = 0.0;  // game seconds it stood
        double since = 0.0;    // game time it began
        std::string worker;    // scene path of the worker
        std::string figures;   // where, carrying what, what it could have done
    };
    const StandStill& LongestStandStill() const { return longest; }

private:
    enum class Place : uint8_t { LINE, CARRIED, SHELF, HANDOVER, UNLISTED };
    struct Product {
        Ref<SmoothieScript> ref;
        Place place = Place::UNLISTED;
        double since = 0.0;       // game time it came to this place
        ItemType type = ItemType::SMOOTHIE;
        int32_t price = 0;        // cash objects a visitor pays for it
        uint64_t seenFrame = 0;   // last frame it was listed somewhere
        int listings = 0;         // lists holding it this frame
        bool paidFor = false;     // its price counts in cashPaidBound
    };
    struct CoinCheck {
        double time = 0.0;
        int64_t shortfall = 0;    // expected wallet - wallet
        int64_t counting = 0;     // coins of recently arrived cash that may not be in yet
        int64_t lateSpent = 0;    // coins found in zones discovered late, at the check
        int64_t wallet = 0, expected = 0;
    };

    static size_t Index(ItemType _type) { return _type == ItemType::ICECREAM ? 1 : 0; }
    static uint64_t Key(const Ref<SmoothieScript>& _r) { return (uint64_t(_r.index) << 32) | _r.generation; }

    void Fail(double _time, const char* _invariant, const std::string& _subject, std::string _figures);
    void RefreshLists(const Scene& _scene);
    void ObserveCash(double _now);
    void ObserveProducts(double _now, uint64_t _frame, bool _scan);
    void ObserveCoins(double _now, float _dt);
    void Scan(const Scene& _scene, double _now);
    void ObserveWorkers(double _now);

    double scanInterval;
    double nextScan = 0.0;
    float maxDt = 0.0f;

    Ref<StickmanController> player;
    std::vector<Ref<StallScript>> stalls;
    std::vector<Ref<ProductionScript>> lines;
    std::vector<Ref<WorkerScript>> workers;
    SpendingLedger ledger;

    std::unordered_map<uint64_t, Product> products;
    int64_t made[2] = {0, 0};
    int64_t given[2] = {0, 0};
    int64_t cashPaidBound = 0;    // cash objects visitors may have paid: prices of products handed over

    std::vector<Ref<CoinScript>> flyingCash;  // picked cash still on its way to the player
    std::deque<double> recentArrivals;        // game times of cash arrivals still counting in
    int64_t cashArrived = 0;
    int64_t startCoins = 0;
    std::deque<CoinCheck> coinChecks;

    // A worker's spot and load since it last moved or its stack changed.
    struct Still {
        Vec3 anchor;
        size_t count = 0;
        double since = -1.0;  // game time it began to stand while it could work; < 0: it could not
    };
    std::unordered_map<uint64_t, Still> still;  // worker handle -> its stand
    StandStill longest;

    std::vector<InvariantFailure> failures;
    std::unordered_map<std::string, size_t> failureIndex;  // invariant + subject -> failures index
};

}  // namespace orchard
