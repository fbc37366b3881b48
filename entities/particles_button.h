#pragma once

#include "entities/button.h"

namespace engine {
class RawImage;
}

namespace Quoriel::Entities {

// A button whose raw image scrolls its texture vertically at a fixed angle.
class ParticlesButton : public Button {
    FLOSS_OBJECT(ParticlesButton, Button, "Quoriel.Entities.ParticlesButton")

public:
    void OnFrame() override;
    void VisitFields(engine::FieldVisitor& v) override;

    engine::Weak<engine::RawImage> image;
    float speed = 0.0f;          // texture units per second
    float particleAngle = 0.0f;  // degrees
    float yUVCoordinate = 0.0f;
};

}  // namespace Quoriel::Entities
