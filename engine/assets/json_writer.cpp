/*
 * Builds a JSON tree from the calls of a VisitFields pass. Values go through Put into the
 * container on top of stack_, which starts at root_; the Begin calls add an empty container there
 * and descend into it, and the End calls return to its parent. The finished tree is then taken
 * from Result.
 */
#include "engine/assets/json_writer.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/assets/asset.h"
#include "engine/core/numbers.h"

namespace engine {

namespace {

// A float as the double with the float's shortest decimal form, so that 0.1f is written as 0.1
// rather than 0.10000000149011612.
nlohmann::ordered_json Real(float value) {
    if (!std::isfinite(value)) {
        return nullptr;  // JSON has no infinities; null is what the format offers
    }
    double shortest = value;
    ReadDouble(fmt::format("{}", value), shortest);
    return shortest;
}

}  // namespace

JsonWriter::JsonWriter(const WriteOptions& options) : options_(options) {
    // Points into this very object, which is why the writer cannot be copied.
    stack_.push_back(&root_);
}

// In an array the name is ignored and the value appended; in an object a repeated name replaces
// the earlier value. The returned reference lasts until the same container grows. Begin calls may
// keep it on stack_ because writes go to the innermost container, so the parent cannot grow before
// the matching End.
nlohmann::ordered_json& JsonWriter::Put(std::string_view name, nlohmann::ordered_json value) {
    nlohmann::ordered_json& top = *stack_.back();
    if (top.is_array()) {
        top.push_back(std::move(value));
        return top.back();
    }
    nlohmann::ordered_json& slot = top[std::string(name)];
    slot = std::move(value);
    return slot;
}

nlohmann::ordered_json JsonWriter::Floats(std::initializer_list<float> values) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (float v : values) {
        array.push_back(Real(v));
    }
    return array;
}

void JsonWriter::Value(std::string_view name, bool& value) {
    Put(name, value);
}
void JsonWriter::Value(std::string_view name, int32_t& value) {
    Put(name, value);
}
void JsonWriter::Value(std::string_view name, int64_t& value) {
    Put(name, value);
}
void JsonWriter::Value(std::string_view name, float& value) {
    Put(name, Real(value));
}
void JsonWriter::Value(std::string_view name, double& value) {
    Put(name,
        std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr));
}
void JsonWriter::Value(std::string_view name, std::string& value) {
    Put(name, value);
}
void JsonWriter::Value(std::string_view name, glm::vec2& value) {
    Put(name, Floats({value.x, value.y}));
}
void JsonWriter::Value(std::string_view name, glm::vec3& value) {
    Put(name, Floats({value.x, value.y, value.z}));
}
void JsonWriter::Value(std::string_view name, glm::vec4& value) {
    Put(name, Floats({value.x, value.y, value.z, value.w}));
}
// Stored with w last, the order JsonReader expects, and not in the order of the quaternion's
// constructor.
void JsonWriter::Value(std::string_view name, glm::quat& value) {
    Put(name, Floats({value.x, value.y, value.z, value.w}));
}
void JsonWriter::Value(std::string_view name, Color& value) {
    Put(name, Floats({value.r, value.g, value.b, value.a}));
}

void JsonWriter::Reference(std::string_view name, ObjectId& id, const Type&) {
    std::optional<int64_t> localId;
    if (!id.IsNull() && options_.references) {
        localId = options_.references(id);
    }
    // Null covers three cases: a null id, no namer in the options, and a namer that has no local
    // id for the object. An object named 3 becomes {"ref": 3}.
    Put(name,
        localId ? nlohmann::ordered_json{{"ref", *localId}} : nlohmann::ordered_json(nullptr));
}

void JsonWriter::AssetReference(std::string_view name, Asset*& asset, const Type&) {
    // An asset with no path has nothing a reader could load it by, so it is written as null too.
    if (asset == nullptr || asset->Path().empty()) {
        Put(name, nullptr);
    } else {
        Put(name, asset->Path());
    }
}

void JsonWriter::AssetPath(std::string_view name, AssetRefBase& ref, const Type&) {
    if (ref.IsNull()) {
        Put(name, nullptr);
    } else {
        Put(name, ref.Path());
    }
}

bool JsonWriter::BeginRecord(std::string_view name) {
    // Put attaches the empty object to its parent first, so later fields fill it in place and
    // EndRecord has nothing to copy back.
    stack_.push_back(&Put(name, nlohmann::ordered_json::object()));
    return true;
}

void JsonWriter::EndRecord() {
    stack_.pop_back();
}

// The count is not needed, as elements are appended when they are visited. An empty list stays [],
// which reads back as zero elements.
bool JsonWriter::BeginList(std::string_view name, size_t&) {
    stack_.push_back(&Put(name, nlohmann::ordered_json::array()));
    return true;
}

void JsonWriter::EndList() {
    stack_.pop_back();
}

}  // namespace engine
