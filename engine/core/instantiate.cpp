/*
 * Copies a scene object with its components and all its descendants in two passes. The first
 * builds the objects and components and records which copy belongs to which original. The second
 * copies the component fields, using that record to turn references inside the tree towards the
 * copies. The root stays switched off until both passes, the naming and the placing are done.
 */
#include "engine/core/instantiate.h"

#include <string>
#include <vector>

#include "engine/core/field_copy.h"
#include "engine/core/log.h"
#include "engine/core/scratch.h"

namespace engine {

namespace {

struct CopyResult {
    SceneObject* root = nullptr;
    // The copy of the component asked for; null when none was asked for or it could not be made.
    Component* matching = nullptr;
};

// What one copy works with, kept with the lists' room (the hooks a copy runs may copy again).
struct CopyScratch {
    struct Pending {
        const SceneObject* from;
        Transform* parent;
    };
    ReferenceMap remap;
    std::vector<std::pair<Component*, Component*>> pairs;
    std::vector<Pending> stack;
    std::string name;
};

CopyResult Copy(const SceneObject& source, const Component* sourceComponent, Transform* parent,
                const glm::vec3* position, const glm::quat* rotation) {
    Scene& target = parent ? parent->Object().GetScene() : Scene::Active();
    const Scratch<CopyScratch> scratch;
    ReferenceMap& remap = scratch->remap;
    auto& pairs = scratch->pairs;
    auto& stack = scratch->stack;
    remap.Clear();
    pairs.clear();
    stack.clear();
    CopyResult result;

    // Build the tree with the root switched off so that no hook runs before fields are in place.
    stack.push_back({&source, parent});
    while (!stack.empty()) {
        // Taken by value, since the pop would leave a reference dangling.
        const CopyScratch::Pending p = stack.back();
        stack.pop_back();
        const SceneObject& from = *p.from;
        SceneObject& to = target.CreateObject({}, nullptr);
        to.SetName(from.Name());
        const bool isRoot = result.root == nullptr;
        if (isRoot) {
            result.root = &to;
        }
        // Children keep their own flag, as the switched-off root already holds them inactive.
        // Components are added only after SetParent, when the object hangs below that root.
        to.SetActive(isRoot ? false : from.ActiveSelf());
        to.GetTransform().SetParent(p.parent, false);
        to.SetLayer(from.Layer());
        to.SetTag(from.Tag());
        const Transform& ft = from.GetTransform();
        Transform& tt = to.GetTransform();
        tt.SetLocalPosition(ft.LocalPosition());
        tt.SetLocalRotation(ft.LocalRotation());
        tt.SetLocalScale(ft.LocalScale());
        remap.Add(from.Id(), to.Id());
        for (size_t i = 0; i < from.ComponentCount(); ++i) {
            Component* c = from.ComponentAt(i);
            if (c == nullptr) {
                continue;
            }
            Component* made = to.AddComponent(c->GetType());
            // With no entry in `remap`, references to this component go on pointing at the
            // original.
            if (made == nullptr) {
                Log::Error("Cannot copy component {} of '{}': it cannot be made by name",
                           c->GetType().FullName(), from.Name());
                continue;
            }
            made->SetEnabled(c->Enabled());
            remap.Add(c->Id(), made->Id());
            pairs.emplace_back(c, made);
            if (c == sourceComponent) {
                result.matching = made;
            }
        }
        // Push children in reverse so they are made (and ordered) first to last.
        const auto children = ft.Children();
        // The stack hands back the last push first: for children A and B, B is pushed before A, so
        // A and its whole subtree are built before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back({&(*it)->Object(), &tt});
        }
    }
    // Fields wait for the complete map because a component may refer to an object built after it.
    remap.Seal();
    for (auto& [from, to] : pairs) {
        CopyFields(*from, *to, &remap);
    }
    SceneObject& root = *result.root;
    std::string& name = scratch->name;
    // "Crate" becomes "Crate(Clone)", and a copy of that copy "Crate(Clone)(Clone)".
    name.assign(source.Name()).append("(Clone)");
    root.SetName(name);
    // Replaces the placement taken from the source. Position and rotation come together or not at
    // all, as only the position is checked.
    if (position != nullptr) {
        root.GetTransform().SetPosition(*position);
        root.GetTransform().SetRotation(*rotation);
    }
    // Comes last so that hooks started by the activation find fields, name and placement finished.
    // A source that is itself switched off gives a copy that stays off.
    root.SetActive(source.ActiveSelf());
    return result;
}

}  // namespace

SceneObject& Instantiate(const SceneObject& source, Transform* parent) {
    return *Copy(source, nullptr, parent, nullptr, nullptr).root;
}

SceneObject& Instantiate(const SceneObject& source, const glm::vec3& position,
                         const glm::quat& rotation, Transform* parent) {
    return *Copy(source, nullptr, parent, &position, &rotation).root;
}

// Returns the copy's counterpart of `sourceComponent` instead of the new root.
Component* detail::InstantiateFor(const SceneObject& source, const Component* sourceComponent,
                                  Transform* parent) {
    return Copy(source, sourceComponent, parent, nullptr, nullptr).matching;
}

}  // namespace engine
