#include "app/boot/types.h"

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/particles/particle_types.h"
#include "engine/physics/register_types.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "framework/entity_hooks.h"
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
    // Entities made from these types reach the frame, the catalogues and the pools through
    // hooks: whatever makes them gets the hooks with the types.
    Quoriel::InstallEntityHooks();
}

}  // namespace Quoriel::Application::Boot
