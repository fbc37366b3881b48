#pragma once

#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "framework/settings/base_settings.h"

namespace Quoriel::Settings {

// How every spatial sound is heard: applied to a spatial audio node's source when its pool hands
// it out.
struct SpatialSettings {
    int reverbZoneMix = 1;
    int dopplerLevel = 1;
    int spread = 360;  // degrees
    // Volume over distance / maxDistance: full at the source, silent at the maximum distance.
    engine::Curve volumeRolloff = engine::Curve::Line(0.0f, 1.0f, 1.0f, 0.0f);
    float maxDistance = 300.0f;

    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "reverbZoneMix", reverbZoneMix);
        engine::Field(v, "dopplerLevel", dopplerLevel);
        engine::Field(v, "spread", spread, {0, 360});
        engine::Field(v, "volumeRolloff", volumeRolloff);
        engine::Field(v, "maxDistance", maxDistance, {0, 100000});
    }
};

// A settings asset holding one set of spatial settings.
class SpatialSettingAsset : public BaseSettings {
    FLOSS_OBJECT(SpatialSettingAsset, BaseSettings, "Quoriel.Settings.SpatialSettingAsset")

public:
    SpatialSettings settings;
    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "settings", settings);
    }
};

}  // namespace Quoriel::Settings
