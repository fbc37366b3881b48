/*
 * Checks mesh geometry and its bookkeeping: generated shapes, index and sub-mesh updates,
 * recalculated normals, meshes loaded from files, limits on shape parameters, and transformed
 * bounds. One table of shapes feeds two parameterised tests, one for size and one for winding.
 * Several tests make a valid mesh first and then try bad input, to see that a refusal leaves the
 * mesh as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <functional>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "render_test_support.h"

namespace engine {
namespace {

using MeshTest = testing::RenderTest;

// Checks each axis by itself with an absolute tolerance, so one call can report up to three
// failures. They are reported at these lines, not at the caller's.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Holds a function that makes the mesh, not the mesh itself: test parameters are copied, which a
// unique_ptr does not allow, and each test gets a fresh mesh this way.
struct ShapeCase {
    const char* name;
    std::function<std::unique_ptr<Mesh>()> make;
    glm::vec3 size;
};

// Has no render fixture beneath it, so the shapes must build without a scene or backend set up by
// the test.
class GeneratedShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(GeneratedShapeTest, BoundsMatchTheSizeAsked) {
    const auto mesh = GetParam().make();
    ExpectNear(mesh->GetBounds().center, glm::vec3(0.0f));
    ExpectNear(mesh->GetBounds().Size(), GetParam().size);
    EXPECT_TRUE(mesh->IsDrawable());
}

// Culling hides back faces, so a face wound the wrong way disappears: every face's winding must
// agree with the normals of its corners, and normals must be unit length.
TEST_P(GeneratedShapeTest, FacesWindOutwardsWithTheirNormals) {
    const auto mesh = GetParam().make();
    const auto v = mesh->Vertices();
    const auto n = mesh->Normals();
    const auto t = mesh->Indices();
    // The loop looks up normals with vertex indices, so a shorter array would be read past its
    // end.
    ASSERT_EQ(n.size(), v.size());
    ASSERT_GT(t.size(), 0u);
    int faces = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
        const auto a = static_cast<size_t>(t[i]);
        const auto b = static_cast<size_t>(t[i + 1]);
        const auto c = static_cast<size_t>(t[i + 2]);
        // The cross product of two edges is perpendicular to the face, and swapping two corners
        // flips its sign. Its length is twice the triangle's area, so a collapsed triangle gives
        // nearly zero and has no usable direction.
        const glm::vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        if (glm::length(face) < 1e-7f) {
            continue;  // the poles' degenerate triangles
        }
        ++faces;
        // On curved shapes the corner normals differ from the face's, so their sum is used and
        // only has to lie on the same side, not be parallel.
        EXPECT_GT(glm::dot(face, n[a] + n[b] + n[c]), 0.0f)
            << GetParam().name << " triangle " << i / 3;
    }
    // Without this, a mesh made only of collapsed triangles would skip every check in the loop and
    // pass.
    EXPECT_GT(faces, 0);
    for (const glm::vec3& normal : n) {
        EXPECT_NEAR(glm::length(normal), 1.0f, 1e-4f);
    }
}

// A radius of 0.5 makes a shape 1 wide. A capsule's height includes its round ends, so 2 stays 2
// and does not become 3; a plane has no thickness.
INSTANTIATE_TEST_SUITE_P(
    Shapes, GeneratedShapeTest,
    ::testing::Values(
        ShapeCase{"box",
                  [] {
                      return Mesh::CreateBox({1, 2, 3});
                  },
                  {1, 2, 3}},
        ShapeCase{"sphere", [] { return Mesh::CreateSphere(0.5f); }, {1, 1, 1}},
        ShapeCase{"cylinder", [] { return Mesh::CreateCylinder(0.5f, 2.0f); }, {1, 2, 1}},
        ShapeCase{"capsule", [] { return Mesh::CreateCapsule(0.5f, 2.0f); }, {1, 2, 1}},
        // Shorter than its two half spheres: a sphere.
        ShapeCase{"short capsule", [] { return Mesh::CreateCapsule(0.5f, 0.4f); }, {1, 1, 1}},
        ShapeCase{"plane", [] { return Mesh::CreatePlane(10.0f, 4.0f, 3); }, {10, 0, 4}},
        ShapeCase{"cone", [] { return Mesh::CreateCone(0.5f, 1.0f); }, {1, 1, 1}}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "short
        // capsule" becomes "short_capsule".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(MeshTest, TrianglesOutsideTheVerticesAreRefused) {
    Mesh mesh;
    const glm::vec3 v[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh.SetVertices(v);
    const int32_t good[] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetTriangles(good));
    // Taken after the one valid call. Each refused call below must leave both this number and the
    // three indices untouched.
    const uint32_t version = mesh.Version();
    LogCapture log;
    // Three vertices allow indices 0 to 2, so 3 is the first one outside.
    const int32_t outside[] = {0, 1, 3};
    EXPECT_FALSE(mesh.SetTriangles(outside));
    const int32_t negative[] = {0, -1, 2};
    EXPECT_FALSE(mesh.SetTriangles(negative));
    // Two indices do not make a whole triangle.
    const int32_t partial[] = {0, 1};
    EXPECT_FALSE(mesh.SetTriangles(partial));
    EXPECT_FALSE(mesh.SetTriangles(good, 1));  // no such sub-mesh
    EXPECT_EQ(mesh.Indices().size(), 3u);
    EXPECT_EQ(mesh.Version(), version);
    EXPECT_TRUE(log.Contains("outside the 3 vertices"));

    // Attribute arrays must match the vertices to be drawn.
    const glm::vec3 twoNormals[] = {{0, 0, 1}, {0, 0, 1}};
    // A wrong count is accepted here and only shows up when the mesh is asked whether it can be
    // drawn.
    mesh.SetNormals(twoNormals);
    std::string why;
    EXPECT_FALSE(mesh.IsDrawable(&why));
    EXPECT_EQ(why, "2 normals for 3 vertices");
}

TEST_F(MeshTest, SubMeshesKeepTheirRangesWhenOneChanges) {
    auto mesh = Mesh::CreateBox();
    const std::vector<int32_t> all(mesh->Indices().begin(), mesh->Indices().end());
    mesh->SetSubMeshCount(2);
    // A box has 12 triangles, 36 indices. The first sub-mesh takes 6 of them and the second the
    // other 30, starting at 6.
    const std::vector<int32_t> first(all.begin(), all.begin() + 6);
    const std::vector<int32_t> second(all.begin() + 6, all.end());
    ASSERT_TRUE(mesh->SetTriangles(first, 0));
    ASSERT_TRUE(mesh->SetTriangles(second, 1));
    EXPECT_EQ(mesh->GetSubMesh(1).indexStart, 6);
    EXPECT_EQ(mesh->GetSubMesh(1).indexCount, 30);
    // Growing the first moves the second along.
    ASSERT_TRUE(mesh->SetTriangles(all, 0));
    // The first sub-mesh went from 6 to 36 indices, so the second now starts at 36. Its contents
    // must move along unchanged, 66 indices in all.
    EXPECT_EQ(mesh->GetSubMesh(1).indexStart, 36);
    EXPECT_EQ(std::vector<int32_t>(mesh->GetTriangles(1).begin(), mesh->GetTriangles(1).end()),
              second);
    mesh->SetSubMeshCount(1);
    // Dropping the second sub-mesh removes its 30 indices too, leaving 66 - 30 = 36.
    EXPECT_EQ(mesh->Indices().size(), 36u);
}

TEST_F(MeshTest, RecalculatedNormalsFollowTheWinding) {
    Mesh mesh;
    // A quad in the XY plane, clockwise seen from -Z: it faces -Z.
    const glm::vec3 v[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    mesh.SetVertices(v);
    // For 0, 1, 2 the edges from corner 0 are (0, 1, 0) and (1, 1, 0), whose cross product is (0,
    // 0, -1). The second triangle gives the same, so the shared corners keep that normal.
    const int32_t t[] = {0, 1, 2, 0, 2, 3};
    mesh.SetTriangles(t);
    mesh.RecalculateNormals();
    for (const glm::vec3& n : mesh.Normals()) {
        ExpectNear(n, {0, 0, -1});
    }
    ExpectNear(mesh.GetBounds().Size(), {1, 1, 0});
}

TEST_F(MeshTest, ObjFilesMirrorIntoTheLeftHandedSpaceWithASubMeshPerMaterial) {
    Mesh* quad = Resources::Load<Mesh>("Meshes/quad");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->SubMeshCount(), 2);
    EXPECT_EQ(quad->GetTriangles(0).size(), 3u);
    EXPECT_EQ(quad->GetTriangles(1).size(), 3u);
    // The two triangles belong to different sub-meshes but still share corners: four vertices, not
    // six.
    EXPECT_EQ(quad->VertexCount(), 4);
    // Mirroring puts the quad on the negative side of x.
    ExpectNear(quad->GetBounds().Min(), {-1, 0, 0});
    ExpectNear(quad->GetBounds().Max(), {0, 1, 0});
    ASSERT_EQ(quad->UV().size(), 4u);
    // The faces still wind the way their (mirrored) normals point.
    const auto v = quad->Vertices();
    const auto n = quad->Normals();
    const auto t = quad->Indices();
    // Mirroring one axis reverses the winding of every triangle, so the corner order has to be
    // turned round as well. Otherwise the face and its normal would point to opposite sides here.
    for (size_t i = 0; i < t.size(); i += 3) {
        const glm::vec3 face =
            glm::cross(v[static_cast<size_t>(t[i + 1])] - v[static_cast<size_t>(t[i])],
                       v[static_cast<size_t>(t[i + 2])] - v[static_cast<size_t>(t[i])]);
        EXPECT_GT(glm::dot(face, n[static_cast<size_t>(t[i])]), 0.0f);
    }
}

TEST_F(MeshTest, MeshDataAssetsListArraysOrNameAShape) {
    Mesh* capsule = Resources::Load<Mesh>("Meshes/capsule");
    ASSERT_NE(capsule, nullptr);
    ExpectNear(capsule->GetBounds().Size(), {0.5f, 1.5f, 0.5f});
    Mesh* triangle = Resources::Load<Mesh>("Meshes/triangle");
    ASSERT_NE(triangle, nullptr);
    ASSERT_EQ(triangle->Normals().size(), 3u);
    ExpectNear(triangle->Normals()[0], {0, 0, -1});
    EXPECT_EQ(triangle->GetSubMesh(0).indexCount, 3);
    ExpectNear(triangle->GetBounds().Max(), {1, 1, 0});

    Mesh unknown;
    MeshShape shape;
    shape.type = "torus";
    // An unknown shape name is refused and leaves the mesh empty.
    EXPECT_FALSE(unknown.Generate(shape));
    EXPECT_EQ(unknown.VertexCount(), 0);
}

TEST_F(MeshTest, ShapeParametersOutsideTheirBoundsAreRefused) {
    struct Case {
        const char* type;
        int32_t segments;
        int32_t rings;
        float radius;
        float size;
        const char* why;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Each row has one bad value among ordinary ones, and its text need only be part of the
    // message. In the first row, segments + 1 would already overflow a 32-bit integer.
    const Case cases[] = {
        {"sphere", 2147483647, 16, 0.5f, 1.0f, "segments 2147483647 is above the largest allowed"},
        {"plane", 100000, 16, 0.5f, 1.0f, "segments 100000 is above the largest allowed, 1024"},
        {"capsule", 24, 1025, 0.5f, 1.0f, "rings 1025 is above the largest allowed"},
        {"cylinder", 24, 16, inf, 1.0f, "radius inf is not a finite size"},
        {"cone", 24, 16, std::nanf(""), 1.0f, "radius nan is not a finite size"},
        {"box", 24, 16, 0.5f, 1e9f, "size 1000000000 is not a finite size up to 100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Mesh mesh;
        MeshShape shape;
        shape.type = c.type;
        shape.segments = c.segments;
        shape.rings = c.rings;
        shape.radius = c.radius;
        shape.size = glm::vec3(c.size);
        std::string why;
        EXPECT_FALSE(mesh.Generate(shape, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        // No vertices at all: the refusal must not leave a half-built shape behind.
        EXPECT_EQ(mesh.VertexCount(), 0);
    }
    // The largest allowed still builds; rings do not bound a shape that has none.
    Mesh plane;
    MeshShape largest;
    largest.type = "plane";
    largest.segments = Mesh::kMaxShapeSegments;
    largest.rings = 1 << 30;
    EXPECT_TRUE(plane.Generate(largest));
    // A grid has one more point than segments along each side: 1024 segments give 1025 x 1025 =
    // 1050625 vertices.
    EXPECT_EQ(plane.VertexCount(), (Mesh::kMaxShapeSegments + 1) * (Mesh::kMaxShapeSegments + 1));
}

TEST_F(MeshTest, BoundsFollowATransform) {
    const Bounds unit({0, 0, 0}, {1, 1, 1});
    // Read from right to left: the box is stretched to 2 along x, then turned, then moved. Another
    // order would give other bounds.
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) *
                        glm::mat4_cast(Transform::FromEuler({0, 45, 0})) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 1));
    // The result is again aligned to the axes. Half sizes 1 and 0.5 each count times 0.7071 at 45
    // degrees, adding up to 1.0607, so the full size is 2.1213 in x and z.
    const Bounds b = unit.Transformed(m);
    ExpectNear(b.center, {1, 2, 3});
    // A 2 x 1 box turned 45 degrees about Y spans (2 + 1) / sqrt(2) in x and z.
    ExpectNear(b.Size(), {3.0f / std::sqrt(2.0f), 1.0f, 3.0f / std::sqrt(2.0f)});
}

}  // namespace
}  // namespace engine
