/*
 * Routes pointer events through one slot per pointer and calls handler interfaces on the scene
 * objects they concern. AfterInput passes pointer events to Route, which raycasts and then updates
 * the press, the selection and the hover chain. Handlers may destroy objects or call back into the
 * router, so ids rather than raw pointers are carried across their calls, and the hover chain and
 * selection are stored before their handlers run. A count of events in progress holds press
 * hand-overs back until the outermost event is done.
 */
#include "engine/ui/pointer_router.h"

#include <algorithm>

#include "engine/core/guard.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"

namespace engine {

namespace {

// Chain must stay the same type as Slot::hovered, because UpdateHover copies one to the other.
constexpr size_t kMaxDepth = PointerRouter::kMaxDepth;
using Chain = std::array<ObjectId, kMaxDepth>;

// Disabled components do not count, so FindHandler passes over an object whose only handler is
// disabled and goes on to its parent. The dynamic_cast crosses from Component to an interface that
// is not derived from it.
template <class I>
bool HasHandler(const SceneObject& object) {
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (c != nullptr && c->IsActiveAndEnabled() && dynamic_cast<I*>(c) != nullptr) {
            return true;
        }
    }
    return false;
}

// Nearest object on or above `from` with an enabled handler of kind I.
template <class I>
SceneObject* FindHandler(SceneObject* from) {
    for (SceneObject* o = from; o != nullptr; o = ParentObject(*o)) {
        if (HasHandler<I>(*o)) {
            return o;
        }
    }
    return nullptr;
}

// Calls every enabled handler of kind I on the object; false when it has none. The object and
// its components may be destroyed by a handler, so both are looked up again after each call.
template <class I>
bool Execute(ObjectId objectId, PointerEventData& data, void (I::*method)(PointerEventData&),
             const char* hook) {
    bool handled = false;
    for (size_t i = 0;; ++i) {
        auto* object = dynamic_cast<SceneObject*>(Object::Resolve(objectId));
        if (object == nullptr || i >= object->ComponentCount()) {
            break;
        }
        Component* c = object->ComponentAt(i);
        auto* handler = c != nullptr && c->IsActiveAndEnabled() ? dynamic_cast<I*>(c) : nullptr;
        if (handler != nullptr) {
            handled = true;
            detail::Guard(*c, hook, [&] { (handler->*method)(data); });
        }
    }
    return handled;
}

// Returns the object that had the handlers (it may be gone by now), or a null id.
template <class I>
ObjectId ExecuteNearest(SceneObject* from, PointerEventData& data,
                        void (I::*method)(PointerEventData&), const char* hook) {
    SceneObject* target = FindHandler<I>(from);
    if (target == nullptr) {
        return {};
    }
    // The id is read before any handler runs, as the target pointer may dangle afterwards.
    const ObjectId id = target->Id();
    Execute<I>(id, data, method, hook);
    return id;
}

SceneObject* Resolve(ObjectId id) {
    return dynamic_cast<SceneObject*>(Object::Resolve(id));
}

// `object` and its ancestors, innermost first.
size_t AncestorChain(SceneObject* object, Chain& out) {
    size_t n = 0;
    // In a tree deeper than the array the outermost ancestors are left out, and so get no enter or
    // exit.
    for (SceneObject* o = object; o != nullptr && n < out.size(); o = ParentObject(*o)) {
        out[n++] = o->Id();
    }
    return n;
}

bool Holds(const Chain& chain, size_t count, ObjectId id) {
    for (size_t i = 0; i < count; ++i) {
        if (chain[i] == id) {
            return true;
        }
    }
    return false;
}

bool IsPointerEvent(const InputEvent& e) {
    using K = InputEvent::Kind;
    return e.kind == K::PointerDown || e.kind == K::PointerUp || e.kind == K::PointerMove;
}

}  // namespace

PointerRouter& PointerRouter::Instance() {
    static PointerRouter router;
    return router;
}

void PointerRouter::AfterInput() {
    const std::vector<InputEvent>& events = Input::FrameEvents();
    for (size_t i = 0; i < events.size(); ++i) {
        if (IsPointerEvent(events[i])) {
            Route(events[i]);
        }
    }
}

void PointerRouter::FocusChanged(bool focused) {
    if (!focused) {
        CancelPresses();
    }
}

// Looks through the slots for the pointer before taking a free one, since a free slot can come
// before the one already in use. Null means the pointer is unknown or, with `create`, that every
// slot is taken.
PointerRouter::Slot* PointerRouter::SlotFor(int pointerId, bool create) {
    Slot* free = nullptr;
    for (Slot& s : slots_) {
        if (s.inUse && s.data.pointerId == pointerId) {
            return &s;
        }
        if (!s.inUse && free == nullptr) {
            free = &s;
        }
    }
    if (!create || free == nullptr) {
        return nullptr;
    }
    free->inUse = true;
    free->data = PointerEventData{};
    free->data.pointerId = pointerId;
    return free;
}

const PointerEventData* PointerRouter::Pointer(int pointerId) const {
    for (const Slot& s : slots_) {
        if (s.inUse && s.data.pointerId == pointerId) {
            return &s.data;
        }
    }
    return nullptr;
}

PointerRouter::Hit PointerRouter::Raycast(glm::vec2 screen) {
    UICanvas::UpdateAllLayouts();
    const std::vector<UICanvas*>& canvases = UICanvas::RootCanvases();
    // Both lists are walked from the back, where the topmost entries are. The test runs before the
    // decrement, so three canvases are visited as 2, 1, 0 and an empty list is not entered.
    for (size_t c = canvases.size(); c-- > 0;) {
        const std::vector<Graphic*>& graphics = canvases[c]->Graphics();
        for (size_t g = graphics.size(); g-- > 0;) {
            if (graphics[g]->Raycast(screen)) {
                return {graphics[g], graphics[g]->GroupInteractable()};
            }
        }
    }
    return {};
}

void PointerRouter::Route(const InputEvent& event) {
    // AfterInput has already filtered its events, but Route is public and may be given other
    // kinds.
    if (!IsPointerEvent(event)) {
        return;
    }
    // With multi-touch off only the first finger down counts until it lifts, as for Input.
    if (!Input::MultiTouchEnabled() && primaryPointer_ >= 0 && event.touchId != primaryPointer_) {
        return;
    }
    // A handler may call Route again, so this is a depth and not a flag: only the outermost call
    // brings it back to 0 and runs a pending hand-over.
    ++routing_;
    RouteOne(event);
    if (--routing_ == 0 && handOverPending_) {
        DoHandOver();
    }
}

void PointerRouter::RouteOne(const InputEvent& event) {
    using K = InputEvent::Kind;
    // Asked before the slot is created, because a new slot's position is (0, 0) and would give a
    // false jump. A move from (100, 50) to (130, 50) gives a delta of (30, 0), while a pointer's
    // first event gives zero.
    const bool known = SlotFor(event.touchId, false) != nullptr;
    Slot* slot = SlotFor(event.touchId, true);
    if (slot == nullptr) {
        return;  // more fingers than slots: the extra ones are not seen
    }
    PointerEventData& d = slot->data;
    // Movement counts from this pointer's previous event; a new press starts afresh.
    d.delta = known && !(event.kind == K::PointerDown && !d.pressed) ? event.position - d.position
                                                                     : glm::vec2(0.0f);
    d.position = event.position;

    // A hit that is not interactable becomes a null target, so it hides what lies below it yet is
    // treated like empty space: hover ends and a press there finds no handler.
    const Hit hit = Raycast(event.position);
    SceneObject* target =
        hit.graphic != nullptr && hit.interactable ? &hit.graphic->Owner() : nullptr;
    d.hit = target;

    switch (event.kind) {
        case K::PointerDown:
            if (!Input::MultiTouchEnabled()) {
                primaryPointer_ = event.touchId;
            }
            Down(*slot, target);
            break;
        case K::PointerUp:
            if (event.touchId == primaryPointer_) {
                primaryPointer_ = -1;
            }
            Up(*slot, target);
            break;
        default:
            UpdateHover(*slot, target);
            break;
    }
    // A slot is needed only while its pointer is down or inside something. Freeing it here makes
    // room for another finger, and a later event from the same pointer starts from fresh data.
    if (!d.pressed && slot->hoveredCount == 0) {
        Release(*slot);
    }
}

// The order is hover, selection, then down. When nothing on or above the hit handles selection,
// SetSelected receives null and the current selection is cleared.
void PointerRouter::Down(Slot& slot, SceneObject* hit) {
    PointerEventData& d = slot.data;
    if (d.pressed) {
        // A second down without an up (a lost event): the first press ends quietly.
        d.pressed = false;
        d.pointerPress.Reset();
    }
    const ObjectId hitId = hit != nullptr ? hit->Id() : ObjectId{};
    // Runs before `pressed` is set, so enter and exit handlers see the pointer as not yet down.
    UpdateHover(slot, hit);
    d.pressed = true;
    d.eligibleForClick = true;
    d.pressPosition = d.position;
    d.rawPointerPress = Weak<SceneObject>::FromId(hitId);

    // Every handler may destroy what the pointer is on, so the hit is looked up again each time.
    SetSelected(FindHandler<ISelectHandler>(Resolve(hitId)));
    ObjectId pressed = ExecuteNearest<IPointerDownHandler>(
        Resolve(hitId), d, &IPointerDownHandler::OnPointerDown, "OnPointerDown");
    // Without a down handler, the nearest click handler is recorded as the pressed object. Up
    // compares its click target with that id, so an object that handles only clicks could not be
    // clicked otherwise.
    if (pressed.IsNull()) {
        if (SceneObject* clickTarget = FindHandler<IPointerClickHandler>(Resolve(hitId))) {
            pressed = clickTarget->Id();
        }
    }
    d.pointerPress = Weak<SceneObject>::FromId(pressed);
}

void PointerRouter::Up(Slot& slot, SceneObject* hit) {
    PointerEventData& d = slot.data;
    const ObjectId hitId = hit != nullptr ? hit->Id() : ObjectId{};
    if (d.pressed) {
        const ObjectId pressId = d.pointerPress.Id();
        // Cleared before the up is sent, so a cancel or hand-over requested by a handler no longer
        // finds this press.
        d.pressed = false;
        if (!pressId.IsNull()) {
            Execute<IPointerUpHandler>(pressId, d, &IPointerUpHandler::OnPointerUp, "OnPointerUp");
        }
        // Searched only after the up handlers have run, as they may have destroyed or disabled the
        // target. Sliding from one button to another gives a different id here, so neither is
        // clicked.
        SceneObject* clickTarget = FindHandler<IPointerClickHandler>(Resolve(hitId));
        if (d.eligibleForClick && clickTarget != nullptr && clickTarget->Id() == pressId) {
            Execute<IPointerClickHandler>(pressId, d, &IPointerClickHandler::OnPointerClick,
                                          "OnPointerClick");
        }
        d.eligibleForClick = false;
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
    }
    // A null target empties the hover chain, which sends the exits and lets RouteOne free the
    // slot.
    UpdateHover(slot, exitOnRelease_ ? nullptr : Resolve(hitId));
}

void PointerRouter::UpdateHover(Slot& slot, SceneObject* target) {
    PointerEventData& d = slot.data;
    Chain now;
    const size_t nowCount = AncestorChain(target, now);
    if (nowCount == slot.hoveredCount &&
        std::equal(now.begin(), now.begin() + nowCount, slot.hovered.begin())) {
        return;
    }
    // Leave what the pointer is no longer inside, then enter what it newly is, innermost first
    // both times. An object destroyed meanwhile is simply not called.
    const Chain before = slot.hovered;
    const size_t beforeCount = slot.hoveredCount;
    // The new chain is stored before any handler is called, so an event routed from inside one
    // compares against the current state and does not repeat these exits.
    slot.hovered = now;
    slot.hoveredCount = nowCount;
    d.pointerEnter = target;
    // Only the difference between the chains is notified. Going from {icon, button, panel} to
    // {label, button, panel} sends an exit to the icon and an enter to the label, and nothing to
    // the shared ancestors.
    for (size_t i = 0; i < beforeCount; ++i) {
        if (!Holds(now, nowCount, before[i])) {
            Execute<IPointerExitHandler>(before[i], d, &IPointerExitHandler::OnPointerExit,
                                         "OnPointerExit");
        }
    }
    for (size_t i = 0; i < nowCount; ++i) {
        if (!Holds(before, beforeCount, now[i])) {
            Execute<IPointerEnterHandler>(now[i], d, &IPointerEnterHandler::OnPointerEnter,
                                          "OnPointerEnter");
        }
    }
}

void PointerRouter::SetSelected(SceneObject* object) {
    SceneObject* old = selected_.Get();
    if (old == object) {
        return;
    }
    PointerEventData data;
    const ObjectId newId = object != nullptr ? object->Id() : ObjectId{};
    // Set before the handlers run, so Selected() already gives the new object during OnDeselect.
    selected_ = object;
    if (old != nullptr) {
        Execute<IDeselectHandler>(old->Id(), data, &IDeselectHandler::OnDeselect, "OnDeselect");
    }
    // If a deselect handler moved the selection elsewhere, the ids differ and this object gets no
    // select.
    if (!newId.IsNull() && selected_.Id() == newId) {
        Execute<ISelectHandler>(newId, data, &ISelectHandler::OnSelect, "OnSelect");
    }
}

void PointerRouter::CancelPresses() {
    for (Slot& s : slots_) {
        PointerEventData& d = s.data;
        if (!s.inUse || !d.pressed) {
            continue;
        }
        // The id is copied first because the press is wiped before the handler runs. The cancel
        // goes to the nearest cancel handler on or above the pressed object, which may be an
        // ancestor of it.
        const ObjectId pressId = d.pointerPress.Id();
        d.pressed = false;
        d.eligibleForClick = false;
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
        ExecuteNearest<IPointerCancelHandler>(
            Resolve(pressId), d, &IPointerCancelHandler::OnPointerCancel, "OnPointerCancel");
    }
    // With multi-touch off, this lets the next finger down count even if the old one's up never
    // arrives.
    primaryPointer_ = -1;
}

void PointerRouter::HandOverPresses() {
    handOverPending_ = true;
    if (routing_ == 0) {
        DoHandOver();
    }
}

void PointerRouter::DoHandOver() {
    handOverPending_ = false;
    for (Slot& s : slots_) {
        PointerEventData& d = s.data;
        if (!s.inUse || !d.pressed) {
            continue;
        }
        const Hit hit = Raycast(d.position);
        SceneObject* target =
            hit.graphic != nullptr && hit.interactable ? &hit.graphic->Owner() : nullptr;
        // Only a down handler can take a press over. One that handles just clicks does not, and
        // the press stays with its holder.
        SceneObject* taker = FindHandler<IPointerDownHandler>(target);
        const ObjectId pressId = d.pointerPress.Id();
        if (taker == nullptr || taker->Id() == pressId) {
            continue;  // nobody else wants it: the press stays where it is
        }
        const ObjectId targetId = target->Id();
        d.pressed = false;
        d.eligibleForClick = false;
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
        // Raising the depth makes a HandOverPresses call from the handlers below only set the
        // pending flag instead of starting this loop again.
        ++routing_;
        if (!pressId.IsNull()) {
            ExecuteNearest<IPointerCancelHandler>(
                Resolve(pressId), d, &IPointerCancelHandler::OnPointerCancel, "OnPointerCancel");
        }
        // The cancel may have changed the UI again: the down goes to what is there if it is
        // still there.
        d.hit = Resolve(targetId);
        // The press was cleared above, so this runs as a normal first down, including hover and
        // selection changes, though the pointer has not moved.
        Down(s, Resolve(targetId));
        --routing_;
    }
    // A hand-over asked for by a handler of this one is this one.
    handOverPending_ = false;
}

// Sends no exits. The old hover ids stay in the array but are ignored once the count is 0.
void PointerRouter::Release(Slot& slot) {
    slot.inUse = false;
    slot.data = PointerEventData{};
    slot.hoveredCount = 0;
}

// The routing depth is left alone, since a Route call still in progress will decrement it on its
// way out.
void PointerRouter::Reset() {
    for (Slot& s : slots_) {
        Release(s);
    }
    selected_.Reset();
    primaryPointer_ = -1;
    handOverPending_ = false;
}

}  // namespace engine
