/*
 * Collects UI triangles into shared geometry and groups them into batches by texture. Begin and
 * End bracket each layer: adding is valid only between them, while the batches stay readable until
 * the next Begin.
 */
#include "engine/render/ui_draw_list.h"

#include <cassert>

namespace engine {

void UiDrawList::Begin(DynamicGeometry& geometry) {
    geometry_ = &geometry;
    texture_ = nullptr;
    batches_.clear();
}

void UiDrawList::End() {
    geometry_ = nullptr;
}

void UiDrawList::SetTexture(const Texture* texture) {
    texture_ = texture;
}

uint32_t UiDrawList::AddVertex(const glm::vec3& position, const glm::vec2& uv, const Color& color) {
    assert(geometry_ != nullptr && "UI triangles are added while the renderer builds the UI");
    return geometry_->AddVertex(position, uv, color);
}

void UiDrawList::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    const uint32_t start = geometry_->IndexCount();
    geometry_->AddTriangle(a, b, c);
    // A batch grows only if its indices end where this triangle starts, so order is preserved.
    // Quads textured A, A, B give two batches: indices 0 to 11 and 12 to 17.
    if (!batches_.empty() && batches_.back().texture == texture_ &&
        batches_.back().firstIndex + batches_.back().indexCount == start) {
        batches_.back().indexCount += 3;
    } else {
        batches_.push_back({texture_, start, 3});
    }
}

void UiDrawList::AddQuad(const glm::vec3 (&corners)[4], const glm::vec4& uv, const Color& color,
                         const Texture* texture) {
    SetTexture(texture);
    const uint32_t a = AddVertex(corners[0], {uv.x, uv.y}, color);
    AddVertex(corners[1], {uv.x, uv.w}, color);
    AddVertex(corners[2], {uv.z, uv.w}, color);
    AddVertex(corners[3], {uv.z, uv.y}, color);
    // Counts on the four vertices having consecutive indices; both triangles share the diagonal
    // from corner 0 to corner 2.
    AddTriangle(a, a + 1, a + 2);
    AddTriangle(a, a + 2, a + 3);
}

}  // namespace engine
