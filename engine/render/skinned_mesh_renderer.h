#pragma once

#include <vector>

#include "engine/core/scene_object.h"

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

// A mesh deformed by bones. This renderer draws its mesh in the static pose at its own
// placement; the bones are kept for what reads them.
class SkinnedMeshRenderer : public Renderer {
    FLOSS_OBJECT(SkinnedMeshRenderer, Renderer, "Engine.SkinnedMeshRenderer")

public:
    SkinnedMeshRenderer() = default;

    Mesh* SharedMesh() const { return mesh_.Get(); }
    void SetSharedMesh(Mesh* mesh) { mesh_ = mesh; }
    SceneObject* RootBone() const { return rootBone_.Get(); }
    void SetRootBone(SceneObject* bone) { rootBone_ = bone; }
    const std::vector<Weak<SceneObject>>& Bones() const { return bones_; }
    void SetBones(std::vector<Weak<SceneObject>> bones) { bones_ = std::move(bones); }
    // Whether the pose follows the bones even off screen (kept, not used by the static pose).
    bool UpdateWhenOffscreen() const { return updateWhenOffscreen_; }
    void SetUpdateWhenOffscreen(bool on) { updateWhenOffscreen_ = on; }

    Bounds GetBounds() const override;
    DrawKind GetDrawKind() const override { return DrawKind::Mesh; }
    const Mesh* GetDrawMesh() const override { return mesh_.Get(); }

    void VisitFields(FieldVisitor& v) override;

private:
    Weak<Mesh> mesh_;
    Weak<SceneObject> rootBone_;
    std::vector<Weak<SceneObject>> bones_;
    bool updateWhenOffscreen_ = false;
};

}  // namespace engine
