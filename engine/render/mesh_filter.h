#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

// Holds the mesh its object's mesh renderer draws: a shared mesh asset, or a mesh of its own
// (GetMesh makes one, a copy of the shared mesh, on first request; code that builds meshes every
// frame writes into it). The field list stores the shared asset.
class MeshFilter final : public Component {
    FLOSS_OBJECT(MeshFilter, Component, "Engine.MeshFilter")

public:
    MeshFilter() = default;

    // The mesh drawn: its own if it has one, else the shared asset (may be null).
    Mesh* SharedMesh() const { return owned_ ? owned_.get() : shared_.Get(); }
    // Null clears it. Giving another mesh drops the filter's own.
    void SetSharedMesh(Mesh* mesh);
    // The filter's own mesh, made on first request.
    Mesh& GetMesh();
    bool HasOwnMesh() const { return owned_ != nullptr; }

    void VisitFields(FieldVisitor& v) override;

private:
    Weak<Mesh> shared_;
    std::unique_ptr<Mesh> owned_;
};

}  // namespace engine
