#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "appframe/connection.h"
#include "appframe/panel.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "entities/button.h"
#include "entities/text.h"
#include "services/facades.h"

namespace Quoriel::Application::Panels {

// Calls `action` on the panel when a button named `name` below it is clicked.
template <class P>
void OnClick(P& panel, std::string_view name, void (P::*action)()) {
    std::vector<Quoriel::Entities::Button*> buttons;
    panel.Owner().GetComponentsInChildren(buttons, true);
    for (Quoriel::Entities::Button* button : buttons) {
        if (button->GetName() == name) {
            button->CallOnClick(panel, action);
        }
    }
}

// The first component T on or below `root`, inactive ones included, whose object is named `name`.
template <class T>
T* Named(engine::SceneObject& root, std::string_view name) {
    std::vector<T*> found;
    root.GetComponentsInChildren(found, true);
    for (T* component : found) {
        if (component->Owner().Name() == name) {
            return component;
        }
    }
    return nullptr;
}

// The game's panel base: fades its group alpha in over the show phase and out over the hide
// phase when its object has a canvas group. While it hides, the group lets the pointer through
// to what is under it: a press then is meant for what comes next, not for a panel on its way
// out (whose locked buttons would swallow it).
class Panel : public Quoriel::Panels::Panel {
    FLOSS_OBJECT(Panel, Quoriel::Panels::Panel, "Quoriel.Application.Panels.Panel")

public:
    engine::Weak<engine::CanvasGroup> canvasGroup;

    void OnObjectCreated() override;
    virtual bool IsFadeAnimationAvailable() const { return static_cast<bool>(canvasGroup); }
    void OnStartShowing() override;
    void OnStartHiding() override;

protected:
    // Applies a tweened value as the group alpha while the panel exists.
    std::function<void(float)> FadeSetter();

private:
    bool blocksRaycasts_ = true;  // the group's own setting, given back on showing
};

// The currency balance.
class Currency : public Panel {
    FLOSS_OBJECT(Currency, Panel, "Quoriel.Application.Panels.Currency")

public:
    engine::Weak<Quoriel::Entities::Text> currencyText;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnDestroyed() override;
    void OnStartShowing() override;
    virtual void OnCurrencyChanged();
    void VisitFields(engine::FieldVisitor& v) override;

private:
    Connection currencyChanged_;
};

// The lose banner: the image shrinks onto the screen while it appears, then the label fades in.
class FinishLose : public Panel {
    FLOSS_OBJECT(FinishLose, Panel, "Quoriel.Application.Panels.FinishLose")

public:
    engine::Weak<Quoriel::Entities::Node> image;
    engine::Weak<Quoriel::Entities::Node> label;
    float imageShowTime = 1.0f;
    float labelShowTime = 0.5f;
    float labelDelay = 0.1f;
    float scaleMax = 2.5f;

    bool IsShowAvailable() const override;
    void OnStartShowing() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The win banner.
class FinishWin : public Panel {
    FLOSS_OBJECT(FinishWin, Panel, "Quoriel.Application.Panels.FinishWin")

public:
    bool IsShowAvailable() const override;
};

// The level numbers and a bar that follows the player's progress along the track.
class GameProgress : public Panel {
    FLOSS_OBJECT(GameProgress, Panel, "Quoriel.Application.Panels.GameProgress")

public:
    engine::Weak<Quoriel::Entities::Text> levelNumber;
    engine::Weak<Quoriel::Entities::Text> nextLevelNumber;
    engine::Weak<engine::Image> progressForeground;
    float lerpFactor = 0.05f;

    int GetLevelIndex() const;
    using Panel::SetProgress;  // the entity's own progress stays reachable beside the bar's
    // Moves the bar from where it is towards `progress` by the fraction `lerp`.
    void SetProgress(float progress, float lerp);
    void OnStartShowing() override;
    void OnLateFrame() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// Panels for developers, shown only in developer mode.
class PanelDebug : public Panel {
    FLOSS_OBJECT(PanelDebug, Panel, "Quoriel.Application.Panels.PanelDebug")

public:
    void Subscribe() override;
    void Unsubscribe() override;
    void OnDestroyed() override;
    virtual void OnDevelopDisabled() { Hide(); }
    bool IsShowAvailable() const override;

protected:
    PanelDebug() = default;

private:
    Connection developDisabled_;
};

// Buttons that end the level as won ("win") or lost ("lose").
class GameDebugButtons : public PanelDebug {
    FLOSS_OBJECT(GameDebugButtons, PanelDebug, "Quoriel.Application.Panels.GameDebugButtons")

public:
    void OnObjectCreated() override;
    virtual void OnPressedButtonWin();
    virtual void OnPressedButtonLose();
};

// What the remote parameters said, for developers.
class Remote : public Panel {
    FLOSS_OBJECT(Remote, Panel, "Quoriel.Application.Panels.Remote")

public:
    static constexpr const char* alertTitle = "Remote Parameters";

    engine::Weak<Quoriel::Entities::Text> textReceivedFailed;
    engine::Weak<Quoriel::Entities::Text> textReceivedSucceed;
    engine::Weak<Quoriel::Entities::Text> textVersion;
    std::string version;
    bool isRemoteParametersReceived = false;
    std::string cachedRemoteParameters;

    void OnObjectCreated() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnDestroyed() override;
    virtual void OnRemoteParametersReceived(const std::string& parameters);
    virtual void OnInfoButtonPressed();
    bool IsDisposeOnStartNeeded() const override;
    // The fields remote parameters may overwrite, by member name.
    void VisitRemoteFields(engine::FieldVisitor& v);
    void VisitFields(engine::FieldVisitor& v) override;

    // The alert the info button opens; the services facade shows it natively.
    static inline void (*showAlert)(const std::string& title,
                                    const std::string& message) = &Alert::Show;

private:
    Connection remoteParameters_;
};

// The tap to start: a press on its button starts the level, and a finger that stays down goes
// on as a hold of the touch control under it.
class TapToStart : public Panel {
    FLOSS_OBJECT(TapToStart, Panel, "Quoriel.Application.Panels.TapToStart")

public:
    void OnObjectCreated() override;
    virtual void OnButtonPressed();
};

}  // namespace Quoriel::Application::Panels
