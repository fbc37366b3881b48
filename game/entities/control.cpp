/*
 * Turns touches, the mouse and the space bar into one shared hold. Each pointer id joins or leaves
 * heldPointers_ before the button handles its event, while OnFrame presses and releases for the
 * space bar through the handlers without arguments. A press raises isPointerDown and sends
 * PointerDown; PointerUp goes out only once neither the key nor a pointer remains.
 */
#include "game/entities/control.h"

#include <algorithm>
#include <glm/vec2.hpp>

#include "appframe/base_global_state_machine.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "game/events.h"

namespace Quoriel::Application::Entities {

namespace {
glm::vec3 PointerPosition() {
    const glm::vec2 p = engine::Input::Pointer().position;
    return {p.x, p.y, 0.0f};
}
}  // namespace

// Adds an id once; a repeated id, or a new one when the array is full, is ignored.
void Control::HoldPointer(int pointerId) {
    const auto end = heldPointers_.begin() + static_cast<std::ptrdiff_t>(heldPointerCount_);
    if (std::find(heldPointers_.begin(), end, pointerId) == end &&
        heldPointerCount_ < heldPointers_.size()) {
        heldPointers_[heldPointerCount_++] = pointerId;
    }
}

void Control::DropPointer(int pointerId) {
    const auto end = heldPointers_.begin() + static_cast<std::ptrdiff_t>(heldPointerCount_);
    const auto it = std::find(heldPointers_.begin(), end, pointerId);
    // The last id fills the gap, so order is not kept: dropping 4 from {4, 7, 9} leaves {9, 7}. An
    // id that isn't held changes nothing.
    if (it != end) {
        *it = heldPointers_[--heldPointerCount_];
    }
}

void Control::OnPointerDown(engine::PointerEventData& data) {
    HoldPointer(data.pointerId);
    Button::OnPointerDown(data);
}

void Control::OnPointerUp(engine::PointerEventData& data) {
    DropPointer(data.pointerId);
    Button::OnPointerUp(data);
    // Another finger still down keeps the hold's move callbacks going.
    active = heldPointerCount_ > 0;
}

void Control::OnPointerDown() {
    Button::OnPointerDown();
    isPointerDown = true;
    // Moves are measured from here, so the first one after a press doesn't include the distance
    // from an earlier touch.
    previousPointerPosition = PointerPosition();
    Events::PointerDown.Call();
    // A tap on the finish screen goes on to the menu.
    // The flow's states are known by their names.
    BaseGlobalStateMachine& flow = BaseGlobalStateMachine::GetInstance();
    if (flow.GetCurrentState() != nullptr && flow.GetCurrentStateName() == "Finish" &&
        flow.ContainsState("Menu")) {
        flow.SwitchToState("Menu");
    }
}

void Control::OnPointerUp() {
    Button::OnPointerUp();
    // The flag check keeps PointerUp to one call per hold, since a second release finds it already
    // false.
    if (isPointerDown && !IsHeld()) {
        isPointerDown = false;
        Events::PointerUp.Call();
    }
}

void Control::OnPointerMove() {
    Button::OnPointerMove();
    const glm::vec3 current = PointerPosition();
    Events::PointerMove.Call(
        glm::vec2(current.x - previousPointerPosition.x, current.y - previousPointerPosition.y));
    previousPointerPosition = current;
}

void Control::OnPointerCancel(engine::PointerEventData& data) {
    DropPointer(data.pointerId);
    Button::OnPointerCancel(data);
    active = heldPointerCount_ > 0;
    // The button releases only a press it still has; the hold may have outlived that press.
    if (isPointerDown && !IsHeld()) {
        OnPointerUp();
    }
}

void Control::OnFrame() {
    Button::OnFrame();
    const bool key = engine::Input::GetKey(engine::Key::Space);
    if (key != isKeyHeld) {
        // Stored before the handlers run, because OnPointerUp() asks IsHeld(), which would
        // otherwise still count the key and keep the hold going.
        isKeyHeld = key;
        if (key) {
            OnPointerDown();
        } else {
            OnPointerUp();
        }
    }
}

void Control::SetParent(Quoriel::Entities::Node* parent, bool keep) {
    Button::SetParent(parent, keep);
    GetTransform().SetAsFirstSibling();
}

}  // namespace Quoriel::Application::Entities
