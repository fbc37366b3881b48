/*
 * Keeps a mesh's geometry as per-vertex arrays plus one index list, which the sub-meshes divide
 * into consecutive ranges. Each setter overwrites its own array and raises the version, without
 * comparing array lengths; IsDrawable does that. SetTriangles checks indices against the vertices
 * already present, so vertices go in first, and the sub-mesh count before the triangles of later
 * sub-meshes. On loading, OnLoaded works on what VisitFields stored: it generates the named shape,
 * or completes the ranges, normals and bounds of listed arrays.
 */
#include "engine/render/mesh.h"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include "engine/core/fields.h"
#include "engine/core/log.h"

namespace engine {

void SubMesh::VisitFields(FieldVisitor& v) {
    Field(v, "indexStart", indexStart);
    Field(v, "indexCount", indexCount);
}

void MeshShape::VisitFields(FieldVisitor& v) {
    Field(v, "type", type);
    Field(v, "size", size);
    Field(v, "radius", radius);
    Field(v, "height", height);
    Field(v, "segments", segments);
    Field(v, "rings", rings);
}

Mesh::~Mesh() {
    // A mesh that was never uploaded has id 0, and one destroyed when there is no current owner
    // has nobody to release its handle to.
    if (gpu_.id != 0 && GpuResourceOwner::Current() != nullptr) {
        GpuResourceOwner::Current()->ReleaseMesh(gpu_);
    }
}

std::unique_ptr<Mesh> Mesh::Clone() const {
    auto copy = std::make_unique<Mesh>();
    copy->CopyFrom(*this);
    return copy;
}

// The GPU handle and the version number are not copied: two meshes holding one handle would both
// release it in their destructors.
void Mesh::CopyFrom(const Mesh& other) {
    vertices_ = other.vertices_;
    normals_ = other.normals_;
    colors_ = other.colors_;
    uv_ = other.uv_;
    indices_ = other.indices_;
    subMeshes_ = other.subMeshes_;
    bounds_ = other.bounds_;
    shape_ = other.shape_;
    Changed();
}

std::span<const int32_t> Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= SubMeshCount()) {
        return {};
    }
    // The span looks straight into the index list, so changing that list can leave it dangling.
    const SubMesh& s = subMeshes_[static_cast<size_t>(subMesh)];
    return std::span<const int32_t>(indices_).subspan(static_cast<size_t>(s.indexStart),
                                                      static_cast<size_t>(s.indexCount));
}

// Leaves the bounds and the indices as they were. After a switch to fewer vertices, old indices
// can point past the end until SetTriangles replaces them.
void Mesh::SetVertices(std::span<const glm::vec3> vertices) {
    vertices_.assign(vertices.begin(), vertices.end());
    Changed();
}

void Mesh::SetNormals(std::span<const glm::vec3> normals) {
    normals_.assign(normals.begin(), normals.end());
    Changed();
}

void Mesh::SetColors(std::span<const Color> colors) {
    colors_.assign(colors.begin(), colors.end());
    Changed();
}

void Mesh::SetUV(std::span<const glm::vec2> uv) {
    uv_.assign(uv.begin(), uv.end());
    Changed();
}

bool Mesh::SetTriangles(std::span<const int32_t> triangles, int subMesh, bool calculateBounds) {
    if (subMesh < 0 || subMesh >= SubMeshCount()) {
        Log::Error("Mesh: sub-mesh {} does not exist (the mesh has {})", subMesh, SubMeshCount());
        return false;
    }
    if (triangles.size() % 3 != 0) {
        Log::Error("Mesh: {} triangle indices is not a multiple of three", triangles.size());
        return false;
    }
    const int32_t vertexCount = VertexCount();
    for (int32_t index : triangles) {
        if (index < 0 || index >= vertexCount) {
            Log::Error("Mesh: triangle index {} is outside the {} vertices", index, vertexCount);
            return false;
        }
    }
    SubMesh& target = subMeshes_[static_cast<size_t>(subMesh)];
    const auto count = static_cast<int32_t>(triangles.size());
    if (SubMeshCount() == 1) {
        indices_.assign(triangles.begin(), triangles.end());
    } else {
        // Replace this range and shift the ranges after it.
        const auto start = indices_.begin() + target.indexStart;
        indices_.erase(start, start + target.indexCount);
        indices_.insert(indices_.begin() + target.indexStart, triangles.begin(), triangles.end());
        // With ranges (0,6), (6,3), (9,3), giving sub-mesh 1 six indices makes delta 3, so
        // sub-mesh 2 moves to start 12.
        const int32_t delta = count - target.indexCount;
        for (size_t i = static_cast<size_t>(subMesh) + 1; i < subMeshes_.size(); ++i) {
            subMeshes_[i].indexStart += delta;
        }
    }
    target.indexCount = count;
    if (calculateBounds) {
        RecalculateBounds();
    }
    Changed();
    return true;
}

void Mesh::SetSubMeshCount(int count) {
    if (count < 1) {
        count = 1;
    }
    // Ranges follow one another, so the last kept one ends where the dropped triangles begin:
    // (0,6), (6,3), (9,3) cut to two sub-meshes leaves 9 indices.
    if (count < SubMeshCount()) {
        const SubMesh& last = subMeshes_[static_cast<size_t>(count - 1)];
        indices_.resize(static_cast<size_t>(last.indexStart + last.indexCount));
    }
    // Taken after the cut. New sub-meshes are empty ranges at the end, ready for SetTriangles to
    // insert into and shift.
    const int32_t end = static_cast<int32_t>(indices_.size());
    subMeshes_.resize(static_cast<size_t>(count), SubMesh{end, 0});
    Changed();
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    uv_.clear();
    indices_.clear();
    // One empty sub-mesh stays, so that SetTriangles works on sub-mesh 0 straight after a clear.
    subMeshes_.assign(1, SubMesh{});
    bounds_ = {};
    Changed();
}

void Mesh::RecalculateNormals() {
    normals_.assign(vertices_.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const auto a = static_cast<size_t>(indices_[i]);
        const auto b = static_cast<size_t>(indices_[i + 1]);
        const auto c = static_cast<size_t>(indices_[i + 2]);
        // A negative index has become a huge unsigned value by now, so this one comparison catches
        // both ends.
        if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) {
            continue;
        }
        // Not normalised: its length is twice the area, which weights the average.
        const glm::vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals_[a] += n;
        normals_[b] += n;
        normals_[c] += n;
    }
    for (glm::vec3& n : normals_) {
        const float length = glm::length(n);
        // Vertices used by no triangle, or only by triangles without area, get a zero normal
        // instead of a division by zero.
        n = length > 1e-12f ? n / length : glm::vec3(0.0f);
    }
    Changed();
}

void Mesh::RecalculateBounds() {
    // Does not raise the version, since none of the arrays change.
    bounds_ = Bounds::Enclosing(vertices_);
}

bool Mesh::IsDrawable(std::string* why) const {
    const size_t n = vertices_.size();
    auto fail = [&](std::string text) {
        if (why != nullptr) {
            *why = std::move(text);
        }
        return false;
    };
    if (!normals_.empty() && normals_.size() != n) {
        return fail(fmt::format("{} normals for {} vertices", normals_.size(), n));
    }
    if (!colors_.empty() && colors_.size() != n) {
        return fail(fmt::format("{} colours for {} vertices", colors_.size(), n));
    }
    if (!uv_.empty() && uv_.size() != n) {
        return fail(fmt::format("{} texture coordinates for {} vertices", uv_.size(), n));
    }
    for (int32_t index : indices_) {
        if (index < 0 || static_cast<size_t>(index) >= n) {
            return fail(fmt::format("triangle index {} outside the {} vertices", index, n));
        }
    }
    return true;
}

void Mesh::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "shape", shape_);
    Field(v, "vertices", vertices_);
    Field(v, "normals", normals_);
    Field(v, "colors", colors_);
    Field(v, "uv", uv_);
    Field(v, "triangles", indices_);
    Field(v, "subMeshes", subMeshes_);
    // A field list may store an empty list, but the rest of the class counts on at least one
    // sub-mesh; SetSubMeshCount reads the last kept one, for example.
    if (subMeshes_.empty()) {
        subMeshes_.push_back(SubMesh{});
    }
    Changed();
}

void Mesh::OnLoaded() {
    // A named shape wins over listed arrays, which Generate replaces, or clears when it fails.
    if (!shape_.type.empty()) {
        std::string why;
        if (!Generate(shape_, &why)) {
            Log::Error("{}: {}", SourceFile(), why);
        }
        return;
    }
    // A single sub-mesh listed without ranges covers every index.
    if (subMeshes_.size() == 1 && subMeshes_[0].indexCount == 0) {
        subMeshes_[0] = SubMesh{0, static_cast<int32_t>(indices_.size())};
    }
    std::string why;
    // A mesh that fails the check is logged but stays loaded. The steps below still work on it, as
    // RecalculateNormals skips triangles with indices out of range.
    if (!IsDrawable(&why)) {
        Log::Error("{}: {}", SourceFile(), why);
    }
    if (normals_.empty() && !indices_.empty()) {
        RecalculateNormals();
    }
    RecalculateBounds();
}

}  // namespace engine
