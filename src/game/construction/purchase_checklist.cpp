/*
 * Scans the scene and returns one line for each thing still to be bought. Zones come first, judged
 * by built or by level, then the panel purchases, compared with their top levels. Missing zones, a
 * missing player or missing panels add a line of their own, so an empty list means everything was
 * found and bought.
 */
#include "game/construction/purchase_checklist.h"

#include <cstdint>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/player/stickman_controller.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"

namespace orchard {

std::vector<std::string> LeftToBuy(const Scene& _scene) {
    std::vector<std::string> left;
    int zones = 0;
    for (BuildScript* zone : _scene.FindObjectsOfType<BuildScript>(true)) {
        ++zones;
        const std::string path = zone->Owner().Path();
        // Upgrade zones turn up in the same search because UpgradeScript derives from BuildScript;
        // they are judged by level instead of built.
        if (const UpgradeScript* u = dynamic_cast<const UpgradeScript*>(zone)) {
            if (u->level < u->maxLevel)
                left.push_back(path + " at level " + std::to_string(u->level) + " of " + std::to_string(u->maxLevel));
        } else if (!zone->built) {
            left.push_back(path + " not built");
        }
    }
    if (zones == 0) left.push_back("no zone found");
    const StickmanController* p = _scene.FindObjectOfType<StickmanController>(true);
    const UpgradeHandler* h = _scene.FindObjectOfType<UpgradeHandler>(true);
    if (!p || !h) {
        left.push_back("no player or no upgrade panels");
        return left;
    }
    const struct {
        const char* what;
        int32_t level;
        int32_t top;
        const Ref<Text>& label;
    } purchases[] = {
        {"vehicle speed", p->speedLevel, UpgradeHandler::kTopLevel, h->speedPrice},
        {"vehicle arms", p->manipLevel, UpgradeHandler::kTopLevel, h->manipPrice},
        {"vehicle container", p->containerLevel, UpgradeHandler::kTopLevel, h->contPrice},
        {"workers", h->WorkerCount(), UpgradeHandler::kMaxWorkers, h->workerPrice},
        {"worker capacity", h->capacityLevel, UpgradeHandler::kTopLevel, h->capacityPrice},
        {"worker speed", h->workerLevel, UpgradeHandler::kTopLevel, h->workerLevelPrice},
        {"farms", h->farmLevel, UpgradeHandler::kTopLevel, h->farmPrice},
    };
    // A level at its top is not enough. UpgradeWheels, for one, raises the level at the press and
    // rewrites the label about 0.25 s later, so the row is still listed in between.
    for (const auto& b : purchases) {
        if (b.level < b.top)
            left.push_back(std::string(b.what) + " at " + std::to_string(b.level) + " of " + std::to_string(b.top));
        else if (!b.label || b.label->GetText() != "MAX")
            left.push_back(std::string(b.what) + " at its top but its label does not read MAX");
    }
    return left;
}

}  // namespace orchard
