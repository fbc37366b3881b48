/*
 * Connects the platform-neutral service facades to their Java counterparts on Android. Each
 * service has a Class() accessor for its Java class, small methods that forward calls to it, and
 * an AddDependenciesMethods that plugs those methods into the facade. Game code calls the facade,
 * which leads to the method here and on to Java. RegisterAndroidServices sets up all seven
 * services, so it must run before the facades are used on Android.
 */
#include "services/android/wrappers.h"

#include "engine/android/java_bridge.h"
#include "engine/app/application.h"
#include "engine/core/routine.h"
#include "framework/audio/sound.h"
#include "framework/device/times.h"
#include "framework/errors.h"
#include "services/facades.h"
#include "services/prompt.h"

#ifndef FLOSS_STORE_WEB_HOST
// The guard lets the build supply another host by defining the macro beforehand.
#define FLOSS_STORE_WEB_HOST "play.google.com"
#endif

namespace Quoriel {

using engine::android::JavaClass;

// Alert -----------------------------------------------------------------------------------------

JavaClass& _Alert::Android::Class() {
    // Built on the first call and shared by later ones, since a function-local static is
    // initialized once. The string must equal the full Java class name, so a rename or code
    // shrinking on the Java side must leave that name in place. The other Class() functions below
    // work the same way.
    static JavaClass cls("com.quoriel.alert.Alert");
    return cls;
}

void _Alert::Android::Show(const std::string& title, const std::string& message) {
    // Java method names are case-sensitive: this one starts with a capital, while most of the
    // others here do not.
    Class().CallStatic("Show", {title, message});
}

void _Alert::Android_RuntimeInitialize() {
    AddDependenciesMethods();
}

void _Alert::AddDependenciesMethods() {
    Alert::show.Add(&Android::Show);
}

// Internal --------------------------------------------------------------------------------------

JavaClass& _Internal::Android::Class() {
    static JavaClass cls("com.quoriel.internal.Internal");
    return cls;
}

std::string _Internal::Android::GetStoreLink() {
    // The package name goes into the query without escaping, which works because Android package
    // names hold only letters, digits, underscores and dots.
    return std::string("http://") + FLOSS_STORE_WEB_HOST +
           "/store/apps/details?id=" + Internal::GetPackageName();
}

std::string _Internal::Android::GetBuild() {
    // Java gives the build number as an integer and the facade wants text, so 42 becomes "42".
    return std::to_string(Class().CallStaticInt("getBuildNumber"));
}

void _Internal::Android_RuntimeInitialize() {
    AddDependenciesMethods();
}

void _Internal::AddDependenciesMethods() {
    Internal::getStoreLink.Add(&Android::GetStoreLink);
    Internal::getBuild.Add(&Android::GetBuild);
}

// Media -----------------------------------------------------------------------------------------

JavaClass& _Media::Android::Class() {
    static JavaClass cls("com.quoriel.media.Media");
    return cls;
}

// The first argument is left unnamed because Android finds an application by its package alone;
// the facade's signature still has to be matched. OpenStore and OpenApplication do the same.
void _Media::Android::OpenReview(const std::string&, const std::string& bundle) {
    Class().CallStatic("openReview", {bundle});
}
void _Media::Android::OpenStore(const std::string&, const std::string& bundle) {
    Class().CallStatic("openStore", {bundle});
}
void _Media::Android::OpenApplication(const std::string&, const std::string& bundle) {
    Class().CallStatic("openApplication", {bundle});
}
void _Media::Android::OpenTwitter(const std::string& id, const std::string& name) {
    Class().CallStatic("openTwitter", {id, name});
}
void _Media::Android::OpenFacebook(const std::string& id) {
    Class().CallStatic("openFacebook", {id});
}
void _Media::Android::OpenInstagram(const std::string& id) {
    Class().CallStatic("openInstagram", {id});
}
void _Media::Android::OpenYoutube(const std::string& id) {
    Class().CallStatic("openYoutube", {id});
}
void _Media::Android::OpenLink(const std::string& link) {
    Class().CallStatic("openLink", {link});
}
void _Media::Android::ChangeIcon(const std::string&) {
    throw NotImplementedException();
}
void _Media::Android::OpenMail() {
    throw NotImplementedException();
}

void _Media::Android_RuntimeInitialize() {
    AddDependenciesMethods();
}

void _Media::AddDependenciesMethods() {
    Media::openReview.Add(&Android::OpenReview);
    Media::openStore.Add(&Android::OpenStore);
    Media::openApplication.Add(&Android::OpenApplication);
    Media::openTwitter.Add(&Android::OpenTwitter);
    Media::openFacebook.Add(&Android::OpenFacebook);
    Media::openInstagram.Add(&Android::OpenInstagram);
    Media::openYoutube.Add(&Android::OpenYoutube);
    Media::openLink.Add(&Android::OpenLink);
    Media::changeIcon.Add(&Android::ChangeIcon);
    Media::openMail.Add(&Android::OpenMail);
}

// Music -----------------------------------------------------------------------------------------

JavaClass& _Music::Android::Class() {
    static JavaClass cls("com.quoriel.music.Music");
    return cls;
}

bool _Music::Android::IsAvailable() {
    // Asks Java on each call and keeps no copy, so the answer can change while the game runs.
    return Class().CallStaticBool("isAvailable");
}

void _Music::Android_RuntimeInitialize() {
    AddDependenciesMethods();
}

void _Music::AddDependenciesMethods() {
    // An availability query needs a single answer, so this handler replaces the facade's current
    // one, whereas the action handlers are added.
    Music::isAvailable.Replace(&Android::IsAvailable);
}

// Prompt ----------------------------------------------------------------------------------------

JavaClass& _Prompt::Android::Class() {
    static JavaClass cls("com.quoriel.prompt.Prompt");
    return cls;
}

namespace {

// Checks for the answer about every 0.1 seconds of real time, so a paused or slowed game clock
// does not hold it up. An answer given after 0.25 seconds is picked up at the check near 0.3. The
// pending result is taken by value because the coroutine outlives the call to Show, and a
// reference to its local would dangle.
engine::Routine AwaitPromptAnswer(engine::Pending<std::string> result) {
    while (!Prompt::IsResponded()) {
        co_await engine::WaitSecondsRealtime{0.1f};
    }
    result.Resolve(Prompt::GetResponse());
}

}  // namespace

engine::Pending<std::string> _Prompt::Android::Show(const std::string& title,
                                                    const std::string& message,
                                                    const std::string& placeholder) {
    engine::Pending<std::string> result;
    // A failure in the Java call reaches the caller through the pending result instead of as a
    // thrown exception, so callers have one place to handle errors. The early return also keeps
    // the polling from starting for a dialog that did not open.
    try {
        Class().CallStatic("Show", {title, message, placeholder});
    } catch (...) {
        result.Fail(std::current_exception());
        return result;
    }
    // Both the routine and the caller hold the result: this function returns at once, and the
    // routine resolves it when the player answers.
    engine::Routines::Start(AwaitPromptAnswer(result), engine::ObjectId{});
    return result;
}

void _Prompt::Android_RuntimeInitialize() {
    AddDependenciesMethods();
}

void _Prompt::AddDependenciesMethods() {
    Prompt::show.Add(&Android::Show);
}

// Share -----------------------------------------------------------------------------------------

JavaClass& _Share::Android::Class() {
    static JavaClass cls("com.quoriel.share.Share");
    return cls;
}

void _Share::Android::ShareText(const std::string& text) {
    Class().CallStatic("shareText", {text});
}

void _Share::Android::SharePicture(const std::string& picturePath) {
    Class().CallStatic("sharePicture", {picturePath});
}

void _Share::Android::SharePictureWithText(const std::string& text,
                                           const std::string& picturePath) {
    // The path is taken as relative to the persistent data folder, so "shot.png" becomes that
    // folder plus "/shot.png". SharePicture passes its path on unchanged.
    Class().CallStatic("sharePictureWithText",
                       {text, engine::Application::PersistentDataPath() + "/" + picturePath});
}

void _Share::Android_RuntimeInitialize() {
    AddDependenciesMethods();
}

void _Share::AddDependenciesMethods() {
    Share::shareText.Add(&Android::ShareText);
    Share::sharePicture.Add(&Android::SharePicture);
    Share::sharePictureWithText.Add(&Android::SharePictureWithText);
}

// Vibration -------------------------------------------------------------------------------------

JavaClass& _Vibration::Android::Class() {
    static JavaClass cls("com.quoriel.vibration.Vibration");
    return cls;
}

void _Vibration::Android::Vibrate(Vibration::Style style) {
    // Limits how often the device vibrates, with one time stamp shared by all styles. If the
    // minimum interval were 100, calls at 1000, 1060 and 1120 would run the first, drop the second
    // and run the third, since 1120 is compared with 1000. Dropped calls do not move the stamp, so
    // a steady stream of requests still vibrates at intervals. A gap exactly equal to the interval
    // passes.
    const int64_t now = Times::NowMilliseconds();
    if (now - latestVibrationTimeStamp < minimumInterval) {
        return;
    }
    // Stored before the Java call, so an attempt that throws still counts towards the interval.
    latestVibrationTimeStamp = now;
    // The style crosses to Java as a bare number, so the enum's values and the Java side's
    // numbering must stay in step.
    Class().CallStatic("vibrate", {static_cast<int32_t>(style)});
}

bool _Vibration::Android::IsAvailable() {
    return Class().CallStaticBool("isAvailable");
}

void _Vibration::Android_RuntimeInitialize() {
    AddDependenciesMethods();
}

void _Vibration::AddDependenciesMethods() {
    Vibration::vibrate.Add(&Android::Vibrate);
    Vibration::isAvailable.Replace(&Android::IsAvailable);
}

// Registers the native messages first, so they are in place before any service can be called. The
// service steps after it only attach handlers; none of them calls Class(), so each Java class
// object is created at its first use. A new service needs its own line here, or its facade has no
// Android handler.
void RegisterAndroidServices() {
    engine::android::Jni::RegisterNativeMessages();
    _Alert::Android_RuntimeInitialize();
    _Internal::Android_RuntimeInitialize();
    _Media::Android_RuntimeInitialize();
    _Music::Android_RuntimeInitialize();
    _Prompt::Android_RuntimeInitialize();
    _Share::Android_RuntimeInitialize();
    _Vibration::Android_RuntimeInitialize();
}

}  // namespace Quoriel
