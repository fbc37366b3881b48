#pragma once

namespace engine {

// Registers the particle component types by name (for templates). Safe to call more than once.
void RegisterParticleTypes();

}  // namespace engine
