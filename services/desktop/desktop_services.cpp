/*
 * Serves the facades on desktops and in the browser by filling their hooks with small functions.
 * Every address to be opened passes through OpenUrl, which checks it, then logs it or hands it to
 * the system depending on whether there is a window. Shares are answered with the same kind of
 * message that the phone plug-in sends, so the facade's callback works unchanged. The window flag
 * is shared by all of this and is set once, at registration.
 */
#include "services/desktop/desktop_services.h"

#include <cctype>

#include "engine/app/desktop_shell.h"
#include "engine/app/native_messages.h"
#include "engine/core/log.h"
#include "framework/audio/sound.h"
#include "framework/device/device.h"
#include "framework/device/extensions.h"
#include "services/facades.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's vibration, where the browser has one (phones' browsers mostly; desktops' rarely).
// The bodies are JavaScript: clang-format would split its === into == =.
// clang-format off
EM_JS(int, floss_can_vibrate, (), {
    return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0;
});
// clang-format on
EM_JS(void, floss_vibrate, (int milliseconds), {
    try {
        // A new call replaces a vibration that is still running, so quick requests do not queue
        // up.
        navigator.vibrate(milliseconds);
    } catch (e) {
        // A page without the user's gesture yet may refuse; the game goes on.
    }
});
#endif

#ifndef FLOSS_STORE_WEB_HOST
#define FLOSS_STORE_WEB_HOST "play.google.com"
#endif

namespace Quoriel::Desktop {

namespace {

// Stays false until RegisterDesktopServices runs, so an address opened before that is only logged.
bool windowed_ = false;

// Identifiers go into a path segment: encoded, so they cannot add a path, query or host.
std::string Segment(const std::string& id) {
    return Extensions::EscapeQueryComponent(id);
}

void ReportShare() {
    // The same answer the phone's share sheet gives, delivered between frames.
    engine::NativeMessages::Send("events", "OnShare", "Succeed");
}

}  // namespace

// Works in three steps: the scheme before "://" must be http or https, something must follow it,
// and no byte may be a space or a control character. An address without "://", such as
// mailto:someone, fails at the first step.
bool IsOpenableUrl(std::string_view url) {
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string scheme;
    for (const char c : url.substr(0, colon)) {
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (scheme != "http" && scheme != "https") {
        return false;
    }
    if (url.size() == colon + 3) {
        return false;  // no host
    }
    for (const char c : url) {
        // Without the cast, bytes of 0x80 and above could be negative, fall under the 0x20 limit
        // and get non-ASCII addresses refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

bool OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        engine::Log::Warning("Refused to open '{}': only http and https addresses are opened", url);
        return false;
    }
    // The check above comes first, so a headless run refuses the same addresses as a run with a
    // window, and true here means only that the address was accepted.
    if (!windowed_) {
        engine::Log::Info("Would open {} (no window)", url);
        return true;
    }
    return engine::DesktopShell::OpenUrl(url);
}

std::string StoreLink() {
    return std::string("https://") + FLOSS_STORE_WEB_HOST +
           "/store/apps/details?id=" + Extensions::EscapeQueryComponent(Internal::GetPackageName());
}

int VibrationMilliseconds(Vibration::Style style) {
    // There is no default case, so compilers that warn about unhandled enum values will point here
    // when a style is added. A value outside the enum falls through to 0, which the caller treats
    // as no vibration.
    switch (style) {
        case Vibration::Style::Light:
            return 15;
        case Vibration::Style::Medium:
            return 30;
        case Vibration::Style::Heavy:
            return 60;
        case Vibration::Style::Rigid:
            return 10;
        case Vibration::Style::Soft:
            return 40;
    }
    return 0;
}

void RegisterDesktopServices(bool windowed) {
    windowed_ = windowed;
    Alert::show.Add([](const std::string& title, const std::string& message) {
        // The test stops at the flag when there is no window, so the message box is not tried. If
        // the box cannot be shown, the alert still ends up in the log.
        if (!windowed_ || !engine::DesktopShell::ShowMessageBox(title, message)) {
            engine::Log::Info("Alert: {}: {}", title, message);
        }
    });
    Internal::getStoreLink.Add(&StoreLink);
    // Without build information the answer is "0", so the facade gets a number in text form either
    // way.
    Internal::getBuild.Add([] {
        const auto& info = Build::info();
        return info ? std::to_string(info->number) : std::string("0");
    });
    Media::openReview.Add([](const std::string&, const std::string&) { OpenUrl(StoreLink()); });
    Media::openStore.Add([](const std::string&, const std::string&) { OpenUrl(StoreLink()); });
    Media::openApplication.Add([](const std::string&, const std::string& bundle) {
        OpenUrl(std::string("https://") + FLOSS_STORE_WEB_HOST +
                "/store/apps/details?id=" + Extensions::EscapeQueryComponent(bundle));
    });
    // The Twitter address is made from the name, so the id is left unused; the other social pages
    // are addressed by id.
    Media::openTwitter.Add([](const std::string&, const std::string& name) {
        OpenUrl("https://twitter.com/" + Segment(name));
    });
    Media::openFacebook.Add(
        [](const std::string& id) { OpenUrl("https://www.facebook.com/" + Segment(id)); });
    Media::openInstagram.Add(
        [](const std::string& id) { OpenUrl("https://www.instagram.com/" + Segment(id)); });
    Media::openYoutube.Add(
        [](const std::string& id) { OpenUrl("https://www.youtube.com/channel/" + Segment(id)); });
    Media::openLink.Add([](const std::string& link) { OpenUrl(link); });
    // The clipboard takes the place of a share sheet, with the log as the fallback. Success is
    // reported in both cases, because the caller waits for an outcome.
    Share::shareText.Add([](const std::string& text) {
        if (!windowed_ || !engine::DesktopShell::SetClipboardText(text)) {
            engine::Log::Info("Shared text: {}", text);
        }
        ReportShare();
    });
    // The facade has already written the picture when this hook runs, and a failed write throws
    // before reaching it. So there is nothing left to do but log the path and report the outcome.
    Share::sharePicture.Add([](const std::string& picture) {
        engine::Log::Info("Shared picture: {}", Share::SavedPicturePath());
        (void)picture;
        ReportShare();
    });
    Share::sharePictureWithText.Add([](const std::string& text, const std::string&) {
        if (windowed_) {
            engine::DesktopShell::SetClipboardText(text);
        }
        engine::Log::Info("Shared picture {} with text: {}", Share::SavedPicturePath(), text);
        ReportShare();
    });
    Music::isAvailable.Replace([] { return true; });
#ifdef __EMSCRIPTEN__
    Vibration::isAvailable.Replace([] { return floss_can_vibrate() != 0; });
    Vibration::vibrate.Replace([](Vibration::Style style) {
        // Zero is held back because navigator.vibrate(0) would cancel a vibration that is still
        // running.
        if (const int milliseconds = VibrationMilliseconds(style); milliseconds > 0) {
            floss_vibrate(milliseconds);
        }
    });
#else
    Vibration::isAvailable.Replace([] { return false; });
#endif
}

}  // namespace Quoriel::Desktop
