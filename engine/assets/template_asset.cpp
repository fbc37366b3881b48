/*
 * Swaps the tree an asset owns: the new root is stored before the old one is destroyed, so Root()
 * already gives the new tree meanwhile.
 */
#include "engine/assets/template_asset.h"

#include <cassert>

#include "engine/core/scene.h"

namespace engine {

TemplateAsset::~TemplateAsset() {
    SetRoot(nullptr);
}

void TemplateAsset::SetRoot(SceneObject* root) {
    assert(root == nullptr || &root->GetScene() == &Scene::TemplateSpace());
    SceneObject* old = root_.Get();
    if (old == root) {
        return;
    }
    root_ = root;
    if (old != nullptr) {
        old->GetScene().DestroyImmediate(*old);
    }
}

}  // namespace engine
