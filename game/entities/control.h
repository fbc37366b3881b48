#pragma once

#include <glm/vec3.hpp>

#include "entities/button.h"

namespace Quoriel::Application::Entities {

// The game's one touch control: a full-screen, invisible button behind every other element of
// the screen. A press sets the shared pointer-down flag, a release clears it; the space bar holds
// it as well.
class Control : public Quoriel::Entities::Button {
    FLOSS_OBJECT(Control, Quoriel::Entities::Button, "Quoriel.Application.Entities.Control")

public:
    static inline bool isPointerDown = false;

    void OnPointerDown() override;
    void OnPointerUp() override;
    void OnPointerMove() override;
    // A press cut short (the application lost the focus) ends the hold.
    void OnPointerCancel(engine::PointerEventData& data) override;
    void OnFrame() override;
    // The button's parenting, then the control goes first among its siblings.
    void SetParent(Quoriel::Entities::Node* parent, bool keep);

protected:
    glm::vec3 previousPointerPosition{0.0f};
    bool isKeyHeld = false;
};

}  // namespace Quoriel::Application::Entities
