/*
 * Carries the graphics settings from their asset to the renderer's shared shadow and scale
 * settings. Apply brings most values into range again itself, so it does not depend on the field
 * limits having been kept.
 */
#include "game/settings/graphics_settings.h"

#include <algorithm>

#include "framework/managers/settings_manager.h"

namespace Quoriel::Application::Settings {

void Graphics::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "shadows", shadows);
    engine::Field(v, "shadowMapSize", shadowMapSize, {256, 4096});
    engine::Field(v, "shadowMapDistance", shadowMapDistance, {1, 1000});
    engine::Field(v, "shadowStrength", shadowStrength, {0, 1});
    engine::Field(v, "blobShadowStrength", blobShadowStrength, {0, 1});
    engine::Field(v, "renderScale", renderScale, {0, 1});
}

void Graphics::Apply() const {
    using engine::ShadowMode;
    // Compared as a number, since the field can hold a value no mode has: 3 is kept, 7 becomes
    // Auto.
    const auto mode = static_cast<int>(shadows);
    // A value outside the list leaves the choice to the machine.
    const bool known =
        mode >= static_cast<int>(ShadowMode::Auto) && mode <= static_cast<int>(ShadowMode::Map);
    engine::ShadowSettings::SetMode(known ? shadows : ShadowMode::Auto);
    // 100 becomes 256 and 9000 becomes 4096, but 1000 stays as it is, with no rounding to a power
    // of two.
    engine::ShadowSettings::mapSize = std::clamp(shadowMapSize, 256, 4096);
    // Only the lower end is held here.
    engine::ShadowSettings::mapDistance = std::max(shadowMapDistance, 1.0f);
    engine::ShadowSettings::mapStrength = std::clamp(shadowStrength, 0.0f, 1.0f);
    engine::ShadowSettings::blobStrength = std::clamp(blobShadowStrength, 0.0f, 1.0f);
    // Passed on unclamped, because 0 means that the machine chooses.
    engine::RenderScale::Set(renderScale);
}

void ApplyGraphicsSettings() {
    if (const Graphics* graphics = Quoriel::Managers::SettingsManager::GetSettings<Graphics>()) {
        graphics->Apply();
    }
}

}  // namespace Quoriel::Application::Settings
