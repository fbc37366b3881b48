/*
 * Keeps one list of enabled lights that OnEnabled appends to, OnDisabled and the destructor erase
 * from, and Main and Active read.
 */
#include "engine/render/light.h"

#include <algorithm>
#include <vector>

#include "engine/core/fields.h"

namespace engine {

namespace {
std::vector<Light*>& Registry() {
    // Not deleted, so lights destroyed at program exit can still reach it.
    static auto* lights = new std::vector<Light*>();
    return *lights;
}
}  // namespace

Light::~Light() {
    if (registered_) {
        std::erase(Registry(), this);
    }
}

void Light::OnEnabled() {
    if (!registered_) {
        Registry().push_back(this);
        registered_ = true;
    }
}

void Light::OnDisabled() {
    if (registered_) {
        std::erase(Registry(), this);
        registered_ = false;
    }
}

Light* Light::Main() {
    return Registry().empty() ? nullptr : Registry().front();
}

// Enabling or disabling a light makes an earlier span stale.
std::span<Light* const> Light::Active() {
    return Registry();
}

void Light::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "type", type_);
    Field(v, "color", color_);
    Field(v, "intensity", intensity_);
}

}  // namespace engine
