#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/object.h"

namespace engine {

// A problem in data read with ReadOptions::strict; the message names the source and the field.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Maps a local id written in the data ({ref: 3}) to the object it names; a null id when the id
// names nothing.
using ReferenceResolver = std::function<ObjectId(int64_t localId)>;
// The local id under which a writer stores a reference; nullopt writes the reference as null.
using ReferenceNamer = std::function<std::optional<int64_t>(ObjectId id)>;

struct ReadOptions {
    // Names the data in messages: the file, and where in it.
    std::string source;
    // Throw DataError at the first problem instead of logging it and keeping the field's value.
    bool strict = false;
    // Resolves scene references; without one a scene reference in the data is a problem.
    ReferenceResolver references;
};

struct WriteOptions {
    // Names scene references; without one they are written as null.
    ReferenceNamer references;
};

}  // namespace engine
