/*
 * Static front for one shared Catalogue of meshes, filled by Initialize; before that the list is
 * empty and a lookup by name throws.
 */
#pragma once

#include "engine/render/mesh.h"
#include "framework/managers/catalogue.h"

namespace Quoriel::Managers {

// Every mesh under "Models", by name.
class MeshesManager {
public:
    static void Initialize() { Meshes().Load(); }
    static const std::vector<engine::Mesh*>& GetMeshes() { return Meshes().All(); }
    static engine::Mesh* GetMeshesByName(std::string_view name) { return Meshes().ByName(name); }
    // Also drops the loaded flag, so the next Initialize reads the folder again.
    static void ResetForTests() { Meshes().Reset(); }

private:
    static Catalogue<engine::Mesh>& Meshes() {
        static Catalogue<engine::Mesh> catalogue("Models", "Mesh");
        return catalogue;
    }
};

}  // namespace Quoriel::Managers
