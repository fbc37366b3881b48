/*
 * Shows text through whichever text component the object carries, and fills numbered placeholders
 * in a stored template. Also holds the camera lookup and a button whose image scrolls every frame.
 */
#include "framework/entities/text.h"

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_text.h"
#include "framework/entities/particles_button.h"

namespace Quoriel::Entities {

void Text::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "parameter", parameter);
}

void Text::SetValue(const std::string& value) {
    // Writes to both kinds of component if both are present, while GetValue prefers the UIText.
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
    // Kept as the template for SetData, which fills it afresh each time; filled text never
    // replaces it.
    parameter = p;
    SetValue(p);
}

namespace {
// Puts values[i] in place of each "{i}": "{0}/{1}" with 3 and 10 becomes "3/10". Placeholders
// without a value stay as they are.
std::string Fill(std::string text, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        for (size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos;) {
            text.replace(at, placeholder.size(), values[i]);
            // Skips the inserted value; otherwise a value containing its own placeholder would be
            // replaced forever.
            at += values[i].size();
        }
    }
    return text;
}
}  // namespace

void Text::SetData(const std::vector<int>& values) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (int v : values) {
        texts.push_back(std::to_string(v));
    }
    SetData(texts);
}

void Text::SetData(const std::vector<std::string>& values) {
    SetValue(Fill(parameter, values));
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
    // Scaled by frame time, so the scroll speed doesn't depend on the frame rate: at speed 0.5 the
    // offset grows by 1, one full image height, in two seconds.
    yUVCoordinate += speed * engine::Time::DeltaTime();
    raw->SetUvRect(engine::Rect(0.0f, yUVCoordinate, 1.0f, 1.0f));
}

}  // namespace Quoriel::Entities
