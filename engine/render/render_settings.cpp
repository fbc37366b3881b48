/*
 * Restores the static lighting state; its literals repeat the header's initialisers, so both
 * change together.
 */
#include "engine/render/render_settings.h"

#include "engine/render/material.h"

namespace engine {

void RenderSettings::Reset() {
    mode_ = AmbientMode::Trilight;
    sky_ = {0.21f, 0.23f, 0.26f, 1.0f};
    equator_ = {0.11f, 0.13f, 0.13f, 1.0f};
    ground_ = {0.05f, 0.04f, 0.03f, 1.0f};
    skybox_.Reset();
}

}  // namespace engine
