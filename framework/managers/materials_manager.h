/*
 * Static front for one shared Catalogue of materials: Initialize fills it from the folder, and the
 * getters read what it holds, so a lookup by name before Initialize throws KeyNotFoundException.
 */
#pragma once

#include "engine/render/material.h"
#include "framework/managers/catalogue.h"

namespace Quoriel::Managers {

// Every material under "Materials", by name.
class MaterialsManager {
public:
    static constexpr std::string_view materialsFolderName = "Materials";

    static void Initialize() { Materials().Load(); }
    static const std::vector<engine::Material*>& GetMaterials() { return Materials().All(); }
    static engine::Material* GetMaterialByName(std::string_view name) {
        return Materials().ByName(name);
    }
    static void ResetForTests() { Materials().Reset(); }

private:
    static Catalogue<engine::Material>& Materials() {
        // Built on the first call; later calls get the same object.
        static Catalogue<engine::Material> catalogue(materialsFolderName, "Material");
        return catalogue;
    }
};

}  // namespace Quoriel::Managers
