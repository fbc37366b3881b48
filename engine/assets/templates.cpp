/*
 * Turns YAML into trees of scene objects in the template space, and such trees back into YAML.
 * Building takes two passes: the first creates the objects and components and records their local
 * ids, the second reads the component fields, when any id can be resolved. If an exception ends
 * the build, the partly built tree is destroyed before the caller hears of it. Writing also starts
 * with a pass over the whole tree, to find which objects and components are referenced, because
 * only those get a local id in the output.
 */
#include "engine/assets/templates.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets/yaml.h"
#include "engine/core/field_copy.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {

// Far past any level (a track is a few hundred metres), and near enough that float steps stay
// small: a finish line at 1e38 is never reached, and a run there would never end.
constexpr FieldRange kPlacementRange{-1e6, 1e6};

// The members of an object and of a component entry, read and checked like any fields.
struct ObjectHeader {
    // The defaults are the values TreeWriter::Object leaves out of a file, so the two must change
    // together. An id of 0 means the object has none.
    std::string name;
    bool active = true;
    int32_t layer = 0;
    std::string tag = "Untagged";
    int64_t id = 0;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};

    void VisitFields(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "active", active);
        Field(v, "layer", layer);
        Field(v, "tag", tag);
        Field(v, "id", id);
        Field(v, "position", position, kPlacementRange);
        Field(v, "rotation", rotation, kPlacementRange);
        Field(v, "scale", scale, kPlacementRange);
    }
};

// Holds what is needed before the component exists. The entry's "fields" are not read here,
// because they are read into the component itself, later.
struct ComponentHeader {
    std::string type;
    int64_t id = 0;
    bool enabled = true;

    void VisitFields(FieldVisitor& v) {
        Field(v, "type", type);
        Field(v, "id", id);
        Field(v, "enabled", enabled);
    }
};

// A member added to ObjectHeader must be added here too, or it is read and yet reported as
// ignored. "components" and "children" are not in the header; BuildOwnObject walks them itself.
constexpr std::string_view kObjectMembers[] = {"name",       "active",   "layer",    "tag",
                                               "id",         "position", "rotation", "scale",
                                               "components", "children"};
constexpr std::string_view kComponentMembers[] = {"type", "id", "enabled", "fields"};

// Unknown members are only logged, even in strict reading, where other problems throw. A key that
// is not a scalar is shown as "?".
template <size_t N>
void WarnUnknownMembers(const YAML::Node& node, const std::string_view (&known)[N],
                        const std::string& where) {
    for (const auto& member : node) {
        const std::string key = member.first.IsScalar() ? member.first.Scalar() : "?";
        if (std::find(std::begin(known), std::end(known), key) == std::end(known)) {
            Log::Warning("{}: unknown member '{}' ignored", where, key);
        }
    }
}

// What one template file may build. Aliases let a few bytes describe a tree of any size (or a
// tree that contains itself); legitimate templates stay far below these.
constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxParts = 20000;  // objects and components

// Stops the build of a template that cannot be built at all.
struct Refused {
    std::string message;
};

// Call BuildObject for the root first, then ReadFields once. One builder serves one template,
// since the ids, the part count and the pending fields add up over its whole life.
class Builder {
public:
    explicit Builder(const ReadOptions& options) : options_(options) {}

    SceneObject* Root() const { return root_; }

    SceneObject* BuildObject(const YAML::Node& node, Transform* parent, std::string_view name,
                             const std::string& parentPath) {
        // is() compares node identity, not content. Only the chain of enclosing objects is
        // searched, so two siblings may share one aliased node, while a node met again inside
        // itself is refused before it recurses without end.
        for (const YAML::Node& ancestor : ancestors_) {
            if (ancestor.is(node)) {
                throw Refused{fmt::format("{}: an object contains itself through an alias",
                                          At(Join(parentPath, std::string(name))))};
            }
        }
        // The root sees a size of 0 and the 64th nested object a size of 63, so 64 levels are
        // built and the 65th is refused.
        if (ancestors_.size() >= kMaxDepth) {
            throw Refused{fmt::format("{}: objects are nested deeper than {} levels",
                                      At(parentPath), kMaxDepth)};
        }
        Count(parentPath);
        // An exception skips the matching pop_back, which does no harm because it ends the whole
        // build.
        ancestors_.push_back(node);
        SceneObject& object = BuildOwnObject(node, parent, name, parentPath);
        ancestors_.pop_back();
        return &object;
    }

private:
    // Runs before the object or component is made, so the part that breaks the limit is never
    // created.
    void Count(const std::string& path) {
        if (++parts_ > kMaxParts) {
            throw Refused{fmt::format("{}: the template builds more than {} objects and components",
                                      At(path), kMaxParts)};
        }
    }

    SceneObject& BuildOwnObject(const YAML::Node& node, Transform* parent, std::string_view name,
                                const std::string& parentPath) {
        // The name passed in stands unless the file gives another, so the path for messages is
        // worked out twice: provisionally for reading the header, then from the name actually
        // read.
        ObjectHeader header;
        header.name = std::string(name);
        // A problem with any other member names the object by the name it was given.
        const YAML::Node given = node["name"];
        const std::string provisional =
            Join(parentPath, given && given.IsScalar() ? given.Scalar() : header.name);
        Yaml::Read(node, header, Options(At(provisional)));
        const std::string path = Join(parentPath, header.name);
        const std::string where = At(path);
        WarnUnknownMembers(node, kObjectMembers, where);

        SceneObject& object = Scene::TemplateSpace().CreateObject(header.name, parent);
        // The root is remembered as soon as it exists, not when the build ends, so that
        // Templates::Build can destroy a half-built tree after an exception.
        if (root_ == nullptr) {
            root_ = &object;
        }
        object.SetActive(header.active);
        object.SetLayer(header.layer);
        object.SetTag(header.tag);
        Transform& t = object.GetTransform();
        t.SetLocalPosition(header.position);
        t.SetLocalEulerAngles(header.rotation);
        t.SetLocalScale(header.scale);
        Register(header.id, object.Id(), where);

        // Indexing a const node does not insert a missing key; it gives an undefined node, which
        // List treats as an empty list.
        const YAML::Node components = node["components"];
        if (List(components, "components", where)) {
            for (size_t i = 0; i < components.size(); ++i) {
                AddComponent(object, components[i], where);
            }
        }
        const YAML::Node children = node["children"];
        if (List(children, "children", where)) {
            for (size_t i = 0; i < children.size(); ++i) {
                // A bad child costs only itself in lenient reading: it is reported with its index,
                // and its siblings are still built.
                const YAML::Node child = children[i];
                if (!child.IsMap()) {
                    Problem(where,
                            fmt::format("children[{}] is not a map describing an object", i));
                    continue;
                }
                BuildObject(child, &t, "New Object", path);
            }
        }
        return object;
    }

public:
    // Component fields are read once every object and component exists, so references may
    // point forwards in the file.
    void ReadFields() {
        // The resolver looks up ids_, which is complete by now. A local id that nothing registered
        // resolves to a default ObjectId.
        for (const Pending& p : pending_) {
            ReadOptions options = Options(p.source);
            options.references = [this](int64_t localId) {
                auto it = ids_.find(localId);
                return it == ids_.end() ? ObjectId{} : it->second;
            };
            Yaml::Read(p.fields, *p.component, options);
        }
    }

private:
    // A component whose fields wait for the second pass. The pointer does not own the component,
    // and the source text carries the object path and type for messages written when the walk is
    // long past that object.
    struct Pending {
        Component* component;
        YAML::Node fields;
        std::string source;
    };

    static std::string Join(const std::string& parentPath, const std::string& name) {
        return parentPath.empty() ? name : parentPath + "/" + name;
    }

    // Gives "car.yaml, object 'Car/Wheel'", or just "object 'Car/Wheel'" when the options name no
    // source.
    std::string At(const std::string& objectPath) const {
        return options_.source.empty()
                   ? fmt::format("object '{}'", objectPath)
                   : fmt::format("{}, object '{}'", options_.source, objectPath);
    }

    // Copies only the source text and strictness. A reference resolver is not passed on, so
    // ReadFields sets its own.
    ReadOptions Options(std::string source) const {
        ReadOptions o;
        o.source = std::move(source);
        o.strict = options_.strict;
        return o;
    }

    // In strict reading this does not return, so whatever follows a call is the lenient path and
    // has to leave the tree usable, mostly by skipping the faulty entry.
    void Problem(const std::string& where, std::string_view what) {
        const std::string message = fmt::format("{}: {}", where, what);
        if (options_.strict) {
            throw DataError(message);
        }
        Log::Error("{}", message);
    }

    // True when `node` is a list to walk; absence and null are an empty list.
    bool List(const YAML::Node& node, const char* member, const std::string& where) {
        if (!node.IsDefined() || node.IsNull()) {
            return false;
        }
        if (!node.IsSequence()) {
            Problem(where, fmt::format("'{}' must be a list", member));
            return false;
        }
        return true;
    }

    // Objects and components share this one map. If an object and a later component both claim id
    // 2, emplace keeps the object, references to 2 lead to it, and the component is still built
    // but cannot be referenced by that id.
    void Register(int64_t localId, ObjectId id, const std::string& where) {
        if (localId == 0) {
            return;
        }
        if (!ids_.emplace(localId, id).second) {
            Problem(where, fmt::format("local id {} is used twice; the first one counts", localId));
        }
    }

    // All checks come before the component is counted and made, so a rejected entry leaves nothing
    // on the object and takes nothing from the part limit.
    void AddComponent(SceneObject& object, const YAML::Node& node, const std::string& where) {
        if (!node.IsMap()) {
            Problem(where, "a component entry must be a map with 'type'");
            return;
        }
        ComponentHeader header;
        Yaml::Read(node, header, Options(where));
        if (header.type.empty()) {
            Problem(where, "a component entry has no 'type'");
            return;
        }
        const std::string at = fmt::format("{}, component '{}'", where, header.type);
        WarnUnknownMembers(node, kComponentMembers, at);
        const Type* type = TypeRegistry::Find(header.type);
        if (type == nullptr) {
            Problem(where, fmt::format("unknown component type '{}'; the object is kept without it",
                                       header.type));
            return;
        }
        // The registry also knows types that are not components, and abstract ones cannot be
        // instantiated, so finding the name is not enough.
        if (!type->IsDerivedFrom(Component::StaticType()) || type->IsAbstract()) {
            Problem(where, fmt::format("'{}' is not a component type that can be made by name; "
                                       "the object is kept without it",
                                       header.type));
            return;
        }
        Count(where);
        Component* component = object.AddComponent(*type);
        component->SetEnabled(header.enabled);
        Register(header.id, component->Id(), at);
        // The fields are only queued here, because they may refer to objects further down the file
        // that do not exist yet.
        pending_.push_back({component, node["fields"], at});
    }

    // Held by reference, so the caller's options must outlive the builder.
    const ReadOptions& options_;
    SceneObject* root_ = nullptr;
    std::vector<YAML::Node> ancestors_;  // the objects being built, outermost first
    size_t parts_ = 0;
    std::unordered_map<int64_t, ObjectId> ids_;
    std::vector<Pending> pending_;
};

// Collects the ids that fields refer to.
class ReferenceCollector final : public FieldVisitor {
public:
    // The set belongs to the caller and must outlive the collector. Visiting takes mutable
    // references, but none of the overrides changes a value, so a component can be visited just to
    // look at it.
    explicit ReferenceCollector(std::unordered_set<uint64_t>& out) : out_(out) {}
    void Value(std::string_view, bool&) override {}
    void Value(std::string_view, int32_t&) override {}
    void Value(std::string_view, int64_t&) override {}
    void Value(std::string_view, float&) override {}
    void Value(std::string_view, double&) override {}
    void Value(std::string_view, std::string&) override {}
    void Value(std::string_view, glm::vec2&) override {}
    void Value(std::string_view, glm::vec3&) override {}
    void Value(std::string_view, glm::vec4&) override {}
    void Value(std::string_view, glm::quat&) override {}
    void Value(std::string_view, Color&) override {}
    void Reference(std::string_view, ObjectId& id, const Type&) override {
        // Null references name nothing and must not cause an id to be handed out.
        if (!id.IsNull()) {
            out_.insert(ReferenceKey(id));
        }
    }
    void AssetReference(std::string_view, Asset*&, const Type&) override {}
    void AssetPath(std::string_view, AssetRefBase&, const Type&) override {}
    // Returning true lets the visit go on into records and lists, where references may be nested.
    bool BeginRecord(std::string_view) override { return true; }
    void EndRecord() override {}
    bool BeginList(std::string_view, size_t&) override { return true; }
    void EndList() override {}

private:
    std::unordered_set<uint64_t>& out_;
};

// Puts a parent before its children and keeps siblings in order. The local ids are numbered along
// this order, so the same tree with the same references gets the same numbers.
void PreOrder(const SceneObject& object, std::vector<const SceneObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.GetTransform().Children()) {
        PreOrder(child->Object(), out);
    }
}

// Euler angles read back from a rotation carry rounding noise (89.99999); authored files read
// better at a ten-thousandth of a degree, far below anything visible.
float Tidy(float degrees) {
    const float rounded = std::round(degrees * 1e4f) / 1e4f;
    // Rounding can reach a full turn: 359.99997 becomes 360 and is written as 0. A tiny negative
    // angle rounds to -0, which equals 0 in the test and is replaced by plain 0.
    if (rounded == 0.0f || rounded >= 360.0f) {
        return rounded == 0.0f ? 0.0f : rounded - 360.0f;  // no "-0" either
    }
    return rounded;
}

// The constructor settles all local ids; only then can Object write nodes, since a reference may
// point to a part that comes later in the tree.
class TreeWriter {
public:
    explicit TreeWriter(const SceneObject& root) : root_(root) {
        std::vector<const SceneObject*> objects;
        PreOrder(root, objects);
        std::unordered_set<uint64_t> referenced;
        ReferenceCollector collector(referenced);
        for (const SceneObject* o : objects) {
            for (size_t i = 0; i < o->ComponentCount(); ++i) {
                // A slot may hold no component, so each walk over the components tests for null.
                if (Component* c = o->ComponentAt(i)) {
                    c->VisitFields(collector);
                }
            }
        }
        // Local ids in tree order, for what is referenced and lies inside the tree.
        int64_t next = 1;
        // Numbers start at 1 because 0 means "no id" when a file is read. If only object A and a
        // component on object B are referenced, A gets 1, the component gets 2 and B gets none. A
        // referenced object outside the tree is never reached by this walk and so has no entry.
        auto assign = [&](ObjectId id) {
            if (referenced.count(ReferenceKey(id)) != 0) {
                ids_[ReferenceKey(id)] = next++;
            }
        };
        for (const SceneObject* o : objects) {
            assign(o->Id());
            for (size_t i = 0; i < o->ComponentCount(); ++i) {
                if (Component* c = o->ComponentAt(i)) {
                    assign(c->Id());
                }
            }
        }
    }

    // Writes only what differs from the defaults of ObjectHeader, apart from the name, which is
    // always written. The path serves only to name the object in warnings.
    YAML::Node Object(const SceneObject& object, const std::string& path) {
        YAML::Node node(YAML::NodeType::Map);
        node["name"] = object.Name();
        if (!object.ActiveSelf()) {
            node["active"] = false;
        }
        if (object.Layer() != 0) {
            node["layer"] = object.Layer();
        }
        if (object.Tag() != "Untagged") {
            node["tag"] = object.Tag();
        }
        if (auto id = LocalId(object.Id())) {
            node["id"] = *id;
        }
        const Transform& t = object.GetTransform();
        const glm::vec3 p = t.LocalPosition();
        if (p != glm::vec3(0.0f)) {
            node["position"] = YamlWriter::Floats({p.x, p.y, p.z});
        }
        // glm's quaternion constructor takes w first, so this is the identity rotation. The test
        // uses the stored rotation rather than the Euler angles, which carry rounding noise.
        if (t.LocalRotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
            const glm::vec3 e = t.LocalEulerAngles();
            node["rotation"] = YamlWriter::Floats({Tidy(e.x), Tidy(e.y), Tidy(e.z)});
        }
        const glm::vec3 s = t.LocalScale();
        if (s != glm::vec3(1.0f)) {
            node["scale"] = YamlWriter::Floats({s.x, s.y, s.z});
        }
        YAML::Node components(YAML::NodeType::Sequence);
        for (size_t i = 0; i < object.ComponentCount(); ++i) {
            if (Component* c = object.ComponentAt(i)) {
                components.push_back(ComponentEntry(*c, path));
            }
        }
        // Empty lists are left out, since the builder reads an absent member as an empty list.
        if (components.size() > 0) {
            node["components"] = components;
        }
        YAML::Node children(YAML::NodeType::Sequence);
        for (Transform* child : t.Children()) {
            const SceneObject& o = child->Object();
            children.push_back(Object(o, path + "/" + o.Name()));
        }
        if (children.size() > 0) {
            node["children"] = children;
        }
        return node;
    }

private:
    // Empty for parts that nothing refers to as well as for those outside the tree; callers then
    // write no id.
    std::optional<int64_t> LocalId(ObjectId id) const {
        auto it = ids_.find(ReferenceKey(id));
        return it == ids_.end() ? std::nullopt : std::optional<int64_t>(it->second);
    }

    YAML::Node ComponentEntry(Component& c, const std::string& path) {
        YAML::Node node(YAML::NodeType::Map);
        const std::string& typeName = c.GetType().FullName();
        node["type"] = typeName;
        if (auto id = LocalId(c.Id())) {
            node["id"] = *id;
        }
        if (!c.Enabled()) {
            node["enabled"] = false;
        }
        WriteOptions options;
        // The lambda captures locals by reference, which holds because the options are used only
        // by the Write call below.
        options.references = [&](ObjectId id) {
            auto local = LocalId(id);
            // Only a reference to a living object outside the tree is reported; null and dead ones
            // become null silently. Before "::" the name Object means the engine's type, not this
            // class's method, because such a lookup ignores functions.
            if (!local && Object::IsAlive(id)) {
                Log::Warning(
                    "Template '{}': {} on '{}' refers to something outside the "
                    "template; written as null",
                    root_.Name(), typeName, path);
            }
            return local;
        };
        YAML::Node fields = Yaml::Write(c, options);
        if (fields.size() > 0) {
            node["fields"] = fields;
        }
        return node;
    }

    const SceneObject& root_;
    std::unordered_map<uint64_t, int64_t> ids_;
};

}  // namespace

// A node that is not a map is turned away before anything is created, so there is nothing to clean
// up on that path.
SceneObject* Templates::Build(const YAML::Node& node, const ReadOptions& options,
                              std::string_view defaultName) {
    if (!node.IsMap()) {
        const std::string message =
            fmt::format("{}{}a template describes its root object with a map", options.source,
                        options.source.empty() ? "" : ": ");
        if (options.strict) {
            throw DataError(message);
        }
        Log::Error("{}", message);
        return nullptr;
    }
    Builder builder(options);
    auto discard = [&] {
        // The root is still null if the build failed before its first object was made.
        if (SceneObject* root = builder.Root()) {
            Scene::TemplateSpace().DestroyImmediate(*root);
        }
    };
    try {
        // The empty parent path makes the root's path its bare name, and the null parent leaves it
        // at the top of the template space.
        builder.BuildObject(node, nullptr, defaultName, "");
        builder.ReadFields();
    } catch (const Refused& refused) {
        // Unlike an ordinary problem, a refusal drops the whole template even in lenient reading.
        // The message gets its ending here, and strict callers still see a DataError as for other
        // problems.
        discard();
        const std::string message = refused.message + "; the template is refused";
        if (options.strict) {
            throw DataError(message);
        }
        Log::Error("{}", message);
        return nullptr;
    } catch (...) {
        // This is the way out for a DataError from strict reading and for any other exception: the
        // tree is destroyed first, so none of it stays behind in the template space.
        discard();
        throw;
    }
    return builder.Root();
}

// Build takes the value under "template", not the outer map returned here, so a round trip has to
// unwrap it first.
YAML::Node Templates::Write(const SceneObject& root) {
    TreeWriter writer(root);
    YAML::Node file(YAML::NodeType::Map);
    file["template"] = writer.Object(root, root.Name());
    return file;
}

}  // namespace engine
