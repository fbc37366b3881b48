/*
 * Carries the fields that an asset or component lists through VisitFields to a set of widgets,
 * which write the values in place. Nested records and lists push levels onto a stack that gives a
 * field its dotted path and a nameless list element its index. The stack stays in step with the
 * open widgets only when an End call follows just those Begin calls that returned true. One flag
 * gathers changes over the walk, and OnEdited is called from it at the end.
 */
#include "app/overlay/field_editor.h"

#include <algorithm>

#include "engine/assets/asset.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace Quoriel::Application::Overlay {

namespace {

// Compares in double and reports whether the value had to move: with a range of 0 to 10, 12
// becomes 10 and the result is true, while 7 stays and gives false.
template <class T>
bool Clamp(T& value, const engine::FieldRange& range) {
    const T clamped =
        static_cast<T>(std::clamp(static_cast<double>(value), range.minimum, range.maximum));
    const bool moved = clamped != value;
    value = clamped;
    return moved;
}

// The path of `name` below `parent`: "menu" + "position" is "menu.position", "list" + "[2]" is
// "list[2]".
void Join(std::string& out, std::string_view parent, std::string_view name) {
    out.assign(parent);
    if (!out.empty() && !name.empty() && name.front() != '[') {
        out += '.';
    }
    out += name;
}

}  // namespace

std::string_view FieldEditor::Named(std::string_view name) {
    if (!name.empty() || levels_.empty() || !levels_.back().list) {
        return name;
    }
    // Only a nameless field directly inside a list uses up an index, so the first is "[0]" and the
    // next "[1]". The returned view points into element_ and holds until the next index is made.
    element_ = "[" + std::to_string(levels_.back().next++) + "]";
    return element_;
}

void FieldEditor::Push(std::string_view name, bool list) {
    // The length is saved before path_ grows, so Pop can cut the name off again: "menu" saves 4,
    // and "menu.position" is later cut back to 4 characters.
    levels_.push_back({path_.size(), list});
    std::string joined;
    Join(joined, path_, name);
    path_ = std::move(joined);
}

void FieldEditor::Pop() {
    path_.resize(levels_.back().pathLength);
    levels_.pop_back();
}

void FieldEditor::Edit(std::string_view name, EditedField::Value value,
                       const engine::FieldRange* range) {
    const std::string_view own = Named(name);
    std::string path;
    Join(path, path_, own);
    if (widgets_.Edit({path, own, value, range})) {
        changed_ = true;
    }
}

void FieldEditor::Ranged(std::string_view name, int32_t& value, const engine::FieldRange& r) {
    Edit(name, &value, &r);
    // Clamp stands first because || would skip it once changed_ is true. It also runs without an
    // edit, so merely showing a stored value outside its range corrects it and counts as a change.
    changed_ = Clamp(value, r) || changed_;
}
void FieldEditor::Ranged(std::string_view name, int64_t& value, const engine::FieldRange& r) {
    Edit(name, &value, &r);
    changed_ = Clamp(value, r) || changed_;
}
void FieldEditor::Ranged(std::string_view name, float& value, const engine::FieldRange& r) {
    Edit(name, &value, &r);
    changed_ = Clamp(value, r) || changed_;
}
void FieldEditor::Ranged(std::string_view name, double& value, const engine::FieldRange& r) {
    Edit(name, &value, &r);
    changed_ = Clamp(value, r) || changed_;
}
void FieldEditor::Ranged(std::string_view name, glm::vec3& value, const engine::FieldRange& r) {
    Edit(name, &value, &r);
    for (int i = 0; i < 3; ++i) {
        changed_ = Clamp(value[i], r) || changed_;
    }
}

void FieldEditor::Reference(std::string_view name, engine::ObjectId& id, const engine::Type& type) {
    const std::string_view own = Named(name);
    std::string path;
    Join(path, path_, own);
    engine::Object* object = engine::Object::Resolve(id);
    std::string text;
    // An id that resolves to nothing shows as "none" with the expected type.
    if (object == nullptr) {
        text = "none (" + type.SimpleName() + ")";
    } else if (auto* o = dynamic_cast<engine::SceneObject*>(object)) {
        text = o->Name();
    } else if (auto* c = dynamic_cast<engine::Component*>(object)) {
        text = c->Owner().Name() + " (" + c->GetType().SimpleName() + ")";
    } else {
        text = object->GetType().SimpleName();
    }
    widgets_.Show(path, own, text);
}

void FieldEditor::AssetReference(std::string_view name, engine::Asset*& asset,
                                 const engine::Type& type) {
    const std::string_view own = Named(name);
    std::string path;
    Join(path, path_, own);
    widgets_.Show(path, own, asset != nullptr ? asset->Path() : "none (" + type.SimpleName() + ")");
}

void FieldEditor::AssetPath(std::string_view name, engine::AssetRefBase& ref,
                            const engine::Type& type) {
    const std::string_view own = Named(name);
    std::string path;
    Join(path, path_, own);
    widgets_.Show(path, own, !ref.IsNull() ? ref.Path() : "none (" + type.SimpleName() + ")");
}

bool FieldEditor::BeginRecord(std::string_view name) {
    const std::string_view own = Named(name);
    std::string path;
    Join(path, path_, own);
    // The name is taken before this test, so a folded element still uses its index and the one
    // after "[0]" is "[1]". A false result leaves path_ as it was.
    if (!widgets_.Open(path, own, -1)) {
        return false;
    }
    Push(own, false);
    return true;
}

void FieldEditor::EndRecord() {
    Pop();
    widgets_.Close();
}

bool FieldEditor::BeginList(std::string_view name, size_t& count) {
    const std::string_view own = Named(name);
    std::string path;
    Join(path, path_, own);
    if (!widgets_.Open(path, own, static_cast<long>(count))) {
        return false;
    }
    Push(own, true);
    return true;
}

void FieldEditor::EndList() {
    Pop();
    widgets_.Close();
}

bool EditAsset(engine::DataAsset& asset, FieldWidgets& widgets) {
    FieldEditor editor(widgets);
    asset.VisitFields(editor);
    // The hook runs after the walk, when edits and clamps are done, and once however many there
    // were.
    if (editor.Changed()) {
        asset.OnEdited();
    }
    return editor.Changed();
}

bool EditComponent(engine::Component& component, FieldWidgets& widgets) {
    FieldEditor editor(widgets);
    component.VisitFields(editor);
    if (editor.Changed()) {
        component.OnEdited();
    }
    return editor.Changed();
}

}  // namespace Quoriel::Application::Overlay
