#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/scene/ref.h"

namespace orchard {

class BlenderScript;
class Scene;
class SliceScript;
class StickmanController;

// Follows every slice the vehicle cuts until it reaches a machine or is gone:
// a slice that leaves the scene (fell out of the container, or turned away on
// arrival at a full one) without having been handed to a machine is lost.
// Figures are kept per container level, the player's level when the slice
// was cut. It reads the game's state only.
class SliceLossWatch {
public:
    struct Level {
        int32_t level = 0;
        int cut = 0;   // slices cut at this container level
        int fed = 0;   // of those, handed to a machine
        int lost = 0;  // of those, gone without reaching a machine
        int turnedAway = 0;  // of the lost, those that arrived at a full container and never lay in it
        // Lost slices per slice cut, 0 to 1 (0 when none was cut).
        double LostShare() const { return cut > 0 ? double(lost) / double(cut) : 0.0; }
    };

    // After every frame: the container's list and the machines' lists. Slices
    // first seen here count as cut now.
    void Observe(const StickmanController* _player, const std::vector<Ref<BlenderScript>>& _machines);
    // A walk over every slice of the scene, which also finds the slices still
    // flying up and those turned away on arrival (they live some 0.45 s); call
    // it at least every 0.4 s of game time, before Observe.
    void Scan(const Scene& _scene, const StickmanController* _player);
    // At the end of a run: a slice that arrived and then left the container
    // without reaching a machine (it lies somewhere outside, or is shrinking
    // away) counts as lost; slices on board or still flying up do not.
    void Finish(const Scene& _scene, const StickmanController* _player, const std::vector<Ref<BlenderScript>>& _machines);

    int Cut() const;
    int Fed() const;
    int Lost() const;
    // Cut and neither fed nor lost yet: on board, or on their way to it.
    int Underway() const { return int(underway.size()); }
    // One entry per container level from 0 to the highest one seen.
    const std::vector<Level>& ByLevel() const { return levels; }

private:
    using Key = uint64_t;
    static Key KeyOf(const Ref<SliceScript>& _r) { return (uint64_t(_r.index) << 32) | _r.generation; }
    void Track(const Ref<SliceScript>& _slice, const StickmanController* _player, bool _held);
    Level& At(int32_t _level);
    void Settle(const std::vector<Ref<BlenderScript>>& _machines);

    struct Tracked {
        Ref<SliceScript> slice;
        int32_t level = 0;
        bool held = false;  // seen in the container's list
    };
    void Lose(const Tracked& _t);
    std::unordered_map<Key, Tracked> underway;  // cut, not yet fed nor lost
    std::unordered_set<Key> done;               // fed or lost: never counted again
    std::vector<Level> levels;
};

}  // namespace orchard
