#pragma once

#include <glm/vec2.hpp>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {

// What one pointer (the mouse or a finger) is doing, as the handlers see it. The router keeps
// one per pointer and hands the same one to every handler, so nothing is allocated per event.
struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};       // screen pixels, origin bottom left
    glm::vec2 delta{0.0f};          // since this pointer's previous event
    glm::vec2 pressPosition{0.0f};  // where it went down
    bool pressed = false;           // down now (and not cancelled)
    // Whether the coming up may still be a click (false after a cancel).
    bool eligibleForClick = false;
    Weak<SceneObject> hit;              // the object of the topmost graphic under it, if any
    Weak<SceneObject> pointerEnter;     // the object it is over (enter/exit follow this)
    Weak<SceneObject> pointerPress;     // the object that took the down (or the click)
    Weak<SceneObject> rawPointerPress;  // the object hit at the down, handler or not
};

// Handler interfaces: a component implements the ones it wants. Down, up, click, select and
// cancel go to the nearest object on or above the graphic hit that has a handler, and there to
// every enabled handler of that kind on it; enter and exit go to every object whose subtree the
// pointer enters or leaves.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};

// Sent to the object that took the down, wherever the pointer is when it comes up.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};

// Up over the same object that took the down.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};

// The selection moved to this object (a press on it).
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(PointerEventData& data) = 0;
};

class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(PointerEventData& data) = 0;
};

// A press ended without an up: the application lost focus while the pointer was down. The
// pressed object receives neither an up nor a click for it.
class IPointerCancelHandler {
public:
    virtual ~IPointerCancelHandler() = default;
    virtual void OnPointerCancel(PointerEventData& data) = 0;
};

}  // namespace engine
