/*
 * Reduces a running scene to one row of counts per game minute, then tests the rows for growth.
 * Observe appends to the sample list, the only state an instance keeps, and Table and Csv print
 * that list. The judging functions are static and take their rows as arguments, so made-up rows
 * can be judged without a scene. They read list order as time order, which Observe ensures by
 * accepting only rising minutes.
 */
#include "soak_sampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "game/construction/upgrade_handler.h"
#include "game/harvest/fruit_spawner.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/sales/stall_script.h"
#include "platform/core/resource_usage.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/handle_table.h"
#include "platform/scene/scene.h"

namespace orchard::test {

// The strings stand in the order of the Measure enum, which indexes them, so a new measure needs
// its name at the same position. MEASURE_COUNT itself is not a valid argument.
const char* SoakSampler::Name(Measure _m) {
    static const char* const kNames[MEASURE_COUNT] = {"rss_kb", "objects", "unreclaimed", "handles", "bodies", "colliders",
                                                      "bullet", "agents", "tweens", "calls", "routines"};
    return kNames[_m];
}

void SoakSampler::Observe(Scene& _scene) {
    const double t = _scene.GetTime().time;
    // The small term absorbs rounding in the summed frame times: 59.99999999 s divided by 60 falls
    // just short of 1, yet counts as minute 1.
    const int minute = int(std::floor(t / 60.0 + 1e-9));
    // Frames within a minute already sampled are dropped. A jump over several minutes leaves a
    // gap, not filler rows.
    if (!samples.empty() && minute <= samples.back().minute) return;
    Sample s;
    s.minute = minute;
    s.time = t;
    s.values[RESIDENT_KB] = int64_t(ResourceUsage::ResidentBytes() / 1024);
    s.values[OBJECTS] = int64_t(_scene.ObjectCount());
    s.values[UNRECLAIMED] = int64_t(_scene.StoredObjectCount()) - int64_t(_scene.ObjectCount());
    s.values[HANDLES] = int64_t(HandleTable::Global().UsedSlotCount());
    // Without a physics world the three counts keep the zeros they were initialised with.
    if (PhysicsWorld* p = _scene.FindSystem<PhysicsWorld>()) {
        s.values[BODIES] = int64_t(p->BodyCount());
        s.values[COLLIDERS] = int64_t(p->ColliderCount());
        s.values[BULLET] = int64_t(p->WorldObjectCount());
    }
    if (NavigationWorld* n = _scene.FindSystem<NavigationWorld>()) s.values[AGENTS] = int64_t(n->AgentCount());
    s.values[TWEENS] = int64_t(_scene.Tweens().ActiveCount());
    const size_t routines = _scene.GetScheduler().RoutineCount();
    // Routines are taken out of the pending total so that they don't count under both measures.
    s.values[CALLS] = int64_t(_scene.GetScheduler().PendingCount() - routines);
    s.values[ROUTINES] = int64_t(routines);
    s.buildings = int(_scene.FindObjectsOfType<FruitSpawner>().size() + _scene.FindObjectsOfType<BlenderScript>().size() +
                      _scene.FindObjectsOfType<StallScript>().size());
    // Only changes in this sum matter, so unlike things can be added together.
    s.farmSize = s.buildings + int(s.values[AGENTS]);
    if (const StickmanController* p = _scene.FindObjectOfType<StickmanController>(true))
        s.farmSize += p->speedLevel + p->manipLevel + p->containerLevel;
    if (const UpgradeHandler* h = _scene.FindObjectOfType<UpgradeHandler>(true))
        s.farmSize += h->capacityLevel + h->workerLevel + h->farmLevel;
    samples.push_back(s);
}

// Measures not named here are judged in every long enough run, even one whose farm never settles.
bool SoakSampler::GrowsWithTheFarm(Measure _m) {
    return _m == OBJECTS || _m == HANDLES || _m == BODIES || _m == COLLIDERS || _m == BULLET || _m == AGENTS || _m == TWEENS ||
           _m == CALLS;
}

int64_t SoakSampler::Allowance(Measure _m, int64_t _reference, bool _peak) {
    if (_m == RESIDENT_KB) return 4 * 1024;
    // Adding 99 before the division rounds the percentage up: a peak reference of 101 gives 2624 /
    // 100 = 26.
    if (_peak && _m != UNRECLAIMED && _m != AGENTS && _m != ROUTINES)
        return std::max<int64_t>(10, (_reference * 25 + 99) / 100);
    return std::max<int64_t>(5, (_reference * 5 + 99) / 100);
}

// Later changes overwrite earlier ones, and shrinking counts too: sizes 3, 3, 5, 5 at minutes 0 to
// 3 give 2.
int SoakSampler::FarmCompleteMinute(const std::vector<Sample>& _samples) {
    int at = 0;
    for (size_t i = 1; i < _samples.size(); ++i)
        if (_samples[i].farmSize != _samples[i - 1].farmSize) at = _samples[i].minute;
    return at;
}

std::vector<std::string> SoakSampler::GrowthOf(const std::vector<Sample>& _samples, int _farmFrom, bool _judgeMemory) {
    std::vector<std::string> out;
    // A run too short to judge reports a line, so it can't pass as free of growth. Minutes 0 to 3
    // are just enough: minute 2 is the reference and minute 3 is judged.
    if (_samples.size() < 4) {
        out.push_back("too few samples to judge (" + std::to_string(_samples.size()) + ")");
        return out;
    }
    char line[240];
    for (const Sample& s : _samples) {
        if (s.values[BULLET] > s.values[COLLIDERS]) {
            std::snprintf(line, sizeof line, "minute %d: Bullet's world holds %lld objects for %lld colliders", s.minute,
                          static_cast<long long>(s.values[BULLET]), static_cast<long long>(s.values[COLLIDERS]));
            out.push_back(line);
        }
    }
    const int last = _samples.back().minute;
    const int farmWarm = std::max(last / 3, _farmFrom);
    // The sign is tested separately because the maximum above hides a negative _farmFrom.
    const bool farmJudged = _farmFrom >= 0 && last - farmWarm >= 6;  // halves of three samples or more
    for (size_t m = 0; m < MEASURE_COUNT; ++m) {
        const bool withFarm = GrowsWithTheFarm(Measure(m));
        if (withFarm && !farmJudged) continue;
        if (!_judgeMemory && m == RESIDENT_KB) continue;
        const int warm = withFarm ? farmWarm : last / 3;
        // With last = 12, thirds compare minutes 5-8 with 9-12. A farm complete at minute 6
        // compares 7-9 with 10-12.
        const int middle = withFarm ? (farmWarm + last) / 2 : 2 * last / 3;
        struct Range {
            // The extremes are swapped so that the first value added sets both bounds.
            int64_t low = INT64_MAX, high = INT64_MIN;
            void Add(int64_t _v) {
                low = std::min(low, _v);
                high = std::max(high, _v);
            }
        } reference, judged;
        for (const Sample& s : _samples) {
            if (s.minute > warm && s.minute <= middle) reference.Add(s.values[m]);
            if (s.minute > middle) judged.Add(s.values[m]);
        }
        const char* name = Name(Measure(m));
        auto judge = [&](const char* _which, int64_t _judged, int64_t _reference) {
            // The label's first letter selects the peak allowance, so rewording a label can change
            // the limit.
            const int64_t allowed = Allowance(Measure(m), _reference, _which[0] == 'm');
            // Reaching the limit exactly still passes: a peak of 1125 objects against 900 is
            // allowed, 1126 is not.
            if (_judged <= _reference + allowed) return;
            std::snprintf(line, sizeof line, "%s grows: the %s of minutes %d-%d is %lld, of minutes %d-%d %lld (allowed %lld more)",
                          name, _which, middle + 1, last, static_cast<long long>(_judged), warm + 1, middle,
                          static_cast<long long>(_reference), static_cast<long long>(allowed));
            out.push_back(line);
        };
        judge("most", judged.high, reference.high);  // 'm': the peaks
        judge("least", judged.low, reference.low);
    }
    return out;
}

std::string SoakSampler::Table() const {
    std::string out = "minute  game_s";
    char cell[32];
    for (size_t m = 0; m < MEASURE_COUNT; ++m) {
        std::snprintf(cell, sizeof cell, " %9s", Name(Measure(m)));
        out += cell;
    }
    out += " buildings\n";
    for (const Sample& s : samples) {
        std::snprintf(cell, sizeof cell, "%6d %7.1f", s.minute, s.time);
        out += cell;
        // Values follow the enum order, the same as the header's names.
        for (int64_t v : s.values) {
            std::snprintf(cell, sizeof cell, " %9lld", static_cast<long long>(v));
            out += cell;
        }
        std::snprintf(cell, sizeof cell, " %9d\n", s.buildings);
        out += cell;
    }
    return out;
}

std::string SoakSampler::Csv() const {
    std::string out = "minute,game_s";
    for (size_t m = 0; m < MEASURE_COUNT; ++m) out += std::string(",") + Name(Measure(m));
    out += ",buildings\n";
    char cell[32];
    for (const Sample& s : samples) {
        std::snprintf(cell, sizeof cell, "%d,%.3f", s.minute, s.time);
        out += cell;
        for (int64_t v : s.values) {
            out += ",";
            out += std::to_string(v);
        }
        out += ',';
        out += std::to_string(s.buildings);
        out += '\n';
    }
    return out;
}

}  // namespace orchard::test
