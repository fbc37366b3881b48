#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/read_options.h"
#include "engine/core/fields.h"

namespace engine {

// What the YAML and JSON readers share: the path of the field being read, problem reports that
// name the source and that path, and the resolution of scene and asset references.
//
// Readers overwrite: a field the data lacks keeps its value, members the field list lacks are
// ignored, and a value of the wrong kind is reported and leaves the field as it was.
class FieldReader : public FieldVisitor {
public:
    explicit FieldReader(ReadOptions options) : options_(std::move(options)) {}

    void Ranged(std::string_view name, int32_t& value, const FieldRange& range) override;
    void Ranged(std::string_view name, int64_t& value, const FieldRange& range) override;
    void Ranged(std::string_view name, float& value, const FieldRange& range) override;
    void Ranged(std::string_view name, double& value, const FieldRange& range) override;
    void Ranged(std::string_view name, glm::vec3& value, const FieldRange& range) override;

    // Problems reported so far (always 0 in strict mode, which throws at the first).
    size_t ErrorCount() const { return errors_; }

protected:
    void PushRecord(std::string_view name) { path_.push_back({name, false, 0}); }
    void PushList(std::string_view name) { path_.push_back({name, true, kNoElement}); }
    void Pop() { path_.pop_back(); }
    // Moves the innermost list on to its next element and returns that element's index.
    size_t NextElement() { return ++path_.back().index; }
    bool InList() const { return !path_.empty() && path_.back().list; }

    // Reports a problem with field `name` of the current record (or with the current element).
    void Fail(std::string_view name, std::string_view what);
    // The object a local id names, checked against the field's type; false after a report.
    bool ResolveReference(std::string_view name, int64_t localId, const Type& type, ObjectId& out);
    // The asset at a resource path, checked against the field's type; false after a report.
    bool ResolveAsset(std::string_view name, const std::string& path, const Type& type,
                      Asset*& out);
    // The same for a lazy reference: only that the file is there is checked now.
    bool LocateAsset(std::string_view name, const std::string& path, const Type& type,
                     AssetRefBase& out);

    std::string PathOf(std::string_view name) const;

private:
    template <class T>
    void ReadRanged(std::string_view name, T& value, const FieldRange& range);

    static constexpr size_t kNoElement = static_cast<size_t>(-1);
    struct Segment {
        std::string_view name;
        bool list;
        size_t index;  // the element being read, for lists
    };

    ReadOptions options_;
    std::vector<Segment> path_;
    size_t errors_ = 0;
};

}  // namespace engine
