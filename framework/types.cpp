/*
 * Fills the engine's type registry in one call, which has to come before anything asks for one of
 * these classes by name.
 */
#include "framework/types.h"

#include "engine/core/type.h"
#include "entities/particles_button.h"
#include "entities/text.h"
#include "framework/audio/audio_nodes.h"
#include "framework/audio/reference.h"
#include "framework/settings/application_settings.h"

namespace Quoriel {

void RegisterFrameworkTypes() {
    using engine::TypeRegistry;
    // BaseSettings has no entry: its protected constructor keeps it from being made on its own.
    TypeRegistry::Register<Settings::Application::Application>();
    TypeRegistry::Register<Settings::Application::Music>();
    TypeRegistry::Register<Settings::Application::Sound>();
    TypeRegistry::Register<Settings::SpatialSettingAsset>();
    TypeRegistry::Register<Audio::Reference>();
    // A different class from the settings asset Music above, so the namespace has to stay spelled
    // out.
    TypeRegistry::Register<Audio::Entities::Music>();
    TypeRegistry::Register<Audio::Entities::Sound>();
    TypeRegistry::Register<Audio::Entities::SoundSpatial>();
    TypeRegistry::Register<Entities::Node>();
    TypeRegistry::Register<Entities::Button>();
    TypeRegistry::Register<Entities::ParticlesButton>();
    TypeRegistry::Register<Entities::Text>();
    TypeRegistry::Register<Entities::Camera>();
    TypeRegistry::Register<Entities::Canvas>();
}

}  // namespace Quoriel
