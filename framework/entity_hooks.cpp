/*
 * Fills the callback slots through which entities reach the frame, the material and mesh managers
 * and the pools. The slots set here use Replace, so a repeated run doesn't stack up callbacks.
 */
#include "framework/entity_hooks.h"

#include "appframe/entity_hooks.h"
#include "entities/entity_hooks.h"
#include "framework/managers/materials_manager.h"
#include "framework/managers/meshes_manager.h"
#include "framework/pool.h"

namespace Quoriel {

void InstallEntityHooks() {
    using Entities::EntityHooks;
    InstallFrameEntityHooks();
    EntityHooks::materialByName.Replace(&Managers::MaterialsManager::GetMaterialByName);
    EntityHooks::meshByName.Replace(&Managers::MeshesManager::GetMeshesByName);
    EntityHooks::returnToPool.Replace([](Pool& pool, int index) { pool.Dispose(index); });
}

}  // namespace Quoriel
