#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/bounds.h"
#include "engine/core/color.h"
#include "engine/core/pooled_memory.h"
#include "engine/render/gpu_handle.h"

namespace engine {

// Triangles of one material slot: a range of the mesh's index list.
struct SubMesh {
    int32_t indexStart = 0;
    int32_t indexCount = 0;
    void VisitFields(FieldVisitor& v);
};

// The description of a generated mesh, for mesh files that name a shape instead of listing
// vertices. Shapes: box, sphere, cylinder, capsule, plane, cone (see Mesh::Create*).
struct MeshShape {
    std::string type;      // empty: not generated
    glm::vec3 size{1.0f};  // box; plane uses x and z
    float radius = 0.5f;
    float height = 2.0f;
    int32_t segments = 24;
    int32_t rings = 16;
    void VisitFields(FieldVisitor& v);
};

// Vertices with normals, colours and texture coordinates, and triangles in one or more sub-meshes
// (one per material slot). Front faces wind clockwise seen from outside: for a triangle (a, b, c),
// cross(b - a, c - a) points out. A mesh is an asset: an OBJ file, or a data asset listing its
// arrays or naming a shape:
//
//   type: Engine.Mesh
//   fields: {shape: {type: capsule, radius: 0.5, height: 2}}
//
// Setters copy into the mesh's own arrays, so a mesh rebuilt every frame with the same sizes
// allocates nothing.
class Mesh : public DataAsset {
    FLOSS_OBJECT(Mesh, DataAsset, "Engine.Mesh")

public:
    Mesh() = default;
    ~Mesh() override;

    // Generated shapes, centred on the origin. Default sizes: a unit box; a sphere of radius 0.5;
    // a cylinder and a capsule of radius 0.5 and height 2 along Y; a 10 x 10 plane facing up;
    // a cone of radius 0.5 and height 1 along Y, apex up.
    static std::unique_ptr<Mesh> CreateBox(const glm::vec3& size = glm::vec3(1.0f));
    static std::unique_ptr<Mesh> CreateSphere(float radius = 0.5f, int segments = 24,
                                              int rings = 16);
    static std::unique_ptr<Mesh> CreateCylinder(float radius = 0.5f, float height = 2.0f,
                                                int segments = 24);
    static std::unique_ptr<Mesh> CreateCapsule(float radius = 0.5f, float height = 2.0f,
                                               int segments = 24, int rings = 8);
    static std::unique_ptr<Mesh> CreatePlane(float width = 10.0f, float depth = 10.0f,
                                             int subdivisions = 10);
    static std::unique_ptr<Mesh> CreateCone(float radius = 0.5f, float height = 1.0f,
                                            int segments = 24);
    // Fills this mesh with a shape; false (and the mesh cleared) for an unknown shape type or a
    // parameter outside its bounds (segments and rings up to kMaxShapeSegments, sizes finite and
    // up to kMaxShapeExtent), with the reason in `why`.
    bool Generate(const MeshShape& shape, std::string* why = nullptr);
    // About a million vertices at most for the largest shape.
    static constexpr int32_t kMaxShapeSegments = 1024;
    static constexpr float kMaxShapeExtent = 1e5f;

    // A copy of every array and the bounds (for per-object copies of a shared mesh).
    std::unique_ptr<Mesh> Clone() const;
    void CopyFrom(const Mesh& other);

    std::span<const glm::vec3> Vertices() const { return vertices_; }
    std::span<const glm::vec3> Normals() const { return normals_; }
    std::span<const Color> Colors() const { return colors_; }
    std::span<const glm::vec2> UV() const { return uv_; }
    // Every sub-mesh's indices, one after the other.
    std::span<const int32_t> Indices() const { return indices_; }
    std::span<const int32_t> GetTriangles(int subMesh = 0) const;
    int VertexCount() const { return static_cast<int>(vertices_.size()); }

    void SetVertices(std::span<const glm::vec3> vertices);
    void SetNormals(std::span<const glm::vec3> normals);
    void SetColors(std::span<const Color> colors);
    void SetUV(std::span<const glm::vec2> uv);
    // Replaces one sub-mesh's triangles. Refused (logged, nothing changed) when an index is
    // negative or not below the vertex count, or the count is not a multiple of three. Bounds are
    // recalculated unless told otherwise.
    bool SetTriangles(std::span<const int32_t> triangles, int subMesh = 0,
                      bool calculateBounds = true);

    int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // More sub-meshes are added empty; fewer drop the last ones' triangles.
    void SetSubMeshCount(int count);
    const SubMesh& GetSubMesh(int index) const { return subMeshes_[static_cast<size_t>(index)]; }

    // Empties every array (the GPU copy follows on the next draw).
    void Clear();
    // Normals as the area-weighted average of the faces around each vertex.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& GetBounds() const { return bounds_; }
    void SetBounds(const Bounds& bounds) { bounds_ = bounds; }

    // Whether the arrays can be drawn: every attribute array empty or one per vertex, every index
    // inside. The renderer skips (and reports once) a mesh that is not.
    bool IsDrawable(std::string* why = nullptr) const;

    // Bumped by every change, so the backend knows when to upload again.
    uint32_t Version() const { return version_; }
    GpuHandle& Gpu() const { return gpu_; }

    void VisitFields(FieldVisitor& v) override;
    void OnLoaded() override;

private:
    void Changed() { ++version_; }

    // Pooled, as the objects are: a mesh made again (a level's generated foam) takes the blocks
    // the last one left.
    PooledVector<glm::vec3> vertices_;
    PooledVector<glm::vec3> normals_;
    PooledVector<Color> colors_;
    PooledVector<glm::vec2> uv_;
    PooledVector<int32_t> indices_;
    PooledVector<SubMesh> subMeshes_{SubMesh{}};
    Bounds bounds_;
    MeshShape shape_;
    uint32_t version_ = 1;
    mutable GpuHandle gpu_;
};

// Registers the OBJ loader with the resource store (called by RegisterRenderTypes).
void RegisterObjLoader();

}  // namespace engine
