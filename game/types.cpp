#include "game/types.h"

#include "engine/core/type.h"
#include "game/effects/material_property_block_helper.h"
#include "game/effects/material_property_holder.h"
#include "game/entities/gameplay_types.h"
#include "game/settings/application_settings.h"

namespace Quoriel::Application {

void RegisterGameTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<Settings::Application>();
    TypeRegistry::Register<Settings::Music>();
    TypeRegistry::Register<Settings::Sound>();
    TypeRegistry::Register<Entities::MaterialPropertyBlockHelper>();
    TypeRegistry::Register<MaterialPropertyHolder>();
    Entities::RegisterGameplayTypes();
}

}  // namespace Quoriel::Application
