/*
 * Turns the live particles of the sibling ParticleSystem into quads built from the view's axes.
 * The system is looked up again on each use, so no pointer to it is kept here. Without one, the
 * bounds come from the base renderer and no geometry is written.
 */
#include "engine/particles/particle_system_renderer.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_object.h"
#include "engine/particles/particle_system.h"
#include "engine/render/builtin_resources.h"

namespace engine {

ParticleSystem* ParticleSystemRenderer::System() const {
    return Owner().GetComponent<ParticleSystem>();
}

Bounds ParticleSystemRenderer::GetBounds() const {
    const ParticleSystem* s = System();
    return s ? s->WorldBounds() : Renderer::GetBounds();
}

const Material* ParticleSystemRenderer::FallbackMaterial() const {
    return &BuiltinResources::ParticleMaterial();
}

void ParticleSystemRenderer::WriteGeometry(const RenderView& view, GeometryWriter& out) {
    const ParticleSystem* s = System();
    if (s == nullptr || s->ParticleCount() == 0) {
        return;
    }
    const glm::mat4 toWorld = s->SimulationToWorld();
    const auto& sheet = s->TextureSheetAnimation();
    for (const Particle& p : s->Particles()) {
        // Only the centre goes through the matrix, so the object's scale spreads local-space
        // particles apart but leaves their quads' size alone.
        const glm::vec3 centre = glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
        const float half = p.size * 0.5f;
        // The quad's axes: the camera's, turned by the particle's rotation.
        const float a = glm::radians(p.rotation);
        const float c = std::cos(a);
        const float sn = std::sin(a);
        // Positive rotation turns the quad counter-clockwise on screen: at 90 degrees its right
        // edge points along the view's up.
        const glm::vec3 right = (view.right * c + view.up * sn) * half;
        const glm::vec3 up = (view.up * c - view.right * sn) * half;
        // Corners run from bottom left through top left and top right to bottom right.
        const glm::vec3 corners[4] = {centre - right - up, centre - right + up, centre + right + up,
                                      centre + right - up};
        const glm::vec4 uv = sheet.enabled ? sheet.TileRect(p.frame) : glm::vec4(0, 0, 1, 1);
        out.geometry.AddQuad(corners, uv, p.color);
    }
}

}  // namespace engine
