#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/item_type.h"
#include "game/ui/game_settings.h"
#include "platform/core/color.h"
#include "platform/core/vec3.h"
#include "platform/scene/field_visitor.h"

namespace orchard {

// A saved farm: what a player built and earned, kept between two launches.
// Objects are named by their path and their place (two buildings of one kind
// share a path), so a farm resumes whatever order its buildings came in.
// Visitors, cash and anything in flight are not kept: the cash is counted
// into the wallet when the farm is saved.

// Places lie on the farm: each coordinate within this many units of the origin.
inline constexpr double kSavedPlaceLimit = 10000.0;

// A build zone: built, or the coins paid into it so far.
struct SavedZone {
    static constexpr std::string_view kRecordName = "SavedZone";
    std::string path;
    Vec3 at;
    bool built = false;
    int32_t paid = 0;

    void Fields(FieldVisitor& _v) {
        _v.Data("path", path);
        _v.Data("at", at, Between(-kSavedPlaceLimit, kSavedPlaceLimit));
        _v.Data("built", built);
        _v.Data("paid", paid, AtLeast(0));
    }
};

// A machine's upgrade zone: the level the machine has reached and the coins paid toward the next.
struct SavedUpgrade {
    static constexpr std::string_view kRecordName = "SavedUpgrade";
    std::string path;
    Vec3 at;
    int32_t level = 0;
    int32_t paid = 0;

    void Fields(FieldVisitor& _v) {
        _v.Data("path", path);
        _v.Data("at", at, Between(-kSavedPlaceLimit, kSavedPlaceLimit));
        _v.Data("level", level, Between(0, 1000));
        _v.Data("paid", paid, AtLeast(0));
    }
};

// Products waiting on a production line or on a stall's shelf, oldest first.
struct SavedProducts {
    static constexpr std::string_view kRecordName = "SavedProducts";
    std::string path;
    Vec3 at;
    std::vector<ItemType> products;

    void Fields(FieldVisitor& _v) {
        _v.Data("path", path);
        _v.Data("at", at, Between(-kSavedPlaceLimit, kSavedPlaceLimit));
        _v.Data("products", products, FieldRange{}.AtMostElements(1000));
    }
};

// What a machine holds: slices handed over, or a batch under way that
// still makes some products (the slices it took are in them).
struct SavedMachine {
    static constexpr std::string_view kRecordName = "SavedMachine";
    std::string path;
    Vec3 at;
    std::vector<std::string> slices;  // the fruit picture of each held slice, in order of hand-over
    bool starting = false;            // a batch of those slices was turned on and had not begun
    int32_t owed = 0;                 // products the batch under way still makes
    Color color = Color::White();     // their colour (a blender's juice)

    void Fields(FieldVisitor& _v) {
        _v.Data("path", path);
        _v.Data("at", at, Between(-kSavedPlaceLimit, kSavedPlaceLimit));
        _v.Data("slices", slices, FieldRange{}.AtMostElements(1000));
        _v.Data("starting", starting);
        _v.Data("owed", owed, Between(0, 1000));
        _v.Data("color", color);
    }
};

// A hired worker: where it stands and the products it carries, bottom first.
struct SavedWorker {
    static constexpr std::string_view kRecordName = "SavedWorker";
    Vec3 at;
    std::vector<ItemType> carried;

    void Fields(FieldVisitor& _v) {
        _v.Data("at", at, Between(-kSavedPlaceLimit, kSavedPlaceLimit));
        _v.Data("carried", carried, FieldRange{}.AtMostElements(100));
    }
};

struct FarmSave {
    static constexpr std::string_view kRecordName = "FarmSave";
    // The layout this build writes; a save of a higher number comes from a newer game.
    static constexpr int32_t kVersion = 1;

    int32_t version = kVersion;
    std::string scene;          // the scene's name: a save never resumes another scene
    int32_t wallet = 0;         // coins, the cash left lying and arriving counted in
    int32_t speedLevel = 0;
    int32_t manipLevel = 0;
    int32_t containerLevel = 0;
    Vec3 playerPosition;
    float playerHeading = 0.0f;  // degrees about y
    int32_t workerLevel = 0;
    int32_t capacityLevel = 0;
    int32_t farmLevel = 0;
    std::vector<SavedWorker> workers;
    std::vector<SavedZone> zones;
    std::vector<SavedUpgrade> upgrades;
    std::vector<SavedProducts> lines;
    std::vector<SavedProducts> shelves;
    std::vector<SavedMachine> machines;  // those that hold something
    std::vector<ItemType> carried;   // the player's stack, bottom first
    std::vector<std::string> slices; // the fruit picture of each slice in the container, oldest first
    float playTime = 0.0f;       // seconds of game time played
    int32_t coinsEarned = 0;
    int32_t visitorsServed = 0;
    int32_t productsMade = 0;
    int32_t purchases = 0;
    bool endingShown = false;
    int32_t guideStep = 0;       // the guide's GuideStep: 0 the drag hint, 1 to 6 the loop's steps, 7 done
    GameSettings settings;

    void Fields(FieldVisitor& _v) {
        _v.Data("version", version, Between(1, std::numeric_limits<int32_t>::max()));
        _v.Data("scene", scene);
        _v.Data("wallet", wallet, AtLeast(0));
        _v.Data("speedLevel", speedLevel, Between(0, 2));
        _v.Data("manipLevel", manipLevel, Between(0, 2));
        _v.Data("containerLevel", containerLevel, Between(0, 2));
        _v.Data("playerPosition", playerPosition, Between(-kSavedPlaceLimit, kSavedPlaceLimit));
        _v.Data("playerHeading", playerHeading, Between(-360, 360));
        _v.Data("workerLevel", workerLevel, Between(0, 2));
        _v.Data("capacityLevel", capacityLevel, Between(0, 2));
        _v.Data("farmLevel", farmLevel, Between(0, 2));
        _v.Data("workers", workers, FieldRange{}.AtMostElements(5));
        _v.Data("zones", zones, FieldRange{}.AtMostElements(1000));
        _v.Data("upgrades", upgrades, FieldRange{}.AtMostElements(1000));
        _v.Data("lines", lines, FieldRange{}.AtMostElements(1000));
        _v.Data("shelves", shelves, FieldRange{}.AtMostElements(1000));
        _v.Data("machines", machines, FieldRange{}.AtMostElements(1000));
        _v.Data("carried", carried, FieldRange{}.AtMostElements(1000));
        _v.Data("slices", slices, FieldRange{}.AtMostElements(10000));
        _v.Data("playTime", playTime, Between(0, 1e9));
        _v.Data("coinsEarned", coinsEarned, AtLeast(0));
        _v.Data("visitorsServed", visitorsServed, AtLeast(0));
        _v.Data("productsMade", productsMade, AtLeast(0));
        _v.Data("purchases", purchases, AtLeast(0));
        _v.Data("endingShown", endingShown);
        _v.Data("guideStep", guideStep, Between(0, 7));
        _v.Data("settings", settings);
    }
};

}  // namespace orchard
