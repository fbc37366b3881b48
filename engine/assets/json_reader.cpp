/*
 * Turns the calls of a VisitFields pass into lookups in a parsed JSON tree. A typed call obtains
 * its value through Take, checks the kind and range, and either overwrites the field or reports
 * through Fail. Begin calls that return true go one level down, and the matching End calls come
 * back up. Two stacks move together for this: stack_ holds the JSON containers, while the base
 * class's path_ holds the names for messages and the position in a list. The tree is pointed into,
 * not copied, so it must outlive the reader.
 */
#include "engine/assets/json_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace engine {

namespace {

// stack_ holds pointers, so a null or unusable record and a null list need an empty container that
// lives longer than any one reader.
const nlohmann::ordered_json kEmptyObject = nlohmann::ordered_json::object();
const nlohmann::ordered_json kEmptyArray = nlohmann::ordered_json::array();

// Words a value for the "found ..." half of a message. Containers are named by kind only, which
// keeps a large subtree out of the log; numbers fall to the default case and appear as JSON text.
std::string Describe(const nlohmann::ordered_json& j) {
    switch (j.type()) {
        case nlohmann::ordered_json::value_t::null:
            return "null";
        case nlohmann::ordered_json::value_t::object:
            return "an object";
        case nlohmann::ordered_json::value_t::array:
            return "an array";
        case nlohmann::ordered_json::value_t::string:
            return fmt::format("the text \"{}\"", j.get_ref<const std::string&>());
        case nlohmann::ordered_json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        default:
            return j.dump();
    }
}

// Whole numbers, also when written as an integral real (7.0), within T's range.
template <class T>
bool WholeNumber(const nlohmann::ordered_json& j, T& out) {
    using Limits = std::numeric_limits<T>;
    // Must come before the is_number_integer test, which is also true for unsigned values: read as
    // int64_t, a number above its maximum would wrap to a negative one and could pass the range
    // check. For int32_t, 3000000000 exceeds 2147483647 and is refused here.
    if (j.is_number_unsigned()) {
        const auto v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(Limits::max())) {
            return false;
        }
        out = static_cast<T>(v);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.get<int64_t>();
        if (v < static_cast<int64_t>(Limits::min()) || v > static_cast<int64_t>(Limits::max())) {
            return false;
        }
        out = static_cast<T>(v);
        return true;
    }
    if (j.is_number_float()) {
        const double v = j.get<double>();
        // The bounds are exact powers of two (min and -min = max + 1), so the comparison is
        // exact too; NaN fails the first test.
        if (std::trunc(v) != v || v < static_cast<double>(Limits::min()) ||
            v >= -static_cast<double>(Limits::min())) {
            return false;
        }
        out = static_cast<T>(v);
        return true;
    }
    return false;
}

// A number as a float, refused when it lies outside the float range (the conversion would be
// undefined) or is not finite (a text number too large for a double reads as infinity).
bool ToReal(const nlohmann::ordered_json& j, float& out) {
    if (!j.is_number()) {
        return false;
    }
    const double v = j.get<double>();
    if (!std::isfinite(v) ||
        std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// On a non-finite number `out` has already been written when this returns false, so callers pass a
// temporary and not the field itself.
bool ToReal(const nlohmann::ordered_json& j, double& out) {
    if (!j.is_number()) {
        return false;
    }
    out = j.get<double>();
    return std::isfinite(out);
}

}  // namespace

// A null record counts as an empty object and is not reported; other kinds are. Either way stack_
// ends up with one entry, because Take reads stack_.back() without checking. In strict mode Fail
// throws out of the constructor.
JsonReader::JsonReader(const nlohmann::ordered_json& record, const ReadOptions& options)
    : FieldReader(options) {
    if (!record.is_object() && !record.is_null()) {
        Fail("", fmt::format("expected an object, found {}", Describe(record)));
        stack_.push_back(&kEmptyObject);
    } else {
        stack_.push_back(record.is_null() ? &kEmptyObject : &record);
    }
}

const nlohmann::ordered_json* JsonReader::Take(std::string_view name) {
    const nlohmann::ordered_json& top = *stack_.back();
    if (InList()) {
        // Inside a list the name is ignored and each call uses up one element, so a field must
        // call Take exactly once even if its value turns out to be bad. The index starts at the
        // largest size_t and wraps to 0 on the first step. Past the end the result is null, which
        // leaves the field alone.
        const size_t i = NextElement();
        return i < top.size() ? &top[i] : nullptr;
    }
    if (!top.is_object()) {
        return nullptr;
    }
    auto it = top.find(name);
    return it == top.end() ? nullptr : &*it;
}

template <class T>
void JsonReader::Integer(std::string_view name, T& value) {
    const nlohmann::ordered_json* j = Take(name);
    if (j == nullptr) {
        return;
    }
    // Converted into a temporary so that a refused value leaves the field untouched. With an
    // int32_t field, 7.0 stores 7, while 7.5 is reported.
    T read{};
    if (!WholeNumber(*j, read)) {
        Fail(name, fmt::format("expected a whole number, found {}", Describe(*j)));
        return;
    }
    value = read;
}

template <class T>
void JsonReader::Real(std::string_view name, T& value) {
    const nlohmann::ordered_json* j = Take(name);
    if (j == nullptr) {
        return;
    }
    T read{};
    if (!ToReal(*j, read)) {
        Fail(name, fmt::format("expected a number{}, found {}",
                               j->is_number() ? " within the range of a float" : "", Describe(*j)));
        return;
    }
    value = read;
}

void JsonReader::Value(std::string_view name, bool& value) {
    const nlohmann::ordered_json* j = Take(name);
    if (j == nullptr) {
        return;
    }
    if (!j->is_boolean()) {
        Fail(name, fmt::format("expected true or false, found {}", Describe(*j)));
        return;
    }
    value = j->get<bool>();
}
void JsonReader::Value(std::string_view name, int32_t& value) {
    Integer(name, value);
}
void JsonReader::Value(std::string_view name, int64_t& value) {
    Integer(name, value);
}
void JsonReader::Value(std::string_view name, float& value) {
    Real(name, value);
}
void JsonReader::Value(std::string_view name, double& value) {
    Real(name, value);
}

void JsonReader::Value(std::string_view name, std::string& value) {
    const nlohmann::ordered_json* j = Take(name);
    if (j == nullptr) {
        return;
    }
    // Null empties the text, whereas a missing member keeps it.
    if (j->is_null()) {
        value.clear();
    } else if (j->is_string()) {
        value = j->get<std::string>();
    } else {
        Fail(name, fmt::format("expected text, found {}", Describe(*j)));
    }
}

// Reads N components from an array of `minimum` to N numbers, or from an object with any of the
// keys. Components the data leaves out keep their current values, so {"y": 2} on a vector (1, 5,
// 3) gives (1, 2, 3). It is all or nothing: work happens in `read`, and one bad component discards
// the others too.
template <size_t N>
void JsonReader::Floats(std::string_view name, float (&values)[N], const char* const (&keys)[N],
                        size_t minimum) {
    const nlohmann::ordered_json* j = Take(name);
    if (j == nullptr) {
        return;
    }
    float read[N];
    std::copy(std::begin(values), std::end(values), read);
    bool ok = true;
    if (j->is_array() && j->size() >= minimum && j->size() <= N) {
        for (size_t i = 0; i < j->size(); ++i) {
            ok = ok && ToReal((*j)[i], read[i]);
        }
    } else if (j->is_object()) {
        for (size_t i = 0; i < N; ++i) {
            if (auto it = j->find(keys[i]); it != j->end()) {
                ok = ok && ToReal(*it, read[i]);
            }
        }
    } else {
        ok = false;
    }
    if (!ok) {
        // Builds both accepted forms from the keys. For a two-component vector the message reads:
        // expected [x, y] or {"x":, "y":} with numbers.
        std::string list = keys[0];
        std::string object = fmt::format("\"{}\":", keys[0]);
        for (size_t i = 1; i < N; ++i) {
            list += fmt::format(", {}", keys[i]);
            object += fmt::format(", \"{}\":", keys[i]);
        }
        Fail(name, fmt::format("expected [{}] or {{{}}} with numbers, found {}", list, object,
                               Describe(*j)));
        return;
    }
    std::copy(std::begin(read), std::end(read), values);
}

void JsonReader::Value(std::string_view name, glm::vec2& value) {
    static const char* const keys[] = {"x", "y"};
    float v[] = {value.x, value.y};
    Floats(name, v, keys, 2);
    value = {v[0], v[1]};
}
void JsonReader::Value(std::string_view name, glm::vec3& value) {
    static const char* const keys[] = {"x", "y", "z"};
    float v[] = {value.x, value.y, value.z};
    Floats(name, v, keys, 3);
    value = {v[0], v[1], v[2]};
}
void JsonReader::Value(std::string_view name, glm::vec4& value) {
    static const char* const keys[] = {"x", "y", "z", "w"};
    float v[] = {value.x, value.y, value.z, value.w};
    Floats(name, v, keys, 4);
    value = {v[0], v[1], v[2], v[3]};
}
void JsonReader::Value(std::string_view name, glm::quat& value) {
    static const char* const keys[] = {"x", "y", "z", "w"};
    float v[] = {value.x, value.y, value.z, value.w};
    Floats(name, v, keys, 4);
    // The constructor takes w first, while the data and `v` have it last.
    value = glm::quat(v[3], v[0], v[1], v[2]);
}
void JsonReader::Value(std::string_view name, Color& value) {
    static const char* const keys[] = {"r", "g", "b", "a"};
    float v[] = {value.r, value.g, value.b, value.a};
    // With a minimum of 3 the alpha may be left out: [1, 0.5, 0] sets r, g and b and keeps the
    // present a.
    Floats(name, v, keys, 3);
    value = {v[0], v[1], v[2], v[3]};
}

void JsonReader::Reference(std::string_view name, ObjectId& id, const Type& type) {
    const nlohmann::ordered_json* j = Take(name);
    if (j == nullptr) {
        return;
    }
    // An explicit null clears the reference; a missing member, handled above, keeps it.
    if (j->is_null()) {
        id = {};
        return;
    }
    int64_t localId = 0;
    auto ref = j->is_object() ? j->find("ref") : j->end();
    // The order matters: `ref` may be dereferenced only once it is known to be a found member.
    if (!j->is_object() || ref == j->end() || !WholeNumber(*ref, localId)) {
        Fail(name, fmt::format("expected {{\"ref\": <local id>}} or null, found {}", Describe(*j)));
        return;
    }
    ResolveReference(name, localId, type, id);
}

void JsonReader::AssetReference(std::string_view name, Asset*& asset, const Type& type) {
    const nlohmann::ordered_json* j = Take(name);
    if (j == nullptr) {
        return;
    }
    if (j->is_null() || (j->is_string() && j->get_ref<const std::string&>().empty())) {
        asset = nullptr;
        return;
    }
    if (!j->is_string()) {
        Fail(name, fmt::format("expected a resource path, found {}", Describe(*j)));
        return;
    }
    // The result can be ignored, since ResolveAsset has already reported a failure and so raised
    // the error count.
    ResolveAsset(name, j->get<std::string>(), type, asset);
}

void JsonReader::AssetPath(std::string_view name, AssetRefBase& ref, const Type& type) {
    const nlohmann::ordered_json* j = Take(name);
    if (j == nullptr) {
        return;
    }
    if (j->is_null() || (j->is_string() && j->get_ref<const std::string&>().empty())) {
        ref.SetPath({});
        return;
    }
    if (!j->is_string()) {
        Fail(name, fmt::format("expected a resource path, found {}", Describe(*j)));
        return;
    }
    LocateAsset(name, j->get<std::string>(), type, ref);
}

bool JsonReader::BeginRecord(std::string_view name) {
    const nlohmann::ordered_json* j = Take(name);
    if (j == nullptr || j->is_null()) {
        return false;
    }
    if (!j->is_object()) {
        Fail(name, fmt::format("expected an object, found {}", Describe(*j)));
        return false;
    }
    // Pushed only after the checks, so a report about the wrong kind gives the path of the
    // enclosing record plus this name. The path keeps a view of `name`, whose characters must stay
    // alive until EndRecord.
    PushRecord(name);
    stack_.push_back(j);
    return true;
}

// Pairs only with a BeginRecord that returned true. After a false nothing was pushed, and popping
// here would drop the enclosing level.
void JsonReader::EndRecord() {
    stack_.pop_back();
    Pop();
}

bool JsonReader::BeginList(std::string_view name, size_t& count) {
    const nlohmann::ordered_json* j = Take(name);
    if (j == nullptr) {
        return false;
    }
    // A null list is entered as one with zero elements, unlike a missing one, which returns false
    // and leaves `count` unset.
    if (j->is_null()) {
        j = &kEmptyArray;
    } else if (!j->is_array()) {
        Fail(name, fmt::format("expected an array, found {}", Describe(*j)));
        return false;
    }
    count = j->size();
    PushList(name);
    stack_.push_back(j);
    return true;
}

// As with EndRecord, both stacks must shrink together, or Take would pair a container with the
// wrong list position.
void JsonReader::EndList() {
    stack_.pop_back();
    Pop();
}

}  // namespace engine
