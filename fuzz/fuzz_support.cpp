/*
 * Gives the fuzz targets their common setup and their way to report a broken property. Init comes
 * first in a target, since reading assets depends on the registered types.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/particles/particle_types.h"
#include "engine/physics/register_types.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "framework/types.h"
#include "game/types.h"

namespace fuzz {

void Init() {
    // A function-local static is initialised once per process, so calling Init for every input
    // registers the types only the first time.
    static const bool done = [] {
        // FUZZ_LOG=1 shows what the code under test reports, for looking into one input.
        engine::Log::SetLevel(std::getenv("FUZZ_LOG") ? engine::LogLevel::Trace
                                                      : engine::LogLevel::Off);
        engine::RegisterRenderTypes();
        engine::RegisterParticleTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterUITypes();
        engine::RegisterAudioTypes();
        engine::RegisterAnimationTypes();
        Quoriel::RegisterFrameworkTypes();
        Quoriel::Application::RegisterGameTypes();
        return true;
    }();
    (void)done;
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    // Abort ends the process abnormally, so the fuzzer or the regression run sees a failure.
    std::abort();
}

}  // namespace fuzz
