/*
 * Copies an object's fields by walking its VisitFields twice: the first walk appends each value to
 * a flat list, the second takes them back by position. No names are stored, so both walks must
 * visit the same fields in the same order, which is why source and target share a type. While
 * applying, object references can be redirected through a ReferenceMap, which has to be sealed
 * after its last Add and before the first lookup.
 */
#include "engine/core/field_copy.h"

#include "engine/core/scratch.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

class CaptureVisitor final : public FieldVisitor {
public:
    explicit CaptureVisitor(std::vector<FieldSnapshot::Value>& out) : out_(out) {}
    void Value(std::string_view, bool& v) override { out_.emplace_back(v); }
    void Value(std::string_view, int32_t& v) override { out_.emplace_back(v); }
    void Value(std::string_view, int64_t& v) override { out_.emplace_back(v); }
    void Value(std::string_view, float& v) override { out_.emplace_back(v); }
    void Value(std::string_view, double& v) override { out_.emplace_back(v); }
    void Value(std::string_view, std::string& v) override { out_.emplace_back(v); }
    void Value(std::string_view, glm::vec2& v) override { out_.emplace_back(v); }
    void Value(std::string_view, glm::vec3& v) override { out_.emplace_back(v); }
    void Value(std::string_view, glm::vec4& v) override { out_.emplace_back(v); }
    void Value(std::string_view, glm::quat& v) override { out_.emplace_back(v); }
    void Value(std::string_view, Color& v) override { out_.emplace_back(v); }
    void Reference(std::string_view, ObjectId& id, const Type&) override { out_.emplace_back(id); }
    void AssetReference(std::string_view, Asset*& a, const Type&) override { out_.emplace_back(a); }
    // Only the path is kept, so the target does not take over the source's loaded asset or its
    // origin text.
    void AssetPath(std::string_view, AssetRefBase& ref, const Type&) override {
        out_.emplace_back(ref.Path());
    }
    bool BeginRecord(std::string_view) override { return true; }
    void EndRecord() override {}
    // The count goes in ahead of the elements, so that Field can resize the target's list before
    // visiting them. A std::vector<int32_t> of 5 and 7 is stored as 2, 5, 7, the 2 being a size_t.
    bool BeginList(std::string_view, size_t& count) override {
        out_.emplace_back(count);
        return true;
    }
    void EndList() override {}

private:
    std::vector<FieldSnapshot::Value>& out_;
};

// Plays a captured list back into the visited fields. The position only moves forward, so each
// walk needs a new visitor.
class ApplyVisitor final : public FieldVisitor {
public:
    ApplyVisitor(const std::vector<FieldSnapshot::Value>& in, const ReferenceMap* remap)
        : in_(in), remap_(remap) {}

    template <class T>
    void Take(T& v) {
        assert(next_ < in_.size());
        // std::get throws std::bad_variant_access when the stored type differs from the field's.
        v = std::get<T>(in_[next_++]);
    }
    void Value(std::string_view, bool& v) override { Take(v); }
    void Value(std::string_view, int32_t& v) override { Take(v); }
    void Value(std::string_view, int64_t& v) override { Take(v); }
    void Value(std::string_view, float& v) override { Take(v); }
    void Value(std::string_view, double& v) override { Take(v); }
    void Value(std::string_view, std::string& v) override { Take(v); }
    void Value(std::string_view, glm::vec2& v) override { Take(v); }
    void Value(std::string_view, glm::vec3& v) override { Take(v); }
    void Value(std::string_view, glm::vec4& v) override { Take(v); }
    void Value(std::string_view, glm::quat& v) override { Take(v); }
    void Value(std::string_view, Color& v) override { Take(v); }
    void Reference(std::string_view, ObjectId& id, const Type&) override {
        // An id without a counterpart stays as captured. Field then keeps the id only if it
        // resolves to an object of the field's type, so the counterparts must exist before the
        // fields are applied.
        Take(id);
        if (remap_ != nullptr) {
            if (const ObjectId* to = remap_->Find(id)) {
                id = *to;
            }
        }
    }
    void AssetReference(std::string_view, Asset*& a, const Type&) override { Take(a); }
    void AssetPath(std::string_view, AssetRefBase& ref, const Type&) override {
        assert(next_ < in_.size());
        ref.SetPath(std::get<std::string>(in_[next_++]));
    }
    bool BeginRecord(std::string_view) override { return true; }
    void EndRecord() override {}
    bool BeginList(std::string_view, size_t& count) override {
        Take(count);
        return true;
    }
    void EndList() override {}

private:
    const std::vector<FieldSnapshot::Value>& in_;
    const ReferenceMap* remap_;
    size_t next_ = 0;
};

}  // namespace

void ReferenceMap::Add(ObjectId from, ObjectId to) {
    // The slot fills the high half of the key and the generation the low half: slot 3, generation
    // 2 gives 0x300000002.
    entries_.emplace_back(ReferenceKey(from), to);
    sorted_ = false;
}

void ReferenceMap::Seal() {
    if (!sorted_) {
        // Add each `from` once: std::sort keeps no order among equal keys, so Find could return
        // either entry.
        std::sort(entries_.begin(), entries_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        sorted_ = true;
    }
}

const ObjectId* ReferenceMap::Find(ObjectId from) const {
    assert(sorted_);
    const uint64_t key = ReferenceKey(from);
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                     [](const auto& entry, uint64_t k) { return entry.first < k; });
    // lower_bound stops at the first key not less than the wanted one, so equality is still to be
    // checked. The pointer leads into `entries_` and holds only until the map is next changed.
    return it != entries_.end() && it->first == key ? &it->second : nullptr;
}

// The source is not const because Field writes back what it visits: a weak reference that no
// longer resolves is cleared in the source, while the snapshot keeps the old id.
void FieldSnapshot::Capture(Object& source) {
    values_.clear();
    CaptureVisitor v(values_);
    source.VisitFields(v);
}

void FieldSnapshot::Apply(Object& target, const ReferenceMap* remap) const {
    ApplyVisitor v(values_, remap);
    target.VisitFields(v);
}

void CopyFields(Object& source, Object& target, const ReferenceMap* remap) {
    assert(&source.GetType() == &target.GetType());
    const Scratch<FieldSnapshot> snapshot;
    snapshot->Capture(source);
    snapshot->Apply(target, remap);
}

}  // namespace engine
