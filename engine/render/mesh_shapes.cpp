// Generated shapes. Surfaces of revolution sweep a profile (radius, height, normal) around Y;
// angle 0 is +Z and the angle grows towards +X.
#include <fmt/format.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <vector>

#include "engine/render/mesh.h"

namespace engine {

namespace {

// Collects vertices and triangles for one shape, then Finish copies them into a new mesh. Add
// grows the three vertex arrays together, so they stay equally long, and returns the index that
// Triangle expects.
struct Builder {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<int32_t> indices;

    int32_t Add(const glm::vec3& p, const glm::vec3& n, const glm::vec2& t) {
        positions.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
        return static_cast<int32_t>(positions.size() - 1);
    }
    void Triangle(int32_t a, int32_t b, int32_t c) { indices.insert(indices.end(), {a, b, c}); }
    // Corners bottom-left, top-left, top-right, bottom-right as seen from the side `n` faces.
    void Quad(const glm::vec3 (&p)[4], const glm::vec3& n) {
        // The four vertices belong to this quad alone, so neighbouring faces can have different
        // normals and the edges between them stay sharp.
        const int32_t a = Add(p[0], n, {0, 0});
        const int32_t b = Add(p[1], n, {0, 1});
        const int32_t c = Add(p[2], n, {1, 1});
        const int32_t d = Add(p[3], n, {1, 0});
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    struct ProfilePoint {
        float radius;
        float y;
        glm::vec2 normal;  // (outwards, up)
        float v;           // texture coordinate along the profile
    };
    // Rings of `segments` + 1 vertices (the seam is doubled for the texture coordinates).
    void Revolve(const std::vector<ProfilePoint>& profile, int segments) {
        // Indices count from here, so a surface can be added after others already in the builder.
        const auto first = static_cast<int32_t>(positions.size());
        const int32_t stride = segments + 1;
        for (const ProfilePoint& p : profile) {
            for (int j = 0; j <= segments; ++j) {
                const float u = static_cast<float>(j) / static_cast<float>(segments);
                const float angle = u * glm::two_pi<float>();
                const float s = std::sin(angle);
                const float c = std::cos(angle);
                // The outward part of the profile normal turns with the angle, as the position
                // does: at a quarter turn s is 1 and c is 0, so both point along +X.
                const glm::vec3 n(p.normal.x * s, p.normal.y, p.normal.x * c);
                Add({p.radius * s, p.y, p.radius * c}, n, {u, p.v});
            }
        }
        // The profile has to run from bottom to top: the winding below faces outwards only if the
        // next ring lies above. Where a ring shrinks to a point, at a pole or an apex, one
        // triangle of each pair has practically no area.
        for (size_t i = 0; i + 1 < profile.size(); ++i) {
            for (int j = 0; j < segments; ++j) {
                // With 3 segments the stride is 4, so ring 1 and j = 2 give a = 6 and up = 10,
                // hence triangles (6, 11, 10) and (6, 7, 11).
                const int32_t a = first + static_cast<int32_t>(i) * stride + j;
                const int32_t up = a + stride;
                Triangle(a, up + 1, up);
                Triangle(a, a + 1, up + 1);
            }
        }
    }
    // A flat disc at height y facing up or down.
    void Cap(float radius, float y, bool up, int segments) {
        // A cap has its own rim vertices instead of sharing the side's, because their normals
        // point along Y and the side's do not.
        const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
        const int32_t centre = Add({0.0f, y, 0.0f}, n, {0.5f, 0.5f});
        // Read after the centre is added, so it is the index of the first rim vertex.
        const auto ring = static_cast<int32_t>(positions.size());
        for (int j = 0; j <= segments; ++j) {
            const float angle =
                static_cast<float>(j) / static_cast<float>(segments) * glm::two_pi<float>();
            const float s = std::sin(angle);
            const float c = std::cos(angle);
            // Maps the disc onto the circle of radius 0.5 around the middle of the texture.
            Add({radius * s, y, radius * c}, n, {0.5f + 0.5f * s, 0.5f + 0.5f * c});
        }
        for (int j = 0; j < segments; ++j) {
            // Going from +Z towards +X is the order that faces up; the downward cap swaps two
            // corners.
            if (up) {
                Triangle(centre, ring + j, ring + j + 1);
            } else {
                Triangle(centre, ring + j + 1, ring + j);
            }
        }
    }

    std::unique_ptr<Mesh> Finish() {
        auto mesh = std::make_unique<Mesh>();
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetUV(uv);
        // Comes after SetVertices, whose count the indices are checked against. It also computes
        // the bounds, as its default argument asks for.
        mesh->SetTriangles(indices);
        return mesh;
    }
};

// Raises counts that are too small, zero and negative ones included, instead of refusing them.
// This also keeps the divisions by segments and rings away from zero.
int AtLeast(int value, int minimum) {
    return value < minimum ? minimum : value;
}

// A hemisphere's profile from its pole (bottom = south) to its equator, or the other way.
void Hemisphere(std::vector<Builder::ProfilePoint>& out, float radius, float centreY, bool top,
                int rings, float v0, float v1) {
    // Both halves run upwards, as Revolve needs. With 2 rings the bottom half gives latitudes -90,
    // -45 and 0 degrees, and the top half 0, 45 and 90.
    for (int i = 0; i <= rings; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rings);
        // Latitude from -90 (bottom pole) to 0, or from 0 to +90 (top pole).
        const float latitude = top ? t * glm::half_pi<float>() : (t - 1.0f) * glm::half_pi<float>();
        const float c = std::cos(latitude);
        const float s = std::sin(latitude);
        out.push_back({radius * c, centreY + radius * s, {c, s}, v0 + (v1 - v0) * t});
    }
}

}  // namespace

std::unique_ptr<Mesh> Mesh::CreateBox(const glm::vec3& size) {
    Builder b;
    const glm::vec3 h = size * 0.5f;
    struct Face {
        glm::vec3 normal;
        glm::vec3 up;
    };
    const Face faces[] = {
        {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces) {
        // Seen from outside, looking along -normal.
        const glm::vec3 right = glm::cross(f.up, -f.normal);
        // For the -Z face, right comes out as +X, so the first corner is (-1, -1, -1) * h, which
        // is (-0.5, -0.5, -0.5) for a unit box. Six faces of four vertices make 24 in all.
        const glm::vec3 c = f.normal;
        const glm::vec3 p[4] = {(c - right - f.up) * h, (c - right + f.up) * h,
                                (c + right + f.up) * h, (c + right - f.up) * h};
        b.Quad(p, f.normal);
    }
    return b.Finish();
}

std::unique_ptr<Mesh> Mesh::CreateSphere(float radius, int segments, int rings) {
    segments = AtLeast(segments, 3);
    // With a single ring the profile would be just the two poles and enclose nothing; two add the
    // equator.
    rings = AtLeast(rings, 2);
    Builder b;
    std::vector<Builder::ProfilePoint> profile;
    // Goes from the south pole to the north pole in equal steps of latitude. The defaults of 24
    // segments and 16 rings give 17 * 25 = 425 vertices.
    for (int i = 0; i <= rings; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rings);
        const float latitude = (t - 0.5f) * glm::pi<float>();
        const float c = std::cos(latitude);
        const float s = std::sin(latitude);
        profile.push_back({radius * c, radius * s, {c, s}, t});
    }
    b.Revolve(profile, segments);
    return b.Finish();
}

std::unique_ptr<Mesh> Mesh::CreateCylinder(float radius, float height, int segments) {
    segments = AtLeast(segments, 3);
    Builder b;
    const float h = height * 0.5f;
    // The side needs only two rings, both with level normals. With 24 segments it has 50 vertices,
    // and each cap adds 26.
    b.Revolve({{radius, -h, {1, 0}, 0.0f}, {radius, h, {1, 0}, 1.0f}}, segments);
    b.Cap(radius, h, true, segments);
    b.Cap(radius, -h, false, segments);
    return b.Finish();
}

std::unique_ptr<Mesh> Mesh::CreateCapsule(float radius, float height, int segments, int rings) {
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 1);
    Builder b;
    // The straight part is what the height leaves beyond the two half spheres.
    const float straight = height > 2.0f * radius ? height - 2.0f * radius : 0.0f;
    // Radius 0.5 and height 2 leave a straight part of 1, so the half spheres are centred at y =
    // -0.5 and 0.5. A height of no more than twice the radius leaves 0, which gives a plain sphere
    // of that radius.
    const float centre = straight * 0.5f;
    const float total = straight + 2.0f * radius;
    // The texture is shared out by height: in the same example each half sphere takes a quarter,
    // and the straight part runs from 0.25 to 0.75.
    const float vBottom = radius / total;
    std::vector<Builder::ProfilePoint> profile;
    Hemisphere(profile, radius, -centre, false, rings, 0.0f, vBottom);
    // This half starts at its equator, where the other one ended. Revolve joins the two rings, and
    // that band is the straight wall.
    Hemisphere(profile, radius, centre, true, rings, 1.0f - vBottom, 1.0f);
    b.Revolve(profile, segments);
    return b.Finish();
}

std::unique_ptr<Mesh> Mesh::CreatePlane(float width, float depth, int subdivisions) {
    subdivisions = AtLeast(subdivisions, 1);
    Builder b;
    const glm::vec3 n(0, 1, 0);
    const int stride = subdivisions + 1;
    for (int iz = 0; iz <= subdivisions; ++iz) {
        for (int ix = 0; ix <= subdivisions; ++ix) {
            const float u = static_cast<float>(ix) / static_cast<float>(subdivisions);
            const float v = static_cast<float>(iz) / static_cast<float>(subdivisions);
            b.Add({(u - 0.5f) * width, 0.0f, (v - 0.5f) * depth}, n, {u, v});
        }
    }
    for (int iz = 0; iz < subdivisions; ++iz) {
        for (int ix = 0; ix < subdivisions; ++ix) {
            // Seen from above: bottom-left is -x -z, "up" on the page is +z.
            const int32_t bl = iz * stride + ix;
            // With 10 subdivisions the stride is 11, so the cell ix = 2, iz = 1 has bl = 13 and tl
            // = 24 and gives triangles (13, 24, 25) and (13, 25, 14).
            const int32_t tl = bl + stride;
            b.Triangle(bl, tl, tl + 1);
            b.Triangle(bl, tl + 1, bl + 1);
        }
    }
    return b.Finish();
}

std::unique_ptr<Mesh> Mesh::CreateCone(float radius, float height, int segments) {
    segments = AtLeast(segments, 3);
    Builder b;
    const float h = height * 0.5f;
    // The side runs from the rim to the apex along (-radius, height), and (height, radius) is
    // perpendicular to that. Radius 0.5 and height 1 give about (0.894, 0.447).
    const glm::vec2 slope = glm::normalize(glm::vec2(height, radius));
    b.Revolve({{radius, -h, slope, 0.0f}, {0.0f, h, slope, 1.0f}}, segments);
    b.Cap(radius, -h, false, segments);
    return b.Finish();
}

namespace {

// The parameters a shape type reads, checked against their bounds; an empty text when they hold.
std::string ShapeProblem(const MeshShape& shape) {
    // An unknown type counts as revolved too, so its radius and height are checked here before
    // Generate turns down the name.
    const bool revolved = shape.type != "box" && shape.type != "plane";
    const bool ringed = shape.type == "sphere" || shape.type == "capsule";
    auto count = [](const char* name, int32_t value) -> std::string {
        // Only the upper limit is checked, since the Create functions raise small values
        // themselves.
        if (value > Mesh::kMaxShapeSegments) {
            return fmt::format("mesh shape {} {} is above the largest allowed, {}", name, value,
                               Mesh::kMaxShapeSegments);
        }
        return {};
    };
    auto extent = [](const char* name, float value) -> std::string {
        // The finite test is what catches NaN, for which the comparison with the limit is false.
        // Negative sizes within the limit pass.
        if (!std::isfinite(value) || std::fabs(value) > Mesh::kMaxShapeExtent) {
            return fmt::format("mesh shape {} {} is not a finite size up to {}", name, value,
                               Mesh::kMaxShapeExtent);
        }
        return {};
    };
    // Later checks run only while the text is empty, so the first problem found is the one
    // reported.
    std::string problem = count("segments", shape.segments);
    if (problem.empty() && ringed) {
        problem = count("rings", shape.rings);
    }
    if (!revolved) {
        for (int i = 0; i < 3 && problem.empty(); ++i) {
            problem = extent("size", shape.size[i]);
        }
    } else {
        if (problem.empty()) {
            problem = extent("radius", shape.radius);
        }
        if (problem.empty() && shape.type != "sphere") {
            problem = extent("height", shape.height);
        }
    }
    return problem;
}

}  // namespace

bool Mesh::Generate(const MeshShape& shape, std::string* why) {
    // Checked before anything is built, so that an oversized count never gets as far as allocating
    // its arrays.
    std::string problem = ShapeProblem(shape);
    if (!problem.empty()) {
        if (why != nullptr) {
            *why = std::move(problem);
        }
        Clear();
        return false;
    }
    std::unique_ptr<Mesh> made;
    if (shape.type == "box") {
        made = CreateBox(shape.size);
    } else if (shape.type == "sphere") {
        made = CreateSphere(shape.radius, shape.segments, shape.rings);
    } else if (shape.type == "cylinder") {
        made = CreateCylinder(shape.radius, shape.height, shape.segments);
    } else if (shape.type == "capsule") {
        made = CreateCapsule(shape.radius, shape.height, shape.segments, shape.rings);
    } else if (shape.type == "plane") {
        // A plane takes its number of subdivisions from the segments.
        made = CreatePlane(shape.size.x, shape.size.z, shape.segments);
    } else if (shape.type == "cone") {
        made = CreateCone(shape.radius, shape.height, shape.segments);
    }
    // Each known type returns a mesh, so null here means that no name matched.
    if (!made) {
        if (why != nullptr) {
            *why = fmt::format("unknown mesh shape '{}'", shape.type);
        }
        Clear();
        return false;
    }
    CopyFrom(*made);
    shape_ = shape;
    return true;
}

}  // namespace engine
