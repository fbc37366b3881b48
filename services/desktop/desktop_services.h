#pragma once

#include <string>
#include <string_view>

#include "framework/device/device.h"

// The service facades served by the desktop: alerts as message boxes, store, review, social and
// plain links through the system's URL opener (http and https only), shared text to the
// clipboard, shared pictures kept as PNG in the data directory. Music is available; vibration is
// the browser page's navigator.vibrate where it has one, and none on the desktop. Without a window
// (headless) the same services log what they would do: nothing blocks.
namespace Quoriel::Desktop {

// Fills the facades' hooks; `windowed` says whether a window backend runs.
void RegisterDesktopServices(bool windowed);

// Whether `url` may be handed to the URL opener: an http or https address without spaces or
// control characters.
bool IsOpenableUrl(std::string_view url);
// Opens an allowed address (refused and logged otherwise); true when handed over or logged
// headless.
bool OpenUrl(const std::string& url);

// How long the page vibrates for a style (a browser has one strength, so the style is a length).
int VibrationMilliseconds(Vibration::Style style);

// The store's web page of the package.
std::string StoreLink();

}  // namespace Quoriel::Desktop
