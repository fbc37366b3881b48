#pragma once

#include "engine/assets/asset.h"
#include "engine/core/scene_object.h"

namespace engine {

// An object template: a tree of scene objects kept in the template space, outside the scene,
// where it never runs. Copy it into the scene with Instantiate(*asset.Root()).
class TemplateAsset final : public Asset {
    FLOSS_OBJECT(TemplateAsset, Asset, "Engine.TemplateAsset")

public:
    TemplateAsset() = default;
    // Destroys the tree; copies made from it stay.
    ~TemplateAsset() override;

    SceneObject* Root() const { return root_.Get(); }
    // Takes over a tree of the template space (replacing and destroying any earlier one).
    void SetRoot(SceneObject* root);

private:
    Weak<SceneObject> root_;
};

}  // namespace engine
