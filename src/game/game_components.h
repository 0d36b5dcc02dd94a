/*
 * Declares the one entry point that fills a component registry with the game's behaviours, and the
 * subsystem functions it calls. The registry is just forward-declared, because references need no
 * full type; a source file that calls its methods must include the registry's own header.
 */
#pragma once

namespace orchard {

class ComponentRegistry;

// Registers every game behaviour under its scene-file name.
void RegisterGameComponents(ComponentRegistry& _registry);

// One per subsystem folder.
void RegisterCoreComponents(ComponentRegistry& _registry);
void RegisterPlayerComponents(ComponentRegistry& _registry);
void RegisterCameraComponents(ComponentRegistry& _registry);
void RegisterNoticeComponents(ComponentRegistry& _registry);
void RegisterHarvestComponents(ComponentRegistry& _registry);
void RegisterProcessingComponents(ComponentRegistry& _registry);
void RegisterSalesComponents(ComponentRegistry& _registry);
void RegisterConstructionComponents(ComponentRegistry& _registry);
void RegisterWorkerComponents(ComponentRegistry& _registry);
void RegisterReportingComponents(ComponentRegistry& _registry);
void RegisterGuideComponents(ComponentRegistry& _registry);

}  // namespace orchard
