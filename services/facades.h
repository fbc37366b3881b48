#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/application.h"
#include "entities/hook.h"

namespace Quoriel {

// Native dialogs.
class Alert {
public:
    static inline Hook<void(const std::string& title, const std::string& message)> show{};
    static void Show(const std::string& title, const std::string& message);
};

// Sharing text and pictures; the outcome comes back later as ShareSucceed / ShareFailed /
// ShareCancelled and reaches the callback of the latest request.
class Share {
public:
    enum class Result : int32_t { None = 0, Succeed = 1, Failed = 2, Cancelled = 3 };
    using ShareDelegate = std::function<void(Result)>;
    static constexpr std::string_view defaultTextureFilename = "share";
    static constexpr std::string_view defaultSavedPictureFilename = "share.picture.png";

    static inline Hook<void(const std::string& text)> shareText{};
    static inline Hook<void(const std::string& picture)> sharePicture{};
    static inline Hook<void(const std::string& text, const std::string& picture)>
        sharePictureWithText{};

    static void Initialize();  // runs once: follows the share outcome events

    // True when the internet is reachable; otherwise `callback(Failed)` and false.
    static bool IsAvailable(const ShareDelegate& callback);
    static void ShareLink(ShareDelegate callback);
    static void ShareText(const std::string& text, ShareDelegate callback);
    static void ShareTextWithLink(const std::string& text, ShareDelegate callback);
    static void ShareTexture(std::string_view texturePath, ShareDelegate callback);
    static void ShareTexture(ShareDelegate callback) {
        ShareTexture(defaultTextureFilename, std::move(callback));
    }
    static void ShareTextureWithText(const std::string& text, std::string_view texturePath,
                                     ShareDelegate callback);
    static void ShareTextureWithTextAndLink(const std::string& text, std::string_view texturePath,
                                            ShareDelegate callback);
    static void ShareTextureWithTextAndLink(const std::string& text, ShareDelegate callback) {
        ShareTextureWithTextAndLink(text, defaultTextureFilename, std::move(callback));
    }
    static void ShareTextureWithLink(std::string_view texturePath, ShareDelegate callback);
    // The texture resource as PNG in the data directory, as "share.picture.png".
    static void SaveTextureToPicture(std::string_view texturePath);
    // Full path of the saved picture.
    static std::string SavedPicturePath();

    static bool HasDelegate() { return static_cast<bool>(delegate); }
    static void ResetForTests() { delegate = nullptr; }

private:
    static void Deliver(Result result);
    // The common start of a picture share: false (and `callback(Failed)`) without a
    // connection; otherwise the picture is saved and `callback` becomes the delegate.
    static bool PreparePicture(std::string_view texturePath, ShareDelegate& callback);
    static inline ShareDelegate delegate{};
    static inline bool initialized_ = false;
};

// Store, review, social and plain links.
class Media {
public:
    static constexpr std::string_view reviewStorageKey = "media.review";

    static inline Hook<void(const std::string& id, const std::string& bundle)> openReview{};
    static inline Hook<void(const std::string& id, const std::string& bundle)> openStore{};
    static inline Hook<void(const std::string& id, const std::string& bundle)> openApplication{};
    static inline Hook<void(const std::string& id, const std::string& name)> openTwitter{};
    static inline Hook<void(const std::string& id)> openFacebook{};
    static inline Hook<void(const std::string& id)> openInstagram{};
    static inline Hook<void(const std::string& id)> openYoutube{};
    static inline Hook<void(const std::string& link)> openLink{};
    static inline Hook<void(const std::string& id)> changeIcon{};
    static inline Hook<void()> openMail{};

    // The review flow the first time, the store page every later time; raises ReviewOpened.
    static void OpenReview();
    static void OpenStore();
    static void OpenStore(const std::string& id, const std::string& bundle);
    static void OpenApplication(const std::string& id, const std::string& bundle);
    static void OpenTwitter(const std::string& id, const std::string& name);
    static void OpenFacebook(const std::string& id);
    static void OpenInstagram(const std::string& id);
    static void OpenYoutube(const std::string& id);
    static void OpenTwitter();
    static void OpenFacebook();
    static void OpenInstagram();
    static void OpenYoutube();
    static void OpenPublisherTwitter();
    static void OpenPublisherFacebook();
    static void OpenPublisherInstagram();
    static void OpenPublisherYoutube();
    static void OpenLink(const std::string& link);
    static void ChangeIcon(const std::string& id);
    static void OpenMail();
};

// The privacy settings dialog of the publisher.
class Permissions {
public:
    static inline Hook<void()> showPrivacySettings{};
    static inline Hook<void()> hidePrivacySettings{};
    static inline Hook<bool()> isPrivacySettingsAvailable{};
    static inline Hook<bool()> isPrivacySettingsAccepted{};

    static void ShowPrivacySettings();
    static void HidePrivacySettings();
    static bool IsPrivacySettingsAvailable();
    // Needs the service: fails when nobody filled the slot.
    static bool IsPrivacySettingsAccepted();
};

// Game services (leaderboards, achievements) through the platform's social service, whose
// calls are slots too: with none filled the user is never authenticated.
class Services {
public:
    enum class Result : int32_t { None = 0, Succeed = 1, Failed = 2 };
    using ServicesDelegate = std::function<void(Result)>;
    using Answer = std::function<void(bool)>;

    static inline Hook<void()> activate{};
    static inline Hook<bool()> isAvailable{};
    static inline Hook<bool()> isConnected{};

    // The social platform.
    static inline Hook<void(Answer)> authenticate{};
    static inline Hook<void(const std::string& id, int64_t value, Answer)> reportScore{};
    static inline Hook<void(const std::string& id, double percent, Answer)> reportProgress{};
    static inline Hook<void()> showLeaderboardsScreen{};
    static inline Hook<void()> showAchievementsScreen{};
    static inline Hook<std::string()> playerName{};

    static inline bool isServicesConnected = false;
    static inline bool isServicesDisconnected = false;

    static void Initialize();  // runs once: default slots, connection events
    static void OnServicesConnected();
    static void OnServicesDisconnected();
    static void Connect(bool manual, Answer action);
    static void Connect(Answer action) { Connect(true, std::move(action)); }
    static void Connect() { Connect(true, nullptr); }
    [[noreturn]] static void Disconnect();
    static void ShowLeaderboards();
    static void ShowAchievements();
    static void UpdateLeaderboard(int index, int64_t value, ServicesDelegate callback);
    static void UpdateAchievement(const std::string& id, float value, ServicesDelegate callback);
    static void UpdateAchievement(const std::string& id, ServicesDelegate callback) {
        UpdateAchievement(id, 100.0f, std::move(callback));
    }
    static bool IsConnected();
    static bool IsAvailable();
    static std::string GetPlayerName();

    static void ResetForTests();

private:
    static inline bool initialized_ = false;
};

class Internet {
public:
    static engine::NetworkReachability GetReachability();
    static bool IsReachable() {
        return GetReachability() != engine::NetworkReachability::NotReachable;
    }
};

// What the application knows about its build and store page.
class Internal {
public:
    static inline Hook<std::string()> getStoreLink{};
    static inline Hook<std::string()> getBuild{};

    static std::string GetApplicationID();
    static std::string GetPackageName();
    static std::string GetVersion();
    static std::optional<std::string> GetBuild();
    static std::optional<std::string> GetStoreLink();
};

}  // namespace Quoriel
