/*
 * Holds the platform-independent half of the services: game code calls the static methods here,
 * and they check the dependency, prepare the data and call the hook that the platform filled.
 * Share keeps one callback and hands it the outcomes that arrive later as events. Media forwards
 * to pages and raises events for some of them, and Services runs its leaderboard and achievement
 * requests through Connect. Share::Initialize and Services::Initialize must run before their
 * events can have any effect.
 */
#include "services/facades.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "appframe/dependencies_manager.h"
#include "appframe/events.h"
#include "framework/ads/publisher.h"
#include "framework/device/converter.h"
#include "framework/errors.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/storage_manager.h"

namespace Quoriel {

using Managers::DependenciesManager;
using Managers::StorageManager;

namespace {

// The Share and Media methods that call a hook make this check first, before they store a
// callback, write a file or change a saved value. A check that throws then leaves everything as it
// was.
template <class Slot>
void Native(const Slot& slot) {
    DependenciesManager::ValidateDependency(DependenciesManager::Kind::NativePlugin, slot);
}

// An unanswered link query becomes an empty string, so a share with a link still goes out, just
// without the address.
std::string StoreLink() {
    return Internal::GetStoreLink().value_or(std::string());
}

}  // namespace

// Alert -----------------------------------------------------------------------------------------

void Alert::Show(const std::string& title, const std::string& message) {
    Native(show);
    show.Call(title, message);
}

// Share -----------------------------------------------------------------------------------------

void Share::Initialize() {
    // The guard keeps the handlers from being added twice, which would deliver each outcome twice
    // to the same callback.
    if (initialized_) {
        return;
    }
    initialized_ = true;
    Events::ShareSucceed += [] { Deliver(Result::Succeed); };
    Events::ShareFailed += [] { Deliver(Result::Failed); };
    Events::ShareCancelled += [] { Deliver(Result::Cancelled); };
}

// Calls a copy of the stored callback. The callback may start another share, which assigns
// delegate, and the function being run must not be replaced under itself.
void Share::Deliver(Result result) {
    // The callback stays stored: a later outcome reaches it again.
    if (const ShareDelegate callback = delegate) {
        callback(result);
    }
}

// Answers the callback it was given, not the stored one: an offline request fails at once and
// leaves the callback of an earlier share untouched. The callback has already run when this
// returns false, so callers must simply return.
bool Share::IsAvailable(const ShareDelegate& callback) {
    if (Internet::IsReachable()) {
        return true;
    }
    if (callback) {
        callback(Result::Failed);
    }
    return false;
}

void Share::ShareLink(ShareDelegate callback) {
    Native(shareText);
    if (!IsAvailable(callback)) {
        return;
    }
    // Stored before the hook is called, so that an outcome reported during the call already finds
    // the new callback. The order is the same in the other share methods.
    delegate = std::move(callback);
    shareText.Call(StoreLink());
}

void Share::ShareText(const std::string& text, ShareDelegate callback) {
    Native(shareText);
    if (!IsAvailable(callback)) {
        return;
    }
    delegate = std::move(callback);
    shareText.Call(text);
}

void Share::ShareTextWithLink(const std::string& text, ShareDelegate callback) {
    Native(shareText);
    if (!IsAvailable(callback)) {
        return;
    }
    delegate = std::move(callback);
    // The link goes on a line of its own: "Look" with the link L is sent as "Look", a line break
    // and L.
    shareText.Call(text + "\n" + StoreLink());
}

void Share::ShareTexture(std::string_view texturePath, ShareDelegate callback) {
    Native(sharePicture);
    if (PreparePicture(texturePath, callback)) {
        // The hook gets the bare file name. The directory is left to the platform side, which can
        // ask SavedPicturePath for the whole path.
        sharePicture.Call(std::string(defaultSavedPictureFilename));
    }
}

void Share::ShareTextureWithText(const std::string& text, std::string_view texturePath,
                                 ShareDelegate callback) {
    Native(sharePictureWithText);
    if (PreparePicture(texturePath, callback)) {
        sharePictureWithText.Call(text, std::string(defaultSavedPictureFilename));
    }
}

void Share::ShareTextureWithTextAndLink(const std::string& text, std::string_view texturePath,
                                        ShareDelegate callback) {
    Native(sharePictureWithText);
    if (PreparePicture(texturePath, callback)) {
        sharePictureWithText.Call(text + "\n" + StoreLink(),
                                  std::string(defaultSavedPictureFilename));
    }
}

void Share::ShareTextureWithLink(std::string_view texturePath, ShareDelegate callback) {
    Native(sharePictureWithText);
    if (PreparePicture(texturePath, callback)) {
        sharePictureWithText.Call(StoreLink(), std::string(defaultSavedPictureFilename));
    }
}

// Takes the callback by reference and moves from it only on success, after the connection check
// and the save. When it returns false the callback has been told of the failure; when the save
// throws, the callback is not called and the exception reaches the caller of the share.
bool Share::PreparePicture(std::string_view texturePath, ShareDelegate& callback) {
    if (!IsAvailable(callback)) {
        return false;
    }
    // Saved before the callback is taken: a picture that cannot be written leaves the earlier
    // share's callback in place.
    SaveTextureToPicture(texturePath);
    delegate = std::move(callback);
    return true;
}

std::string Share::SavedPicturePath() {
    return engine::Application::PersistentDataPath() + "/" +
           std::string(defaultSavedPictureFilename);
}

void Share::SaveTextureToPicture(std::string_view texturePath) {
    // Converted before any file is opened, so a texture that fails to convert leaves the disk
    // unchanged.
    const std::vector<uint8_t> png = Converter::ConvertTexture2Bitmap(texturePath);
    // Written beside and renamed over, so a failed write leaves the earlier picture whole.
    const std::string path = SavedPicturePath();
    // The temporary file sits in the same directory as the picture, so the rename stays within one
    // file system and does not turn into a copy.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        // Closed before the check because buffered data may be written out only now; a full disk
        // could otherwise go unnoticed until after the rename.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw Exception("The share picture <b>" + path + "</b> cannot be written");
        }
    }
    // Reached only with a completely written file. The error code overload keeps the filesystem
    // exception from escaping, so that both kinds of failure reach the caller as the same
    // Exception and neither leaves the temporary file behind on purpose.
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        throw Exception("The share picture <b>" + path + "</b> cannot be written");
    }
}

// Media -----------------------------------------------------------------------------------------

void Media::OpenReview() {
    Native(openReview);
    // The stored flag allows the review request once per installation's storage: the first call
    // finds 0, sets 1 and asks for a review, and later calls find 1 and open the store page
    // instead.
    if (StorageManager::GetInt(reviewStorageKey, 0) == 1) {
        OpenStore();
    } else {
        // Saved before the hook runs, so the request counts as made even if the game is closed
        // while the review page is in front.
        StorageManager::SetInt(reviewStorageKey, 1);
        StorageManager::Save();
        openReview.Call(Internal::GetApplicationID(), Internal::GetPackageName());
    }
    // Raised on both paths, so listeners cannot tell a review request from a visit to the store.
    Events::ReviewOpened.Call();
}

void Media::OpenStore() {
    OpenStore(Internal::GetApplicationID(), Internal::GetPackageName());
}

void Media::OpenStore(const std::string& id, const std::string& bundle) {
    Native(openStore);
    openStore.Call(id, bundle);
}

void Media::OpenApplication(const std::string& id, const std::string& bundle) {
    Native(openApplication);
    openApplication.Call(id, bundle);
}

void Media::OpenTwitter(const std::string& id, const std::string& name) {
    Native(openTwitter);
    // The event follows the call, so it is not raised if the hook throws. The other social pages
    // keep the same order.
    openTwitter.Call(id, name);
    Events::TwitterOpened.Call();
}

void Media::OpenFacebook(const std::string& id) {
    Native(openFacebook);
    openFacebook.Call(id);
    Events::FacebookOpened.Call();
}

void Media::OpenInstagram(const std::string& id) {
    Native(openInstagram);
    openInstagram.Call(id);
    Events::InstagramOpened.Call();
}

void Media::OpenYoutube(const std::string& id) {
    Native(openYoutube);
    openYoutube.Call(id);
    Events::YoutubeOpened.Call();
}

void Media::OpenTwitter() {
    OpenTwitter(Publisher::GetTwitterId(), Publisher::GetTwitterName());
}
void Media::OpenFacebook() {
    OpenFacebook(Publisher::GetFacebookId());
}
void Media::OpenInstagram() {
    OpenInstagram(Publisher::GetInstagramId());
}
void Media::OpenYoutube() {
    OpenYoutube(Publisher::GetYoutubeId());
}
// The publisher's ids are optional, unlike the game's own ids above. A missing one is replaced by
// a fallback, and the hook and the event run either way.
void Media::OpenPublisherTwitter() {
    OpenTwitter(Publisher::GetPublisherTwitterId().value_or(""),
                Publisher::GetPublisherTwitterName().value_or(""));
}
void Media::OpenPublisherFacebook() {
    OpenFacebook(Publisher::GetPublisherFacebookId().value_or(""));
}
void Media::OpenPublisherInstagram() {
    OpenInstagram(Publisher::GetPublisherInstagramId().value_or(""));
}
void Media::OpenPublisherYoutube() {
    OpenYoutube(Publisher::GetPublisherYoutubeId().value_or(""));
}

void Media::OpenLink(const std::string& link) {
    Native(openLink);
    openLink.Call(link);
}

void Media::ChangeIcon(const std::string& id) {
    Native(changeIcon);
    changeIcon.Call(id);
}

void Media::OpenMail() {
    Native(openMail);
    openMail.Call();
}

// Permissions -----------------------------------------------------------------------------------

namespace {
// The counterpart of Native for hooks that the publisher's integration fills, not the platform's
// plug-in.
template <class Slot>
void PublisherDependency(const Slot& slot) {
    DependenciesManager::ValidateDependency(DependenciesManager::Kind::PublisherIntegration, slot);
}
}  // namespace

void Permissions::ShowPrivacySettings() {
    PublisherDependency(showPrivacySettings);
    showPrivacySettings.Call();
}

void Permissions::HidePrivacySettings() {
    PublisherDependency(hidePrivacySettings);
    hidePrivacySettings.Call();
}

bool Permissions::IsPrivacySettingsAvailable() {
    PublisherDependency(isPrivacySettingsAvailable);
    // No answer counts as not available, so a caller can hide the settings without handling an
    // error.
    return isPrivacySettingsAvailable.Call().value_or(false);
}

bool Permissions::IsPrivacySettingsAccepted() {
    PublisherDependency(isPrivacySettingsAccepted);
    const std::optional<bool> answer = isPrivacySettingsAccepted.Call();
    // Here a missing answer is an error and not a no: guessing either way about the player's
    // consent would be wrong, so the caller gets an exception. Ask only where the hook is known to
    // answer.
    if (!answer) {
        throw InvalidOperationException("Nullable object must have a value.");
    }
    return *answer;
}

// Services --------------------------------------------------------------------------------------

void Services::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    // The defaults go in only where the platform has not filled the hook, so platform hooks
    // registered earlier are kept. The default connection answer reads the flag at the time of
    // each call and so follows the events below.
    if (isAvailable.Empty()) {
        isAvailable.Add([] { return true; });
    }
    if (isConnected.Empty()) {
        isConnected.Add([] { return isServicesConnected; });
    }
    Events::ServicesConnected += &OnServicesConnected;
    Events::ServicesDisconnected += &OnServicesDisconnected;
}

// The flags change before the event is raised, so listeners that ask about the connection see the
// new state. Both flags false means that no attempt has been made yet, which is a different state
// from disconnected.
void Services::OnServicesConnected() {
    isServicesConnected = true;
    isServicesDisconnected = false;
    Events::ServicesConnectionStateChanged.Call();
}

void Services::OnServicesDisconnected() {
    isServicesConnected = false;
    isServicesDisconnected = true;
    Events::ServicesConnectionStateChanged.Call();
}

// Gives the action true if already connected, starts an attempt if one is allowed, and otherwise
// gives false. An automatic call is allowed only while the disconnected flag is clear; a manual
// one ignores that flag, but still needs the internet and an available service. So after a failed
// sign-in, score updates fail quietly until the player opens a leaderboard or the achievements.
void Services::Connect(bool manual, Answer action) {
    if (IsConnected()) {
        if (action) {
            action(true);
        }
        return;
    }
    if ((manual || !isServicesDisconnected) && Internet::IsReachable() && IsAvailable()) {
        // Marked as disconnected before the answer is known, so automatic calls made while the
        // sign-in is open get false at once and do not start a second one.
        isServicesConnected = false;
        isServicesDisconnected = true;
        DependenciesManager::ValidateDependency(DependenciesManager::Kind::NativePlugin, activate);
        activate.Call();
        // Captures the action by value because the sign-in may be answered long after this method
        // has returned. The events go out before the action, so that the handlers added by
        // Initialize have set the flags when the action runs.
        Answer answered = [action](bool success) {
            if (success) {
                Events::ServicesConnected.Call();
            } else {
                Events::ServicesDisconnected.Call();
            }
            if (action) {
                action(success);
            }
        };
        if (authenticate.Empty()) {
            answered(false);  // no social platform: the user cannot be authenticated
        } else {
            authenticate.Call(answered);
        }
        return;
    }
    if (action) {
        action(false);
    }
}

void Services::Disconnect() {
    throw NotImplementedException();
}

void Services::ShowLeaderboards() {
    // Counts as manual because the player asked for the screen, so a sign-in refused earlier is
    // offered again. ShowAchievements does the same.
    Connect(true, [](bool success) {
        if (success) {
            showLeaderboardsScreen.Call();
        }
    });
}

void Services::ShowAchievements() {
    Connect(true, [](bool success) {
        if (success) {
            showAchievementsScreen.Call();
        }
    });
}

void Services::UpdateLeaderboard(int index, int64_t value, ServicesDelegate callback) {
    // Everything is captured by value for a late answer. The callback gets Failed both when there
    // is no connection and when the report is turned down, so it cannot tell the two apart.
    Connect(false, [index, value, callback](bool success) {
        if (!success) {
            if (callback) {
                callback(Result::Failed);
            }
            return;
        }
        // The index is turned into the service's leaderboard id only now, once the connection
        // stands.
        reportScore.Call(Managers::SettingsManager::GetServicesLeaderboardID(index), value,
                         [callback](bool reported) {
                             if (callback) {
                                 callback(reported ? Result::Succeed : Result::Failed);
                             }
                         });
    });
}

void Services::UpdateAchievement(const std::string& id, float value, ServicesDelegate callback) {
    Connect(false, [id, value, callback](bool success) {
        if (!success) {
            if (callback) {
                callback(Result::Failed);
            }
            return;
        }
        // Unlike a leaderboard, an achievement is named by its id directly. The progress is
        // widened to double because that is what the hook takes.
        reportProgress.Call(id, static_cast<double>(value), [callback](bool reported) {
            if (callback) {
                callback(reported ? Result::Succeed : Result::Failed);
            }
        });
    });
}

bool Services::IsConnected() {
    // An unanswered query counts as not connected, which sends Connect on to try a sign-in.
    return isConnected.Call().value_or(false);
}

bool Services::IsAvailable() {
    return isAvailable.Call().value_or(false);
}

std::string Services::GetPlayerName() {
    return playerName.Call().value_or(std::string());
}

// Returns to the state before any attempt, in which an automatic Connect may try again. The hooks
// and the initialized mark stay, so a later Initialize does not add the event handlers twice.
void Services::ResetForTests() {
    isServicesConnected = false;
    isServicesDisconnected = false;
}

// Internet and Internal -------------------------------------------------------------------------

engine::NetworkReachability Internet::GetReachability() {
    return engine::Application::InternetReachability();
}

std::string Internal::GetApplicationID() {
    return Managers::SettingsManager::settings.meta.index;
}

std::string Internal::GetPackageName() {
    return engine::Application::PackageName();
}

std::string Internal::GetVersion() {
    return engine::Application::Version();
}

// The optional is passed on as it is, so the caller can tell a missing answer from an empty text.
std::optional<std::string> Internal::GetBuild() {
    Native(getBuild);
    return getBuild.Call();
}

std::optional<std::string> Internal::GetStoreLink() {
    Native(getStoreLink);
    return getStoreLink.Call();
}

}  // namespace Quoriel
