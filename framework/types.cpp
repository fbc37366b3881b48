#include "framework/types.h"

#include "engine/core/type.h"
#include "framework/settings/application_settings.h"

namespace Quoriel {

void RegisterFrameworkTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<Settings::Application::Application>();
    TypeRegistry::Register<Settings::Application::Music>();
    TypeRegistry::Register<Settings::Application::Sound>();
}

}  // namespace Quoriel
