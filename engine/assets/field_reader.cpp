/*
 * Turns problems met while reading fields into messages that carry the source and the dotted path,
 * and looks up references for the derived readers. Both lookups end in Fail when they find nothing
 * suitable. Strict mode throws DataError there, so only lenient reading counts errors and carries
 * on.
 */
#include "engine/assets/field_reader.h"

#include <fmt/format.h>

#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"

namespace engine {

// Joins the open segments and the name with dots, skipping empty ones: a record in element 2 of
// the list "items", pushed with no name, and the field "x" give "items[2].x".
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

void FieldReader::Fail(std::string_view name, std::string_view what) {
    const std::string field = PathOf(name);
    std::string message;
    if (!options_.source.empty()) {
        message = fmt::format("{}: ", options_.source);
    }
    // An empty path means the problem concerns the whole record, so no field is named.
    message += field.empty() ? std::string(what) : fmt::format("field '{}': {}", field, what);
    if (options_.strict) {
        throw DataError(message);
    }
    ++errors_;
    Log::Error("{}", message);
}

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
        // Strict mode has thrown by now and left out alone; lenient reading clears it, while
        // ResolveReference keeps its out.
        out = nullptr;
        return false;
    }
    out = asset;
    return true;
}

}  // namespace engine
