/*
 * Turns input events into the pointer, touch and key state that game code reads. ScriptedInput
 * keeps its events sorted by frame and hands out those of the frame asked for; Input folds events
 * one by one into static state. BeginFrame has to run before a frame's events are applied, or it
 * would wipe the pressed, released and key-down flags they set.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace engine {

ScriptedInput& ScriptedInput::At(long frame, InputEvent event) {
    // upper_bound places the event after those already stored for its frame, so a press and a
    // release both given for frame 5 play back in the order they were added.
    auto it = std::upper_bound(events_.begin(), events_.end(), frame,
                               [](long f, const Timed& t) { return f < t.frame; });
    events_.insert(it, Timed{frame, event});
    return *this;
}

ScriptedInput& ScriptedInput::Press(long frame, glm::vec2 position) {
    return At(frame, {InputEvent::Kind::PointerDown, position});
}

ScriptedInput& ScriptedInput::Release(long frame, glm::vec2 position) {
    return At(frame, {InputEvent::Kind::PointerUp, position});
}

ScriptedInput& ScriptedInput::Move(long frame, glm::vec2 position) {
    return At(frame, {InputEvent::Kind::PointerMove, position});
}

void ScriptedInput::Poll(long frame, std::vector<InputEvent>& out) {
    auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                  [](const Timed& t, long f) { return t.frame < f; });
    for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
        out.push_back(it->event);
    }
}

namespace {
unsigned Bit(int key) {
    // Key 1 gives mask 2 and key 3 gives 8. Numbers outside 1 to 31 give an empty mask, as a shift
    // by 32 or more is undefined.
    return key > 0 && key < 32 ? 1u << key : 0u;
}
}  // namespace

bool Input::GetKey(Key key) {
    return (keysHeld_ & Bit(static_cast<int>(key))) != 0;
}
bool Input::GetKeyDown(Key key) {
    return (keysDown_ & Bit(static_cast<int>(key))) != 0;
}

void Input::BeginFrame() {
    pointer_.pressed = false;
    pointer_.released = false;
    // Has to be taken before lastPosition_ catches up on the next line.
    pointer_.delta = pointer_.position - lastPosition_;
    lastPosition_ = pointer_.position;
    keysDown_ = 0;
}

void Input::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::PointerDown:
            if (primaryTouch_ >= 0 && !multiTouch_) {
                return;  // a second finger while multi-touch is off is not seen at all
            }
            ++touchCount_;
            if (primaryTouch_ < 0) {
                primaryTouch_ = e.touchId;
                pointer_.held = true;
                pointer_.pressed = true;
                pointer_.position = e.position;
                // Moving the baseline along keeps the jump to a new touch point out of the next
                // delta.
                lastPosition_ = e.position;
            }
            break;
        case K::PointerUp:
            if (e.touchId != primaryTouch_ && !multiTouch_) {
                return;
            }
            touchCount_ = std::max(0, touchCount_ - 1);
            if (e.touchId == primaryTouch_) {
                primaryTouch_ = -1;
                pointer_.held = false;
                pointer_.released = true;
                pointer_.position = e.position;
            }
            break;
        case K::PointerMove:
            // With no primary touch the pointer still follows moves, as a hovering mouse needs.
            if (primaryTouch_ < 0 || e.touchId == primaryTouch_) {
                pointer_.position = e.position;
            }
            break;
        case K::KeyDown:
            keysHeld_ |= Bit(e.key);
            keysDown_ |= Bit(e.key);
            break;
        case K::KeyUp:
            keysHeld_ &= ~Bit(e.key);
            break;
    }
}

// The multi-touch and gyroscope switches are left as they are.
void Input::Reset() {
    pointer_ = {};
    lastPosition_ = {};
    touchCount_ = 0;
    primaryTouch_ = -1;
    keysHeld_ = keysDown_ = 0;
    gyroRate_ = {};
    frameEvents_.clear();
}

}  // namespace engine
