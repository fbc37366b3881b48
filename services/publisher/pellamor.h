#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

namespace engine {
class Image;
class UIText;
}  // namespace engine

// A stand-in for the publisher's SDK, with the calls the game makes. It keeps the SDK's part
// playable on desktop: each call is written as one JSON line to "pellamor.calls.jsonl" in the
// data directory (capped, see callsFileLimit), and its ad formats (used only when its ad adapter is
// switched on) show as a full-screen panel with a label, a countdown and a close button.
namespace Pellamor {

using EventProperties = std::map<std::string, std::string>;

class Sdk {
public:
    static constexpr std::string_view callsFileName = "pellamor.calls.jsonl";

    static void Initialize();  // the bootstrap object's start
    static bool IsInitialized() { return initialized_; }
    static void GameStarted(const std::string& level);
    static void GameFinished(bool levelComplete, float score, const std::string& level,
                             const EventProperties* properties);

    // Interstitial and rewarded ads as a panel over the game; `onClosed` / `onResult` run when it
    // closes. A rewarded ad rewards when watched to the end of its countdown.
    static void ShowInterstitial(const std::string& placement, std::function<void()> onClosed);
    static void ShowRewarded(const std::string& placement, std::function<void(bool)> onResult);
    static bool IsAdShowing();

    // Fills the framework's interstitial and rewarded slots with this SDK's formats.
    static void EnableAdAdapter();

    // Seconds before an ad can be closed; with `autoClose` (runs without a window) it closes
    // itself a second after its close button shows, since nobody can press it.
    static inline float countdownSeconds = 3.0f;
    static inline bool autoClose = false;

    // Bytes the call log may reach; past them it moves to "<name>.old" (replacing the one
    // before) and starts again, so the two stay within twice this however long the game runs.
    static inline size_t callsFileLimit = 256 * 1024;

    static std::string CallsFilePath();
    // Appends one line to the call log; a failed write is logged (once), never raised.
    static void Write(const std::string& jsonLine);
    static void ResetForTests();

private:
    static inline bool initialized_ = false;
};

// The SDK's bootstrap object: the component of the template "Prefabs/Pellamor".
class Bootstrap final : public engine::Component {
    FLOSS_OBJECT(Bootstrap, engine::Component, "Pellamor.Bootstrap")

public:
    void OnObjectCreated() override { Sdk::Initialize(); }
};

// The full-screen ad: counts down, then shows its close button.
class AdPanel final : public engine::Component {
    FLOSS_OBJECT(AdPanel, engine::Component, "Pellamor.AdPanel")

public:
    void Start(float seconds, bool rewarded, std::function<void(bool)> onClosed,
               engine::UIText& countdown, engine::Image& closeButton);
    void OnFrame() override;
    void Close();
    float Remaining() const { return remaining_; }

private:
    float remaining_ = 0.0f;
    float shownFor_ = 0.0f;  // seconds the close button has been shown
    bool rewarded_ = false;
    std::function<void(bool)> onClosed_;
    engine::Weak<engine::UIText> countdown_{};
    engine::Weak<engine::Image> closeButton_{};
};

// The close button's press.
class CloseButton final : public engine::Component, public engine::IPointerClickHandler {
    FLOSS_OBJECT(CloseButton, engine::Component, "Pellamor.CloseButton")

public:
    void OnPointerClick(engine::PointerEventData& data) override;
};

void RegisterTypes();

}  // namespace Pellamor
