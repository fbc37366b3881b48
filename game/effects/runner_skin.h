#pragma once

#include <string>
#include <vector>

#include "appframe/connection.h"
#include "engine/core/color.h"
#include "engine/core/component.h"

namespace Quoriel::Application::Effects {

// On the player: gives the runner's candy stick and outfit the colours chosen in the shop, as
// property overrides on the renderers below it whose material is one of the listed ones, so the
// shared materials (and the girl, who shares none of them) stay as authored. Applied when the
// player is made and whenever the choice changes.
class RunnerSkin : public engine::Component {
    FLOSS_OBJECT(RunnerSkin, engine::Component, "Quoriel.Application.Effects.RunnerSkin")

public:
    static constexpr const char* colorProperty = "_BaseColor";

    std::vector<std::string> stickMaterials;   // resource paths
    std::vector<std::string> outfitMaterials;  // resource paths

    void Apply();

    void OnObjectCreated() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void ApplyTo(const std::vector<std::string>& materials, const engine::Color& color);

    Connection skinChanged_;
};

}  // namespace Quoriel::Application::Effects
