/*
 * Shows text from a template, finds an entity's camera, and scrolls a button's raw image. SetText
 * stores the template and shows it as it is. SetData copies the template into a kept buffer, fills
 * one placeholder index per pass, and hands the result to SetValue, so earlier results never feed
 * into later ones.
 */
#include "entities/text.h"

#include <fmt/format.h>

#include <string_view>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_text.h"
#include "entities/particles_button.h"

namespace Quoriel::Entities {

void Text::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "parameter", parameter);
}

void Text::SetValue(const std::string& value) {
    if (auto* text = GetComponent<engine::UIText>()) {
        text->SetText(value);
    }
    if (auto* text = GetComponent<engine::TextMesh>()) {
        text->SetText(value);
    }
}

std::string Text::GetValue() const {
    if (auto* text = GetComponent<engine::UIText>()) {
        return text->GetText();
    }
    if (auto* text = GetComponent<engine::TextMesh>()) {
        return text->Text();
    }
    return "";
}

void Text::SetText(const std::string& p) {
    parameter = p;
    SetValue(p);
}

namespace {
// Replaces every "{index}" in `text` with `value`.
void FillPlaceholder(std::string& text, size_t index, std::string_view value) {
    // Room for both braces and the 20 digits a 64-bit index can have.
    char placeholder[24];
    // Doubled braces print as literal ones, so index 0 gives "{0}".
    const auto made = fmt::format_to_n(placeholder, sizeof placeholder, "{{{}}}", index);
    const std::string_view wanted(placeholder, static_cast<size_t>(made.size));
    for (size_t at = 0; (at = text.find(wanted, at)) != std::string::npos;) {
        text.replace(at, wanted.size(), value);
        // Steps over the inserted value, so a value that contains its own placeholder cannot loop
        // forever.
        at += value.size();
    }
}
}  // namespace

// Filled in a buffer the text keeps, so showing a number during play allocates nothing.
void Text::SetData(std::span<const int> values) {
    filled = parameter;
    for (size_t i = 0; i < values.size(); ++i) {
        // The digits live inside `number`, so it must outlast the view passed on.
        const fmt::format_int number(values[i]);
        FillPlaceholder(filled, i, std::string_view(number.data(), number.size()));
    }
    SetValue(filled);
}

void Text::SetData(const std::vector<std::string>& values) {
    filled = parameter;
    // Placeholders beyond the last value stay visible in the text.
    for (size_t i = 0; i < values.size(); ++i) {
        FillPlaceholder(filled, i, values[i]);
    }
    SetValue(filled);
}

engine::Camera* Camera::GetCamera() const {
    return Owner().GetComponentInChildren<engine::Camera>();
}

void ParticlesButton::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "image", image);
    engine::Field(v, "speed", speed);
    engine::Field(v, "particleAngle", particleAngle);
    engine::Field(v, "yUVCoordinate", yUVCoordinate);
}

void ParticlesButton::OnFrame() {
    Button::OnFrame();
    engine::RawImage* raw = image.Get();
    if (raw == nullptr) {
        return;
    }
    raw->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, particleAngle});
    // Scales by the frame time, so the scroll speed does not depend on the frame rate.
    yUVCoordinate += speed * engine::Time::DeltaTime();
    raw->SetUvRect(engine::Rect(0.0f, yUVCoordinate, 1.0f, 1.0f));
}

}  // namespace Quoriel::Entities
