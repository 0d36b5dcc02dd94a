#include "soak_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/resource_usage.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/handle_table.h"
#include "platform/scene/scene.h"

namespace orchard::test {

const char* SoakSampler::Name(Measure _m) {
    static const char* const kNames[MEASURE_COUNT] = {"rss_kb", "objects", "stored", "handles", "bodies", "colliders",
                                                      "bullet", "agents", "tweens", "calls", "routines"};
    return kNames[_m];
}

void SoakSampler::Observe(Scene& _scene) {
    const double t = _scene.GetTime().time;
    const int minute = int(std::floor(t / 60.0 + 1e-9));
    if (!samples.empty() && minute <= samples.back().minute) return;
    Sample s;
    s.minute = minute;
    s.time = t;
    s.values[RESIDENT_KB] = int64_t(ResourceUsage::ResidentBytes() / 1024);
    s.values[OBJECTS] = int64_t(_scene.ObjectCount());
    s.values[STORED] = int64_t(_scene.StoredObjectCount());
    s.values[HANDLES] = int64_t(HandleTable::Global().SlotCount());
    if (PhysicsWorld* p = _scene.FindSystem<PhysicsWorld>()) {
        s.values[BODIES] = int64_t(p->BodyCount());
        s.values[COLLIDERS] = int64_t(p->ColliderCount());
        s.values[BULLET] = int64_t(p->WorldObjectCount());
    }
    if (NavigationWorld* n = _scene.FindSystem<NavigationWorld>()) s.values[AGENTS] = int64_t(n->AgentCount());
    s.values[TWEENS] = int64_t(_scene.Tweens().ActiveCount());
    const size_t routines = _scene.GetScheduler().RoutineCount();
    s.values[CALLS] = int64_t(_scene.GetScheduler().PendingCount() - routines);
    s.values[ROUTINES] = int64_t(routines);
    samples.push_back(s);
}

int64_t SoakSampler::Allowance(Measure _m, int64_t _reference) {
    if (_m == RESIDENT_KB) return 4 * 1024;
    return std::max<int64_t>(3, (_reference * 2 + 99) / 100);
}

std::vector<std::string> SoakSampler::GrowthOf(const std::vector<Sample>& _samples) {
    std::vector<std::string> out;
    if (_samples.size() < 4) {
        out.push_back("too few samples to judge (" + std::to_string(_samples.size()) + ")");
        return out;
    }
    const int last = _samples.back().minute;
    const int warm = last / 3, middle = 2 * last / 3;
    for (size_t m = 0; m < MEASURE_COUNT; ++m) {
        int64_t reference = 0, judged = 0;
        int judgedAt = 0;
        for (const Sample& s : _samples) {
            if (s.minute > warm && s.minute <= middle) reference = std::max(reference, s.values[m]);
            if (s.minute > middle && s.values[m] > judged) {
                judged = s.values[m];
                judgedAt = s.minute;
            }
        }
        const int64_t allowed = Allowance(Measure(m), reference);
        if (judged > reference + allowed) {
            char line[200];
            std::snprintf(line, sizeof line, "%s grows: %lld at minute %d, the most of minutes %d-%d was %lld (allowed %lld more)",
                          Name(Measure(m)), static_cast<long long>(judged), judgedAt, warm + 1, middle,
                          static_cast<long long>(reference), static_cast<long long>(allowed));
            out.push_back(line);
        }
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
    out += "\n";
    for (const Sample& s : samples) {
        std::snprintf(cell, sizeof cell, "%6d %7.1f", s.minute, s.time);
        out += cell;
        for (int64_t v : s.values) {
            std::snprintf(cell, sizeof cell, " %9lld", static_cast<long long>(v));
            out += cell;
        }
        out += "\n";
    }
    return out;
}

std::string SoakSampler::Csv() const {
    std::string out = "minute,game_s";
    for (size_t m = 0; m < MEASURE_COUNT; ++m) out += std::string(",") + Name(Measure(m));
    out += "\n";
    char cell[32];
    for (const Sample& s : samples) {
        std::snprintf(cell, sizeof cell, "%d,%.3f", s.minute, s.time);
        out += cell;
        for (int64_t v : s.values) {
            out += ",";
            out += std::to_string(v);
        }
        out += "\n";
    }
    return out;
}

}  // namespace orchard::test
