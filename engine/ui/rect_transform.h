#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace engine {

// Placement of a UI object inside its parent's rectangle.
class RectTransform : public Component {
    FLOSS_OBJECT(RectTransform, Component, "Engine.RectTransform")

public:
    glm::vec3 AnchoredPosition3D() const { return anchoredPosition_; }
    void SetAnchoredPosition3D(const glm::vec3& p) { anchoredPosition_ = p; }

    void VisitFields(FieldVisitor& v) override {
        Super::VisitFields(v);
        Field(v, "anchoredPosition", anchoredPosition_);
    }

private:
    glm::vec3 anchoredPosition_{0.0f};
};

}  // namespace engine
