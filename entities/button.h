#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/fields.h"
#include "engine/ui/pointer_events.h"
#include "entities/node.h"

namespace engine {
class AudioClip;
class Graphic;
class Sprite;
}  // namespace engine

namespace Quoriel::Entities {

// Callbacks bound to a button event (by code, or by whoever builds the button).
class ButtonEvent {
public:
    void AddListener(std::function<void()> listener) { Writable().push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.reset(); }
    // Runs the listeners there were when it started: a listener may add or remove listeners,
    // which copies the list and leaves the one running as it was. A click allocates nothing, a
    // click inside a click included.
    void Invoke() const {
        if (!listeners_) {
            return;
        }
        const std::shared_ptr<const List> running = listeners_;
        for (const std::function<void()>& listener : *running) {
            listener();
        }
    }
    size_t Count() const { return listeners_ ? listeners_->size() : 0; }

private:
    using List = std::vector<std::function<void()>>;
    // The list to change: a copy while a run holds the current one.
    List& Writable() {
        if (!listeners_) {
            listeners_ = std::make_shared<List>();
        } else if (listeners_.use_count() > 1) {
            listeners_ = std::make_shared<List>(*listeners_);
        }
        return *listeners_;
    }
    std::shared_ptr<List> listeners_;
};

// Sprites shown on each pointer event; none means no change.
struct ButtonSprites {
    engine::Sprite* onPointerEnter = nullptr;
    engine::Sprite* onPointerExit = nullptr;
    engine::Sprite* onPointerDown = nullptr;
    engine::Sprite* onPointerUp = nullptr;
    engine::Sprite* onPointerClick = nullptr;
    engine::Sprite* onSelect = nullptr;
    engine::Sprite* onDisabled = nullptr;
    engine::Sprite* onEnabled = nullptr;
    void VisitFields(engine::FieldVisitor& v);
};

// A uniform scale animation: to `scale` over `time` seconds; a scale of 0 means none.
struct ButtonScaleParameter {
    float scale = 0.0f;
    float time = 0.0f;
    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "scale", scale);
        engine::Field(v, "time", time);
    }
};

struct ButtonScale {
    ButtonScaleParameter onPointerEnter, onPointerExit, onPointerDown, onPointerUp, onPointerClick,
        onSelect;
    void VisitFields(engine::FieldVisitor& v);
};

// A UI button: pointer events on its graphic become press states, colour cross-fades, sprite
// swaps, scale animations, content offsets, callbacks and the bus events ButtonDown, ButtonUp and
// ButtonClicked.
class Button : public Node,
               public engine::IPointerDownHandler,
               public engine::IPointerUpHandler,
               public engine::IPointerClickHandler,
               public engine::IPointerEnterHandler,
               public engine::IPointerExitHandler,
               public engine::ISelectHandler,
               public engine::IPointerCancelHandler {
    FLOSS_OBJECT(Button, Node, "Quoriel.Entities.Button")

public:
    static constexpr std::string_view buttonScaleAnimationTweenName = "button.animation";

    // Pointer-event forms, called by the engine's pointer routing.
    void OnPointerClick(engine::PointerEventData& data) override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    void OnSelect(engine::PointerEventData& data) override;
    // The press ended without an up (the application lost the focus, another element took the
    // pointer): no up will come, so the release path runs here instead, once, and the button
    // is back at rest.
    void OnPointerCancel(engine::PointerEventData& data) override;

    // Plain forms.
    virtual void OnPointerEnter();
    virtual void OnPointerExit();
    virtual void OnPointerDown();
    virtual void OnPointerUp();
    virtual void OnPointerClick();
    virtual void OnPointerMove();
    virtual void OnSelect() {}

    virtual void OnPointerEnterSprites() { ShowSprite(buttonSprites.onPointerEnter); }
    virtual void OnPointerExitSprites() { ShowSprite(buttonSprites.onPointerExit); }
    virtual void OnPointerDownSprites() { ShowSprite(buttonSprites.onPointerDown); }
    virtual void OnPointerUpSprites() { ShowSprite(buttonSprites.onPointerUp); }
    virtual void OnPointerClickSprites() { ShowSprite(buttonSprites.onPointerClick); }
    virtual void OnSelectSprites() { ShowSprite(buttonSprites.onSelect); }
    virtual void OnPointerEnterScale() { Animate(buttonScale.onPointerEnter); }
    virtual void OnPointerExitScale() { Animate(buttonScale.onPointerExit); }
    virtual void OnPointerDownScale() { Animate(buttonScale.onPointerDown); }
    virtual void OnPointerUpScale() { Animate(buttonScale.onPointerUp); }
    virtual void OnPointerClickScale() { Animate(buttonScale.onPointerClick); }
    virtual void OnSelectScale() { Animate(buttonScale.onSelect); }

    virtual void OnInteractionsEnable() { ShowSprite(buttonSprites.onEnabled); }
    virtual void OnInteractionsDisable() { ShowSprite(buttonSprites.onDisabled); }
    virtual void EnableInteractions();
    virtual void DisableInteractions();
    virtual void SetInteractions(bool on);
    virtual bool IsInteractable() const { return interactable; }
    bool IsActive() const { return active; }
    bool IsPressed() const { return isPressed; }

    void OnFrame() override;
    // Losing the focus while pressed releases the press (callbacks, content, ButtonUp) and puts
    // the button back to rest at once.
    void OnFocusChanged(bool focused) override;
    void VisitFields(engine::FieldVisitor& v) override;

    bool disableStaticHandlers = false;
    bool useCustomSounds = false;
    engine::AudioClip* pointerDownSound = nullptr;
    engine::AudioClip* pointerUpSound = nullptr;
    engine::AudioClip* pointerClickSound = nullptr;
    bool interactable = true;
    ButtonSprites buttonSprites;
    ButtonScale buttonScale;
    engine::Weak<engine::Graphic> targetGraphic;
    engine::Color normalColor = engine::Color::White();
    engine::Color pressedColor = engine::Color::White();
    float fadeDuration = 0.1f;
    ButtonEvent pointerClick, pointerUp, pointerDown, pointerMove;

    // Calls `action` on `target` at every click for as long as `target` exists: the listener
    // holds it weakly, so a click after it is gone does nothing.
    template <class T>
    void CallOnClick(T& target, void (T::*action)()) {
        engine::Weak<T> self(&target);
        pointerClick.AddListener([self, action] {
            if (T* alive = self.Get()) {
                (alive->*action)();
            }
        });
    }
    bool isDependentContent = true;
    glm::vec3 contentOffset{0.0f};

protected:
    bool active = false;
    bool isPressed = false;
    bool isContentMoved = false;

private:
    // What a pointer-up does to an interactable button.
    void Release();
    // Normal colour and scale at once, the press animations stopped, not pressed.
    void BackToRest();
    void ShowSprite(engine::Sprite* sprite);
    void Animate(const ButtonScaleParameter& p);
    void CrossFade(const engine::Color& to);
    void MoveContent(const glm::vec3& offset);
    engine::Tween colorTween_;
};

}  // namespace Quoriel::Entities
