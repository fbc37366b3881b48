/*
 * Looks up the loaded API settings through the settings manager, giving null both before the
 * manager starts and without the asset, and registers their class.
 */
#include "api/api_settings.h"

#include "engine/core/type.h"
#include "framework/managers/settings_manager.h"

namespace Quoriel::Api {

const ApiSettings* ApiSettings::Current() {
    if (!Managers::SettingsManager::IsInitialized()) {
        return nullptr;
    }
    try {
        return Managers::SettingsManager::GetSettings<ApiSettings>();
    } catch (const KeyNotFoundException&) {
        return nullptr;
    }
}

void RegisterApiTypes() {
    engine::TypeRegistry::Register<ApiSettings>();
}

}  // namespace Quoriel::Api
