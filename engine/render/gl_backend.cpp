#include "engine/render/gl_backend.h"

#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
#include <GLES3/gl3.h>  // the browser's WebGL 2 or Android's GLES 3, linked directly
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/builtin_resources.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"
#include "engine/render/render_scale.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/shader_source.h"
#include "engine/render/shadows.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// The indices a mesh item draws: its own range, or its whole sub-mesh.
std::pair<int32_t, int32_t> MeshRange(const DrawItem& item) {
    if (item.indexCount > 0) {
        return {static_cast<int32_t>(item.firstIndex), static_cast<int32_t>(item.indexCount)};
    }
    const SubMesh& sub = item.mesh->GetSubMesh(item.subMesh);
    return {sub.indexStart, sub.indexCount};
}

// Counts from 1: the first backend is owner 1, the next owner 2. A handle filled by one backend
// then fails the owner test in another, which uploads the object afresh instead of using a slot
// that is not its own.
uint32_t NextOwnerNumber() {
    static uint32_t next = 0;
    return ++next;
}

// Blend factors as materials number them in "_SrcBlend" and "_DstBlend".
GLenum BlendFactor(float value) {
    // The cast drops any fraction, and an unlisted number gives GL_ONE. A material with 5 and 10
    // gets GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, the same pair StateFor uses for transparent
    // materials that set no factors.
    switch (static_cast<int>(value)) {
        case 0:
            return GL_ZERO;
        case 1:
            return GL_ONE;
        case 2:
            return GL_DST_COLOR;
        case 3:
            return GL_SRC_COLOR;
        case 4:
            return GL_ONE_MINUS_DST_COLOR;
        case 5:
            return GL_SRC_ALPHA;
        case 6:
            return GL_ONE_MINUS_SRC_COLOR;
        case 7:
            return GL_DST_ALPHA;
        case 8:
            return GL_ONE_MINUS_DST_ALPHA;
        case 9:
            return GL_SRC_ALPHA_SATURATE;
        case 10:
            return GL_ONE_MINUS_SRC_ALPHA;
        default:
            return GL_ONE;
    }
}

// One shader property as one program sees it. `location` is -1 when the linked program has no such
// uniform, and `unit` is -1 for anything but a texture.
struct MaterialUniform {
    int property = 0;
    GLint location = -1;
    ShaderPropertyType type = ShaderPropertyType::Float;
    glm::vec4 fallback{0.0f};
    int unit = -1;  // textures
    // What the program was last given, so unchanged values are not sent again.
    glm::vec4 last{0.0f};
    // Makes the first value go out even when it equals the zero that `last` starts with.
    bool sent = false;
};

struct Program {
    GLuint id = 0;
    GLint model = -1;
    GLint viewProjection = -1;
    GLint normalMatrix = -1;
    GLint inverseViewProjection = -1;
    GLint lightMode = -1;
    GLint vertexAlpha = -1;
    GLint fog = -1;
    GLint hasLight = -1;
    GLint lightDirection = -1;
    GLint lightColor = -1;
    GLint ambientSky = -1;
    GLint ambientEquator = -1;
    GLint ambientGround = -1;
    GLint hasTexture = -1;
    GLint skyFog = -1;
    GLint cameraPosition = -1;
    GLint shadowMap = -1;
    GLint shadowMatrix = -1;
    GLint shadowStrength = -1;
    GLint shadowTexel = -1;
    std::vector<MaterialUniform> uniforms;
    // Values a program keeps between draws: the pass whose view and lights it has, and the last
    // per-draw values sent.
    uint64_t pass = 0;
    glm::mat4 lastModel{0.0f};
    int lastMode = -1;
    int lastFog = -1;
    int lastVertexAlpha = -1;
    int lastHasTexture = -1;
    bool failed = false;  // a variant that did not build is not tried again
};

// The defines that build each set of ShaderFeature bits.
constexpr const char* kDefines[ShaderFeature::All + 1] = {
    "",
    "#define BASE_MAP\n",
    "#define MAIN_TEX\n",
    "#define BASE_MAP\n#define MAIN_TEX\n",
    "#define SHADOW_MAP\n",
    "#define SHADOW_MAP\n#define BASE_MAP\n",
    "#define SHADOW_MAP\n#define MAIN_TEX\n",
    "#define SHADOW_MAP\n#define BASE_MAP\n#define MAIN_TEX\n",
};

// A registered program's variants by feature bits, as the backend built them. The variant with
// every texture feature the program has is built before the first frame it may draw in (at start,
// or when the program is registered later) and stands in for a variant that does not build.
struct ProgramSet {
    Program variants[ShaderFeature::All + 1];
    uint32_t revision = 0;  // of the registration built; 0: none yet
    bool failed = false;    // its stand-in does not build: its materials draw with Lit
    // Copied from the registration, read per draw.
    bool lit = false;
    int cull = 2;
    unsigned features = 0;
    unsigned Fallback() const { return features & ShaderFeature::Textures; }
};

// A framebuffer of a colour texture and a depth-stencil buffer of one size: the screen's own (when
// it differs from the window's) and the scene buffer the world is drawn into at the render scale.
struct FrameTarget {
    // The three names are made together by Resize and freed together by Delete, so `fbo` alone
    // tells whether the target exists.
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
    GLint filter = GL_NEAREST;
};

// Makes `t` (again) at this size, its colour sampled with `filter`; leaves it bound.
void Resize(FrameTarget& t, int width, int height, GLint filter) {
    // The names are made once. A later call gives them new storage, so the old picture is lost and
    // must be drawn again.
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    t.width = width;
    t.height = height;
    t.filter = filter;
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              t.depth);
}

// Going back to zero names lets Resize make the target afresh, and a second Delete finds nothing
// to do.
void Delete(FrameTarget& t) {
    if (t.fbo) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    t = FrameTarget{};
}

// Where a draw's property values come from, first match wins: the slot's block, the renderer's
// block, the material, the globals.
struct PropertyChain {
    // Pointers to the sheets, not copies, so a chain is meant to live no longer than the draw that
    // made it. A missing block is null, and Find passes over it.
    const PropertySheet* sheets[4];
    PropertyChain(const DrawItem& item, const Material& material)
        : sheets{item.slotBlock ? &item.slotBlock->Sheet() : nullptr,
                 item.rendererBlock ? &item.rendererBlock->Sheet() : nullptr,
                 &material.Properties(), &Shader::Globals()} {}
    const PropertySheet::Entry* Find(int property) const {
        for (const PropertySheet* sheet : sheets) {
            if (sheet != nullptr) {
                if (const PropertySheet::Entry* found = sheet->Find(property)) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    // The texture the chain sets for `property`, null for none.
    const Texture* TextureOf(int property) const {
        // The first sheet that holds the property decides, whatever its type: a block that sets it
        // as a float hides a texture set in the material, and the result is null.
        const PropertySheet::Entry* found = Find(property);
        return found && found->type == ShaderPropertyType::Texture ? found->texture.Get() : nullptr;
    }
};

// The switches one draw needs. The defaults are the same as what Init and BeginFrame set in GL, so
// a default RenderState describes a context that was just reset.
struct RenderState {
    bool blend = false;
    GLenum src = GL_ONE;
    GLenum dst = GL_ZERO;
    bool depthTest = true;
    bool depthWrite = true;
    int cull = 2;  // 0 off, 1 front, 2 back
};

// GPU objects by the id their handle holds, one table for meshes and one for textures: slot 0
// is unused, freed slots are taken again first, and a handle of another backend or of a freed
// slot names nothing.
template <typename Entry>
class SlotTable {
public:
    explicit SlotTable(uint32_t owner) : owner_(owner) {}
    Entry* Find(const GpuHandle& h) {
        if (h.owner != owner_ || h.id == 0 || h.id >= entries_.size() || !entries_[h.id].live) {
            return nullptr;
        }
        return &entries_[h.id];
    }
    // A new live entry, named by `h` from now on, nothing uploaded into it yet.
    Entry& Add(GpuHandle& h) {
        uint32_t id;
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
        } else {
            id = static_cast<uint32_t>(entries_.size());
            entries_.emplace_back();
        }
        Entry& e = entries_[id];
        e = Entry{};
        e.live = true;
        h.id = id;
        h.owner = owner_;
        h.uploadedVersion = 0;
        return e;
    }
    // Frees the slot of `h`, found live (its GL objects deleted by the caller).
    void Remove(const GpuHandle& h) {
        entries_[h.id] = Entry{};
        free_.push_back(h.id);
    }
    std::span<const Entry> Entries() const { return entries_; }

private:
    uint32_t owner_;
    std::vector<Entry> entries_{Entry{}};  // id 0 unused
    std::vector<uint32_t> free_;
};

// A vertex as meshes are uploaded; dynamic geometry has its own (DynamicVertex, no normal).
struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;
    glm::vec2 uv;
};
static_assert(sizeof(MeshVertex) == 12 * sizeof(float), "tightly packed");

// Where a vertex type keeps each of the vertex inputs (by location; -1: it has none).
struct VertexFormat {
    GLsizei stride;
    int offsets[std::size(shader_source::kVertexInputs)];
};
constexpr VertexFormat kMeshFormat = {sizeof(MeshVertex),
                                      {offsetof(MeshVertex, position), offsetof(MeshVertex, normal),
                                       offsetof(MeshVertex, color), offsetof(MeshVertex, uv)}};
constexpr VertexFormat kDynamicFormat = {
    sizeof(DynamicVertex),
    {offsetof(DynamicVertex, position), -1, offsetof(DynamicVertex, color),
     offsetof(DynamicVertex, uv)}};
// Full-screen triangles and quads in clip space.
constexpr VertexFormat kPositionFormat = {3 * sizeof(float), {0, -1, -1, -1}};

// Points the bound vertex array's inputs into the bound buffer as `format` lays it out; inputs
// it has none of read their constant value.
void SetVertexFormat(const VertexFormat& format) {
    for (const shader_source::VertexInput& input : shader_source::kVertexInputs) {
        const int offset = format.offsets[input.location];
        if (offset < 0) {
            glDisableVertexAttribArray(input.location);
            continue;
        }
        glEnableVertexAttribArray(input.location);
        glVertexAttribPointer(input.location, input.components, GL_FLOAT, GL_FALSE, format.stride,
                              reinterpret_cast<void*>(static_cast<size_t>(offset)));
    }
}

// One slot of meshes_. The two sizes are bytes allocated, which can be more than the mesh uses
// after it has shrunk.
struct MeshEntry {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    GLsizeiptr vboSize = 0;
    GLsizeiptr eboSize = 0;
    bool live = false;
};

// One slot of textures_. `fbo` and `depth` stay 0 for plain images; EnsureFramebuffer makes them
// for render textures.
struct TextureEntry {
    GLuint texture = 0;
    GLuint fbo = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
    bool mipmaps = false;
    bool live = false;
};

constexpr int kShadowUnit = 3;  // the texture unit of the shadow map

class GlBackend final : public RenderBackend {
public:
    GlBackend() : owner_(NextOwnerNumber()), meshes_(owner_), textures_(owner_) {}
    ~GlBackend() override;

    bool Init(std::string* error);

    const char* Name() const override { return "OpenGL"; }
    bool HasGpu() const override { return true; }
    // Takes effect at the next BeginFrame, which compares these sizes with the screen's to set
    // direct_.
    void SetWindowSize(int width, int height) override {
        windowWidth_ = width;
        windowHeight_ = height;
    }
    void BeginFrame(int screenWidth, int screenHeight) override;
    void RenderPass(const CameraPass& pass) override;
    void EndFrame() override;
    void ReadPixels(const RenderTexture* source, int x, int y, int width, int height,
                    uint8_t* rgba) override;
    void ReleaseMesh(const GpuHandle& handle) override;
    void ReleaseTexture(const GpuHandle& handle) override;

private:
    bool Build(Program& p, std::span<const Shader::Property> properties, const char* vertex,
               const char* fragment, std::string* error, const char* defines = "");
    void AddUniform(Program& p, const char* name, ShaderPropertyType type, glm::vec4 fallback,
                    int unit = -1);
    // The registered program a material draws with (Lit for an unknown or broken one).
    int ProgramOf(const Material& material);
    // Builds the stand-ins of programs registered (again) since the last look. One that does not
    // build is reported once and its materials draw with Lit; with `error` (at start) the
    // built-in ones the backend stands on fail it instead.
    bool SyncPrograms(std::string* error);
    void DeletePrograms(ProgramSet& set);

    void BindTarget(const RenderTexture* target);
    void EnsureScreen(int width, int height);
    TextureEntry* TextureFor(const Texture& texture);
    void EnsureFramebuffer(TextureEntry& e, const RenderTexture& rt);
    GLuint TextureId(const Texture* texture);
    MeshEntry* MeshFor(const Mesh& mesh);
    void UploadDynamic(const DynamicGeometry& geometry);

    void ApplyState(const RenderState& s);
    RenderState StateFor(const Material& material, const ProgramSet& set, bool overlay) const;
    void SetMaterialUniforms(Program& p, const DrawItem& item, const Material& material);
    void BindTexture(int unit, GLuint texture);
    void BindVertexArray(GLuint vao);
    // Something bound textures or vertex arrays behind the caches' back (uploads).
    void ForgetBindings();
    bool Keyword(const Material& material, int id) const {
        return material.IsKeywordEnabled(id) || Shader::IsKeywordEnabled(id);
    }
    void DrawItemNow(const DrawItem& item, const CameraPass& pass, bool overlay);
    void DrawSkybox(const Material& material, const CameraPass& pass);
    // Draws the casters' depth from the light into the shadow map (made or resized here).
    void DrawShadowMap(const ShadowMapPass& shadow);

    uint32_t owner_;
    // The registered programs' variants, by their place in the registry and feature bits: a
    // draw samples only the textures its chain sets and the shadow map only while one is drawn.
    // Variants other than the stand-in are built when first used.
    Program& Variant(int program, unsigned features);
    bool BuildVariant(int program, unsigned features, std::string* error);
    unsigned TexturesOf(const DrawItem& item, const Material& material) const;
    std::vector<ProgramSet> programs_;
    const int lit_ = Shader::ProgramIndex(Shader::kLit);
    const int sprite_ = Shader::ProgramIndex(Shader::kSprite);
    const int skybox_ = Shader::ProgramIndex(Shader::kSkybox);
    Program depth_;
    Program upscale_;
    GLuint quadVao_ = 0;
    GLuint quadVbo_ = 0;
    GLuint shadowFbo_ = 0;
    GLuint shadowTexture_ = 0;
    int shadowSize_ = 0;
    // This pass samples the shadow map, with this matrix and strength.
    bool shadowActive_ = false;
    glm::mat4 shadowMatrix_{1.0f};
    float shadowStrength_ = 0.0f;
    GLuint white_ = 0;
    GLuint skyVao_ = 0;
    GLuint skyVbo_ = 0;
    GLuint dynVao_ = 0;
    GLuint dynVbo_ = 0;
    GLuint dynEbo_ = 0;
    GLsizeiptr dynVboSize_ = 0;
    GLsizeiptr dynEboSize_ = 0;
    // The screen is the window's own framebuffer when their sizes agree (no copy to show it);
    // otherwise a framebuffer of the screen's size, copied into the window at the end.
    bool direct_ = false;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    GLuint ScreenFramebuffer() const { return direct_ ? 0 : screenBuffer_.fbo; }
    FrameTarget screenBuffer_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    // Below a render scale of 1 the scaled passes (the world) draw into this smaller buffer,
    // stretched over the screen before the first full-size pass of the screen draws and at the
    // end of the frame.
    void EnsureScene(int width, int height);
    // The scene buffer onto the screen; full-size passes then start from a clear depth.
    void ShowScene();
    // What the screen shows back into the scene buffer, for a scaled pass after the screen was
    // drawn on.
    void TakeBackScene();
    float renderScale_ = 1.0f;
    FrameTarget scene_;
    bool scenePending_ = false;  // drawn into this frame and not shown yet
    // The screen holds what the scene buffer does not: the shown world, full-size passes.
    bool screenDrawn_ = false;

    SlotTable<MeshEntry> meshes_;
    SlotTable<TextureEntry> textures_;
    std::vector<MeshVertex> staging_;
    // Meshes whose problem has been logged, so that a broken mesh does not fill the log at each
    // draw.
    std::vector<ObjectId> reported_;

    // The render texture being drawn into, null for the screen and the scene buffer. TextureId
    // compares against it.
    const RenderTexture* currentTarget_ = nullptr;
    // Mirrors GL's switches. A direct glDepthMask call has to update it as well, or ApplyState
    // would later skip a change that is needed.
    RenderState state_;
    GLuint currentProgram_ = 0;
    // Raised at the start of each pass, so the first pass is 1 and the 0 in a new Program matches
    // none: its view and lights are sent at first use.
    uint64_t passSerial_ = 0;
    // Means "not known". 0 would not do, since 0 is a real binding: no texture, or no vertex
    // array.
    static constexpr GLuint kUnknown = 0xFFFFFFFFu;
    GLuint bound_[4] = {kUnknown, kUnknown, kUnknown, kUnknown};
    GLenum activeUnit_ = kUnknown;
    GLuint boundVao_ = kUnknown;

    int idMainTex_ = Shader::PropertyToID("_MainTex");
    int idBaseMap_ = Shader::PropertyToID("_BaseMap");
    int idSrcBlend_ = Shader::PropertyToID("_SrcBlend");
    int idDstBlend_ = Shader::PropertyToID("_DstBlend");
    int idZWrite_ = Shader::PropertyToID("_ZWrite");
    int idZTest_ = Shader::PropertyToID("_ZTest");
    int idCull_ = Shader::PropertyToID("_Cull");
    int kwUnlit_ = Shader::PropertyToID("LIGHT_MODE_UNLIT");
    int kwToon_ = Shader::PropertyToID("LIGHT_MODE_TOON");
    int kwVertexAlpha_ = Shader::PropertyToID("VERTEX_COLOR_ALPHA");
    int kwFog_ = Shader::PropertyToID("QUORIEL_LINEAR_FOG");
    int kwFogGlobal_ = Shader::PropertyToID("QUORIEL_LINEAR_FOG_GLOBAL");
    int kwSkyFog_ = Shader::PropertyToID("FOG_SKYBOX_SPHERE");
    std::vector<std::string> unknownShaders_;
};

#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
bool IsDesktopGl() {
    return false;
}
int GlVersion() {
    return 30;  // WebGL 2 is GLES 3.0; on Android the manifest asks for GLES 3.0
}
#else
bool IsDesktopGl() {
    return epoxy_is_desktop_gl();
}
int GlVersion() {
    return epoxy_gl_version();
}
#endif

// In a browser glGetError waits for the GPU process (about 3 ms a frame under SwiftShader), and
// the browser reports GL errors in its console anyway; the flag keeps the first error until read,
// so looking every few seconds still reports it.
#ifdef __EMSCRIPTEN__
bool FrameErrorCheckDue() {
    static unsigned frame = 0;
    return frame++ % 256 == 0;
}
#else
bool FrameErrorCheckDue() {
    return true;
}
#endif

// `defines` (lines of "#define NAME") pick a variant of the body.
GLuint Compile(GLenum type, const char* defines, const char* body, std::string* error) {
    // One source for both dialects: desktop GL 3.3 core, or GLES 3.0 with default precisions.
    const char* header = IsDesktopGl()
                             ? "#version 330 core\n"
                             : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    // GLSL wants the version line before anything else, and the defines must come before the body
    // that tests them, so this order is fixed.
    const char* sources[] = {header, defines, body};
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 3, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // Failure is reported as 0, which is no valid shader name. The driver's message is cut to the
    // buffer's size, and `error` may be null when the caller does not want it.
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error != nullptr) {
            *error = std::string("shader does not compile: ") + log;
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool GlBackend::Build(Program& p, std::span<const Shader::Property> properties, const char* vertex,
                      const char* fragment, std::string* error, const char* defines) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, defines, vertex, error);
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, defines, fragment, error) : 0;
    if (!vs || !fs) {
        if (vs) {
            glDeleteShader(vs);
        }
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    for (const shader_source::VertexInput& input : shader_source::kVertexInputs) {
        glBindAttribLocation(p.id, input.location, input.name);
    }
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        if (error != nullptr) {
            *error = std::string("shaders do not link: ") + log;
        }
        return false;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.model = at("u_model");
    p.viewProjection = at("u_viewProjection");
    p.normalMatrix = at("u_normalMatrix");
    p.inverseViewProjection = at("u_inverseViewProjection");
    p.lightMode = at("u_lightMode");
    p.vertexAlpha = at("u_vertexAlpha");
    p.fog = at("u_fog");
    p.hasLight = at("u_hasLight");
    p.lightDirection = at("u_lightDirection");
    p.lightColor = at("u_lightColor");
    p.ambientSky = at("u_ambientSky");
    p.ambientEquator = at("u_ambientEquator");
    p.ambientGround = at("u_ambientGround");
    p.hasTexture = at("u_hasTexture");
    p.skyFog = at("u_skyFog");
    p.cameraPosition = at("u_cameraPosition");
    p.shadowMap = at("u_shadowMap");
    p.shadowMatrix = at("u_shadowMatrix");
    p.shadowStrength = at("u_shadowStrength");
    p.shadowTexel = at("u_shadowTexel");

    int unit = 0;
    for (const Shader::Property& property : properties) {
        const bool texture = property.type == ShaderPropertyType::Texture;
        AddUniform(p, property.name, property.type, property.defaultValue, texture ? unit++ : -1);
    }
    glUseProgram(p.id);
    for (const MaterialUniform& u : p.uniforms) {
        if (u.unit >= 0 && u.location >= 0) {
            glUniform1i(u.location, u.unit);
        }
    }
    if (p.shadowMap >= 0) {
        glUniform1i(p.shadowMap, kShadowUnit);
    }
    glUseProgram(0);
    return true;
}

void GlBackend::AddUniform(Program& p, const char* name, ShaderPropertyType type,
                           glm::vec4 fallback, int unit) {
    MaterialUniform u;
    u.property = Shader::PropertyToID(name);
    // Asked of the linked program, so Build calls this after linking. A uniform the variant does
    // not use gives -1; it stays in the list and SetMaterialUniforms passes over it.
    u.location = glGetUniformLocation(p.id, name);
    u.type = type;
    u.fallback = fallback;
    u.unit = unit;
    p.uniforms.push_back(u);
}

bool GlBackend::Init(std::string* error) {
    if (GlVersion() < (IsDesktopGl() ? 33 : 30)) {
        if (error != nullptr) {
            *error = "OpenGL 3.3 or OpenGL ES 3.0 (or later) is needed";
        }
        return false;
    }
    if (!SyncPrograms(error) ||
        !Build(depth_, {}, gl_shaders::kShadowDepthVertex, gl_shaders::kShadowDepthFragment,
               error) ||
        !Build(upscale_, {}, gl_shaders::kUpscaleVertex, gl_shaders::kUpscaleFragment, error)) {
        return false;
    }
    // The renderer's name picks the shadow tier when the settings leave it to the machine.
    if (const GLubyte* renderer = glGetString(GL_RENDERER)) {
        ShadowSettings::SetRendererName(reinterpret_cast<const char*>(renderer));
        RenderScale::SetRendererName(reinterpret_cast<const char*>(renderer));
    }
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The quad that stretches the scene buffer over the screen (a filtered blit is drawn as one
    // by a software rasteriser anyway, at the same cost).
    glUseProgram(upscale_.id);
    glUniform1i(glGetUniformLocation(upscale_.id, "u_scene"), 0);
    glUseProgram(0);
    const float quad[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    SetVertexFormat(kPositionFormat);

    // One triangle covering the screen, for the sky.
    const float sky[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof sky, sky, GL_STATIC_DRAW);
    SetVertexFormat(kPositionFormat);

    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glGenBuffers(1, &dynEbo_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynEbo_);
    SetVertexFormat(kDynamicFormat);
    // Dynamic geometry has no normals: they face the camera's way back.
    glVertexAttrib3f(shader_source::kNormal, 0.0f, 0.0f, -1.0f);
    glBindVertexArray(0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Front faces wind clockwise on screen (left-handed world, see Mesh).
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    state_ = RenderState{};
    if (glGetError() != GL_NO_ERROR && error != nullptr) {
        *error = "the GL context reported an error while the renderer started";
        return false;
    }
    return true;
}

GlBackend::~GlBackend() {
    if (GpuResourceOwner::Current() == this) {
        GpuResourceOwner::SetCurrent(nullptr);
    }
    for (const MeshEntry& m : meshes_.Entries()) {
        if (m.live) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
        }
    }
    for (const TextureEntry& t : textures_.Entries()) {
        if (t.live) {
            glDeleteTextures(1, &t.texture);
            if (t.fbo) {
                glDeleteFramebuffers(1, &t.fbo);
                glDeleteRenderbuffers(1, &t.depth);
            }
        }
    }
    if (shadowFbo_) {
        glDeleteFramebuffers(1, &shadowFbo_);
    }
    if (shadowTexture_) {
        glDeleteTextures(1, &shadowTexture_);
    }
    for (const Program* p : {&depth_, &upscale_}) {
        if (p->id) {
            glDeleteProgram(p->id);
        }
    }
    for (ProgramSet& set : programs_) {
        DeletePrograms(set);
    }
    glDeleteTextures(1, &white_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteBuffers(1, &skyVbo_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &dynVao_);
    glDeleteBuffers(1, &dynVbo_);
    glDeleteBuffers(1, &dynEbo_);
    Delete(screenBuffer_);
    Delete(scene_);
}

void GlBackend::EnsureScene(int width, int height) {
    // A whole number of screen pixels to each of the buffer's repeats it (sharp, and a third
    // cheaper for a software rasteriser than filtering); any other ratio is filtered, since
    // repeating would give uneven pixels.
    const bool whole = screenWidth_ % width == 0 && screenHeight_ % height == 0 &&
                       screenWidth_ / width == screenHeight_ / height;
    // A 1920x1080 screen at scale 0.5 has a 960x540 buffer: 2 screen pixels to each both ways, so
    // it is repeated. At 0.75 the buffer is 1440x810, 1920 % 1440 leaves 480, and it is filtered.
    const GLint filter = whole ? GL_NEAREST : GL_LINEAR;
    // The filter counts as well as the size: it is stored in the texture, and the same buffer size
    // can be asked for by a screen with another ratio.
    if (scene_.fbo && width == scene_.width && height == scene_.height && filter == scene_.filter) {
        return;
    }
    // Resize binds its texture directly, so what BindTexture remembers would no longer be true.
    ForgetBindings();
    Resize(scene_, width, height, filter);
    currentTarget_ = nullptr;
}

void GlBackend::ShowScene() {
    glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer());
    // In a pass with an overlay the camera's scissor is still on, and it would cut the stretched
    // picture to that camera's rectangle.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, screenWidth_, screenHeight_);
    RenderState plain;
    plain.depthTest = false;
    plain.depthWrite = false;
    // The quad's first triangle winds anticlockwise, which is a back face under GL_CW, so with
    // culling on it would vanish.
    plain.cull = 0;
    ApplyState(plain);
    glUseProgram(upscale_.id);
    currentProgram_ = upscale_.id;
    BindTexture(0, scene_.color);
    BindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The world's depth stays in the scene buffer.
    glDepthMask(GL_TRUE);
    // Keeps the cache in step with the direct call above. That call is needed because glClear
    // obeys the depth mask, which `plain` had turned off.
    state_.depthWrite = true;
    glClear(GL_DEPTH_BUFFER_BIT);
    currentTarget_ = nullptr;
    // From here the screen is ahead of the scene buffer. A scaled pass later in the frame sees
    // screenDrawn_ and calls TakeBackScene before it draws.
    scenePending_ = false;
    screenDrawn_ = true;
}

void GlBackend::TakeBackScene() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ScreenFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
    // Blits obey the scissor test, so a leftover rectangle would copy only part of the picture.
    glDisable(GL_SCISSOR_TEST);
    // Copies colour only; the scene buffer keeps the depth its last pass left, and a pass that
    // needs a fresh one clears it.
    glBlitFramebuffer(0, 0, screenWidth_, screenHeight_, 0, 0, scene_.width, scene_.height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    screenDrawn_ = false;
}

void GlBackend::EnsureScreen(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
    // The storage is kept while the size stays the same, so an ordinary frame allocates nothing
    // here.
    if (screenBuffer_.fbo && width == screenBuffer_.width && height == screenBuffer_.height) {
        return;
    }
    ForgetBindings();
    Resize(screenBuffer_, width, height, GL_NEAREST);
    currentTarget_ = nullptr;
}

void GlBackend::BeginFrame(int screenWidth, int screenHeight) {
    // Other code drawing in the same context between frames (a bare-GL benchmark peer, a
    // platform overlay) leaves its own program, bindings and switches: the caches start over.
    ForgetBindings();
    currentProgram_ = 0;
    glUseProgram(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    state_ = RenderState{};
    SyncPrograms(nullptr);
    screenWidth = std::max(screenWidth, 1);
    screenHeight = std::max(screenHeight, 1);
    direct_ = screenWidth == windowWidth_ && screenHeight == windowHeight_;
    if (direct_) {
        screenWidth_ = screenWidth;
        screenHeight_ = screenHeight;
    } else {
        EnsureScreen(screenWidth, screenHeight);
    }
    renderScale_ = RenderScale::Value();
    scenePending_ = false;
    screenDrawn_ = false;
}

void GlBackend::EndFrame() {
    // Scaled passes without an overlay leave their picture in the scene buffer; if no full-size
    // pass followed, it still has to reach the screen.
    if (scenePending_) {
        ShowScene();
    }
    if (!direct_) {
        // The rectangle is the same on both sides, so pixels are copied one to one from the
        // lower-left corner without stretching. The scissor is turned off because it would limit
        // the copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screenBuffer_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, screenWidth_, screenHeight_, 0, 0, screenWidth_, screenHeight_,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The copy left different framebuffers bound for reading and drawing; this makes both the
    // screen again.
    glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer());
    currentTarget_ = nullptr;
    // The due test comes first, so glGetError is not called at all on the frames in between.
    if (const GLenum e = FrameErrorCheckDue() ? glGetError() : GL_NO_ERROR; e != GL_NO_ERROR) {
        // Shared by the whole process: after the first logged error later ones stay silent, so one
        // fault that repeats each frame does not flood the log.
        static bool reported = false;
        if (!reported) {
            reported = true;
            Log::Error("Renderer: GL error 0x{:x} during the frame", e);
        }
    }
}

TextureEntry* GlBackend::TextureFor(const Texture& texture) {
    GpuHandle& h = texture.Gpu();
    TextureEntry* found = textures_.Find(h);
    if (found == nullptr) {
        found = &textures_.Add(h);
        glGenTextures(1, &found->texture);
    }
    TextureEntry& e = *found;
    if (h.uploadedVersion != texture.Version()) {
        h.uploadedVersion = texture.Version();
        ForgetBindings();
        glBindTexture(GL_TEXTURE_2D, e.texture);
        const bool trilinear = texture.Filter() == FilterMode::Trilinear;
        if (const auto* image = dynamic_cast<const Texture2D*>(&texture)) {
            e.width = std::max(image->Width(), 1);
            e.height = std::max(image->Height(), 1);
            const uint8_t* data = image->Pixels().empty() ? nullptr : image->Pixels().data();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, data);
            e.mipmaps = trilinear;
            if (trilinear) {
                glGenerateMipmap(GL_TEXTURE_2D);
            }
        } else if (const auto* rt = dynamic_cast<const RenderTexture*>(&texture)) {
            EnsureFramebuffer(e, *rt);
            glBindTexture(GL_TEXTURE_2D, e.texture);
            e.mipmaps = false;
        }
        const GLint mag = texture.Filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        const GLint min = texture.Filter() == FilterMode::Point ? GL_NEAREST
                          : e.mipmaps                           ? GL_LINEAR_MIPMAP_LINEAR
                                                                : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        const GLint wrap = texture.Wrap() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    return &e;
}

// Gives a render texture storage, a framebuffer and a depth-stencil buffer of its present size,
// and returns at once when they already fit. A new size reallocates both, which drops the old
// picture.
void GlBackend::EnsureFramebuffer(TextureEntry& e, const RenderTexture& rt) {
    if (e.fbo && e.width == rt.Width() && e.height == rt.Height()) {
        return;
    }
    ForgetBindings();
    e.width = rt.Width();
    e.height = rt.Height();
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    if (!e.fbo) {
        glGenFramebuffers(1, &e.fbo);
        glGenRenderbuffers(1, &e.depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, e.width, e.height);
    glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              e.depth);
    // A new render texture reads as transparent black until a camera draws into it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    // glClear obeys the depth mask, so writes are turned on first and the cached state is told
    // about it.
    glDepthMask(GL_TRUE);
    state_.depthWrite = true;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The result is a real texture even for null, so the sampler has something complete to read.
GLuint GlBackend::TextureId(const Texture* texture) {
    if (texture == nullptr || (currentTarget_ != nullptr && texture == currentTarget_)) {
        return white_;  // no feedback loops: a target is not sampled while drawn into
    }
    return TextureFor(*texture)->texture;
}

void GlBackend::BindTarget(const RenderTexture* target) {
    if (target == nullptr) {
        glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer());
    } else {
        TextureEntry* e = TextureFor(*target);
        EnsureFramebuffer(*e, *target);
        // Bound last, since the two calls above can bind a different framebuffer on the way.
        glBindFramebuffer(GL_FRAMEBUFFER, e->fbo);
    }
    currentTarget_ = target;
}

MeshEntry* GlBackend::MeshFor(const Mesh& mesh) {
    GpuHandle& h = mesh.Gpu();
    MeshEntry* found = meshes_.Find(h);
    if (found == nullptr) {
        MeshEntry& e = meshes_.Add(h);
        ForgetBindings();
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ebo);
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ebo);
        SetVertexFormat(kMeshFormat);
        glBindVertexArray(0);
        found = &e;
    }
    MeshEntry& e = *found;
    if (h.uploadedVersion != mesh.Version()) {
        std::string why;
        if (!mesh.IsDrawable(&why)) {
            if (std::find(reported_.begin(), reported_.end(), mesh.Id()) == reported_.end()) {
                reported_.push_back(mesh.Id());
                Log::Error("Renderer: mesh '{}' is not drawn: {}", mesh.Path(), why);
            }
            return nullptr;
        }
        h.uploadedVersion = mesh.Version();
        const auto v = mesh.Vertices();
        const auto n = mesh.Normals();
        const auto c = mesh.Colors();
        const auto t = mesh.UV();
        staging_.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            staging_[i] = {v[i], n.empty() ? glm::vec3(0, 1, 0) : n[i],
                           (c.empty() ? Color::White() : c[i]).ToVec4(),
                           t.empty() ? glm::vec2(0.0f) : t[i]};
        }
        const auto vboBytes = static_cast<GLsizeiptr>(staging_.size() * sizeof(MeshVertex));
        const auto idx = mesh.Indices();
        const auto eboBytes = static_cast<GLsizeiptr>(idx.size() * sizeof(int32_t));
        ForgetBindings();
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        if (vboBytes > e.vboSize) {
            glBufferData(GL_ARRAY_BUFFER, vboBytes, staging_.data(), GL_DYNAMIC_DRAW);
            e.vboSize = vboBytes;
        } else if (vboBytes > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, vboBytes, staging_.data());
        }
        if (eboBytes > e.eboSize) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, eboBytes, idx.data(), GL_DYNAMIC_DRAW);
            e.eboSize = eboBytes;
        } else if (eboBytes > 0) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, eboBytes, idx.data());
        }
        glBindVertexArray(0);
    }
    return &e;
}

void GlBackend::UploadDynamic(const DynamicGeometry& geometry) {
    const auto vboBytes = static_cast<GLsizeiptr>(geometry.Vertices().size_bytes());
    const auto eboBytes = static_cast<GLsizeiptr>(geometry.Indices().size_bytes());
    // Without vertices or without indices no triangle can come of it, so the buffers stay as they
    // are.
    if (vboBytes == 0 || eboBytes == 0) {
        return;
    }
    ForgetBindings();
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    // Every upload orphans the buffer first: the GPU may still be drawing from the storage the
    // last pass or frame wrote, and fresh storage lets the driver go on without waiting for it
    // (a write into storage in use would stall until the draw is done).
    if (vboBytes > dynVboSize_) {
        // Grows at least twofold, so a scene that gets bigger step by step seldom changes the
        // size: with 1000 bytes allocated, a need of 1200 gives 2000.
        dynVboSize_ = std::max(vboBytes, dynVboSize_ * 2);
    }
    glBufferData(GL_ARRAY_BUFFER, dynVboSize_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, vboBytes, geometry.Vertices().data());
    if (eboBytes > dynEboSize_) {
        dynEboSize_ = std::max(eboBytes, dynEboSize_ * 2);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, dynEboSize_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, eboBytes, geometry.Indices().data());
    // Unbound so that a later bind of another element buffer does not change this array's own.
    glBindVertexArray(0);
}

void GlBackend::ReleaseMesh(const GpuHandle& handle) {
    const MeshEntry* e = meshes_.Find(handle);
    if (e == nullptr) {
        return;
    }
    glDeleteVertexArrays(1, &e->vao);
    glDeleteBuffers(1, &e->vbo);
    glDeleteBuffers(1, &e->ebo);
    meshes_.Remove(handle);
    ForgetBindings();  // a deleted name may come back for something else
}

void GlBackend::ReleaseTexture(const GpuHandle& handle) {
    const TextureEntry* e = textures_.Find(handle);
    if (e == nullptr) {
        return;
    }
    glDeleteTextures(1, &e->texture);
    if (e->fbo) {
        glDeleteFramebuffers(1, &e->fbo);
        glDeleteRenderbuffers(1, &e->depth);
    }
    textures_.Remove(handle);
    ForgetBindings();
}

int GlBackend::ProgramOf(const Material& material) {
    const std::string& name = material.ShaderName();
    const int index = Shader::ProgramIndex(name);
    if (index >= 0 && static_cast<size_t>(index) < programs_.size() &&
        !programs_[static_cast<size_t>(index)].failed) {
        return index;
    }
    if (index < 0 &&
        std::find(unknownShaders_.begin(), unknownShaders_.end(), name) == unknownShaders_.end()) {
        unknownShaders_.push_back(name);
        Log::Warning("Renderer: unknown shader '{}'; drawing with {}", name, Shader::kLit);
    }
    return lit_;
}

bool GlBackend::SyncPrograms(std::string* error) {
    const int count = Shader::ProgramCount();
    if (programs_.size() < static_cast<size_t>(count)) {
        programs_.resize(static_cast<size_t>(count));
    }
    for (int i = 0; i < count; ++i) {
        ProgramSet& set = programs_[static_cast<size_t>(i)];
        const uint32_t revision = Shader::ProgramRevision(i);
        if (set.revision == revision) {
            continue;
        }
        DeletePrograms(set);
        const Shader::Program& source = Shader::ProgramAt(i);
        set.revision = revision;
        set.lit = source.lit;
        set.cull = source.cull;
        set.features = source.features & ShaderFeature::All;
        std::string why;
        if (!BuildVariant(i, set.Fallback(), &why)) {
            DeletePrograms(set);
            set.failed = true;
            if (error != nullptr && (i == lit_ || i == sprite_ || i == skybox_)) {
                *error = "shader '" + source.name + "': " + why;
                return false;  // every draw stands on these
            }
            Log::Error("Renderer: shader '{}' does not build, its materials draw with {}: {}",
                       source.name, Shader::kLit, why);
        }
        currentProgram_ = 0;  // building leaves no program in use
    }
    return true;
}

void GlBackend::DeletePrograms(ProgramSet& set) {
    for (Program& p : set.variants) {
        if (p.id) {
            glDeleteProgram(p.id);
        }
        p = Program{};
    }
    set.failed = false;
}

RenderState GlBackend::StateFor(const Material& material, const ProgramSet& set,
                                bool overlay) const {
    RenderState s;
    const bool transparent = material.RenderQueue() >= RenderQueue::kTransparentQueueStart;
    const PropertySheet& p = material.Properties();
    float src = 0.0f;
    float dst = 0.0f;
    const bool hasBlend = p.GetFloat(idSrcBlend_, src) && p.GetFloat(idDstBlend_, dst);
    if (hasBlend) {
        s.blend = !(static_cast<int>(src) == 1 && static_cast<int>(dst) == 0);
        s.src = BlendFactor(src);
        s.dst = BlendFactor(dst);
    } else if (transparent || overlay) {
        s.blend = true;
        s.src = GL_SRC_ALPHA;
        s.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
    float z = 0.0f;
    s.depthWrite = p.GetFloat(idZWrite_, z) ? z != 0.0f : !(transparent || overlay);
    float ztest = 4.0f;
    p.GetFloat(idZTest_, ztest);
    s.depthTest = !overlay && static_cast<int>(ztest) != 0 && static_cast<int>(ztest) != 8;
    auto cull = static_cast<float>(set.cull);
    p.GetFloat(idCull_, cull);
    s.cull = overlay ? 0 : static_cast<int>(cull);
    return s;
}

void GlBackend::ApplyState(const RenderState& s) {
    if (s.blend != state_.blend) {
        s.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    }
    // state_ takes over the factors even when blending is off and they were not sent. So when
    // blending comes back on they are sent regardless, since equal values in the cache do not
    // prove that GL has them.
    if (s.blend && (s.src != state_.src || s.dst != state_.dst || !state_.blend)) {
        glBlendFunc(s.src, s.dst);
    }
    if (s.depthTest != state_.depthTest) {
        s.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    }
    if (s.depthWrite != state_.depthWrite) {
        glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    }
    if (s.cull != state_.cull) {
        if (s.cull == 0) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            // Any value other than 0 and 1 culls back faces.
            glCullFace(s.cull == 1 ? GL_FRONT : GL_BACK);
        }
    }
    state_ = s;
}

void GlBackend::BindTexture(int unit, GLuint texture) {
    const auto u = static_cast<size_t>(unit);
    if (bound_[u] == texture) {
        return;
    }
    // glBindTexture acts on the active unit, so the unit has to be switched first, and only when
    // it differs.
    if (activeUnit_ != static_cast<GLenum>(unit)) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        activeUnit_ = static_cast<GLenum>(unit);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    bound_[u] = texture;
}

void GlBackend::BindVertexArray(GLuint vao) {
    if (boundVao_ != vao) {
        glBindVertexArray(vao);
        boundVao_ = vao;
    }
}

void GlBackend::ForgetBindings() {
    for (GLuint& b : bound_) {
        b = kUnknown;
    }
    activeUnit_ = kUnknown;
    boundVao_ = kUnknown;
}

void GlBackend::SetMaterialUniforms(Program& p, const DrawItem& item, const Material& material) {
    const PropertyChain chain(item, material);
    for (MaterialUniform& u : p.uniforms) {
        if (u.location < 0) {
            continue;
        }
        const PropertySheet::Entry* found = chain.Find(u.property);
        if (u.type == ShaderPropertyType::Texture) {
            const Texture* texture = chain.TextureOf(u.property);
            // The item's own texture beats the whole chain, blocks included, but for _MainTex
            // only. TexturesOf follows the same rule.
            if (u.property == idMainTex_ && item.mainTexture != nullptr) {
                texture = item.mainTexture;
            }
            const GLuint id = TextureId(texture);  // may upload, before the binding is cached
            BindTexture(u.unit, id);
            if (p.hasTexture >= 0 && u.property == idMainTex_) {
                // Looks at the texture asked for, not the one bound: a render texture swapped for
                // white because it is the target still counts as present.
                const int has = texture != nullptr ? 1 : 0;
                if (has != p.lastHasTexture) {
                    glUniform1i(p.hasTexture, has);
                    p.lastHasTexture = has;
                }
            }
            continue;
        }
        // The shader's own default holds when no sheet sets the property, or when the one that
        // does holds a texture.
        glm::vec4 value = u.fallback;
        if (found != nullptr && found->type != ShaderPropertyType::Texture) {
            value = found->value;
        }
        // Compared with what this program last got, so a run of draws with one material sends its
        // values once.
        if (u.sent && u.last == value) {
            continue;
        }
        u.last = value;
        u.sent = true;
        // Floats and ranges use only the first of the four components; the other types send all of
        // them.
        if (u.type == ShaderPropertyType::Float || u.type == ShaderPropertyType::Range) {
            glUniform1f(u.location, value.x);
        } else {
            glUniform4fv(u.location, 1, glm::value_ptr(value));
        }
    }
}

unsigned GlBackend::TexturesOf(const DrawItem& item, const Material& material) const {
    const PropertyChain chain(item, material);
    unsigned features = 0;
    if (chain.TextureOf(idBaseMap_) != nullptr) {
        features |= ShaderFeature::BaseMap;
    }
    if (item.mainTexture != nullptr || chain.TextureOf(idMainTex_) != nullptr) {
        features |= ShaderFeature::MainTex;
    }
    return features;
}

bool GlBackend::BuildVariant(int program, unsigned features, std::string* error) {
    const Shader::Program& source = Shader::ProgramAt(program);
    return Build(programs_[static_cast<size_t>(program)].variants[features], source.properties,
                 source.vertex.c_str(), source.fragment.c_str(), error, kDefines[features]);
}

Program& GlBackend::Variant(int program, unsigned features) {
    ProgramSet& set = programs_[static_cast<size_t>(program)];
    features &= set.features;
    Program& p = set.variants[features];
    if (p.id) {
        return p;
    }
    Program& fallback = set.variants[set.Fallback()];
    if (p.failed) {
        return fallback;
    }
    std::string error;
    if (!BuildVariant(program, features, &error)) {
        // Reported once; the draws go on with the stand-in.
        Log::Error("Renderer: a shader variant ({}) does not build: {}", kDefines[features], error);
        if (p.id) {
            glDeleteProgram(p.id);
        }
        p = Program{};
        p.failed = true;
        return fallback;
    }
    currentProgram_ = 0;  // building leaves no program in use
    return p;
}

void GlBackend::DrawSkybox(const Material& material, const CameraPass& pass) {
    Program& p = Variant(skybox_, 0);
    if (p.id != currentProgram_) {
        glUseProgram(p.id);
        currentProgram_ = p.id;
    }
    RenderState s;
    s.depthTest = false;
    s.depthWrite = false;
    s.cull = 0;
    ApplyState(s);
    // The view's rotation only: the sky is infinitely far.
    const glm::mat4 rotation = glm::mat4(glm::mat3(pass.view.view));
    const glm::mat4 inverse = glm::inverse(pass.view.projection * rotation);
    glUniformMatrix4fv(p.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform1i(p.skyFog, Keyword(material, kwSkyFog_) ? 1 : 0);
    DrawItem item;
    SetMaterialUniforms(p, item, material);
    BindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlBackend::DrawItemNow(const DrawItem& item, const CameraPass& pass, bool overlay) {
    const Material& material =
        item.material != nullptr ? *item.material : BuiltinResources::UiMaterial();
    const int program = overlay ? sprite_ : ProgramOf(material);
    if (program == skybox_) {
        return;  // skybox materials draw only as the sky
    }
    const ProgramSet& set = programs_[static_cast<size_t>(program)];
    const bool shadowed = (set.features & ShaderFeature::ShadowMap) != 0 && shadowActive_ &&
                          item.renderer != nullptr && item.renderer->ReceiveShadows();
    Program& p =
        Variant(program, TexturesOf(item, material) | (shadowed ? ShaderFeature::ShadowMap : 0u));
    const MeshEntry* mesh = nullptr;
    if (item.mesh != nullptr) {
        mesh = MeshFor(*item.mesh);
        if (mesh == nullptr) {
            return;
        }
    }
    if (p.id != currentProgram_) {
        glUseProgram(p.id);
        currentProgram_ = p.id;
    }
    ApplyState(StateFor(material, set, overlay));
    if (p.pass != passSerial_) {
        // What every draw of this pass shares: the view and the lights.
        p.pass = passSerial_;
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(pass.view.viewProjection));
        if (set.lit) {
            const LightingState& l = *pass.lighting;
            glUniform1i(p.hasLight, l.hasLight ? 1 : 0);
            glUniform3fv(p.lightDirection, 1, glm::value_ptr(l.direction));
            glUniform3fv(p.lightColor, 1, glm::value_ptr(l.color));
            glUniform3fv(p.ambientSky, 1, glm::value_ptr(l.ambientSky));
            glUniform3fv(p.ambientEquator, 1, glm::value_ptr(l.ambientEquator));
            glUniform3fv(p.ambientGround, 1, glm::value_ptr(l.ambientGround));
            if (shadowActive_) {
                glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
                glUniform1f(p.shadowStrength, shadowStrength_);
                glUniform1f(p.shadowTexel, 1.0f / static_cast<float>(shadowSize_));
            }
        }
        if (p.cameraPosition >= 0) {
            glUniform3fv(p.cameraPosition, 1, glm::value_ptr(pass.view.position));
        }
    }
    if (item.model != p.lastModel) {
        p.lastModel = item.model;
        glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(item.model));
        if (set.lit) {
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
            glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
        }
    }
    if (set.lit) {
        const int mode = Keyword(material, kwUnlit_) ? 1 : Keyword(material, kwToon_) ? 2 : 0;
        if (mode != p.lastMode) {
            glUniform1i(p.lightMode, mode);
            p.lastMode = mode;
        }
        const int fog = Keyword(material, kwFog_) && Keyword(material, kwFogGlobal_) ? 1 : 0;
        if (fog != p.lastFog) {
            glUniform1i(p.fog, fog);
            p.lastFog = fog;
        }
        const int vertexAlpha = Keyword(material, kwVertexAlpha_) ? 1 : 0;
        if (vertexAlpha != p.lastVertexAlpha) {
            glUniform1i(p.vertexAlpha, vertexAlpha);
            p.lastVertexAlpha = vertexAlpha;
        }
        if (shadowed) {
            BindTexture(kShadowUnit, shadowTexture_);
        }
    }
    SetMaterialUniforms(p, item, material);
    if (mesh != nullptr) {
        const auto [start, count] = MeshRange(item);
        if (count <= 0) {
            return;
        }
        BindVertexArray(mesh->vao);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(start) * sizeof(int32_t)));
    } else {
        BindVertexArray(dynVao_);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<size_t>(item.firstIndex) * sizeof(uint32_t)));
    }
}

void GlBackend::DrawShadowMap(const ShadowMapPass& shadow) {
    if (shadowSize_ != shadow.size || !shadowFbo_) {
        if (!shadowTexture_) {
            glGenTextures(1, &shadowTexture_);
        }
        ForgetBindings();
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow.size, shadow.size, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!shadowFbo_) {
            glGenFramebuffers(1, &shadowFbo_);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_,
                               0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowSize_ = shadow.size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, shadowSize_, shadowSize_);
    RenderState s;
    s.cull = 0;  // both sides cast: open meshes and planes too
    ApplyState(s);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    Program& p = depth_;
    if (p.id != currentProgram_) {
        glUseProgram(p.id);
        currentProgram_ = p.id;
    }
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(shadow.lightViewProjection));
    p.lastModel = glm::mat4(0.0f);
    for (const DrawItem& item : shadow.casters) {
        const MeshEntry* mesh = MeshFor(*item.mesh);
        if (mesh == nullptr) {
            continue;
        }
        const auto [start, count] = MeshRange(item);
        if (count <= 0) {
            continue;
        }
        if (item.model != p.lastModel) {
            p.lastModel = item.model;
            glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(item.model));
        }
        BindVertexArray(mesh->vao);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(start) * sizeof(int32_t)));
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Clip space to the map's texture space: the lit shader compares depths there.
    shadowMatrix_ = shadow.lightViewProjection;
    shadowStrength_ = shadow.strength;
    shadowActive_ = true;
}

void GlBackend::RenderPass(const CameraPass& pass) {
    ++passSerial_;
    shadowActive_ = false;
    // Without casters the map is not drawn at all, and shadowActive_ stays false, so lit items use
    // the cheaper variants.
    if (pass.shadowMap != nullptr && !pass.shadowMap->casters.empty()) {
        DrawShadowMap(*pass.shadowMap);
    }
    glm::ivec4 viewport = pass.viewport;
    // Only passes to the screen that ask for it are scaled; a render texture keeps its own size,
    // and at a scale of 1 or more the scene buffer is not used.
    const bool world = pass.target == nullptr && pass.scaled && renderScale_ < 1.0f;
    if (world) {
        const auto scaled = [&](int pixels) {
            return static_cast<int>(std::floor(static_cast<float>(pixels) * renderScale_ + 0.5f));
        };
        EnsureScene(std::max(1, scaled(screenWidth_)), std::max(1, scaled(screenHeight_)));
        // Something has reached the screen since the scene buffer was last used, and this pass
        // must draw on top of it.
        if (screenDrawn_) {
            TakeBackScene();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
        currentTarget_ = nullptr;
        // The edges are rounded, not the widths, so neighbouring cameras still meet. At 0.5,
        // rectangles 0 to 5 and 5 to 10 become 0 to 3 and 3 to 5; rounding the widths would make
        // both 3 wide and run past the edge.
        const int x0 = scaled(viewport.x);
        const int y0 = scaled(viewport.y);
        viewport = {x0, y0, std::max(1, scaled(viewport.x + viewport.z) - x0),
                    std::max(1, scaled(viewport.y + viewport.w) - y0)};
        // Left unshown so that several scaled passes can share the buffer and be stretched once.
        scenePending_ = true;
    } else {
        if (pass.target == nullptr) {
            // The scaled world was drawn earlier, so it has to be on the screen before this pass
            // goes over it.
            if (scenePending_) {
                ShowScene();
            }
            screenDrawn_ = true;
        }
        BindTarget(pass.target);
    }
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    // glClear ignores the viewport but obeys the scissor, so this keeps a camera's clear within
    // its own rectangle.
    glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
    glEnable(GL_SCISSOR_TEST);
    GLbitfield clear = 0;
    if (pass.clearColor) {
        const Color& c = pass.clearColorValue;
        glClearColor(c.r, c.g, c.b, c.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (pass.clearDepth) {
        // With depth writes masked off, as a transparent draw may have left them, the clear would
        // leave the depth untouched.
        glDepthMask(GL_TRUE);
        state_.depthWrite = true;
        clear |= GL_DEPTH_BUFFER_BIT;
    }
    if (clear != 0) {
        glClear(clear);
    }
    if (pass.skybox != nullptr) {
        DrawSkybox(*pass.skybox, pass);
    }
    if (pass.geometry != nullptr) {
        // Must come before both loops: items and overlay items without a mesh are index ranges in
        // these buffers.
        UploadDynamic(*pass.geometry);
    }
    for (const DrawItem& item : pass.items) {
        DrawItemNow(item, pass, false);
    }
    if (world && !pass.overlay.empty()) {
        // The camera's UI is drawn over the shown world at the screen's own pixels.
        ShowScene();
        // ShowScene set the viewport to the whole screen and turned the scissor off. The unscaled
        // rectangle is used here, since the target is now the screen itself.
        glViewport(pass.viewport.x, pass.viewport.y, pass.viewport.z, pass.viewport.w);
        glScissor(pass.viewport.x, pass.viewport.y, pass.viewport.z, pass.viewport.w);
        glEnable(GL_SCISSOR_TEST);
    }
    for (const DrawItem& item : pass.overlay) {
        DrawItemNow(item, pass, true);
    }
    // Left off between passes, as clears and copies elsewhere would be cut by it.
    glDisable(GL_SCISSOR_TEST);
}

// Rows come bottom first, as glReadPixels gives them, and `rgba` needs room for width * height * 4
// bytes. A null source reads the screen.
void GlBackend::ReadPixels(const RenderTexture* source, int x, int y, int width, int height,
                           uint8_t* rgba) {
    GLuint fbo = ScreenFramebuffer();
    if (source != nullptr) {
        TextureEntry* e = TextureFor(*source);
        EnsureFramebuffer(*e, *source);
        fbo = e->fbo;
    } else if (!direct_ && !screenBuffer_.fbo) {
        EnsureScreen(1, 1);
        fbo = screenBuffer_.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

}  // namespace

// Needs a current GL context. If Init fails, the backend is destroyed on return, which frees what
// it had made, and the caller gets null with the reason in `error`.
std::unique_ptr<RenderBackend> CreateGlBackend(std::string* error) {
    auto backend = std::make_unique<GlBackend>();
    if (!backend->Init(error)) {
        return nullptr;
    }
    return backend;
}

std::string GlContextVersion() {
    const GLubyte* version = glGetString(GL_VERSION);
    return version != nullptr ? reinterpret_cast<const char*>(version) : "";
}

}  // namespace engine
