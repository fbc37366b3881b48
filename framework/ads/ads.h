#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "entities/hook.h"
#include "framework/switchable.h"

namespace Quoriel {

// The ads-on/ads-off switch, stored under "states.ad". Off turns every ad format off except
// the rewarded one.
class Ad : public Switchable<Ad> {
public:
    static constexpr std::string_view storageKey = "states.ad";

    static void Initialize() { InitializeOnce(); }  // reads the state on ApplicationLoaded

    static void Enable();
    static void Disable();
    static bool IsOff() { return state == FeatureState::Disabled; }
    static FeatureState ChangeState(FeatureState value) { return ChangeOnOff(value); }
    static FeatureState ToggleState() { return ChangeOnOff(Opposite()); }
    static void LoadState() { ReadState(FeatureState::Enabled); }
};

// The ad formats: each forwards to the slots an ad adapter fills; with no adapter nothing is
// shown. A tag names the placement and is passed on to the adapter (empty: none).
class Banner {
public:
    static inline Hook<void()> show{};
    static inline Hook<void()> hide{};

    static void Initialize();  // runs once: follows AdEnabled / AdDisabled
    static void Show();
    static void Hide();

private:
    static inline bool initialized_ = false;
};

class Interstitial {
public:
    using Action = std::function<void()>;
    // Shows the ad; true when shown, in which case the adapter calls `onClosed` when it closes.
    // The tag as given: asking between levels makes no string.
    static inline Hook<bool(std::string_view tag, Action onClosed)> show{};
    static inline Hook<bool(std::string_view tag)> isAvailable{};
    static inline Hook<void(std::string_view tag)> fetch{};

    // Ads off: false, `action` not called. Otherwise true when the adapter shows the ad, else
    // `action` is called at once and the answer is false.
    static bool Show(std::string_view tag, Action action);
    static bool Show(std::string_view tag) { return Show(tag, nullptr); }
    static bool Show() { return Show({}, nullptr); }
    static void Fetch(std::string_view tag = {});
    static bool IsAvailable(std::string_view tag);
};

class Incentivized {
public:
    using Action = std::function<void(bool rewarded)>;
    static inline Hook<void(const std::string& tag, Action onResult)> show{};
    static inline Hook<void(const std::string& tag)> fetch{};
    static inline Hook<bool(const std::string& tag)> isAvailable{};

    // Not affected by the ad state. Without an available ad `action(false)` is called at once.
    static void Show(std::string_view tag, Action action);
    static void Fetch(std::string_view tag = {});
    static bool IsAvailable(std::string_view tag);
};

class Square {
public:
    static inline Hook<void(float x, float y)> show{};
    static inline Hook<void()> hide{};
    static inline Hook<void()> fetch{};
    static inline Hook<bool()> isAvailable{};

    static void Fetch();
    static void Show(float x, float y);
    static void Hide();
    static bool IsAvailable();
};

class Promotion {
public:
    static inline Hook<void()> fetch{};
    static inline Hook<void()> show{};
    static inline Hook<void()> hide{};

    static void Fetch();
    static void Show();
    static void Hide();
};

class Mediation {
public:
    static inline Hook<void()> show{};
    static void Show();
};

}  // namespace Quoriel
