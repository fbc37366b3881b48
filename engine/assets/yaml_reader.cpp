/*
 * Walks a parsed YAML tree in step with an object's field visit, copying into each field what the
 * data holds for it. Each read starts in Take, which looks the field up by name in the map on top
 * of stack_, or takes the next element when a list is open. A field the data lacks keeps its
 * value, and one of the wrong shape is reported through Fail and keeps it too. BeginRecord and
 * BeginList open a scope both on stack_ and in the base class, and the matching End call closes
 * both, so End is due only after a Begin that returned true.
 */
#include "engine/assets/yaml_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

namespace engine {

namespace {

// Names what was found for the error messages. A scalar is quoted as written, while null and
// undefined nodes both read as "nothing".
std::string Describe(const YAML::Node& node) {
    switch (node.Type()) {
        case YAML::NodeType::Null:
            return "nothing";
        case YAML::NodeType::Scalar:
            return fmt::format("'{}'", node.Scalar());
        case YAML::NodeType::Sequence:
            return "a list";
        case YAML::NodeType::Map:
            return "a map";
        case YAML::NodeType::Undefined:
            break;
    }
    return "nothing";
}

// A member looked up in a map that lacks it is an invalid node, which throws when asked its
// kind; IsDefined answers for it.
template <class T>
bool Decode(const YAML::Node& node, T& out) {
    // The scalar test keeps nulls, lists and maps from the converter, so a number field written
    // with no value is reported as "found nothing".
    return node.IsDefined() && node.IsScalar() && YAML::convert<T>::decode(node, out);
}

// The YAML spellings of NaN and infinity (.nan, .inf) decode as numbers, but nothing downstream
// (positions, times, speeds) survives them.
template <class T>
bool Finite(T value) {
    // Whole numbers and bools also come through here from Number; they have no NaN or infinity to
    // test for.
    if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(value);
    }
    return true;
}

}  // namespace

YamlReader::YamlReader(const YAML::Node& record, const ReadOptions& options)
    : FieldReader(options) {
    // Tested first because IsNull and IsMap throw on an invalid node. Each branch pushes exactly
    // one node, so stack_.back() is valid from here on.
    if (!record.IsDefined()) {
        // A missing record (node["fields"] of an entry without it) reads as empty; keeping the
        // looked-up node itself would throw at the first field.
        stack_.emplace_back();
    } else if (!record.IsNull() && !record.IsMap()) {
        Fail("", fmt::format("expected a map of fields, found {}", Describe(record)));
        stack_.emplace_back();  // reads as empty
    } else {
        stack_.push_back(record);
    }
}

YAML::Node YamlReader::Take(std::string_view name) {
    // The const reference matters: the const operator[] only looks a key up, while the non-const
    // one can add a missing key to the document.
    const YAML::Node& top = stack_.back();
    if (InList()) {
        // Elements go by position and the name is ignored. Reading past the end gives an undefined
        // node, so that element keeps its value.
        const size_t i = NextElement();
        return i < top.size() ? top[i] : YAML::Node(YAML::NodeType::Undefined);
    }
    if (!top.IsMap()) {
        return YAML::Node(YAML::NodeType::Undefined);
    }
    return top[std::string(name)];
}

template <class T>
void YamlReader::Number(std::string_view name, T& value, const char* expected) {
    const YAML::Node node = Take(name);
    if (!node.IsDefined()) {
        return;
    }
    // Decoded into a local so that a failure leaves the caller's value alone. For an int32_t,
    // "5.5" stops at the point and is reported as "expected a whole number, found '5.5'".
    T read{};
    if (!Decode(node, read)) {
        Fail(name, fmt::format("expected {}, found {}", expected, Describe(node)));
        return;
    }
    if (!Finite(read)) {
        Fail(name, fmt::format("expected a finite number, found {}", Describe(node)));
        return;
    }
    value = read;
}

void YamlReader::Value(std::string_view name, bool& value) {
    Number(name, value, "true or false");
}
void YamlReader::Value(std::string_view name, int32_t& value) {
    Number(name, value, "a whole number");
}
void YamlReader::Value(std::string_view name, int64_t& value) {
    Number(name, value, "a whole number");
}
void YamlReader::Value(std::string_view name, float& value) {
    Number(name, value, "a number");
}
void YamlReader::Value(std::string_view name, double& value) {
    Number(name, value, "a number");
}

void YamlReader::Value(std::string_view name, std::string& value) {
    const YAML::Node node = Take(name);
    if (!node.IsDefined()) {
        return;
    }
    // An explicit null empties the string, unlike a missing field, which leaves it. Any scalar is
    // taken as its text, so 12 reads as "12".
    if (node.IsNull()) {
        value.clear();
    } else if (node.IsScalar()) {
        value = node.Scalar();
    } else {
        Fail(name, fmt::format("expected text, found {}", Describe(node)));
    }
}

// Reads [a, b, ...] (at least `minimum` and at most N numbers) or a map with the given keys;
// the values change only when everything read is a number.
template <size_t N>
void YamlReader::Floats(std::string_view name, float (&values)[N], const char* const (&keys)[N],
                        size_t minimum) {
    const YAML::Node node = Take(name);
    if (!node.IsDefined()) {
        return;
    }
    float read[N];
    // Starting from the current values lets a short list or a partial map leave the other
    // components as they were.
    std::copy(std::begin(values), std::end(values), read);
    bool ok = true;
    // For a colour (minimum 3, N 4), [1, 0, 0] sets three components and keeps alpha; a list of
    // two or five is refused.
    if (node.IsSequence() && node.size() >= minimum && node.size() <= N) {
        for (size_t i = 0; i < node.size(); ++i) {
            ok = ok && Decode(node[i], read[i]);
        }
    } else if (node.IsMap()) {
        // The minimum does not apply to maps: {y: 2} changes y alone. Keys not in `keys` are
        // passed over.
        for (size_t i = 0; i < N; ++i) {
            // The condition is true for a key that is present, even with a null value; Decode then
            // rejects the null and the whole field fails.
            if (const YAML::Node part = node[keys[i]]) {
                ok = ok && Decode(part, read[i]);
            }
        }
    } else {
        ok = false;
    }
    if (ok && !std::all_of(std::begin(read), std::end(read), Finite<float>)) {
        Fail(name, fmt::format("expected finite numbers, found {}", Describe(node)));
        return;
    }
    if (!ok) {
        // Spells out both accepted forms, for a vec2 "expected [x, y] or {x:, y:} with numbers".
        std::string list = keys[0];
        std::string map = fmt::format("{}:", keys[0]);
        for (size_t i = 1; i < N; ++i) {
            list += fmt::format(", {}", keys[i]);
            map += fmt::format(", {}:", keys[i]);
        }
        Fail(name, fmt::format("expected [{}] or {{{}}} with numbers, found {}", list, map,
                               Describe(node)));
        return;
    }
    std::copy(std::begin(read), std::end(read), values);
}

void YamlReader::Value(std::string_view name, glm::vec2& value) {
    static const char* const keys[] = {"x", "y"};
    float v[] = {value.x, value.y};
    Floats(name, v, keys, 2);
    // After a failure `v` still holds the old components, so this assignment changes nothing. The
    // other vector types rely on the same.
    value = {v[0], v[1]};
}
void YamlReader::Value(std::string_view name, glm::vec3& value) {
    static const char* const keys[] = {"x", "y", "z"};
    float v[] = {value.x, value.y, value.z};
    Floats(name, v, keys, 3);
    value = {v[0], v[1], v[2]};
}
void YamlReader::Value(std::string_view name, glm::vec4& value) {
    static const char* const keys[] = {"x", "y", "z", "w"};
    float v[] = {value.x, value.y, value.z, value.w};
    Floats(name, v, keys, 4);
    value = {v[0], v[1], v[2], v[3]};
}
void YamlReader::Value(std::string_view name, glm::quat& value) {
    static const char* const keys[] = {"x", "y", "z", "w"};
    float v[] = {value.x, value.y, value.z, value.w};
    Floats(name, v, keys, 4);
    // The data order is x, y, z, w, but this constructor takes w first. The rotation is used as
    // read, without normalising.
    value = glm::quat(v[3], v[0], v[1], v[2]);
}
// An alpha the data leaves out stays as it was.
void YamlReader::Value(std::string_view name, Color& value) {
    static const char* const keys[] = {"r", "g", "b", "a"};
    float v[] = {value.r, value.g, value.b, value.a};
    Floats(name, v, keys, 3);
    value = {v[0], v[1], v[2], v[3]};
}

void YamlReader::Reference(std::string_view name, ObjectId& id, const Type& type) {
    const YAML::Node node = Take(name);
    if (!node.IsDefined()) {
        return;
    }
    // Null clears the reference, whereas a missing field keeps it.
    if (node.IsNull()) {
        id = {};
        return;
    }
    int64_t localId = 0;
    // IsMap has to come first, since indexing a scalar by key throws. A map without "ref" gives an
    // undefined node, which Decode turns down.
    if (!node.IsMap() || !Decode(node["ref"], localId)) {
        Fail(name,
             fmt::format("expected {{ref: <local id>}} or nothing, found {}", Describe(node)));
        return;
    }
    ResolveReference(name, localId, type, id);
}

void YamlReader::AssetReference(std::string_view name, Asset*& asset, const Type& type) {
    const YAML::Node node = Take(name);
    if (!node.IsDefined()) {
        return;
    }
    // An empty path means no asset, just as null does.
    if (node.IsNull() || (node.IsScalar() && node.Scalar().empty())) {
        asset = nullptr;
        return;
    }
    if (!node.IsScalar()) {
        Fail(name, fmt::format("expected a resource path, found {}", Describe(node)));
        return;
    }
    ResolveAsset(name, node.Scalar(), type, asset);
}

// Accepts the same forms as AssetReference, but fills an AssetRefBase through LocateAsset instead
// of setting an Asset pointer.
void YamlReader::AssetPath(std::string_view name, AssetRefBase& ref, const Type& type) {
    const YAML::Node node = Take(name);
    if (!node.IsDefined()) {
        return;
    }
    if (node.IsNull() || (node.IsScalar() && node.Scalar().empty())) {
        ref.SetPath({});
        return;
    }
    if (!node.IsScalar()) {
        Fail(name, fmt::format("expected a resource path, found {}", Describe(node)));
        return;
    }
    LocateAsset(name, node.Scalar(), type, ref);
}

bool YamlReader::BeginRecord(std::string_view name) {
    const YAML::Node node = Take(name);
    // A null record counts as missing: no error, nothing pushed, and the object's nested fields
    // stay as they are.
    if (!node.IsDefined() || node.IsNull()) {
        return false;
    }
    if (!node.IsMap()) {
        Fail(name, fmt::format("expected a map, found {}", Describe(node)));
        return false;
    }
    // Take must run before this, while the parent is still the current scope. Both stacks move
    // together because Take uses InList to decide how to index stack_.back().
    PushRecord(name);
    stack_.push_back(node);
    return true;
}

void YamlReader::EndRecord() {
    stack_.pop_back();
    Pop();
}

bool YamlReader::BeginList(std::string_view name, size_t& count) {
    YAML::Node node = Take(name);
    if (!node.IsDefined()) {
        return false;
    }
    // Unlike a null record, a null list is opened as an empty one: the result is true with a count
    // of 0, and EndList is still due.
    if (node.IsNull()) {
        node = YAML::Node(YAML::NodeType::Sequence);
    } else if (!node.IsSequence()) {
        Fail(name, fmt::format("expected a list, found {}", Describe(node)));
        return false;
    }
    // Set only on success; when false is returned the caller's count is untouched.
    count = node.size();
    PushList(name);
    stack_.push_back(node);
    return true;
}

void YamlReader::EndList() {
    stack_.pop_back();
    Pop();
}

}  // namespace engine
