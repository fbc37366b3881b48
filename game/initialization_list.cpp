#include "game/initialization_list.h"

#include "framework/managers/materials_manager.h"
#include "framework/managers/meshes_manager.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "framework/managers/scenes_manager.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/sprites_manager.h"
#include "framework/managers/tweens_manager.h"

namespace Quoriel::Application {

namespace {
// clang-format off
constexpr Directors::InitializationEntry kEntries[] = {
    {"CameraManager"},
    {"CanvasManager", Managers::CanvasManager::Initialize},
    {"DependenciesManager"},
    {"MaterialsManager", Managers::MaterialsManager::Initialize},
    {"MeshesManager", Managers::MeshesManager::Initialize},
    {"PoolsManager", Managers::PoolsManager::Initialize},
    {"PrefabsManager", Managers::PrefabsManager::Initialize},
    {"ScenesManager", Managers::ScenesManager::Initialize},
    {"SettingsManager", Managers::SettingsManager::Initialize},
    {"SpritesManager", Managers::SpritesManager::Initialize},
    {"StorageManager"},
    {"TweensManager", Managers::TweensManager::Initialize},
    // The game's managers.
    {"SettingsManager"},
};
// clang-format on
}  // namespace

std::span<const Directors::InitializationEntry> InitializationList() {
    return kEntries;
}

}  // namespace Quoriel::Application
