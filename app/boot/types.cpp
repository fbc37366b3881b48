#include "app/boot/types.h"

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/particles/particle_types.h"
#include "engine/physics/register_types.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "framework/types.h"
#include "game/types.h"
#include "services/publisher/pellamor.h"

namespace Quoriel::Application::Boot {

void RegisterAllTypes() {
    engine::RegisterRenderTypes();
    engine::RegisterParticleTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterUITypes();
    engine::RegisterAudioTypes();
    engine::RegisterAnimationTypes();
    Quoriel::RegisterFrameworkTypes();
    Quoriel::Application::RegisterGameTypes();
    Pellamor::RegisterTypes();
}

}  // namespace Quoriel::Application::Boot
