#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

#include "engine/core/color.h"

namespace engine {

class Texture;

struct DynamicVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

// Triangles made each frame (sprites, lines, trails, particles, text, UI), in world space or, for
// screen overlays, in pixels. The arrays keep their capacity from frame to frame, so once they
// have grown to a scene's needs nothing is allocated.
class DynamicGeometry {
public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    void Reserve(size_t vertices, size_t indices) {
        vertices_.reserve(vertices);
        indices_.reserve(indices);
    }

    uint32_t VertexCount() const { return static_cast<uint32_t>(vertices_.size()); }
    uint32_t IndexCount() const { return static_cast<uint32_t>(indices_.size()); }

    uint32_t AddVertex(const glm::vec3& position, const glm::vec2& uv, const Color& color) {
        vertices_.push_back({position, uv, color.ToVec4()});
        return static_cast<uint32_t>(vertices_.size() - 1);
    }
    // Indices are absolute (as AddVertex returned them). Clockwise seen from the front.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
        indices_.push_back(a);
        indices_.push_back(b);
        indices_.push_back(c);
    }
    // Corners bottom-left, top-left, top-right, bottom-right; uv = (u0, v0, u1, v1).
    void AddQuad(const glm::vec3 (&corners)[4], const glm::vec4& uv, const Color& color) {
        const uint32_t a = AddVertex(corners[0], {uv.x, uv.y}, color);
        AddVertex(corners[1], {uv.x, uv.w}, color);
        AddVertex(corners[2], {uv.z, uv.w}, color);
        AddVertex(corners[3], {uv.z, uv.y}, color);
        AddTriangle(a, a + 1, a + 2);
        AddTriangle(a, a + 2, a + 3);
    }

    std::span<const DynamicVertex> Vertices() const { return vertices_; }
    std::span<const uint32_t> Indices() const { return indices_; }

private:
    std::vector<DynamicVertex> vertices_;
    std::vector<uint32_t> indices_;
};

// What a renderer with made-each-frame geometry writes into: the frame's geometry, and the
// texture its triangles sample as "_MainTex" (null: the material's own).
struct GeometryWriter {
    DynamicGeometry& geometry;
    const Texture* mainTexture = nullptr;
};

}  // namespace engine
