/*
 * Visits the 2D body's type, gravity scale, simulated flag and mass, but neither of its
 * velocities.
 */
#include "engine/physics/rigidbody_2d.h"

#include "engine/core/fields.h"

namespace engine {

void Rigidbody2D::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "bodyType", bodyType_);
    Field(v, "gravityScale", gravityScale_);
    Field(v, "simulated", simulated_);
    Field(v, "mass", mass_);
}

}  // namespace engine
