/*
 * Connects the service facades to the studio's Android plug-in. At start-up each wrapper puts its
 * static functions into the hooks of its facade; later a facade call runs through the hook, looks
 * up the Java method in the table of plugin_methods.h and calls it on the wrapper's Java class.
 * Most calls return nothing, and the availability and build number queries return their value at
 * once. A prompt is answered later, so its wrapper hands back a pending result that a polling
 * routine completes.
 */
#include "services/android/wrappers.h"

#include "services/android/plugin_methods.h"

#include "engine/android/java_bridge.h"
#include "engine/app/application.h"
#include "engine/core/routine.h"
#include "framework/audio/sound.h"
#include "framework/device/times.h"
#include "framework/errors.h"
#include "services/facades.h"
#include "services/prompt.h"

#ifndef FLOSS_STORE_WEB_HOST
// A build may define its own host before this point; the default applies only where none is given.
#define FLOSS_STORE_WEB_HOST "play.google.com"
#endif

namespace Quoriel {

using AndroidPlugin::Call;
using AndroidPlugin::Method;
using engine::android::JavaClass;

// Alert -----------------------------------------------------------------------------------------

JavaClass& _Alert::Android::Class() {
    // Built on the first call and kept for the life of the process, so the class is not touched at
    // start-up when the hooks are filled. The other wrappers' Class functions work the same way,
    // each with its own class name.
    static JavaClass cls{std::string(AndroidPlugin::kAlert)};
    return cls;
}

void _Alert::Android::Show(const std::string& title, const std::string& message) {
    Class().CallStatic(Method(Call::AlertShow), {title, message});
}

void _Alert::Android_RuntimeInitialize() {
    AddDependenciesMethods();
}

void _Alert::AddDependenciesMethods() {
    Alert::show.Add(&Android::Show);
}

// Internal --------------------------------------------------------------------------------------

JavaClass& _Internal::Android::Class() {
    static JavaClass cls{std::string(AndroidPlugin::kInternal)};
    return cls;
}

// Gives the facade a plain string built from the package name, so it works without the plug-in
// class.
std::string _Internal::Android::GetStoreLink() {
    return std::string("http://") + FLOSS_STORE_WEB_HOST +
           "/store/apps/details?id=" + Internal::GetPackageName();
}

std::string _Internal::Android::GetBuild() {
    return std::to_string(Class().CallStaticInt(Method(Call::InternalGetBuildNumber)));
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
    static JavaClass cls{std::string(AndroidPlugin::kMedia)};
    return cls;
}

// The unnamed first parameter takes the id that the facade passes to the hook. It has to stay in
// the signature so that the function fits the hook, although only the bundle goes to Java.
void _Media::Android::OpenReview(const std::string&, const std::string& bundle) {
    Class().CallStatic(Method(Call::MediaOpenReview), {bundle});
}
void _Media::Android::OpenStore(const std::string&, const std::string& bundle) {
    Class().CallStatic(Method(Call::MediaOpenStore), {bundle});
}
void _Media::Android::OpenApplication(const std::string&, const std::string& bundle) {
    Class().CallStatic(Method(Call::MediaOpenApplication), {bundle});
}
// Both values are forwarded here, in the order id, then name. The Java side takes two strings, so
// swapping them would still match the signature and would not be noticed by the build.
void _Media::Android::OpenTwitter(const std::string& id, const std::string& name) {
    Class().CallStatic(Method(Call::MediaOpenTwitter), {id, name});
}
void _Media::Android::OpenFacebook(const std::string& id) {
    Class().CallStatic(Method(Call::MediaOpenFacebook), {id});
}
void _Media::Android::OpenInstagram(const std::string& id) {
    Class().CallStatic(Method(Call::MediaOpenInstagram), {id});
}
void _Media::Android::OpenYoutube(const std::string& id) {
    Class().CallStatic(Method(Call::MediaOpenYoutube), {id});
}
void _Media::Android::OpenLink(const std::string& link) {
    Class().CallStatic(Method(Call::MediaOpenLink), {link});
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
    static JavaClass cls{std::string(AndroidPlugin::kMusic)};
    return cls;
}

bool _Music::Android::IsAvailable() {
    return Class().CallStaticBool(Method(Call::MusicIsAvailable));
}

void _Music::Android_RuntimeInitialize() {
    AddDependenciesMethods();
}

void _Music::AddDependenciesMethods() {
    // Uses Replace where the action hooks of the other wrappers use Add: this hook is a question
    // with a single answer, and the plug-in's answer is the one to be used.
    Music::isAvailable.Replace(&Android::IsAvailable);
}

// Prompt ----------------------------------------------------------------------------------------

JavaClass& _Prompt::Android::Class() {
    static JavaClass cls{std::string(AndroidPlugin::kPrompt)};
    return cls;
}

namespace {

// Checks ten times a second whether the prompt has been answered, then completes the result with
// the response, so an answer can reach the caller about 0.1 seconds late. The parameter is taken
// by value because the routine goes on after Show has returned, when a reference to Show's local
// would dangle.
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
    // A failed Java call is reported through the pending result, so the caller meets every outcome
    // of this call in one place. The early return matters: with no prompt on the screen, the
    // polling routine would wait for an answer that does not come.
    try {
        Class().CallStatic(Method(Call::PromptShow), {title, message, placeholder});
    } catch (...) {
        result.Fail(std::current_exception());
        return result;
    }
    // The routine gets its own copy of the pending result and the caller gets another. Both stand
    // for the same answer, which is how Resolve in the routine reaches the caller.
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
    static JavaClass cls{std::string(AndroidPlugin::kShare)};
    return cls;
}

void _Share::Android::ShareText(const std::string& text) {
    Class().CallStatic(Method(Call::ShareText), {text});
}

void _Share::Android::SharePicture(const std::string& picturePath) {
    Class().CallStatic(Method(Call::SharePicture), {picturePath});
}

// The facade hands over a bare file name, and the full path is made here: with the data directory
// /data/files and the name p.png, Java receives /data/files/p.png. This has to agree with
// Share::SavedPicturePath, where the facade has just written the picture.
void _Share::Android::SharePictureWithText(const std::string& text,
                                           const std::string& picturePath) {
    Class().CallStatic(Method(Call::SharePictureWithText),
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
    static JavaClass cls{std::string(AndroidPlugin::kVibration)};
    return cls;
}

void _Vibration::Android::Vibrate(Vibration::Style style) {
    const int64_t now = Times::NowMilliseconds();
    // With a request forwarded at 1000, one at 1015 is 15 ms later and is dropped, while one at
    // 1020 is exactly 20 ms later and goes through. A dropped request does not move the time
    // stamp, so a steady stream of requests still vibrates at intervals and is not silenced
    // altogether.
    if (now - latestVibrationTimeStamp < minimumInterval) {
        return;
    }
    latestVibrationTimeStamp = now;
    // The style's numeric value is what Java receives, as the single int of the signature (I)V.
    // Reordering the values of Vibration::Style would therefore change what the plug-in is asked
    // for.
    Class().CallStatic(Method(Call::VibrationVibrate), {static_cast<int32_t>(style)});
}

bool _Vibration::Android::IsAvailable() {
    return Class().CallStaticBool(Method(Call::VibrationIsAvailable));
}

void _Vibration::Android_RuntimeInitialize() {
    AddDependenciesMethods();
}

void _Vibration::AddDependenciesMethods() {
    Vibration::vibrate.Add(&Android::Vibrate);
    Vibration::isAvailable.Replace(&Android::IsAvailable);
}

// The native messages are registered first, because the plug-in answers shares and prompts through
// them; by the time a hook can send a request, the way back is in place. Call it once at start-up:
// the registrations below do not check for an earlier run.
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
