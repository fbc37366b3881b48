/*
 * Puts the ads switch between the game and the hooks an ad adapter fills. Requests to show or
 * fetch a banner, interstitial, square or promotion stop here while ads are off, whereas hiding,
 * availability checks, rewarded ads and mediation pass through in either state. Banner alone also
 * reacts to the switch itself, through handlers that Banner::Initialize adds, so that call must
 * come before the first change it should follow.
 */
#include "framework/ads/ads.h"

#include "appframe/events.h"

namespace Quoriel {

// Ad --------------------------------------------------------------------------------------------

void Ad::Enable() {
    SwitchTo(FeatureState::Enabled, Events::AdEnabled);
}

void Ad::Disable() {
    SwitchTo(FeatureState::Disabled, Events::AdDisabled);
}

// Formats ---------------------------------------------------------------------------------------

void Banner::Initialize() {
    // A second subscription would call Show or Hide twice for each switch.
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Events::AdEnabled += [] { Show(); };
    Events::AdDisabled += [] { Hide(); };
}

void Banner::Show() {
    if (!Ad::IsOff()) {
        show.Call();
    }
}

// No ad-state check here: the AdDisabled handler calls this, and a check like the one in Show
// could leave the banner up.
void Banner::Hide() {
    hide.Call();
}

bool Interstitial::Show(std::string_view tag, Action action) {
    if (Ad::IsOff()) {
        return false;
    }
    // An empty result counts as not shown, so the caller's action still runs and the game goes on.
    if (show.Call(tag, action).value_or(false)) {
        return true;
    }
    if (action) {
        action();
    }
    return false;
}

void Interstitial::Fetch(std::string_view tag) {
    if (!Ad::IsOff()) {
        fetch.Call(tag);
    }
}

bool Interstitial::IsAvailable(std::string_view tag) {
    return isAvailable.Call(tag).value_or(false);
}

void Incentivized::Show(std::string_view tag, Action action) {
    if (IsAvailable(tag)) {
        show.Call(std::string(tag), action);
    } else if (action) {
        action(false);
    }
}

void Incentivized::Fetch(std::string_view tag) {
    fetch.Call(std::string(tag));
}

bool Incentivized::IsAvailable(std::string_view tag) {
    return isAvailable.Call(std::string(tag)).value_or(false);
}

void Square::Fetch() {
    if (!Ad::IsOff()) {
        fetch.Call();
    }
}

void Square::Show(float x, float y) {
    if (!Ad::IsOff()) {
        show.Call(x, y);
    }
}

void Square::Hide() {
    hide.Call();
}

bool Square::IsAvailable() {
    return isAvailable.Call().value_or(false);
}

void Promotion::Fetch() {
    if (!Ad::IsOff()) {
        fetch.Call();
    }
}

void Promotion::Show() {
    if (!Ad::IsOff()) {
        show.Call();
    }
}

void Promotion::Hide() {
    hide.Call();
}

void Mediation::Show() {
    show.Call();
}

}  // namespace Quoriel
