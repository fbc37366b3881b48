#include "game/initialization_list.h"

#include "frame/subscribe_to_state_attribute.h"
#include "framework/managers/materials_manager.h"
#include "framework/managers/meshes_manager.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "framework/managers/scenes_manager.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/sprites_manager.h"
#include "framework/managers/tweens_manager.h"
#include "game/managers/environment_manager.h"
#include "game/managers/levels_manager.h"

namespace Quoriel::Application {

namespace {
// clang-format off
constexpr Directors::InitializationEntry kEntries[] = {
    {"CameraManager"},
    {"CanvasManager", Quoriel::Managers::CanvasManager::Initialize},
    {"DependenciesManager"},
    {"MaterialsManager", Quoriel::Managers::MaterialsManager::Initialize},
    {"MeshesManager", Quoriel::Managers::MeshesManager::Initialize},
    {"PoolsManager", Quoriel::Managers::PoolsManager::Initialize},
    {"PrefabsManager", Quoriel::Managers::PrefabsManager::Initialize},
    {"ScenesManager", Quoriel::Managers::ScenesManager::Initialize},
    {"SettingsManager", Quoriel::Managers::SettingsManager::Initialize},
    {"SpritesManager", Quoriel::Managers::SpritesManager::Initialize},
    {"StorageManager"},
    {"TweensManager", Quoriel::Managers::TweensManager::Initialize},
    // The game's managers.
    {"CurrencyManager", Managers::CurrencyManager::Initialize},
    {"EnvironmentManager", Managers::EnvironmentManager::Initialize},
    {"LevelsManager", Managers::LevelsManager::Initialize, BindStateHandlers<Managers::LevelsManager>},
    {"SchemesManager", Managers::SchemesManager::Initialize},
    {"SettingsManager"},
};
// clang-format on
}  // namespace

std::span<const Directors::InitializationEntry> InitializationList() {
    return kEntries;
}

}  // namespace Quoriel::Application
