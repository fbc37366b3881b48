#pragma once

#include <span>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

enum class LightType : int32_t { Directional = 1 };

// A directional light shining along its object's +Z. The lit shader uses the main light: the
// first enabled one, in enable order. Without a light, lit materials get only the ambient light.
class Light : public Component {
    FLOSS_OBJECT(Light, Component, "Engine.Light")

public:
    Light() = default;
    ~Light() override;

    LightType Type() const { return type_; }
    const Color& GetColor() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    float Intensity() const { return intensity_; }
    void SetIntensity(float i) { intensity_ = i; }

    static Light* Main();
    static std::span<Light* const> Active();

    void VisitFields(FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    LightType type_ = LightType::Directional;
    Color color_ = Color::White();
    float intensity_ = 1.0f;
    bool registered_ = false;
};

}  // namespace engine
