#pragma once

#include <cstdint>
#include <string>

#include "engine/core/fields.h"
#include "framework/settings/base_settings.h"

namespace Quoriel::Api {

// Where the web API lives and how it is reached, and whether unhandled errors are reported to
// it: the settings asset "Settings/settings.api".
class ApiSettings : public Settings::BaseSettings {
    FLOSS_OBJECT(ApiSettings, Settings::BaseSettings, "Quoriel.Api.ApiSettings")

public:
    static constexpr const char* defaultAssetName = "settings.api";

    // The loaded asset, or null before the settings manager has started or without the asset.
    static const ApiSettings* Current();

    std::string domain;        // host-name suffix: a service answers at https://<service>.<domain>/
    std::string caBundlePath;  // PEM file of the trusted roots; empty: the system's store
    float timeout = 10.0f;     // seconds per request
    bool reportExceptions = false;  // file unhandled errors with the exception reports
    int32_t reportsPerMinute = 5;   // at most this many reports leave the process per minute

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "domain", domain);
        engine::Field(v, "caBundlePath", caBundlePath);
        // A millisecond at least (the transport counts whole ones and reads 0 as no time-out).
        engine::Field(v, "timeout", timeout, {0.001, 3600});
        engine::Field(v, "reportExceptions", reportExceptions);
        engine::Field(v, "reportsPerMinute", reportsPerMinute, {0, 10000});
    }
};

// Registers the classes of this folder that are made by name.
void RegisterApiTypes();

}  // namespace Quoriel::Api
