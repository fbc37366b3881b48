/*
 * Registers the particle system, its renderer and the force field with TypeRegistry, which needs
 * the full definition of each class included here.
 */
#include "engine/particles/particle_types.h"

#include "engine/core/type.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_force_field.h"
#include "engine/particles/particle_system_renderer.h"

namespace engine {

void RegisterParticleTypes() {
    TypeRegistry::Register<ParticleSystem>();
    TypeRegistry::Register<ParticleSystemRenderer>();
    TypeRegistry::Register<ParticleSystemForceField>();
}

}  // namespace engine
