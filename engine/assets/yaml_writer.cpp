/*
 * Builds a YAML tree from an object's field visit, the counterpart of YamlReader. Values become
 * nodes that Put adds to the map or list on top of stack_. YAML::Node copies are handles to shared
 * data, so filling a nested node on the stack also fills it inside root_. Each Begin must be
 * matched by its End, which restores the parent and chooses the layout once the contents are
 * known.
 */
#include "engine/assets/yaml_writer.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/assets/asset.h"

namespace engine {

namespace {

// The shortest text that reads back as the same value; YAML's own names for the non-finite ones.
template <class T>
std::string NumberText(T value) {
    // fmt would print "nan" and "inf", which YAML takes for plain text.
    if (std::isnan(value)) {
        return ".nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? ".inf" : "-.inf";
    }
    // T stays float for floats, so 0.1f gives "0.1"; widened to double first, it would print the
    // longer digits of its exact value.
    return fmt::format("{}", value);
}

}  // namespace

YamlWriter::YamlWriter(const WriteOptions& options)
    : options_(options), root_(YAML::NodeType::Map) {
    // A handle to the same map as root_, so what is put at the top level shows up in Result.
    stack_.push_back(root_);
}

YAML::Node YamlWriter::Number(float value) {
    return YAML::Node(NumberText(value));
}
YAML::Node YamlWriter::Number(double value) {
    return YAML::Node(NumberText(value));
}

YAML::Node YamlWriter::Floats(std::initializer_list<float> values) {
    YAML::Node node(YAML::NodeType::Sequence);
    node.SetStyle(YAML::EmitterStyle::Flow);
    for (float v : values) {
        node.push_back(Number(v));
    }
    return node;
}

void YamlWriter::Put(std::string_view name, const YAML::Node& node) {
    YAML::Node& top = stack_.back();
    // List elements have no names, so `name` is ignored here. In a map, a repeated name replaces
    // the earlier value.
    if (top.IsSequence()) {
        top.push_back(node);
    } else {
        top[std::string(name)] = node;
    }
}

void YamlWriter::Value(std::string_view name, bool& value) {
    Put(name, YAML::Node(value));
}
void YamlWriter::Value(std::string_view name, int32_t& value) {
    Put(name, YAML::Node(value));
}
void YamlWriter::Value(std::string_view name, int64_t& value) {
    Put(name, YAML::Node(value));
}
void YamlWriter::Value(std::string_view name, float& value) {
    Put(name, Number(value));
}
void YamlWriter::Value(std::string_view name, double& value) {
    Put(name, Number(value));
}
void YamlWriter::Value(std::string_view name, std::string& value) {
    Put(name, YAML::Node(value));
}
void YamlWriter::Value(std::string_view name, glm::vec2& value) {
    Put(name, Floats({value.x, value.y}));
}
void YamlWriter::Value(std::string_view name, glm::vec3& value) {
    Put(name, Floats({value.x, value.y, value.z}));
}
void YamlWriter::Value(std::string_view name, glm::vec4& value) {
    Put(name, Floats({value.x, value.y, value.z, value.w}));
}
void YamlWriter::Value(std::string_view name, glm::quat& value) {
    // w goes last, the order YamlReader expects, although glm's constructor takes it first.
    Put(name, Floats({value.x, value.y, value.z, value.w}));
}
void YamlWriter::Value(std::string_view name, Color& value) {
    Put(name, Floats({value.r, value.g, value.b, value.a}));
}

void YamlWriter::Reference(std::string_view name, ObjectId& id, const Type&) {
    std::optional<int64_t> localId;
    // localId stays empty for a null id or when no callback is set. Null is then written, which
    // YamlReader reads back as a null id.
    if (!id.IsNull() && options_.references) {
        localId = options_.references(id);
    }
    if (!localId) {
        Put(name, YAML::Node(YAML::NodeType::Null));
        return;
    }
    YAML::Node ref(YAML::NodeType::Map);
    ref.SetStyle(YAML::EmitterStyle::Flow);
    ref["ref"] = *localId;
    Put(name, ref);
}

void YamlWriter::AssetReference(std::string_view name, Asset*& asset, const Type&) {
    // An asset without a path has nothing to be found by on loading, so it is written as null.
    if (asset == nullptr || asset->Path().empty()) {
        Put(name, YAML::Node(YAML::NodeType::Null));
    } else {
        Put(name, YAML::Node(asset->Path()));
    }
}

void YamlWriter::AssetPath(std::string_view name, AssetRefBase& ref, const Type&) {
    Put(name, ref.IsNull() ? YAML::Node(YAML::NodeType::Null) : YAML::Node(ref.Path()));
}

bool YamlWriter::BeginRecord(std::string_view name) {
    YAML::Node record(YAML::NodeType::Map);
    // Attach to the parent before pushing: Put writes to the top of the stack, so the other order
    // would put the record inside itself.
    Put(name, record);
    stack_.push_back(record);
    return true;
}

void YamlWriter::EndRecord() {
    if (stack_.back().size() == 0) {
        stack_.back().SetStyle(YAML::EmitterStyle::Flow);  // "{}" on the member's line
    }
    stack_.pop_back();
}

bool YamlWriter::BeginList(std::string_view name, size_t&) {
    YAML::Node list(YAML::NodeType::Sequence);
    Put(name, list);
    stack_.push_back(list);
    return true;
}

void YamlWriter::EndList() {
    // Lists of plain values read best on one line ("tags: [short, easy]"); lists of records,
    // vectors or lists keep one element per line.
    YAML::Node& list = stack_.back();
    // Stays true for an empty list, which is therefore written as "[]".
    bool plain = true;
    for (const YAML::Node& element : list) {
        // Null elements count as plain. One {ref: 3} is a map and is enough to put the whole list
        // one element per line.
        plain = plain && (element.IsScalar() || element.IsNull());
    }
    if (plain) {
        list.SetStyle(YAML::EmitterStyle::Flow);
    }
    stack_.pop_back();
}

}  // namespace engine
