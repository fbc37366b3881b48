#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/fields.h"

namespace engine {
class Component;
class DataAsset;
}  // namespace engine

namespace Quoriel::Application::Overlay {

// One value on its way past an editor: where it sits ("menu.position", "materialSettings[1]"),
// its own name, the value itself and the range a reader would hold it to.
struct EditedField {
    using Value = std::variant<bool*, int32_t*, int64_t*, float*, double*, std::string*, glm::vec2*,
                               glm::vec3*, glm::vec4*, glm::quat*, engine::Color*>;
    std::string_view path;
    std::string_view name;
    Value value;
    const engine::FieldRange* range = nullptr;  // null: any value
};

// What an edit shows and takes: the overlay's widgets, or a script in a test.
class FieldWidgets {
public:
    virtual ~FieldWidgets() = default;
    // True when the value was changed.
    virtual bool Edit(const EditedField& field) = 0;
    // A field shown, not edited: a reference to an object or an asset, as text.
    virtual void Show(std::string_view path, std::string_view name, std::string_view text) = 0;
    // A record or a list (`count` elements, or -1 for a record): true to go into it, then Close.
    virtual bool Open(std::string_view path, std::string_view name, long count) = 0;
    virtual void Close() = 0;
};

// Walks a field list through the widgets: the same list the readers, writers and template copies
// walk, so whatever an asset stores can be edited. A number beyond its range is brought back
// into it, as a reader would refuse it.
class FieldEditor final : public engine::FieldVisitor {
public:
    explicit FieldEditor(FieldWidgets& widgets) : widgets_(widgets) {}

    bool Changed() const { return changed_; }

    void Value(std::string_view name, bool& value) override { Edit(name, &value); }
    void Value(std::string_view name, int32_t& value) override { Edit(name, &value); }
    void Value(std::string_view name, int64_t& value) override { Edit(name, &value); }
    void Value(std::string_view name, float& value) override { Edit(name, &value); }
    void Value(std::string_view name, double& value) override { Edit(name, &value); }
    void Value(std::string_view name, std::string& value) override { Edit(name, &value); }
    void Value(std::string_view name, glm::vec2& value) override { Edit(name, &value); }
    void Value(std::string_view name, glm::vec3& value) override { Edit(name, &value); }
    void Value(std::string_view name, glm::vec4& value) override { Edit(name, &value); }
    void Value(std::string_view name, glm::quat& value) override { Edit(name, &value); }
    void Value(std::string_view name, engine::Color& value) override { Edit(name, &value); }
    void Ranged(std::string_view name, int32_t& value, const engine::FieldRange& r) override;
    void Ranged(std::string_view name, int64_t& value, const engine::FieldRange& r) override;
    void Ranged(std::string_view name, float& value, const engine::FieldRange& r) override;
    void Ranged(std::string_view name, double& value, const engine::FieldRange& r) override;
    void Ranged(std::string_view name, glm::vec3& value, const engine::FieldRange& r) override;
    void Reference(std::string_view name, engine::ObjectId& id, const engine::Type& type) override;
    void AssetPath(std::string_view name, engine::AssetRefBase& ref,
                   const engine::Type& type) override;
    void AssetReference(std::string_view name, engine::Asset*& asset,
                        const engine::Type& type) override;
    bool BeginRecord(std::string_view name) override;
    void EndRecord() override;
    bool BeginList(std::string_view name, size_t& count) override;
    void EndList() override;

private:
    // The name a field has: its own, or its place in the list it is an element of.
    std::string_view Named(std::string_view name);
    void Push(std::string_view name, bool list);
    void Pop();
    void Edit(std::string_view name, EditedField::Value value,
              const engine::FieldRange* range = nullptr);

    struct Level {
        size_t pathLength;  // of path_ before this level's name was added
        bool list;
        long next = 0;  // the index the next element of a list takes
    };
    FieldWidgets& widgets_;
    std::string path_;
    std::string element_;  // "[3]", the name of a list's element
    std::vector<Level> levels_;
    bool changed_ = false;
};

// Edits a settings asset's fields; an edit tells the asset through its edited-value hook, as a
// changed file does under live editing (the camera takes its placement again, a scheme applies).
// True when something was edited.
bool EditAsset(engine::DataAsset& asset, FieldWidgets& widgets);
// The same for a component of the scene.
bool EditComponent(engine::Component& component, FieldWidgets& widgets);

}  // namespace Quoriel::Application::Overlay
