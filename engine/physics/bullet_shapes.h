#pragma once

// Bullet shapes that can be resized in place: Bullet's own box and capsule have no setters, and
// rebuilding a shape every step (a growing capsule) would allocate on the step path.

#include <btBulletCollisionCommon.h>

namespace engine::detail {

class ResizableBox final : public btBoxShape {
public:
    ResizableBox() : btBoxShape(btVector3(0.5f, 0.5f, 0.5f)) {}
    ~ResizableBox() override;  // out of line: the class's Bullet code is compiled in one place

    // The margin lies inside the box: its faces stay where the half extents put them and only
    // its edges are rounded by the margin.
    void Resize(const btVector3& halfExtents, btScalar margin) {
        m_collisionMargin = margin;
        m_implicitShapeDimensions = halfExtents - btVector3(margin, margin, margin);
    }
};

class ResizableCapsule final : public btCapsuleShape {
public:
    ResizableCapsule() : btCapsuleShape(0.5f, 1.0f) {}
    ~ResizableCapsule() override;

    // `halfSegment` is half the distance between the centres of the two caps.
    void Resize(int axis, btScalar radius, btScalar halfSegment) {
        m_upAxis = axis;
        btVector3 dimensions(radius, radius, radius);
        dimensions[axis] = halfSegment;
        m_implicitShapeDimensions = dimensions;
        m_collisionMargin = radius;
    }
};

}  // namespace engine::detail
