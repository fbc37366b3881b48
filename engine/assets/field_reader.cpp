/*
 * Checks values and references read from data files before they reach the object being filled, and
 * words the complaints about them. Numbers are read through Value into a copy, which replaces the
 * caller's value only if it lies in range. References are resolved through the options' callback
 * or the resource store. Failures go through Fail, which either throws or counts and logs, so the
 * error count tells the ranged reads whether Value went wrong.
 */
#include "engine/assets/field_reader.h"

#include <fmt/format.h>

#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"

namespace engine {

// Joins the enclosing segments and `name` with dots and puts list positions in brackets: a list
// segment "cameras" at index 2 and the name "distance" give "cameras[2].distance". Empty names add
// no dot, so a list within a list reads "rows[1][0]".
std::string FieldReader::PathOf(std::string_view name) const {
    std::string out;
    auto append = [&](std::string_view part) {
        if (part.empty()) {
            return;
        }
        if (!out.empty()) {
            out += '.';
        }
        out += part;
    };
    for (const Segment& s : path_) {
        append(s.name);
        if (s.list && s.index != kNoElement) {
            out += fmt::format("[{}]", s.index);
        }
    }
    append(name);
    return out;
}

// In strict mode this throws and the caller's remaining lines do not run; otherwise it returns,
// and the caller must leave its output in a sensible state.
void FieldReader::Fail(std::string_view name, std::string_view what) {
    const std::string field = PathOf(name);
    std::string message;
    if (!options_.source.empty()) {
        message = fmt::format("{}: ", options_.source);
    }
    message += field.empty() ? std::string(what) : fmt::format("field '{}': {}", field, what);
    if (options_.strict) {
        throw DataError(message);
    }
    ++errors_;
    Log::Error("{}", message);
}

// Reads through the plain Value and checks what it brought. A value equal to the one the field
// already holds is not new data, so a field the data lacks is never refused.
template <class T>
void FieldReader::ReadRanged(std::string_view name, T& value, const FieldRange& range) {
    T read = value;
    const size_t before = errors_;
    Value(name, read);
    // A higher count means that Value has already reported the problem, so no second message is
    // made.
    if (errors_ != before || read == value) {
        return;
    }
    // With a value of 12, a range from 1 to 50 and 80 in the data, the error is reported and 12
    // stays.
    if (!range.Contains(read)) {
        Fail(name, fmt::format("expected {} from {} to {}, found {}",
                               std::is_integral_v<T> ? "a whole number" : "a number", range.minimum,
                               range.maximum, read));
        return;
    }
    value = read;
}

void FieldReader::Ranged(std::string_view name, int32_t& value, const FieldRange& range) {
    ReadRanged(name, value, range);
}
void FieldReader::Ranged(std::string_view name, int64_t& value, const FieldRange& range) {
    ReadRanged(name, value, range);
}
void FieldReader::Ranged(std::string_view name, float& value, const FieldRange& range) {
    ReadRanged(name, value, range);
}
void FieldReader::Ranged(std::string_view name, double& value, const FieldRange& range) {
    ReadRanged(name, value, range);
}

// One component out of range refuses the whole vector, so old and new components are never mixed.
void FieldReader::Ranged(std::string_view name, glm::vec3& value, const FieldRange& range) {
    glm::vec3 read = value;
    const size_t before = errors_;
    Value(name, read);
    if (errors_ != before || read == value) {
        return;
    }
    if (!range.Contains(read.x) || !range.Contains(read.y) || !range.Contains(read.z)) {
        Fail(name, fmt::format("expected numbers from {} to {}, found [{}, {}, {}]", range.minimum,
                               range.maximum, read.x, read.y, read.z));
        return;
    }
    value = read;
}

// `out` is written only on success, after the target has been found and its type checked.
bool FieldReader::ResolveReference(std::string_view name, int64_t localId, const Type& type,
                                   ObjectId& out) {
    if (!options_.references) {
        Fail(name, "a scene reference can only be read inside a template");
        return false;
    }
    const ObjectId id = options_.references(localId);
    Object* target = Object::Resolve(id);
    if (target == nullptr) {
        Fail(name, fmt::format("no object or component has the local id {}", localId));
        return false;
    }
    if (!target->GetType().IsDerivedFrom(type)) {
        Fail(name, fmt::format("local id {} names something of type {}, not {}", localId,
                               target->GetType().FullName(), type.FullName()));
        return false;
    }
    out = id;
    return true;
}

bool FieldReader::ResolveAsset(std::string_view name, const std::string& path, const Type& type,
                               Asset*& out) {
    std::string error;
    Asset* asset = Resources::TryLoad(path, type, error);
    if (asset == nullptr) {
        Fail(name, error.empty() ? fmt::format("asset '{}' cannot be loaded", path) : error);
        // Unlike ResolveReference, a failure that does not throw clears the output, so no earlier
        // asset remains in it.
        out = nullptr;
        return false;
    }
    out = asset;
    return true;
}

// Checks the path without loading the asset and stores the form that Locate gives back.
bool FieldReader::LocateAsset(std::string_view name, const std::string& path, const Type& type,
                              AssetRefBase& out) {
    std::string normal;
    std::string error;
    if (!Resources::Locate(path, type, normal, error)) {
        Fail(name, error);
        // The reference then names nothing, instead of keeping an earlier path.
        out.SetPath({});
        return false;
    }
    out.SetPath(normal);
    // The origin records who named the asset, such as "Levels/one.yaml: field 'template'", because
    // the asset is loaded later, when this reader's path is no longer at hand.
    const std::string field = PathOf(name);
    std::string origin = options_.source;
    if (!field.empty()) {
        origin += fmt::format("{}field '{}'", origin.empty() ? "" : ": ", field);
    }
    out.SetOrigin(std::move(origin));
    return true;
}

}  // namespace engine
