#pragma once

#include "appframe/presentation.h"
#include "engine/ui/image.h"
#include "entities/text.h"
#include "framework/switchable.h"
#include "game/flow/panels.h"
#include "game/flow/screens.h"

namespace Quoriel::Application::Popups {

// The popup state the settings panel shows with, over the menu or over the pause panel.
class Settings : public Popup {
    FLOSS_OBJECT(Settings, Popup, "Quoriel.Application.Popups.Settings")
};

}  // namespace Quoriel::Application::Popups

namespace Quoriel::Application::Panels {

// The sound, music and vibration switches. Each row's button toggles its facade, which stores
// the choice under its own key; the rows show the facades' states whenever the panel shows, so
// a restart shows what was chosen. A feature the device lacks is shown off and cannot be
// switched on. Its close button goes back to what was under it.
class Settings : public Panel {
    FLOSS_OBJECT(Settings, Panel, "Quoriel.Application.Panels.Settings")

public:
    // The row buttons are named after these; each row has a "pill" image and a "state" text.
    enum class Row { Sound, Music, Vibration };
    static constexpr int rowCount = 3;

    engine::Color onColor{0.90f, 0.35f, 0.60f, 1.0f};
    engine::Color offColor{0.62f, 0.60f, 0.66f, 1.0f};

    void OnObjectCreated() override;
    void OnStartShowing() override;
    // The show unlocks every button; a row the device cannot honour stays locked.
    void OnFinishShowing() override;
    void VisitFields(engine::FieldVisitor& v) override;

    virtual void OnSoundPressed() { ToggleRow(Row::Sound); }
    virtual void OnMusicPressed() { ToggleRow(Row::Music); }
    virtual void OnVibrationPressed() { ToggleRow(Row::Vibration); }
    virtual void OnClosePressed();

    // Whether the row shows its feature on, as the facade has it now.
    bool IsShownOn(Row row) const;
    // Shows every row as its facade has it.
    void Refresh();

private:
    struct Shown {
        engine::Weak<Quoriel::Entities::Button> button;
        engine::Weak<engine::Image> pill;
        engine::Weak<Quoriel::Entities::Text> state;
    };
    void ToggleRow(Row row);
    Shown rows_[rowCount];
};

// The gear: a click opens the settings over the screen it is on.
class SettingsButton : public Quoriel::Entities::Node {
    FLOSS_OBJECT(SettingsButton, Quoriel::Entities::Node,
                 "Quoriel.Application.Panels.SettingsButton")

public:
    void OnObjectCreated() override;
    virtual void OnPressed();
};

// Opens the settings popup over whatever is showing.
void OpenSettings();

}  // namespace Quoriel::Application::Panels
