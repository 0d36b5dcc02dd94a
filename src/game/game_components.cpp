/*
 * Fans one registration call out to the subsystem functions, which all receive the same registry,
 * so that a single call makes the behaviours of every subsystem listed here available.
 */
#include "game/game_components.h"

namespace orchard {

void RegisterGameComponents(ComponentRegistry& _registry) {
    RegisterCoreComponents(_registry);
    RegisterPlayerComponents(_registry);
    RegisterCameraComponents(_registry);
    RegisterNoticeComponents(_registry);
    RegisterHarvestComponents(_registry);
    RegisterProcessingComponents(_registry);
    RegisterSalesComponents(_registry);
    RegisterConstructionComponents(_registry);
    RegisterWorkerComponents(_registry);
    RegisterReportingComponents(_registry);
    RegisterGuideComponents(_registry);
}

}  // namespace orchard
