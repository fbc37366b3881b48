#pragma once

namespace engine {

class Material;
class Texture2D;

// Materials and textures the renderer draws with when a renderer has none of its own. Made on
// first use and kept for the whole run.
class BuiltinResources {
public:
    // "Floss/Sprite", white: sprites, lines, trails and 3D text without a material.
    static Material& SpriteMaterial();
    // "Floss/Sprite" over a soft round spot: particles without a material.
    static Material& ParticleMaterial();
    static Texture2D& ParticleTexture();
    // "Floss/Sprite" for UI quads (not depth tested).
    static Material& UiMaterial();
    // Blob shadows: blended darkening after the opaque queue, without depth writes.
    static Material& BlobShadowMaterial();
};

}  // namespace engine
