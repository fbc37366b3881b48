/*
 * Registers the engine's, the framework's and the game's types in one pass that runs at most once
 * per process: the static's initialiser executes on the first call, and later calls from other
 * suites find it done.
 */
#include "game/gameplay_fixture.h"

#include "engine/anim/animation_system.h"
#include "engine/particles/particle_types.h"
#include "engine/physics/register_types.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "framework/types.h"
#include "game/types.h"

namespace Quoriel::Application::Testing {

void RegisterAllTypes() {
    static const bool done = [] {
        engine::RegisterRenderTypes();
        engine::RegisterParticleTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterUITypes();
        engine::RegisterAnimationTypes();
        Quoriel::RegisterFrameworkTypes();
        Quoriel::Application::RegisterGameTypes();
        return true;
    }();
    (void)done;
}

}  // namespace Quoriel::Application::Testing
