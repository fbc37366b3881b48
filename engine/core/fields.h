#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"

namespace engine {

class Asset;
class Resources;

// A reference to an asset by its resource path, loaded only when first asked for
// (engine/assets/asset_ref.h: AssetRef<T>::Get). Readers check that the path names a file, so a
// missing one is still said as the holder loads; what the file holds is said when it is used.
class AssetRefBase {
public:
    AssetRefBase() = default;
    explicit AssetRefBase(std::string path) : path_(std::move(path)) {}

    // The resource path; empty for none.
    const std::string& Path() const { return path_; }
    // Names no file (one set in code may still hold an asset made there).
    bool IsNull() const { return path_.empty(); }
    // Names another asset (the next Get loads it); the same path keeps what was loaded.
    void SetPath(std::string_view path) {
        if (path != path_) {
            path_.assign(path);
            Forget();
        }
    }

    // Where the path was read ("LevelData/level.data.000.yaml: field 'prefab'"), to name in what
    // is said when it cannot be loaded.
    void SetOrigin(std::string origin) { origin_ = std::move(origin); }

    // Copies refer to the same path and load on their own first use.
    AssetRefBase(const AssetRefBase& other) : path_(other.path_), origin_(other.origin_) {}
    AssetRefBase& operator=(const AssetRefBase& other) {
        SetPath(other.path_);
        origin_ = other.origin_;
        return *this;
    }

private:
    friend class Resources;
    void Forget() const {
        asset_ = nullptr;
        tried_ = false;
    }

    std::string path_;
    std::string origin_;
    // What the last load gave (null after a failure, which is said once), valid while the
    // store's generation is the one it was loaded in.
    mutable Asset* asset_ = nullptr;
    mutable bool tried_ = false;
    mutable uint64_t generation_ = 0;
};

// The values a number field accepts, both ends included. Readers refuse a value outside it as
// data of the wrong kind, naming the field and the value; writers and copiers pass it by.
struct FieldRange {
    double minimum;
    double maximum;

    template <class T>
    bool Contains(T value) const {
        return static_cast<double>(value) >= minimum && static_cast<double>(value) <= maximum;
    }
};

// The one list of a class's stored fields. Each class lists its fields once, base class first:
//
//   void VisitFields(FieldVisitor& v) override {
//       Super::VisitFields(v);
//       Field(v, "speed", speed);
//       Field(v, "target", target);   // Weak<SceneObject>: a reference inside the scene
//       Field(v, "material", material);  // Material*: a reference to an asset
//   }
//
// Readers, writers, the template copier and the authoring tools all walk that list, so a field
// added there is loaded, saved, copied and overwritten everywhere at once.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Value(std::string_view name, bool& value) = 0;
    virtual void Value(std::string_view name, int32_t& value) = 0;
    virtual void Value(std::string_view name, int64_t& value) = 0;
    virtual void Value(std::string_view name, float& value) = 0;
    virtual void Value(std::string_view name, double& value) = 0;
    virtual void Value(std::string_view name, std::string& value) = 0;
    virtual void Value(std::string_view name, glm::vec2& value) = 0;
    virtual void Value(std::string_view name, glm::vec3& value) = 0;
    virtual void Value(std::string_view name, glm::vec4& value) = 0;
    virtual void Value(std::string_view name, glm::quat& value) = 0;
    virtual void Value(std::string_view name, Color& value) = 0;

    // A number that must lie within `range`. Only readers check it.
    virtual void Ranged(std::string_view name, int32_t& value, const FieldRange&) {
        Value(name, value);
    }
    virtual void Ranged(std::string_view name, int64_t& value, const FieldRange&) {
        Value(name, value);
    }
    virtual void Ranged(std::string_view name, float& value, const FieldRange&) {
        Value(name, value);
    }
    virtual void Ranged(std::string_view name, double& value, const FieldRange&) {
        Value(name, value);
    }
    // A vector whose every component must lie within `range`.
    virtual void Ranged(std::string_view name, glm::vec3& value, const FieldRange&) {
        Value(name, value);
    }

    // A reference to a scene object or component; `type` is the static type of the field.
    virtual void Reference(std::string_view name, ObjectId& id, const Type& type) = 0;
    // A reference to an asset owned by the resource store (or null).
    virtual void AssetReference(std::string_view name, Asset*& asset, const Type& type) = 0;
    // The same, loaded on first use: visitors see and set its path only.
    virtual void AssetPath(std::string_view name, AssetRefBase& ref, const Type& type) = 0;

    // A nested record. Returns false when the visitor has nothing for it (a reader whose input
    // lacks the field); the record's fields are then not visited and EndRecord is not called.
    virtual bool BeginRecord(std::string_view name) = 0;
    virtual void EndRecord() = 0;

    // A list. Writers read `count`; readers set it to the number of elements they will supply.
    // Elements are then visited in order with empty names. Returns false to skip the list.
    virtual bool BeginList(std::string_view name, size_t& count) = 0;
    virtual void EndList() = 0;
};

template <class T>
concept FieldRecord = requires(T& t, FieldVisitor& v) {
    t.VisitFields(v);
};

template <class T>
struct IsWeak : std::false_type {};
template <class T>
struct IsWeak<Weak<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value);

namespace detail {
template <class T>
void AssetField(FieldVisitor& v, std::string_view name, T*& value) {
    using Target = std::remove_const_t<T>;
    Asset* asset = const_cast<Asset*>(static_cast<const Asset*>(value));
    v.AssetReference(name, asset, Target::StaticType());
    value = dynamic_cast<T*>(asset);
}
}  // namespace detail

// Visits one field of any supported kind: the basic values, enumerations (stored as integers),
// scene references (Weak<T>), asset pointers, lazy asset references (AssetRef<T>), nested records
// (anything with VisitFields) and vectors of any of these.
template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value) {
    if constexpr (std::is_enum_v<T>) {
        auto raw = static_cast<int32_t>(value);
        v.Value(name, raw);
        value = static_cast<T>(raw);
    } else if constexpr (IsWeak<T>::value) {
        using Target = typename IsWeak<T>::Target;
        ObjectId id = value.Id();
        v.Reference(name, id, Target::StaticType());
        value = T::FromId(dynamic_cast<Target*>(Object::Resolve(id)) ? id : ObjectId{});
    } else if constexpr (std::is_pointer_v<T>) {
        detail::AssetField(v, name, value);
    } else if constexpr (std::is_base_of_v<AssetRefBase, T>) {
        v.AssetPath(name, value, T::AssetType());
    } else if constexpr (IsVector<T>::value) {
        size_t count = value.size();
        if (v.BeginList(name, count)) {
            value.resize(count);
            for (auto& element : value) {
                Field(v, "", element);
            }
            v.EndList();
        }
    } else if constexpr (FieldRecord<T>) {
        if (v.BeginRecord(name)) {
            value.VisitFields(v);
            v.EndRecord();
        }
    } else {
        v.Value(name, value);
    }
}

// A number field with the values it accepts: Field(v, "catchTime", catchTime, {0, 60}).
template <class T>
requires(std::is_arithmetic_v<T> &&
         !std::is_same_v<T, bool>) void Field(FieldVisitor& v, std::string_view name, T& value,
                                              const FieldRange& range) {
    v.Ranged(name, value, range);
}
inline void Field(FieldVisitor& v, std::string_view name, glm::vec3& value,
                  const FieldRange& range) {
    v.Ranged(name, value, range);
}

// std::vector<bool> has no addressable elements; visit it through a copy.
inline void Field(FieldVisitor& v, std::string_view name, std::vector<bool>& value) {
    size_t count = value.size();
    if (v.BeginList(name, count)) {
        value.resize(count);
        for (size_t i = 0; i < count; ++i) {
            bool b = value[i];
            v.Value("", b);
            value[i] = b;
        }
        v.EndList();
    }
}

}  // namespace engine
