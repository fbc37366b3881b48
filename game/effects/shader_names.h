#pragma once

// The names the studio's shaders and materials share: material and renderer properties,
// keywords and global values. Runtime code uses some of them; the rest name what the assets use.
namespace Quoriel::Effects {

// Member names are spelt right (formerly destinantionColorBlend, destinantionAlphaBlend and
// sampleTextureTransparancyOnly); the strings are the shaders' own and stay as they are.
struct ShaderParams {
    static constexpr const char* sourceColorBlend = "_SrcBlend";
    static constexpr const char* destinationColorBlend = "_DstBlend";
    static constexpr const char* sourceAlphaBlend = "_SrcABlend";
    static constexpr const char* destinationAlphaBlend = "_DstABlend";
    static constexpr const char* materialTexture = "_BaseMap";
    static constexpr const char* perRendererTexture = "_MainTex";
    static constexpr const char* materialColor = "_BaseColor";
    static constexpr const char* perRendererColor = "_Color";
    static constexpr const char* overrideColor = "_FinalColor";
    static constexpr const char* normalMap = "_NormalMap";
    static constexpr const char* UVScroll = "_UVScroll";
    static constexpr const char* HSVShift = "_HSV";
    static constexpr const char* specularGloss = "_SpecColor";
    static constexpr const char* shininess = "_Shininess";
    static constexpr const char* customSpecularLightDirection = "_customSpecularityDir";
    static constexpr const char* selfEmission = "_Emission22";
    static constexpr const char* rimAmbientColor = "_RimAmbientColor";
    static constexpr const char* rimColor = "_RimColor";
    static constexpr const char* rimAmount = "_RimAmount";
};

struct Keywords {
    static constexpr const char* sampleTexture = "QUORIEL_TEXTURE";
    static constexpr const char* samplePerRendererTexture = "QUORIEL_COMPONENT_TEXTURE";
    static constexpr const char* sampleVertexColor = "QUORIEL_VERTEX_COLOR";
    static constexpr const char* sampleNormalMap = "USE_NORMAL";
    static constexpr const char* sampleTextureTransparencyOnly = "QUORIEL_TEXTURE_TRANSPERENCY";
    static constexpr const char* specular = "LIGHT_SPECULAR";
    static constexpr const char* overrideSpecularLightDir = "CUSTOM_SPECULAR_DIRECTION";
    static constexpr const char* rimHighlight = "QUORIEL_RIM";
    static constexpr const char* fogEnabled = "USE_FOG";
    static constexpr const char* halvernFogEnabled = "USE_HALVERN_FOG";
    static constexpr const char* customFogEnabled = "QUORIEL_LINEAR_FOG_GLOBAL";
    static constexpr const char* skyboxFogSpherical = "FOG_SKYBOX_SPHERE";

    // The lighting variant of a material: no keyword is the renderer's default lighting.
    struct LightMode {
        static constexpr const char* defaultHalvernLight = "";
        static constexpr const char* unlit = "LIGHT_MODE_UNLIT";
        static constexpr const char* toon = "LIGHT_MODE_TOON";
    };
};

// The light direction here is "_customLightDirection", while ShaderParams has
// "_customSpecularityDir" under a nearly equal identifier. The two are not interchangeable.
struct GlobalParams {
    static constexpr const char* customSpecularLightDir = "_customLightDirection";
    static constexpr const char* customFogCenter = "_GlobalLinearFogCenter";
    static constexpr const char* customFogNear = "_GlobalLinearFogStart";
    static constexpr const char* customFogExtend = "_GlobalLinearFogExtend";
    static constexpr const char* customFogColor = "_GlobalLinearFogColor";
    static constexpr const char* customSkyboxFogStart = "_FogPower";
};

}  // namespace Quoriel::Effects
