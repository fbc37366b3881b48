#include "game/initialization_list.h"

#include "framework/managers/materials_manager.h"
#include "framework/managers/meshes_manager.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "framework/managers/scenes_manager.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/sprites_manager.h"
#include "framework/managers/tweens_manager.h"
#include "game/managers/characters_manager.h"
#include "game/managers/elements_manager.h"
#include "game/managers/input_manager.h"
#include "game/managers/scene_manager.h"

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
    {"CharactersManager", Managers::CharactersManager::Initialize},
    {"ElementsManager", Managers::ElementsManager::Initialize},
    {"InputManager", Managers::InputManager::Initialize},
    {"SceneManager", Managers::SceneManager::Initialize},
    {"SettingsManager"},
};
// clang-format on
}  // namespace

std::span<const Directors::InitializationEntry> InitializationList() {
    return kEntries;
}

}  // namespace Quoriel::Application
