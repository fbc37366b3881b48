#pragma once

#include <array>

#include "engine/app/player_loop.h"
#include "engine/input/input.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Graphic;

// Turns the frame's pointer events into UI events: each event finds the topmost graphic under
// the pointer (a raycast target on an active object, under canvas groups that block raycasts;
// the canvas with the higher sorting order first, and within a canvas later siblings and
// children first), then down, up, click, enter, exit, select and deselect go to the handlers as
// pointer_events.h says. A graphic under a non-interactable canvas group stops the search but
// nothing under it receives events. Losing the application focus cancels every press.
//
// Enter and exit follow what is under the pointer at each of its events. Touches leave what
// they were over when they lift (the pointer is gone); for a mouse, which hovers, turn that off
// with SetExitOnRelease(false).
//
// Runs after the frame's input is applied (AfterInput). Allocates nothing.
class PointerRouter final : public LoopSystem {
public:
    static constexpr int kMaxPointers = 10;
    // Deep enough for any UI tree; walks of deeper ones stop here rather than allocate.
    static constexpr size_t kMaxDepth = 64;

    static PointerRouter& Instance();

    void AfterInput() override;
    void FocusChanged(bool focused) override;

    // Routes one event now, laying the canvases out first.
    void Route(const InputEvent& event);
    // Sends a cancel to every pressed object and forgets the presses.
    void CancelPresses();
    // Gives every held press to what is under its pointer now, when that is another handler:
    // the old one gets a cancel (no up, no click for it), the new one a down, and the up goes
    // there. For a UI that changes under a finger that stays down (a start button that leaves
    // as the game begins). Called from a handler, it takes effect once the event being routed
    // is done, so the UI that handler changed is what the pointer finds.
    void HandOverPresses();

    // The topmost graphic under a screen point, by a fresh layout, and whether the canvas
    // groups above it let the pointer act on it.
    struct Hit {
        Graphic* graphic = nullptr;
        bool interactable = false;
    };
    Hit Raycast(glm::vec2 screen);

    SceneObject* Selected() const { return selected_.Get(); }
    // Moves the selection, sending deselect and select.
    void SetSelected(SceneObject* object);

    bool ExitOnRelease() const { return exitOnRelease_; }
    void SetExitOnRelease(bool on) { exitOnRelease_ = on; }

    // The state of a pointer that has sent events, or nullptr.
    const PointerEventData* Pointer(int pointerId) const;

    // Forgets every pointer and the selection without sending anything (a new scene, tests).
    void Reset();

private:
    struct Slot {
        bool inUse = false;
        PointerEventData data;
        // What the pointer is inside: the object it is over and its ancestors, innermost first.
        std::array<ObjectId, kMaxDepth> hovered{};
        size_t hoveredCount = 0;
    };

    Slot* SlotFor(int pointerId, bool create);
    void RouteOne(const InputEvent& event);
    void Down(Slot& slot, SceneObject* hit);
    void Up(Slot& slot, SceneObject* hit);
    void UpdateHover(Slot& slot, SceneObject* target);
    void Release(Slot& slot);
    void DoHandOver();

    std::array<Slot, kMaxPointers> slots_{};
    Weak<SceneObject> selected_;
    int primaryPointer_ = -1;  // the one pointer that counts while multi-touch is off
    bool exitOnRelease_ = true;
    int routing_ = 0;  // events being routed now (handlers may route more)
    bool handOverPending_ = false;
};

}  // namespace engine
