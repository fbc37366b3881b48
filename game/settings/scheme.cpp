/*
 * Announces an edited colour scheme and lists its fields for a visitor. The scheme sends itself
 * with the event; the schemes manager then makes it current and announces a general settings
 * change.
 */
#include "game/settings/scheme.h"

#include "appframe/director.h"
#include "engine/render/material.h"
#include "game/events.h"

namespace Quoriel::Application::Settings {

void Scheme::OnValidate() {
    // Edits made before the start are not announced; the level's scheme is picked up at a reset
    // anyway.
    if (Directors::Director::IsApplicationStarted()) {
        Events::SchemeSettingsChanged.Call(this);
    }
}

void Scheme::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "ambientSkyColor", ambientSkyColor);
    engine::Field(v, "ambientEquatorColor", ambientEquatorColor);
    engine::Field(v, "ambientGroundColor", ambientGroundColor);
    engine::Field(v, "fogColor", fogColor);
    engine::Field(v, "linearFogCenter", linearFogCenter);
    engine::Field(v, "linearFogStart", linearFogStart);
    engine::Field(v, "linearFogExtend", linearFogExtend);
    engine::Field(v, "transparentFogFactor", transparentFogFactor);
    engine::Field(v, "skybox", skybox);
    engine::Field(v, "skyboxExposure", skyboxExposure, {0, 8});
    engine::Field(v, "skyboxRotation", skyboxRotation, {0, 360});
    engine::Field(v, "skyboxTintColor", skyboxTintColor);
    // Each entry of the list visits its own material name and colour.
    engine::Field(v, "materialSettings", materialSettings);
}

}  // namespace Quoriel::Application::Settings
