/*
 * Puts a text question to the native slot and keeps the latest answer in static fields, which the
 * events hook fills once Install has run.
 */
#include "services/prompt.h"

#include "appframe/dependencies_manager.h"
#include "appframe/events.h"

namespace Quoriel {

std::optional<engine::Pending<std::string>> Prompt::Show(const std::string& title,
                                                         const std::string& message,
                                                         const std::string& placeholder) {
    Managers::DependenciesManager::ValidateDependency(
        Managers::DependenciesManager::Kind::NativePlugin, show);
    // Cleared before the call, so an answer arriving during it is not wiped.
    responded = false;
    response.clear();
    return show.Call(title, message, placeholder);
}

void Prompt::SetResponse(std::string_view text) {
    response = text;
    responded = true;
}

void Prompt::Install() {
    Events::promptResponseHook = &Prompt::SetResponse;
}

}  // namespace Quoriel
