#include "framework/types.h"

#include "engine/core/type.h"
#include "framework/entities/particles_button.h"
#include "framework/entities/text.h"
#include "framework/settings/application_settings.h"

namespace Quoriel {

void RegisterFrameworkTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<Settings::Application::Application>();
    TypeRegistry::Register<Settings::Application::Music>();
    TypeRegistry::Register<Settings::Application::Sound>();
    TypeRegistry::Register<Entities::Node>();
    TypeRegistry::Register<Entities::Button>();
    TypeRegistry::Register<Entities::ParticlesButton>();
    TypeRegistry::Register<Entities::Text>();
    TypeRegistry::Register<Entities::Camera>();
    TypeRegistry::Register<Entities::Canvas>();
}

}  // namespace Quoriel
