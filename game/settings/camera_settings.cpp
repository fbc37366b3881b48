/*
 * Turns an edit of the camera values into a settings change, once the application has started.
 */
#include "game/settings/camera_settings.h"

#include "appframe/director.h"
#include "game/events.h"

namespace Quoriel::Application::Settings {

void Camera::OnEdited() {
    if (Directors::Director::IsApplicationStarted()) {
        Events::SettingsChanged.Call();
    }
}

}  // namespace Quoriel::Application::Settings
