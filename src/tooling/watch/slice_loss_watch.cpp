/*
 * Keeps a small ledger of slices, in which each one goes a single way: Track puts it in underway
 * and counts it as cut, then Settle or Finish moves its key to done as fed or lost. Scan and
 * Observe both feed Track, and Observe ends with Settle, so slices seen in a frame are judged in
 * that same frame. Counts go to the level stored at first sight, whatever level the player has
 * reached since.
 */
#include "tooling/watch/slice_loss_watch.h"

#include <algorithm>

#include "game/harvest/container_script.h"
#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "platform/scene/scene.h"

namespace orchard {

// Fills every gap up to the level asked for, so an entry's index equals its level: a first slice
// at level 2 creates entries 0, 1 and 2. Negative levels count as 0. The reference holds only
// until a later call grows the vector.
SliceLossWatch::Level& SliceLossWatch::At(int32_t _level) {
    const int32_t level = std::max(0, _level);
    while (int32_t(levels.size()) <= level) {
        Level l;
        l.level = int32_t(levels.size());
        levels.push_back(l);
    }
    return levels[size_t(level)];
}

void SliceLossWatch::Track(const Ref<SliceScript>& _slice, const StickmanController* _player, bool _held) {
    const Key key = KeyOf(_slice);
    // A settled slice can still be in the scene or in a machine's list, and without this check it
    // would be counted as cut again.
    if (done.count(key)) return;
    auto it = underway.find(key);
    if (it != underway.end()) {
        // Once true, held stays true: a later Scan passes false and must not turn a slice that lay
        // in the container into one turned away.
        it->second.held = it->second.held || _held;
        return;
    }
    const int32_t level = _player ? _player->GetContainLevel() : 0;
    underway.emplace(key, Tracked{_slice, level, _held});
    ++At(level).cut;
}

void SliceLossWatch::Lose(const Tracked& _t) {
    Level& l = At(_t.level);
    ++l.lost;
    if (!_t.held) ++l.turnedAway;
}

void SliceLossWatch::Scan(const Scene& _scene, const StickmanController* _player) {
    // A slice names the container it flies to from the moment it is cut.
    for (SliceScript* s : _scene.FindObjectsOfType<SliceScript>(true))
        if (s->container) Track(Ref<SliceScript>(s), _player, false);
}

void SliceLossWatch::Settle(const std::vector<Ref<BlenderScript>>& _machines) {
    // Fed first: a slice in a machine's list reached it, whatever becomes of it there.
    for (const Ref<BlenderScript>& m : _machines)
        if (const BlenderScript* machine = m.Get())
            for (const Ref<SliceScript>& s : machine->slices) {
                auto it = underway.find(KeyOf(s));
                // Skips slices already settled or never tracked, so fed cannot outgrow cut.
                if (it == underway.end()) continue;
                ++At(it->second.level).fed;
                done.insert(it->first);
                underway.erase(it);
            }
    for (auto it = underway.begin(); it != underway.end();) {
        if (it->second.slice) {
            ++it;
            continue;
        }
        // The reference has gone empty and no machine listed the slice in the pass above, so it is
        // lost.
        Lose(it->second);
        done.insert(it->first);
        it = underway.erase(it);
    }
}

void SliceLossWatch::Observe(const StickmanController* _player, const std::vector<Ref<BlenderScript>>& _machines) {
    if (_player)
        if (const ContainerScript* box = _player->container.Get())
            for (const Ref<SliceScript>& s : box->slices)
                if (s) Track(s, _player, true);
    Settle(_machines);
}

void SliceLossWatch::Finish(const Scene& _scene, const StickmanController* _player,
                            const std::vector<Ref<BlenderScript>>& _machines) {
    // Scan comes first so that slices not seen before are tracked before Observe settles them.
    Scan(_scene, _player);
    Observe(_player, _machines);
    const ContainerScript* box = _player ? _player->container.Get() : nullptr;
    for (auto it = underway.begin(); it != underway.end();) {
        const SliceScript* s = it->second.slice.Get();
        const bool aboard =
            box && std::find(box->slices.begin(), box->slices.end(), it->second.slice) != box->slices.end();
        // Still flying up (not picked) or on board: on its way to a machine.
        if (!s || !s->picked || aboard) {
            ++it;
            continue;
        }
        Lose(it->second);
        // The key is copied to done before erase, which destroys the entry it is read from.
        done.insert(it->first);
        it = underway.erase(it);
    }
}

int SliceLossWatch::Cut() const {
    int n = 0;
    for (const Level& l : levels) n += l.cut;
    return n;
}

int SliceLossWatch::Fed() const {
    int n = 0;
    for (const Level& l : levels) n += l.fed;
    return n;
}

int SliceLossWatch::Lost() const {
    int n = 0;
    for (const Level& l : levels) n += l.lost;
    return n;
}

}  // namespace orchard
