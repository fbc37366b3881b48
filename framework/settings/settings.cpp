/*
 * Turns received parameter text into field values: the event subscribed on load hands it to the
 * strict JSON overwrite, whose failures leave as the framework's Exception.
 */
#include "appframe/events.h"
#include "appframe/exception.h"
#include "engine/assets/json.h"
#include "framework/settings/application_settings.h"

namespace Quoriel::Settings {

void BaseSettings::FromJsonOverwrite(std::string_view parameters) {
    engine::ReadOptions options;
    options.source = "remote parameters for " + Name();
    // Strict reading throws DataError where lenient reading would only log.
    options.strict = true;
    try {
        engine::Json::FromJsonOverwrite(parameters, *this, options);
    } catch (const engine::DataError& e) {
        throw Exception(e.what());
    }
}

namespace Application {

void Application::Subscribe() {
    if (subscribed_) {
        return;  // loaded again: one subscription is enough
    }
    subscribed_ = true;
    Events::RemoteParametersReceived += {this, &Application::OnRemoteParametersReceived};
}

void Application::OnRemoteParametersReceived(const std::string& parameters) {
    FromJsonOverwrite(parameters);
}

Application::~Application() {
    // The handler names this object, so it must leave the event before the object is gone.
    if (subscribed_) {
        Events::RemoteParametersReceived -= {this, &Application::OnRemoteParametersReceived};
    }
}

}  // namespace Application
}  // namespace Quoriel::Settings
