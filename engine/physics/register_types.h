#pragma once

namespace engine {

// Registers the physics components by name, for templates and data assets.
void RegisterPhysicsTypes();

}  // namespace engine
