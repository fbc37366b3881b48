/*
 * Enters the 3D and 2D bodies, the collider base and its box, sphere, capsule and mesh shapes in
 * the type registry; a new physics component needs its own line here.
 */
#include "engine/physics/register_types.h"

#include "engine/core/type.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

void RegisterPhysicsTypes() {
    TypeRegistry::Register<Rigidbody>();
    TypeRegistry::Register<Rigidbody2D>();
    TypeRegistry::Register<Collider>();
    TypeRegistry::Register<BoxCollider>();
    TypeRegistry::Register<SphereCollider>();
    TypeRegistry::Register<CapsuleCollider>();
    TypeRegistry::Register<MeshCollider>();
}

}  // namespace engine
