/*
 * Lays out the boot sequence as a constant table that pairs each component's name with the
 * function that starts it. Some entries carry a name alone, which keeps the component's place in
 * the order without giving it a function to run. LevelsManager also has a third value, the
 * function that binds its handlers to the global states. The facades stand before the managers,
 * and the framework's managers before the game's, so moving an entry changes what has already been
 * started when its function runs.
 */
#include "game/initialization_list.h"

#include "appframe/subscribe_to_state_attribute.h"
#include "framework/ads/ads.h"
#include "framework/ads/analytics.h"
#include "framework/audio/sound.h"
#include "framework/device/device.h"
#include "framework/managers/audio_manager.h"
#include "framework/managers/camera_manager.h"
#include "framework/managers/canvas_manager.h"
#include "framework/managers/materials_manager.h"
#include "framework/managers/meshes_manager.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "framework/managers/scenes_manager.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/sprites_manager.h"
#include "framework/managers/tweens_manager.h"
#include "game/managers/ad_manager.h"
#include "game/managers/characters_manager.h"
#include "game/managers/currency_manager.h"
#include "game/managers/elements_manager.h"
#include "game/managers/environment_manager.h"
#include "game/managers/game_scene_manager.h"
#include "game/managers/generation_manager.h"
#include "game/managers/input_manager.h"
#include "game/managers/levels_manager.h"
#include "game/managers/music_manager.h"
#include "game/managers/schemes_manager.h"
#include "game/managers/sound_manager.h"
#include "game/managers/vibration_manager.h"
#include "services/facades.h"

namespace Quoriel::Application {

namespace {
// clang-format off
constexpr Directors::InitializationEntry kEntries[] = {
    {"Ad", Ad::Initialize},
    {"Banner", Banner::Initialize},
    {"Incentivized"},
    {"Interstitial"},
    {"Promotion"},
    {"Square"},
    {"Alert"},
    {"Analytics", Analytics::Initialize},
    {"Build", Build::Initialize},
    {"Develop"},
    {"Gyroscope", Gyroscope::Initialize},
    {"Music", Music::Initialize},
    {"Prompt"},
    {"Services", Services::Initialize},
    {"Share", Share::Initialize},
    {"Sound", Sound::Initialize},
    {"Vibration", Vibration::Initialize},
    {"AudioManager", Quoriel::Managers::AudioManager::Initialize},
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
    {"AdManager", Application::Managers::AdManager::Initialize},
    {"CharactersManager", Managers::CharactersManager::Initialize},
    {"CurrencyManager", Managers::CurrencyManager::Initialize},
    {"ElementsManager", Managers::ElementsManager::Initialize},
    {"EnvironmentManager", Managers::EnvironmentManager::Initialize},
    {"GenerationManager", Managers::GenerationManager::Initialize},
    {"InputManager", Managers::InputManager::Initialize},
    {"LevelsManager", Managers::LevelsManager::Initialize, BindStateHandlers<Managers::LevelsManager>},
    {"MusicManager", Application::Managers::MusicManager::Initialize},
    {"SceneManager", Managers::SceneManager::Initialize},
    {"SchemesManager", Managers::SchemesManager::Initialize},
    {"SettingsManager"},
    {"SoundManager", Application::Managers::SoundManager::Initialize},
    {"VibrationManager", Application::Managers::VibrationManager::Initialize},
};
// clang-format on
}  // namespace

// The span covers the whole table and takes its length from the array, so a new entry needs no
// count changed elsewhere. The table is constant and lives as long as the program, so a caller may
// keep the span, but it cannot alter or reorder the entries through it. "SettingsManager" appears
// twice, once with the framework's function and once among the game's managers with none, so a
// name alone does not identify an entry; its position does.
std::span<const Directors::InitializationEntry> InitializationList() {
    return kEntries;
}

}  // namespace Quoriel::Application
