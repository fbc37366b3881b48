#include "services/publisher/pellamor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/type.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_text.h"
#include "framework/ads/ads.h"
#include "framework/managers/canvas_manager.h"

namespace Pellamor {

namespace {

constexpr const char* panelName = "pellamor.ad";
engine::Weak<AdPanel> showing;

// Zero offsets put the edges exactly on the anchors, so `min` and `max` are fractions of the
// parent: {0.3, 0.2} to {0.7, 0.28} covers 40% of its width and 8% of its height.
engine::RectTransform& Stretch(engine::SceneObject& object, glm::vec2 min, glm::vec2 max) {
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchors(min, max);
    rect.SetOffsetMin({0.0f, 0.0f});
    rect.SetOffsetMax({0.0f, 0.0f});
    return rect;
}

engine::UIText& Label(engine::SceneObject& parent, const char* name, glm::vec2 min, glm::vec2 max,
                      std::string text, int size) {
    engine::SceneObject& object =
        engine::Scene::Active().CreateObject(name, &parent.GetTransform());
    object.SetLayer(parent.Layer());
    Stretch(object, min, max);
    auto& label = object.AddComponent<engine::UIText>();
    label.SetText(std::move(text));
    label.SetFontSize(size);
    label.SetAlignment(engine::TextAnchor::MiddleCenter);
    label.SetBestFit(true);  // a long placement name shrinks rather than runs off its row
    label.SetColor(engine::Color::White());
    label.SetRaycastTarget(false);
    return label;
}

// A call's JSON line, written by hand into one buffer that keeps its capacity: the game makes
// these calls on a level's start and finish frames, which allocate nothing once warmed up. Keys
// come in sorted order, as a JSON object sorted by key would print them.
class Line {
public:
    explicit Line(std::string_view call) {
        text().clear();
        text() += "{\"call\":";
        String(call);
    }
    Line& Key(std::string_view key) {
        text() += ',';
        String(key);
        text() += ':';
        return *this;
    }
    Line& String(std::string_view value) {
        engine::AppendJsonString(text(), value);
        return *this;
    }
    Line& Bool(bool value) {
        text() += value ? "true" : "false";
        return *this;
    }
    Line& Null() {
        text() += "null";
        return *this;
    }
    // The shortest text that reads back as the same double; a whole number keeps a ".0" so it
    // reads as a float; what JSON cannot hold is null.
    Line& Number(double value) {
        if (!std::isfinite(value)) {
            return Null();
        }
        char digits[engine::kDoubleTextSize];
        const std::string_view written = engine::WriteDouble(value, digits);
        text() += written;
        if (written.find_first_of(".e") == std::string_view::npos) {
            text() += ".0";
        }
        return *this;
    }
    Line& Object(const EventProperties& properties) {
        text() += '{';
        bool first = true;
        for (const auto& [key, value] : properties) {
            if (!first) {
                text() += ',';
            }
            first = false;
            String(key);
            text() += ':';
            String(value);
        }
        text() += '}';
        return *this;
    }
    const std::string& Close() {
        text() += '}';
        return text();
    }

private:
    static std::string& text() {
        static std::string buffer;
        return buffer;
    }
};

// Rounds up, so 2.3 seconds left reads "Close in 3" and the number reaches 0 only when the time is
// up.
std::string CountdownText(float remaining) {
    return "Close in " + std::to_string(static_cast<int>(std::ceil(remaining)));
}

void Open(const std::string& kind, const std::string& placement, bool rewarded,
          std::function<void(bool)> onClosed) {
    engine::SceneObject& root = engine::Scene::Active().CreateObject(panelName);
    root.SetLayer(5);
    Stretch(root, {0.0f, 0.0f}, {1.0f, 1.0f});
    auto& canvas = root.AddComponent<engine::UICanvas>();
    canvas.SetSortingOrder(1000);  // over every screen of the game
    // Scaled as the game's own canvas is (matching the width alone blew the texts up past their
    // rows on a landscape window).
    canvas.SetScreenMatchMode(engine::UICanvas::ScreenMatchMode::Expand);
    const Quoriel::Entities::Canvas* game = Quoriel::Managers::CanvasManager::canvas.Get();
    if (const auto* shown = game ? game->GetComponent<engine::UICanvas>() : nullptr) {
        canvas.SetReferenceResolution(shown->ReferenceResolution());
        canvas.SetLandscapeReferenceResolution(shown->LandscapeReferenceResolution());
        canvas.SetScreenMatchMode(shown->GetScreenMatchMode());
        canvas.SetMatchWidthOrHeight(shown->MatchWidthOrHeight());
    }
    auto& backdrop = root.AddComponent<engine::Image>();
    backdrop.SetColor(engine::Color(0.08f, 0.06f, 0.16f, 0.82f));  // blocks presses beneath
    auto& panel = root.AddComponent<AdPanel>();

    Label(root, "label", {0.05f, 0.62f}, {0.95f, 0.72f}, kind, 72);
    Label(root, "note", {0.05f, 0.56f}, {0.95f, 0.62f}, "stand-in for the publisher's ad", 40);
    Label(root, "placement", {0.05f, 0.51f}, {0.95f, 0.56f}, placement, 34);
    engine::UIText& countdown = Label(root, "countdown", {0.1f, 0.36f}, {0.9f, 0.44f},
                                      CountdownText(Sdk::countdownSeconds), 56);

    engine::SceneObject& button =
        engine::Scene::Active().CreateObject("close", &root.GetTransform());
    button.SetLayer(5);
    Stretch(button, {0.3f, 0.2f}, {0.7f, 0.28f});
    auto& face = button.AddComponent<engine::Image>();
    face.SetColor(engine::Color(0.95f, 0.45f, 0.65f, 1.0f));
    button.AddComponent<CloseButton>();
    Label(button, "text", {0.0f, 0.0f}, {1.0f, 1.0f}, "Close", 56);
    button.SetActive(false);

    panel.Start(Sdk::countdownSeconds, rewarded, std::move(onClosed), countdown, face);
    showing = &panel;
}

}  // namespace

std::string Sdk::CallsFilePath() {
    return (std::filesystem::path(engine::Application::PersistentDataPath()) / callsFileName)
        .string();
}

void Sdk::Write(const std::string& jsonLine) {
    // The path is made again only when the data directory changes (tests move it).
    static std::string directory;
    static std::string path;
    const std::string& now = engine::Application::PersistentDataPath();
    if (path.empty() || directory != now) {
        directory = now;
        path = CallsFilePath();
    }
    // Past its cap the log moves aside and starts again, so it keeps the newest calls.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 &&
        static_cast<std::uintmax_t>(info.st_size) + jsonLine.size() + 1 > callsFileLimit) {
        const std::string old = path + ".old";
        ::rename(path.c_str(), old.c_str());
    }
    // Opened, appended to and closed per line, as a stream would, but without its buffers.
    bool written = false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const char newline = '\n';
        written = ::write(fd, jsonLine.data(), jsonLine.size()) ==
                      static_cast<ssize_t>(jsonLine.size()) &&
                  ::write(fd, &newline, 1) == 1;
        written = ::close(fd) == 0 && written;
    }
    if (!written) {
        // The record is for inspection only: a full or read-only disk must not stop the game,
        // nor fill the log with the same line at every call.
        engine::Log::ErrorOnce("The stand-in SDK cannot write its call log {}", path);
    }
}

void Sdk::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Write(Line("Initialize").Close());
}

void Sdk::GameStarted(const std::string& level) {
    Write(Line("GameStarted").Key("level").String(level).Close());
}

void Sdk::GameFinished(bool levelComplete, float score, const std::string& level,
                       const EventProperties* properties) {
    Line line("GameFinished");
    line.Key("level").String(level).Key("levelComplete").Bool(levelComplete);
    line.Key("properties");
    if (properties != nullptr) {
        line.Object(*properties);
    } else {
        line.Null();
    }
    Write(line.Key("score").Number(score).Close());
}

void Sdk::ShowInterstitial(const std::string& placement, std::function<void()> onClosed) {
    Write(Line("ShowInterstitial").Key("placement").String(placement).Close());
    Open("Interstitial", placement, false, [onClosed](bool) {
        if (onClosed) {
            onClosed();
        }
    });
}

void Sdk::ShowRewarded(const std::string& placement, std::function<void(bool)> onResult) {
    Write(Line("ShowRewarded").Key("placement").String(placement).Close());
    Open("Rewarded video", placement, true, std::move(onResult));
}

bool Sdk::IsAdShowing() {
    return showing.Get() != nullptr;
}

void Sdk::EnableAdAdapter() {
    Quoriel::Interstitial::isAvailable.Replace([](std::string_view) { return !IsAdShowing(); });
    Quoriel::Interstitial::show.Add(
        [](std::string_view tag, Quoriel::Interstitial::Action onClosed) {
            if (IsAdShowing()) {
                return false;
            }
            ShowInterstitial(std::string(tag), std::move(onClosed));
            return true;
        });
    Quoriel::Incentivized::isAvailable.Replace([](const std::string&) { return !IsAdShowing(); });
    Quoriel::Incentivized::show.Add(
        [](const std::string& tag, Quoriel::Incentivized::Action onResult) {
            ShowRewarded(tag, std::move(onResult));
        });
}

void Sdk::ResetForTests() {
    initialized_ = false;
    countdownSeconds = 3.0f;
    autoClose = false;
    callsFileLimit = 256 * 1024;
    showing = nullptr;
}

void AdPanel::Start(float seconds, bool rewarded, std::function<void(bool)> onClosed,
                    engine::UIText& countdown, engine::Image& closeButton) {
    remaining_ = seconds;
    rewarded_ = rewarded;
    onClosed_ = std::move(onClosed);
    countdown_ = &countdown;
    closeButton_ = &closeButton;
}

void AdPanel::OnFrame() {
    // Real time: the game may have stopped its clock under the ad.
    const float dt = engine::Time::UnscaledDeltaTime();
    // Reached on the frames after the countdown; with a `dt` of 0.25, `shownFor_` reaches 1 on the
    // fourth such frame.
    if (remaining_ <= 0.0f) {
        // Without a window nobody can press the button: the ad closes a moment after it shows.
        if (Sdk::autoClose && (shownFor_ += dt) >= 1.0f) {
            Close();
        }
        return;
    }
    // From 2.01 with a `dt` of 0.02 the remainder is 1.99: the ceiling falls from 3 to 2 and the
    // text changes. From 1.99 to 1.97 it stays 2. At zero the text is emptied.
    const float before = std::ceil(remaining_);
    remaining_ = std::max(0.0f, remaining_ - dt);
    // The text changes once a second, not every frame.
    if (engine::UIText* countdown = countdown_.Get();
        countdown && std::ceil(remaining_) != before) {
        countdown->SetText(remaining_ > 0.0f ? CountdownText(remaining_) : "");
    }
    if (remaining_ <= 0.0f) {
        if (engine::Image* button = closeButton_.Get()) {
            button->Owner().SetActive(true);
        }
    }
}

void AdPanel::Close() {
    const bool rewarded = rewarded_ && remaining_ <= 0.0f;
    const std::function<void(bool)> onClosed = std::move(onClosed_);
    onClosed_ = nullptr;
    Line line("AdClosed");
    if (rewarded_) {
        line.Key("rewarded").Bool(rewarded);
    }
    Sdk::Write(line.Close());
    showing = nullptr;
    engine::Scene::Active().Destroy(Owner());
    if (onClosed) {
        onClosed(rewarded);
    }
}

void CloseButton::OnPointerClick(engine::PointerEventData&) {
    engine::Transform* parent = GetTransform().Parent();
    if (parent == nullptr) {
        return;
    }
    if (auto* panel = parent->Object().GetComponent<AdPanel>()) {
        panel->Close();
    }
}

void RegisterTypes() {
    engine::TypeRegistry::Register<Bootstrap>();
    engine::TypeRegistry::Register<AdPanel>();
    engine::TypeRegistry::Register<CloseButton>();
}

}  // namespace Pellamor
