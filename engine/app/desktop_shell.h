#pragma once

#include <string>

namespace engine {

// What the desktop offers around the game window: a native message box, the system's URL
// opener and the clipboard. Each needs the SDL video subsystem (a window backend); without it
// they report false and do nothing.
class DesktopShell {
public:
    // Modal: returns once the user closes the box.
    static bool ShowMessageBox(const std::string& title, const std::string& message);
    // Hands the address to the system's opener as it is: the caller checks it first.
    static bool OpenUrl(const std::string& url);
    static bool SetClipboardText(const std::string& text);
    static bool IsAvailable();
};

}  // namespace engine
