// The vtables of the resizable shapes, and with them Bullet's inline shape code, are compiled
// here. At higher optimisation GCC sees through btBoxShape::getPlane (a Bullet header) and
// warns about a value that Bullet's getPlaneEquation always sets.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "engine/physics/bullet_shapes.h"

namespace engine::detail {

ResizableBox::~ResizableBox() = default;
ResizableCapsule::~ResizableCapsule() = default;

}  // namespace engine::detail
