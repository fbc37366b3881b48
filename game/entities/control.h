#pragma once

#include <array>
#include <cstddef>
#include <glm/vec3.hpp>

#include "engine/ui/pointer_router.h"
#include "entities/button.h"

namespace Quoriel::Application::Entities {

// The game's one touch control: a full-screen, invisible button behind every other element of
// the screen. A press sets the shared pointer-down flag, a release clears it; the space bar holds
// it as well. The hold lasts while any of them is down: the space bar, the mouse, a touch.
class Control : public Quoriel::Entities::Button {
    FLOSS_OBJECT(Control, Quoriel::Entities::Button, "Quoriel.Application.Entities.Control")

public:
    static inline bool isPointerDown = false;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerDown() override;
    // Ends the hold only when nothing else holds it.
    void OnPointerUp() override;
    void OnPointerMove() override;
    // A press cut short (the application lost the focus, another element took the pointer) no
    // longer holds.
    void OnPointerCancel(engine::PointerEventData& data) override;
    void OnFrame() override;
    // The button's parenting, then the control goes first among its siblings.
    void SetParent(Quoriel::Entities::Node* parent, bool keep);

protected:
    glm::vec3 previousPointerPosition{0.0f};
    bool isKeyHeld = false;

private:
    bool IsHeld() const { return isKeyHeld || heldPointerCount_ > 0; }
    void HoldPointer(int pointerId);
    void DropPointer(int pointerId);
    // The pointers down on the control now, by id.
    std::array<int, engine::PointerRouter::kMaxPointers> heldPointers_{};
    size_t heldPointerCount_ = 0;
};

}  // namespace Quoriel::Application::Entities
