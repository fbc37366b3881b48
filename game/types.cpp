/*
 * Fills the engine's type registry with the game's own classes, in one function that runs straight
 * through without branches or results. Settings, screens, popups, panels, controllers and effects
 * are registered here directly, while the API types and the gameplay types are left to functions
 * of their own. Two of the settings types are also announced to the settings manager, and a shader
 * is registered last, outside the type registry.
 */
#include "game/types.h"

#include "api/api_settings.h"
#include "engine/core/type.h"
#include "framework/managers/settings_manager.h"
#include "game/effects/fluff_shader.h"
#include "game/effects/game_sounds.h"
#include "game/effects/material_property_block_helper.h"
#include "game/effects/material_property_holder.h"
#include "game/effects/runner_skin.h"
#include "game/effects/water_foam_creator.h"
#include "game/entities/gameplay_types.h"
#include "game/flow/first_level_hint.h"
#include "game/flow/keys.h"
#include "game/flow/panels.h"
#include "game/flow/pause_panel.h"
#include "game/flow/rewards.h"
#include "game/flow/screens.h"
#include "game/flow/settings_panel.h"
#include "game/flow/shop.h"
#include "game/settings/application_settings.h"
#include "game/settings/global_shaders_settings.h"
#include "game/settings/graphics_settings.h"
#include "game/settings/level_data.h"
#include "game/settings/rewards_settings.h"
#include "game/settings/scheme.h"
#include "game/settings/skins_settings.h"

namespace Quoriel::Application {

void RegisterGameTypes() {
    using engine::TypeRegistry;
    // The template argument is what ties a class to the registry, so a new class that is made by
    // name needs its own line here and its header included above.
    TypeRegistry::Register<Settings::Application>();
    TypeRegistry::Register<Settings::Music>();
    TypeRegistry::Register<Settings::Sound>();
    Api::RegisterApiTypes();
    TypeRegistry::Register<Entities::MaterialPropertyBlockHelper>();
    TypeRegistry::Register<MaterialPropertyHolder>();
    TypeRegistry::Register<WaterFoamCreator>();
    TypeRegistry::Register<Settings::Scheme>();
    TypeRegistry::Register<Settings::LevelData>();
    // The settings manager takes the type objects and not template arguments. Of the settings
    // types named in this function, just Scheme and LevelData are announced this way, each after
    // its own registration above.
    Quoriel::Managers::SettingsManager::ExpectAssetsElsewhere(Settings::Scheme::StaticType());
    Quoriel::Managers::SettingsManager::ExpectAssetsElsewhere(Settings::LevelData::StaticType());
    TypeRegistry::Register<Settings::Graphics>();
    TypeRegistry::Register<GlobalShadersSettings>();
    TypeRegistry::Register<Screens::Screen>();
    TypeRegistry::Register<Screens::Preloader>();
    TypeRegistry::Register<Screens::Menu>();
    TypeRegistry::Register<Screens::Game>();
    TypeRegistry::Register<Screens::Finish>();
    TypeRegistry::Register<Popups::Popup>();
    TypeRegistry::Register<Panels::Panel>();
    TypeRegistry::Register<Panels::Currency>();
    TypeRegistry::Register<Panels::FinishLose>();
    TypeRegistry::Register<Panels::FinishWin>();
    TypeRegistry::Register<Panels::GameProgress>();
    TypeRegistry::Register<Panels::GameDebugButtons>();
    TypeRegistry::Register<Panels::Remote>();
    TypeRegistry::Register<Panels::TapToStart>();
    // Settings, Shop and Pause each exist both as a popup and as a panel, and Pause as a
    // controller too. The qualifier alone picks the class, so check it when lines are moved or
    // copied.
    TypeRegistry::Register<Popups::Settings>();
    TypeRegistry::Register<Panels::Settings>();
    TypeRegistry::Register<Panels::SettingsButton>();
    TypeRegistry::Register<Popups::Shop>();
    TypeRegistry::Register<Panels::Shop>();
    TypeRegistry::Register<Panels::ShopButton>();
    TypeRegistry::Register<Effects::RunnerSkin>();
    TypeRegistry::Register<Popups::Pause>();
    TypeRegistry::Register<Controllers::Pause>();
    TypeRegistry::Register<Panels::Pause>();
    TypeRegistry::Register<Controllers::Keys>();
    TypeRegistry::Register<Effects::GameSounds>();
    TypeRegistry::Register<Panels::CoinTally>();
    TypeRegistry::Register<Panels::WinReward>();
    TypeRegistry::Register<Panels::FinishNext>();
    TypeRegistry::Register<Panels::LevelTitle>();
    TypeRegistry::Register<Panels::FinishVeil>();
    TypeRegistry::Register<Panels::FirstLevelHint>();
    TypeRegistry::Register<Settings::Rewards>();
    TypeRegistry::Register<Settings::Skins>();
    Entities::RegisterGameplayTypes();
    // The shader registers through its own static method, because it is not a class that the type
    // registry makes.
    Quoriel::Effects::FluffShader::Register();
}

}  // namespace Quoriel::Application
