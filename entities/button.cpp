/*
 * Turns pointer events into a button's reactions: listeners, sprites, scale animation, colour
 * fade, shifted content and a static hook. The overloads that take event data keep the press state
 * and, for down, up and click, stop when the button is not interactable; they then call the plain
 * overloads, which do the visible work. A press may end by an up, a cancel or a loss of focus, and
 * those share Release so that listeners hear the same up. The flags for held, pressed and moved
 * content record what is still to be undone.
 */
#include "entities/button.h"

#include "engine/audio/audio_clip.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "entities/entity_hooks.h"

namespace Quoriel::Entities {

void ButtonSprites::VisitFields(engine::FieldVisitor& v) {
    engine::Field(v, "onPointerEnter", onPointerEnter);
    engine::Field(v, "onPointerExit", onPointerExit);
    engine::Field(v, "onPointerDown", onPointerDown);
    engine::Field(v, "onPointerUp", onPointerUp);
    engine::Field(v, "onPointerClick", onPointerClick);
    engine::Field(v, "onSelect", onSelect);
    engine::Field(v, "onDisabled", onDisabled);
    engine::Field(v, "onEnabled", onEnabled);
}

void ButtonScale::VisitFields(engine::FieldVisitor& v) {
    engine::Field(v, "onPointerEnter", onPointerEnter);
    engine::Field(v, "onPointerExit", onPointerExit);
    engine::Field(v, "onPointerDown", onPointerDown);
    engine::Field(v, "onPointerUp", onPointerUp);
    engine::Field(v, "onPointerClick", onPointerClick);
    engine::Field(v, "onSelect", onSelect);
}

// The base's fields are visited first. Press state such as isPressed and isContentMoved is left
// out, as it belongs to a running press and not to the button's settings.
void Button::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "disableStaticHandlers", disableStaticHandlers);
    engine::Field(v, "useCustomSounds", useCustomSounds);
    engine::Field(v, "pointerDownSound", pointerDownSound);
    engine::Field(v, "pointerUpSound", pointerUpSound);
    engine::Field(v, "pointerClickSound", pointerClickSound);
    engine::Field(v, "interactable", interactable);
    engine::Field(v, "buttonSprites", buttonSprites);
    engine::Field(v, "buttonScale", buttonScale);
    engine::Field(v, "targetGraphic", targetGraphic);
    engine::Field(v, "normalColor", normalColor);
    engine::Field(v, "pressedColor", pressedColor);
    engine::Field(v, "fadeDuration", fadeDuration);
    engine::Field(v, "isDependentContent", isDependentContent);
    engine::Field(v, "contentOffset", contentOffset);
}

// Pointer-event forms --------------------------------------------------------------------------

void Button::OnPointerDown(engine::PointerEventData&) {
    // Set before the interactable test, so a button enabled while the pointer is held begins to
    // get move callbacks from OnFrame, though isPressed stays false.
    active = true;
    if (!interactable) {
        return;
    }
    isPressed = true;
    CrossFade(pressedColor);
    OnPointerDown();
    if (!disableStaticHandlers) {
        EntityHooks::buttonEvent.Call(EntityHooks::ButtonEvent::Down);
    }
}

void Button::OnPointerUp(engine::PointerEventData&) {
    // Cleared ahead of the test so that move callbacks end even when the button was disabled
    // during the press.
    active = false;
    if (!interactable) {
        return;
    }
    Release();
}

// isPressed is cleared before the listeners run, so a cancel or focus loss raised from inside one
// finds nothing left to release.
void Button::Release() {
    isPressed = false;
    CrossFade(normalColor);
    OnPointerUp();
    if (!disableStaticHandlers) {
        EntityHooks::buttonEvent.Call(EntityHooks::ButtonEvent::Up);
    }
}

// Does not look at isPressed: whether a down and an up make a click is decided by the caller.
void Button::OnPointerClick(engine::PointerEventData&) {
    if (!interactable) {
        return;
    }
    OnPointerClick();
    if (!disableStaticHandlers) {
        EntityHooks::buttonEvent.Call(EntityHooks::ButtonEvent::Clicked);
    }
}

// Not gated by interactable, so hover reactions also run on a disabled button.
void Button::OnPointerEnter(engine::PointerEventData&) {
    OnPointerEnter();
}
void Button::OnPointerExit(engine::PointerEventData&) {
    OnPointerExit();
}
void Button::OnSelect(engine::PointerEventData&) {
    OnSelect();
}

void Button::OnPointerCancel(engine::PointerEventData&) {
    // The pointer will not come up on this button any more; without this it would stay active
    // and keep calling its move callbacks, its content would stay displaced and whoever waits
    // for the up (a held control) would wait for ever.
    active = false;
    // After a focus loss has released the press, isPressed is false and listeners do not get a
    // second up.
    if (interactable && isPressed) {
        Release();
    }
    // No up will end the press animation or the colour fade either.
    BackToRest();
}

// Plain forms ------------------------------------------------------------------------------------

void Button::OnPointerDown() {
    pointerDown.Invoke();
    OnPointerDownSprites();
    OnPointerDownScale();
    if (isDependentContent) {
        // The shift is relative: with offset (0, -4, 0) a child at y 10 goes to 6 and later back
        // to 10. contentOffset must therefore not change while the content is moved.
        MoveContent(contentOffset);
        isContentMoved = true;
    }
}

void Button::OnPointerUp() {
    pointerUp.Invoke();
    OnPointerUpSprites();
    OnPointerUpScale();
    // Exit and up both undo the shift, and the flag lets whichever comes first do it. Without it,
    // leaving the button and then releasing would move the content back twice.
    if (isDependentContent && isContentMoved) {
        MoveContent(-contentOffset);
        isContentMoved = false;
    }
}

void Button::OnPointerExit() {
    OnPointerExitSprites();
    OnPointerExitScale();
    if (isDependentContent && isContentMoved) {
        MoveContent(-contentOffset);
        isContentMoved = false;
    }
}

// Does not shift the content again when a held pointer returns; the next down does that.
void Button::OnPointerEnter() {
    OnPointerEnterSprites();
    OnPointerEnterScale();
}

void Button::OnPointerClick() {
    pointerClick.Invoke();
    OnPointerClickSprites();
    OnPointerClickScale();
}

void Button::OnPointerMove() {
    pointerMove.Invoke();
}

void Button::OnFrame() {
    Node::OnFrame();
    // Gives one move callback per frame while held, whether or not the pointer has moved.
    if (active && interactable) {
        OnPointerMove();
    }
}

// Interactions ---------------------------------------------------------------------------------

void Button::EnableInteractions() {
    // The flag changes before the hook, so code in the hook already sees the new state.
    interactable = true;
    OnInteractionsEnable();
}

void Button::DisableInteractions() {
    interactable = false;
    OnInteractionsDisable();
}

void Button::SetInteractions(bool on) {
    if (on) {
        EnableInteractions();
    } else {
        DisableInteractions();
    }
}

void Button::OnFocusChanged(bool focused) {
    Node::OnFocusChanged(focused);
    if (focused || !isPressed) {
        return;
    }
    // The focus may go before the router cancels the press: release here, the cancel then finds
    // nothing pressed.
    if (interactable) {
        // Release starts a colour fade and the up animation; BackToRest below then cuts both
        // short, so it has to come second.
        Release();
    }
    BackToRest();
}

// Jumps to the resting look without animation. The fade and the scale tween are stopped before
// their end values are written, or they would overwrite them on a later update. Rest means scale
// 1, whatever scale the object was given in its layout.
void Button::BackToRest() {
    colorTween_.Kill();
    if (engine::Graphic* graphic = targetGraphic.Get()) {
        graphic->SetColor(normalColor);
    }
    StopTween(buttonScaleAnimationTweenName, false);
    SetScale(1.0f);
    isPressed = false;
}

// Helpers --------------------------------------------------------------------------------------

void Button::ShowSprite(engine::Sprite* sprite) {
    // An unassigned sprite leaves the current one showing, so a button needs sprites just for the
    // events that change its look.
    if (sprite != nullptr) {
        SetSprite(sprite);
    }
}

void Button::Animate(const ButtonScaleParameter& p) {
    // A scale of 0 means no animation for this event, so a button cannot be shrunk to nothing this
    // way.
    if (p.scale == 0.0f) {
        return;
    }
    // Stops the previous animation by its shared name, so a quick down and up do not leave two
    // tweens driving the scale.
    StopTween(buttonScaleAnimationTweenName, false);
    Sequence({Scale(p.time, p.scale), Name(buttonScaleAnimationTweenName)});
}

void Button::CrossFade(const engine::Color& to) {
    engine::Graphic* graphic = targetGraphic.Get();
    if (graphic == nullptr) {
        return;
    }
    // Done before the instant path as well, since an older fade still running would replace the
    // colour set there.
    colorTween_.Kill();
    if (fadeDuration <= 0.0f) {
        graphic->SetColor(to);
        return;
    }
    // The tween may outlive the graphic, so its callbacks hold a weak reference: once the graphic
    // is gone the getter returns zeros and the setter does nothing.
    engine::Weak<engine::Graphic> weak(*graphic);
    // The cross-fade ignores the time scale: buttons answer while the game is paused.
    colorTween_ =
        engine::Tweens::To([weak] { return weak ? weak->GetColor().ToVec4() : glm::vec4(0.0f); },
                           [weak](glm::vec4 c) {
                               if (weak) {
                                   weak->SetColor(engine::Color(c));
                               }
                           },
                           to.ToVec4(), fadeDuration)
            .SetTarget(*graphic)
            .SetUpdate(true);
}

void Button::MoveContent(const glm::vec3& offset) {
    // Moves direct children; deeper ones follow their parents, and moving them too would shift
    // them twice.
    for (engine::Transform* child : GetTransform().Children()) {
        // A UI child is placed by its anchored position, which stands in for its local one.
        if (auto* rect = child->Object().GetComponent<engine::RectTransform>()) {
            rect->SetAnchoredPosition(rect->AnchoredPosition() + offset);
        } else {
            child->SetLocalPosition(child->LocalPosition() + offset);
        }
    }
}

}  // namespace Quoriel::Entities
