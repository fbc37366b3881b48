#pragma once

#include "engine/render/render_scale.h"
#include "engine/render/shadows.h"
#include "framework/settings/base_settings.h"

namespace Quoriel::Application::Settings {

// How the game draws. `shadows`: 0 chooses by the machine (a shadow map on GPUs, blob shadows
// under software rendering), 1 none, 2 blobs, 3 the shadow map. `renderScale`: the share of the
// screen's width and height the world is drawn at (the UI always at full size); 0 chooses by
// the machine (full size on GPUs, half under software rendering), otherwise 0.25 to 1.
class Graphics : public Quoriel::Settings::BaseSettings {
    FLOSS_OBJECT(Graphics, Quoriel::Settings::BaseSettings, "Quoriel.Application.Settings.Graphics")

public:
    engine::ShadowMode shadows = engine::ShadowMode::Auto;
    int shadowMapSize = 1024;
    float shadowMapDistance = 36.0f;
    float shadowStrength = 0.45f;
    float blobShadowStrength = 0.65f;
    float renderScale = 0.0f;

    // Hands the values to the renderer.
    void Apply() const;
    void VisitFields(engine::FieldVisitor& v) override;
};

// Applies the graphics settings asset, when there is one; the renderer's defaults otherwise.
void ApplyGraphicsSettings();

}  // namespace Quoriel::Application::Settings
