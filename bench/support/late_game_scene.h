#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/scene.h"

namespace orchard::bench {

// What a late-game scene holds, counted from game state.
struct LateGameCounts {
    int buildings = 0;       // build zones whose building stands
    int zonesLeft = 0;       // build zones still unbuilt, upgrade zones below their top level
    int workers = 0;
    int fruits = 0;          // on all plots
    int plotRoom = 0;        // free fruit places left on all plots
    int containerSlices = 0;
    int containerRoom = 0;   // maxSlices - containerSlices
    int shelved = 0;         // products on stall shelves
    int visitors = 0;        // queued at all stalls
    int cash = 0;            // cash objects on all piles
    int machineSlices = 0;   // slices held by the machines
    int objects = 0;         // live scene objects

    std::string Text() const;
};

LateGameCounts CountLateGame(Scene& _scene);

// Loads the built-in scene (headless: no renderer is attached) seeded with
// _seed and brings it, deterministically, to the late game: every build zone
// built, every machine upgrade zone at its top level, every panel upgrade
// bought, five workers hired, the machines fed and making products, every
// plot full, the container full, every stall's queue full and its cash pile
// full (70 objects), products on the shelves. It uses the game's own
// operations (the zones' payments, the panels' purchases, the roller's
// harvest, the container's hand-over, the stalls' cash) and runs frames of
// 1/60 s in between; the player ends where it started, at rest. Returns null
// if the scene does not load. Takes about a minute of game time (a few
// seconds of wall time). A non-empty _sceneText is loaded instead of the
// built-in scene (the built-in one with other field values).
std::unique_ptr<Scene> LoadLateGameScene(uint64_t _seed = 1, std::string_view _sceneText = {});

// Steps _scene by _seconds of game time in frames of 1/60 s.
void RunFor(Scene& _scene, double _seconds);

}  // namespace orchard::bench
