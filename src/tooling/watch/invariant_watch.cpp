/*
 * Checks a running game against rules that must hold in every state: coins add up, products do not
 * vanish, numbers of objects stay within limits, transforms are finite and workers with something
 * to do keep moving. Observe runs the cheap checks each time it is called and the walks over the
 * whole scene at intervals. The steps build on each other: cash arrivals feed the coin sum, and
 * the products handed over set how much cash may exist. Whatever breaks a rule goes through Fail,
 * which keeps one entry for each rule and subject.
 */
#include "tooling/watch/invariant_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/core/scene_names.h"
#include "game/harvest/fruit_spawner.h"
#include "game/harvest/item_script.h"
#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/coin_script.h"
#include "game/sales/stall_script.h"
#include "game/sales/visitor_script.h"
#include "game/sales/visitor_spawner.h"
#include "game/workers/worker_script.h"
#include "game/workers/worker_states.h"
#include "platform/navigation/nav_agent.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {
// A cash object's 5 coins come in one at a time, 0.05 s apart: 4 waits, each
// at least one frame long.
constexpr double kCoinStep = 0.05;
constexpr int kCoinWaits = 4;
// A zone that comes with a building is found at the next scan, with whatever
// was paid into it since.
constexpr double kLateLag = 1.5;
// A product handed to a visitor flies 0.25 s and shrinks 0.25 s, then goes.
constexpr double kHandoverLimit = 2.0;
// A visitor cheers 2 s before it walks away.
constexpr double kCheerSeconds = 2.0;
// Units between queue places, and for the side steps of a visitor leaving.
constexpr double kQueueSpacing = 2.5;
constexpr double kRouteSlack = 12.0;

// The table is read with int(Place), so its order must follow the enumerators of Place; a new
// place needs an entry here as well.
const char* PlaceName(int _place) {
    static const char* names[] = {"on a line", "carried", "on a shelf", "handed to a visitor", "in no list"};
    return names[_place];
}

const char* KindName(ItemType _type) { return _type == ItemType::ICECREAM ? "ice cream" : "smoothie"; }

// One NaN or infinite component is enough to make the whole value count as not finite.
bool Finite(const Vec3& _v) { return std::isfinite(_v.x) && std::isfinite(_v.y) && std::isfinite(_v.z); }
bool Finite(const Quat& _q) {
    return std::isfinite(_q.x) && std::isfinite(_q.y) && std::isfinite(_q.z) && std::isfinite(_q.w);
}

std::string Vec(const Vec3& _v) {
    char b[96];
    std::snprintf(b, sizeof b, "(%g, %g, %g)", double(_v.x), double(_v.y), double(_v.z));
    return b;
}

// Replaces the list with a new walk's handles. The caller decides whether inactive objects belong
// in it, which differs between stalls and workers.
template <class T>
void Refresh(const Scene& _scene, std::vector<Ref<T>>& _list, bool _includeInactive) {
    _list.clear();
    for (T* t : _scene.FindObjectsOfType<T>(_includeInactive)) _list.emplace_back(t);
}

}  // namespace

// Records a broken rule once per rule and subject. Three findings of the same kind leave one
// entry, with the time and figures of the first and repeats at 2. The subject must therefore stay
// the same from one finding to the next, and changing numbers belong in the figures.
void InvariantWatch::Fail(double _time, const char* _invariant, const std::string& _subject, std::string _figures) {
    const std::string key = std::string(_invariant) + "\n" + _subject;
    auto it = failureIndex.find(key);
    if (it != failureIndex.end()) {
        ++failures[it->second].repeats;
        return;
    }
    // The map holds the position in the vector and not a pointer, since push_back may move the
    // entries.
    failureIndex.emplace(key, failures.size());
    failures.push_back({_time, _invariant, std::move(_figures), 0});
}

std::string InvariantWatch::Describe() const {
    std::string out;
    for (const InvariantFailure& f : failures) {
        char head[64];
        std::snprintf(head, sizeof head, "%8.2f s  ", f.time);
        out += head + f.invariant + ": " + f.figures;
        if (f.repeats > 0) out += " (found again " + std::to_string(f.repeats) + " times)";
        out += "\n";
    }
    return out;
}

void InvariantWatch::Begin(const Scene& _scene) {
    player = _scene.FindObjectOfType<StickmanController>(true);
    startCoins = player ? player->coins : 0;
    ledger.Begin(_scene);
    RefreshLists(_scene);
    // Makes a scan due at once, so the Observe below already runs the full set of checks on the
    // starting state.
    nextScan = _scene.GetTime().time;
    Observe(_scene);
}

// Inactive stalls and lines are kept because what lies on them still has to be accounted for; of
// the workers, only active ones are followed.
void InvariantWatch::RefreshLists(const Scene& _scene) {
    Refresh(_scene, stalls, true);
    Refresh(_scene, lines, true);
    Refresh(_scene, workers, false);
}

void InvariantWatch::Observe(const Scene& _scene) {
    const double now = _scene.GetTime().time;
    const float dt = _scene.GetTime().deltaTime;
    // The longest frame so far widens the time that ObserveCoins allows for coins to come in.
    maxDt = std::max(maxDt, dt);
    const bool scan = now + 1e-9 >= nextScan;
    if (scan) {
        RefreshLists(_scene);
        ledger.Refresh(_scene);
        nextScan = now + scanInterval;
    }
    if (const StickmanController* p = player.Get(); p && p->coins < 0)
        Fail(now, kWalletNotNegative, "wallet", "the wallet holds " + std::to_string(p->coins) + " coins");
    // The order matters: ObserveCash updates cashArrived, which ObserveCoins and Scan use, and
    // ObserveProducts updates cashPaidBound, which Scan uses. Put another way round, the sums
    // would mix two frames.
    ObserveCash(now);
    ObserveProducts(now, _scene.FrameCount(), scan);
    ObserveCoins(now, dt);
    if (scan) Scan(_scene, now);
}

void InvariantWatch::ObserveCash(double _now) {
    // Cash on the way to the player stays on its stall's pile list until it arrives.
    std::vector<Ref<CoinScript>> flying;
    // An empty handle among the flying cash means that it has arrived. Its time is added at the
    // end, which keeps recentArrivals sorted for ObserveCoins to drop old ones from the front.
    for (const Ref<CoinScript>& c : flyingCash)
        if (c) flying.push_back(c);
        else {
            ++cashArrived;
            recentArrivals.push_back(_now);
        }
    for (const Ref<StallScript>& s : stalls) {
        const StallScript* stall = s.Get();
        if (!stall) continue;
        for (const Ref<CoinScript>& c : stall->money) {
            const CoinScript* coin = c.Get();
            // The cash is still on the pile while it flies, so without the search it would be
            // added again each frame and counted several times on arrival.
            if (coin && coin->picked && std::find(flying.begin(), flying.end(), c) == flying.end()) flying.push_back(c);
        }
    }
    flyingCash = std::move(flying);
}

// Works in three steps: it marks every product found on a list with this frame and its place, then
// decides what became of those that were not marked, and at a scan reports those that have been in
// a wrong place or stayed too long.
void InvariantWatch::ObserveProducts(double _now, uint64_t _frame, bool _scan) {
    auto list = [&](const std::vector<Ref<SmoothieScript>>& _items, Place _place) {
        for (const Ref<SmoothieScript>& r : _items) {
            const SmoothieScript* s = r.Get();
            if (!s) continue;
            Product& p = products[Key(r)];
            // A record just created by the lookup has an empty handle, which marks a product seen
            // for the first time. Its type and price are copied because they are needed after the
            // product itself is gone.
            if (!p.ref) {
                p.ref = r;
                p.type = s->itemType;
                p.price = s->price;
                p.since = _now;
                p.place = _place;
                ++made[Index(p.type)];
            }
            // The count starts again at the first listing in a frame. A product found on a line
            // and also on a stack in the same frame ends with 2, which is reported below.
            if (p.seenFrame != _frame) p.listings = 0;
            p.seenFrame = _frame;
            ++p.listings;
            // The time restarts only when the place changes, so since tells how long the product
            // has been where it is now.
            if (p.place != _place) {
                p.place = _place;
                p.since = _now;
            }
        }
    };
    for (const Ref<ProductionScript>& l : lines)
        if (const ProductionScript* line = l.Get()) list(line->items, Place::LINE);
    if (const StickmanController* p = player.Get()) list(p->items, Place::CARRIED);
    for (const Ref<WorkerScript>& w : workers)
        if (const WorkerScript* worker = w.Get()) list(worker->items, Place::CARRIED);
    for (const Ref<StallScript>& s : stalls)
        if (const StallScript* stall = s.Get()) list(stall->items, Place::SHELF);

    // erase returns the next entry, so the iterator is advanced by hand only on the path that
    // keeps the product.
    for (auto it = products.begin(); it != products.end();) {
        Product& p = it->second;
        const SmoothieScript* s = p.ref.Get();
        auto subject = [&] { return "product " + std::to_string(it->first); };
        // The product is gone, so its last known place decides. After a handover that is the
        // normal end and it counts as given; from a line, a stack or a shelf it counts as lost.
        if (!s) {
            if (p.place == Place::HANDOVER) {
                ++given[Index(p.type)];
            } else {
                char b[160];
                std::snprintf(b, sizeof b, "a %s left the scene while %s (there since %.2f s), not handed to a visitor",
                              KindName(p.type), PlaceName(int(p.place)), p.since);
                Fail(_now, kNothingLost, subject(), b);
            }
            it = products.erase(it);
            continue;
        }
        if (p.seenFrame == _frame && p.listings > 1) {
            Fail(_now, kNothingLost, subject(),
                 std::string("a ") + KindName(p.type) + " is in " + std::to_string(p.listings) + " lists at once");
        } else if (p.seenFrame != _frame) {
            // In no list: handed to a visitor when the stall let it go; anywhere
            // else it is stranded (judged at a scan, when every carrier is known).
            const Place place = s->GetState() == ItemState::PRODUCTION ? Place::HANDOVER : Place::UNLISTED;
            if (p.place != place) {
                // Once: a product on the shelf of a stall built since the last
                // scan looks handed over until the scan lists that stall.
                if (place == Place::HANDOVER && !p.paidFor) {
                    // The flag lets a product raise the bound once, even if it returns to a list
                    // and leaves it again. The price is added as a number of cash objects, the
                    // unit in which Scan compares it.
                    p.paidFor = true;
                    cashPaidBound += p.price;
                }
                p.place = place;
                p.since = _now;
            }
        }
        ++it;
    }
    // The stays below are judged only at a scan, after the lists of stalls, lines and workers have
    // been renewed; before that, a new carrier could make its products look stranded.
    if (!_scan) return;
    for (const auto& [key, p] : products) {
        char b[160];
        if (p.place == Place::UNLISTED) {
            // The handle can be followed here without a test, because the loop above has erased
            // every product that no longer exists.
            std::snprintf(b, sizeof b, "a %s is on no line, stack or shelf (state %d) since %.2f s", KindName(p.type),
                          int(p.ref->GetState()), p.since);
            Fail(_now, kNothingLost, "product " + std::to_string(key), b);
        } else if (p.place == Place::HANDOVER && _now - p.since > kHandoverLimit) {
            // A handover normally ends with the product leaving the scene, so one that outlasts
            // the limit is reported as a leak and not as a loss.
            std::snprintf(b, sizeof b, "a %s handed to a visitor at %.2f s is still in the scene after %.1f s",
                          KindName(p.type), p.since, kHandoverLimit);
            Fail(_now, kNoLeak, "product " + std::to_string(key), b);
        }
    }
}

// Compares the wallet with what it should hold. A surplus is reported at once, while a shortfall
// may have a harmless cause, coins still coming in or a payment not yet found, and is given time
// to be explained.
void InvariantWatch::ObserveCoins(double _now, float _dt) {
    const StickmanController* p = player.Get();
    if (!p) return;
    ledger.Update();
    const int64_t zoneSpent = ledger.Zones(), panelSpent = ledger.Panels();
    // The longest time one cash object can take to count in. With a longest frame of 0.05 s this
    // is 4 * (0.05 + 0.05) = 0.4 s, plus a small margin for rounding; older arrivals are dropped
    // from the list.
    const double window = kCoinWaits * (kCoinStep + double(std::max(maxDt, _dt))) + 1e-6;
    while (!recentArrivals.empty() && _now - recentArrivals.front() > window) recentArrivals.pop_front();

    CoinCheck c;
    c.time = _now;
    c.wallet = p->coins;
    // For example, a start of 100 coins, 3 cash objects of 5 and 50 spent give 100 + 15 - 50 = 65.
    c.expected = startCoins + kCashWorth * cashArrived - zoneSpent - panelSpent;
    c.shortfall = c.expected - c.wallet;
    // The first coin of each cash object comes in at its arrival.
    c.counting = int64_t(recentArrivals.size()) * (kCashWorth - 1);
    // Remembers how much late spending was known at this moment, so that only what is found
    // afterwards can explain this check.
    c.lateSpent = ledger.FoundLate();
    char b[256];
    auto figures = [&](const CoinCheck& _c) {
        std::snprintf(b, sizeof b,
                      "wallet %lld, expected %lld = start %lld + %d x %lld cash - %lld spent (zones %lld, panels %lld); "
                      "%lld coins of cash still counting in",
                      (long long)_c.wallet, (long long)_c.expected, (long long)startCoins, kCashWorth,
                      (long long)cashArrived, (long long)(zoneSpent + panelSpent), (long long)zoneSpent,
                      (long long)panelSpent, (long long)_c.counting);
        return std::string(b);
    };
    // Needs no waiting time: a payment that has not been found yet makes the wallet look too
    // small, never too large.
    if (c.shortfall < 0) Fail(_now, kCoinsAccounted, "surplus", "more coins than earned: " + figures(c));
    if (c.shortfall > c.counting) coinChecks.push_back(c);
    // A shortfall beyond the cash still counting in must be explained by
    // payments into a zone that the next scans find.
    const int64_t late = ledger.FoundLate();
    while (!coinChecks.empty()) {
        CoinCheck& old = coinChecks.front();
        // With a shortfall of 30 and 4 coins still counting in, the check is settled once the
        // ledger has found 26 more coins of late payments.
        const bool explained = old.shortfall <= old.counting + (late - old.lateSpent);
        if (explained) {
            coinChecks.pop_front();
            continue;
        }
        // Checks are queued in order of time, so if the oldest may still wait, the ones behind it
        // may too. Past the limit it is reported with the time at which it was made.
        if (_now - old.time <= kLateLag) break;
        Fail(old.time, kCoinsAccounted, "shortfall", "coins missing from the wallet: " + figures(old));
        coinChecks.pop_front();
    }
}

// Walks the whole scene to compare numbers of objects with limits worked out from the scene's own
// settings. It relies on the cash and product figures of the same frame, so Observe calls it last.
void InvariantWatch::Scan(const Scene& _scene, double _now) {
    char b[256];
    // Every transform finite.
    for (const GameObject* o : _scene.Objects()) {
        // Objects no longer alive may still be in the scene's list and are not judged.
        if (!o->IsAlive()) continue;
        const Transform& t = o->GetTransform();
        if (Finite(t.LocalPosition()) && Finite(t.LocalRotation()) && Finite(t.LocalScale())) continue;
        const Quat q = t.LocalRotation();
        std::snprintf(b, sizeof b, "rotation (%g, %g, %g, %g)", double(q.x), double(q.y), double(q.z), double(q.w));
        Fail(_now, kFiniteTransforms, o->Path(),
             o->Path() + ": position " + Vec(t.LocalPosition()) + ", " + b + ", scale " + Vec(t.LocalScale()));
    }

    // Products: each place within its capacity.
    auto bound = [&](const std::string& _subject, const char* _what, int64_t _count, int64_t _limit) {
        // A count equal to the limit passes. The subject is also the key under which Fail groups
        // findings, so it names the object and its setting but not the count.
        if (_count <= _limit) return;
        std::snprintf(b, sizeof b, "%lld %s, more than the %lld that ", (long long)_count, _what, (long long)_limit);
        Fail(_now, kNoLeak, _subject, b + _subject + " allows");
    };
    for (const Ref<ProductionScript>& r : lines)
        if (const ProductionScript* l = r.Get())
            bound(l->Owner().Path() + " (maxAmount)", "products on the line", int64_t(l->items.size()), l->maxAmount);
    if (const StickmanController* p = player.Get())
        bound("the player's stack (maxSmoothies)", "products carried", int64_t(p->items.size()), p->maxSmoothies);
    for (const Ref<WorkerScript>& r : workers)
        if (const WorkerScript* w = r.Get())
            bound(w->Owner().Path() + " (capacity)", "products carried", int64_t(w->items.size()), w->capacity);
    for (const Ref<StallScript>& r : stalls)
        if (const StallScript* s = r.Get())
            bound(s->Owner().Path() + " (maxAmount)", "products on the shelf", int64_t(s->items.size()), s->maxAmount);

    // Fruit and slices: the plots' sizes, the container and the machines.
    int64_t fruitLimit = 0, slicesPerFruit = 1;
    for (const FruitSpawner* plot : _scene.FindObjectsOfType<FruitSpawner>(true)) {
        // Adds up the most fruit the plots can hold, and below takes the largest number of slices
        // found in any fruit growing now. That number starts at 1, so the slice limit does not
        // fall to nothing when no fruit is there to look at.
        fruitLimit += plot->maxCount;
        for (const Ref<ItemScript>& f : plot->fruits)
            if (const ItemScript* fruit = f.Get(); fruit && fruit->slice)
                slicesPerFruit = std::max<int64_t>(
                    slicesPerFruit, int64_t(fruit->slice->Owner().GetComponentsInChildren<SliceScript>().size()));
    }
    int64_t fruit = 0;
    // Only fruit that has a spawner is counted, since the limit is made of the plots' own
    // maximums.
    for (const ItemScript* f : _scene.FindObjectsOfType<ItemScript>(true)) fruit += f->spawner ? 1 : 0;
    bound("the farm plots (sum of maxCount)", "fruit on the plots", fruit, fruitLimit);
    // Two plots of 10 with 4 slices per fruit allow 80 slices; a container for 20 and one machine
    // for 10 raise the limit to 110.
    int64_t sliceLimit = slicesPerFruit * fruitLimit;
    if (const StickmanController* p = player.Get()) sliceLimit += p->maxSlices;
    for (const BlenderScript* m : _scene.FindObjectsOfType<BlenderScript>(true)) sliceLimit += m->maxAmount;
    bound("the container, the machines and every fruit on the plots cut at once", "slices",
          int64_t(_scene.FindObjectsOfType<SliceScript>(true).size()), sliceLimit);

    // Visitors: each spawner queues at most maxCount and makes one every
    // maxTimer sixtieths of a second; a served one cheers 2 s, then walks a
    // side step and on to its stall's "Finish" point, in straight lines at its
    // speed, where it goes: no longer than twice the way from the spawner to
    // the stall and on to Finish, plus the queue and the side steps.
    int64_t visitorLimit = 0;
    for (const VisitorSpawner* sp : _scene.FindObjectsOfType<VisitorSpawner>(true)) {
        // The floor of one sixtieth of a second keeps a timer of 0 from causing a division by zero
        // below.
        const double interval = std::max(1.0 / 60.0, double(sp->maxTimer) / 60.0);
        // The floor on the speed keeps the leaving time finite; a spawner without a visitor to
        // read from is taken to have speed 1.
        const double speed = sp->visitor ? std::max(0.1, double(sp->visitor->moveSpeed)) : 1.0;
        double way = 0.0;
        if (const StallScript* stall = sp->stall.Get()) {
            const Vec3 at = stall->GetTransform().Position();
            way = Distance(sp->GetTransform().Position(), at);
            if (const GameObject* finish = stall->Owner().FindChild(names::FINISH))
                way += Distance(at, finish->GetTransform().Position());
        }
        const double route = 2.0 * way + kQueueSpacing * double(sp->maxCount) + kRouteSlack;
        const double leaving = kCheerSeconds + route / speed;
        // The queue, one more, and those made while a served visitor is leaving. With way 20,
        // maxCount 4, speed 2 and maxTimer 120: the route is 40 + 10 + 12 = 62, leaving takes 2 +
        // 31 = 33 s, one visitor comes every 2 s, so the limit is 4 + 1 + 17 = 22.
        visitorLimit += sp->maxCount + 1 + int64_t(std::ceil(leaving / interval));
    }
    bound("the visitor spawners (maxCount, maxTimer)", "visitors",
          int64_t(_scene.FindObjectsOfType<VisitorScript>(true).size()), visitorLimit);

    // Cash: every cash object lies on a stall's pile (or flies to it or to the
    // player) and no more exist than visitors paid and the player has not collected.
    const std::vector<CoinScript*> cash = _scene.FindObjectsOfType<CoinScript>(true);
    for (const CoinScript* c : cash) {
        const StallScript* s = c->parent.Get();
        // The cash must name a stall and that stall must list it; either one missing counts as a
        // leak.
        const bool listed = s && std::find(s->money.begin(), s->money.end(), Ref<CoinScript>(c)) != s->money.end();
        if (!listed) Fail(_now, kNoLeak, c->Owner().Path(), c->Owner().Path() + ": a cash object on no stall's pile");
    }
    // With 12 cash objects paid for the products handed over and 9 collected, at most 3 may exist.
    bound("the cash paid for products handed over, less the cash collected", "cash objects", int64_t(cash.size()),
          cashPaidBound - cashArrived);

    ObserveWorkers(_now);
}

// Reports workers that stay in one spot although they could act. It first finds out which kinds
// are wanted and which are on offer, then measures for each worker how long it has stood with the
// same load while there was work for it.
void InvariantWatch::ObserveWorkers(double _now) {
    // Kinds that some standing stall has room for, and kinds waiting on a line.
    bool room[2] = {false, false}, waiting[2] = {false, false};
    // An inactive or full stall wants nothing, so a worker who could serve only such stalls is not
    // blamed for standing.
    for (const Ref<StallScript>& r : stalls)
        if (const StallScript* s = r.Get(); s && s->Owner().ActiveInHierarchy() && s->HasSpace())
            for (ItemType kind : s->GetItems()) room[Index(kind)] = true;
    for (const Ref<ProductionScript>& r : lines)
        if (const ProductionScript* l = r.Get(); l && l->Owner().ActiveInHierarchy())
            for (const Ref<SmoothieScript>& p : l->items)
                if (const SmoothieScript* product = p.Get(); product && product->GetState() == ItemState::INACTIVE)
                    waiting[Index(product->itemType)] = true;

    // Filled with the workers met in this scan and put in place of the old map at the end, so
    // records of workers that are gone drop out.
    std::unordered_map<uint64_t, Still> seen;
    for (const Ref<WorkerScript>& r : workers) {
        const WorkerScript* w = r.Get();
        if (!w) continue;
        const uint64_t key = (uint64_t(r.index) << 32) | r.generation;
        Still st = still.count(key) ? still[key] : Still{};
        size_t count = 0;
        bool carries[2] = {false, false};
        // Counts only handles that still lead to a product, so an emptied entry is not taken for
        // load.
        for (const Ref<SmoothieScript>& p : w->items)
            if (const SmoothieScript* product = p.Get()) {
                ++count;
                carries[Index(product->itemType)] = true;
            }
        const Vec3 at = w->GetTransform().Position();
        const float dx = at.x - st.anchor.x, dz = at.z - st.anchor.z;
        // The distance is taken from where the stand began, not from the last scan, so a worker
        // that creeps along slowly does get out of the circle. Height is left out, and squares are
        // compared to save the root. A changed load also ends the stand, as it shows that the
        // worker got something done.
        if (st.since < 0.0 || count != st.count || dx * dx + dz * dz > kStillRadius * kStillRadius) {
            st.anchor = at;
            st.count = count;
            st.since = -1.0;
        }
        const bool deliver = (carries[0] && room[0]) || (carries[1] && room[1]);
        // Fetching makes sense only if the worker has room left and a kind waiting on a line is
        // one that a stall has room for. A line full of ice cream gives no work while the ice
        // cream stalls are full.
        const bool fetch = int64_t(count) < w->capacity && ((waiting[0] && room[0]) || (waiting[1] && room[1]));
        if (!deliver && !fetch) {
            // Nothing to do: standing is no fault, and a new stand begins once there is.
            st.since = -1.0;
            st.anchor = at;
            seen[key] = st;
            continue;
        }
        // The clock starts at the first scan that finds work for the standing worker, so time
        // spent idle before that does not count.
        if (st.since < 0.0) st.since = _now;
        seen[key] = st;
        const double stood = _now - st.since;
        // The text below is costly to build, so it is made only for a new longest stand or for one
        // past the limit.
        if (stood <= longest.seconds && stood <= kStuckSeconds) continue;
        static const char* states[] = {"idle", "taking", "giving"};
        // Keeps the index inside the table of three names, whatever value the state holds.
        const int state = std::clamp(int(w->state), 0, 2);
        std::string way;
        if (const NavAgent* agent = w->ai.Get()) {
            const Vec3 end = agent->PathEnd();
            char a[160];
            std::snprintf(a, sizeof a, ", %.2f left of its path to (%.1f, %.1f) (stopping at %.2f%s%s)",
                          double(agent->RemainingDistance()), double(end.x), double(end.z),
                          double(agent->StoppingDistance()), agent->PathPending() ? ", path pending" : "",
                          agent->IsStopped() ? ", stopped" : "");
            way = a;
        }
        // Workers may share a path, so the handle's index is added; without it Fail would merge
        // several workers into one entry.
        const std::string who = w->Owner().Path() + " #" + std::to_string(r.index);
        char b[480];
        // The text joined for the stall's name is a temporary that lives until this call has
        // returned, so its c_str may be passed here but not kept.
        std::snprintf(b, sizeof b,
                      "%s stood %.1f s within %.1f of (%.1f, %.1f) from %.1f s, %s%s%s, carrying %zu of %d%s%s; "
                      "it could %s",
                      who.c_str(), stood, double(kStillRadius), double(st.anchor.x), double(st.anchor.z), st.since,
                      states[state],
                      w->state == WorkerStates::GIVING && w->stall ? (" to " + w->stall->Owner().Path()).c_str() : "",
                      way.c_str(), count, w->capacity, carries[0] ? " (smoothie)" : "", carries[1] ? " (ice cream)" : "",
                      deliver && fetch ? "deliver and fetch" : deliver ? "deliver" : "fetch");
        // The longest stand is kept even when it stays below the limit, so a run without failures
        // still shows how near it came.
        if (stood > longest.seconds) longest = {stood, st.since, who, b};
        if (stood > kStuckSeconds) Fail(_now, kNoWorkerStuck, who, b);
    }
    still = std::move(seen);
}

}  // namespace orchard
