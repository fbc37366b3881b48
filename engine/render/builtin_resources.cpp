/*
 * Builds the fallback materials and the particle texture, each inside a function-local static on
 * the first call. Later calls return the same object, so a change made through the returned
 * reference shows wherever that object is used. The objects are never deleted, which keeps the
 * references valid even while other statics are destroyed at exit.
 */
#include "engine/render/builtin_resources.h"

#include <algorithm>
#include <cmath>

#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {

Material& BuiltinResources::SpriteMaterial() {
    static Material* m = new Material(Shader::kSprite);
    return *m;
}

Texture2D& BuiltinResources::ParticleTexture() {
    static Texture2D* t = [] {
        constexpr int size = 32;
        auto* texture = new Texture2D(size, size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Samples at pixel centres, mapped to -1..1: x = 0 gives -0.96875 and x = 31 gives
                // 0.96875, so the spot is symmetric.
                const float dx = (static_cast<float>(x) + 0.5f) / size * 2.0f - 1.0f;
                const float dy = (static_cast<float>(y) + 0.5f) / size * 2.0f - 1.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                // A soft spot: full in the middle, fading out to the rim.
                const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
                // Smoothstep on the falloff flattens it at the centre and the rim: 0.5 stays 0.5,
                // while 0.25 drops to about 0.16.
                texture->SetPixel(x, y, Color(1, 1, 1, a * a * (3.0f - 2.0f * a)));
            }
        }
        texture->Apply();
        return texture;
    }();
    return *t;
}

Material& BuiltinResources::ParticleMaterial() {
    static Material* m = [] {
        auto* material = new Material(Shader::kSprite);
        // Builds the texture here if nothing has asked for it yet.
        material->SetTexture("_MainTex", &ParticleTexture());
        return material;
    }();
    return *m;
}

Material& BuiltinResources::UiMaterial() {
    static Material* m = [] {
        auto* material = new Material(Shader::kSprite);
        material->SetRenderQueue(RenderQueue::Overlay);
        material->SetFloat("_ZTest", 0.0f);
        material->SetFloat("_ZWrite", 0.0f);
        return material;
    }();
    return *m;
}

Material& BuiltinResources::BlobShadowMaterial() {
    static Material* m = [] {
        auto* material = new Material(Shader::kSprite);
        material->SetRenderQueue(RenderQueue::AlphaTest + 1);
        material->SetFloat("_SrcBlend", 5.0f);   // source alpha
        material->SetFloat("_DstBlend", 10.0f);  // one minus source alpha
        material->SetFloat("_ZWrite", 0.0f);
        return material;
    }();
    return *m;
}

}  // namespace engine
