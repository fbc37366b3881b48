#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "engine/android/java_bridge.h"

// Every static method of the studio's Android plug-in that the wrappers call, with its JNI
// signature: the wrappers call through this table, and the build checks it against the compiled
// plug-in classes, so a renamed method or a changed argument fails there and not on a phone.
namespace Quoriel::AndroidPlugin {

inline constexpr std::string_view kAlert = "com.quoriel.alert.Alert";
inline constexpr std::string_view kInternal = "com.quoriel.internal.Internal";
inline constexpr std::string_view kMedia = "com.quoriel.media.Media";
inline constexpr std::string_view kMusic = "com.quoriel.music.Music";
inline constexpr std::string_view kPrompt = "com.quoriel.prompt.Prompt";
inline constexpr std::string_view kShare = "com.quoriel.share.Share";
inline constexpr std::string_view kVibration = "com.quoriel.vibration.Vibration";

enum class Call : std::size_t {
    AlertShow,
    InternalGetBuildNumber,
    MediaOpenReview,
    MediaOpenStore,
    MediaOpenApplication,
    MediaOpenTwitter,
    MediaOpenFacebook,
    MediaOpenInstagram,
    MediaOpenYoutube,
    MediaOpenLink,
    MusicIsAvailable,
    PromptShow,
    ShareText,
    SharePicture,
    SharePictureWithText,
    VibrationVibrate,
    VibrationIsAvailable,
};

// In the order of Call.
inline constexpr engine::android::JavaMethod kMethods[] = {
    {kAlert, "Show", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {kInternal, "getBuildNumber", "()I"},
    {kMedia, "openReview", "(Ljava/lang/String;)V"},
    {kMedia, "openStore", "(Ljava/lang/String;)V"},
    {kMedia, "openApplication", "(Ljava/lang/String;)V"},
    {kMedia, "openTwitter", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {kMedia, "openFacebook", "(Ljava/lang/String;)V"},
    {kMedia, "openInstagram", "(Ljava/lang/String;)V"},
    {kMedia, "openYoutube", "(Ljava/lang/String;)V"},
    {kMedia, "openLink", "(Ljava/lang/String;)V"},
    {kMusic, "isAvailable", "()Z"},
    {kPrompt, "Show", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
    {kShare, "shareText", "(Ljava/lang/String;)V"},
    {kShare, "sharePicture", "(Ljava/lang/String;)V"},
    {kShare, "sharePictureWithText", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {kVibration, "vibrate", "(I)V"},
    {kVibration, "isAvailable", "()Z"},
};
static_assert(std::size(kMethods) == static_cast<std::size_t>(Call::VibrationIsAvailable) + 1,
              "one declared method for each call");

constexpr const engine::android::JavaMethod& Method(Call call) {
    return kMethods[static_cast<std::size_t>(call)];
}

}  // namespace Quoriel::AndroidPlugin
