/*
 * Draws each switch from its facade's current state and sends presses back to that facade, keeping
 * no copy of on or off in the panel. A static table ties a row to its button name and its facade's
 * functions, and the same index picks the row's widgets. The widgets are looked up once at
 * creation and held weakly. A press goes through ToggleRow, which changes the facade and then
 * redraws all the rows through Refresh.
 */
#include "game/flow/settings_panel.h"

#include <string_view>

#include "appframe/base_ui_state_machine.h"
#include "framework/audio/sound.h"
#include "framework/device/device.h"

namespace Quoriel::Application::Panels {

namespace {

struct Feature {
    std::string_view name;  // of the row's button
    FeatureState (*state)();
    FeatureState (*toggle)();
    bool (*available)();
};

// In the order of Settings::Row.
const Feature features[Settings::rowCount] = {
    {"sound", &Sound::GetState, &Sound::ToggleState, [] { return true; }},
    {"music", &Music::GetState, &Music::ToggleState, &Music::IsAvailable},
    {"vibration", &Vibration::GetState, &Vibration::ToggleState, &Vibration::IsAvailable},
};

// The enum value is the table index, so Row::Vibration (2) reads the third entry. A new row has to
// extend the enum, rowCount and the table together.
const Feature& FeatureOf(Settings::Row row) {
    return features[static_cast<int>(row)];
}

}  // namespace

void Settings::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "onColor", onColor);
    engine::Field(v, "offColor", offColor);
}

void Settings::OnObjectCreated() {
    Panel::OnObjectCreated();
    for (int i = 0; i < rowCount; ++i) {
        Shown& shown = rows_[i];
        shown.button = Named<Quoriel::Entities::Button>(Owner(), features[i].name);
        if (Quoriel::Entities::Button* button = shown.button.Get()) {
            // Searched for under the row's own button, because the rows share the names "pill" and
            // "state". A row without its button keeps empty handles, which Refresh skips.
            shown.pill = Named<engine::Image>(button->Owner(), "pill");
            shown.state = Named<Quoriel::Entities::Text>(button->Owner(), "state");
        }
    }
    OnClick<Settings>(*this, "sound", &Settings::OnSoundPressed);
    OnClick<Settings>(*this, "music", &Settings::OnMusicPressed);
    OnClick<Settings>(*this, "vibration", &Settings::OnVibrationPressed);
    OnClick<Settings>(*this, "close", &Settings::OnClosePressed);
}

void Settings::OnStartShowing() {
    Panel::OnStartShowing();
    Refresh();
}

void Settings::OnFinishShowing() {
    Panel::OnFinishShowing();
    Refresh();
}

bool Settings::IsShownOn(Row row) const {
    const Feature& feature = FeatureOf(row);
    // A paused music is still switched on.
    return feature.available() && feature.state() != FeatureState::Disabled;
}

void Settings::ToggleRow(Row row) {
    const Feature& feature = FeatureOf(row);
    if (!feature.available()) {
        return;  // the facade would store a choice the device cannot honour
    }
    feature.toggle();
    Refresh();
}

void Settings::Refresh() {
    for (int i = 0; i < rowCount; ++i) {
        const auto row = static_cast<Row>(i);
        const bool available = features[i].available();
        const bool on = IsShownOn(row);
        Shown& shown = rows_[i];
        if (Quoriel::Entities::Button* button = shown.button.Get()) {
            button->interactable = available;
        }
        if (engine::Image* pill = shown.pill.Get()) {
            engine::Color color = on ? onColor : offColor;
            // Fades the row through alpha, keeping its hue: with the default colours an
            // unavailable row goes from 1.0 to 0.4.
            color.a *= available ? 1.0f : 0.4f;
            pill->SetColor(color);
        }
        if (Quoriel::Entities::Text* state = shown.state.Get()) {
            // Availability is tested first, because IsShownOn is false for a missing feature too
            // and the row would otherwise read "OFF".
            state->SetValue(!available ? "N/A" : on ? "ON" : "OFF");
        }
    }
}

void Settings::OnClosePressed() {
    BaseUIStateMachine::GetInstance().CloseCurrentPopup();
}

void SettingsButton::OnObjectCreated() {
    Node::OnObjectCreated();
    if (auto* button = GetComponent<Quoriel::Entities::Button>()) {
        button->CallOnClick(*this, &SettingsButton::OnPressed);
    }
}

void SettingsButton::OnPressed() {
    OpenSettings();
}

void OpenSettings() {
    BaseUIStateMachine& ui = BaseUIStateMachine::GetInstance();
    if (!ui.IsPopupOnTop<Popups::Settings>()) {  // else already showing
        ui.ShowPopup<Popups::Settings>();
    }
}

}  // namespace Quoriel::Application::Panels
