/*
 * Lays out a fixed scene as plain data and draws it with direct GL calls. Layout computes the
 * placements, and RawScene holds them together with the GL objects that draw them. Build has to
 * run once, with the context current, before the first Frame: it links the program, looks up the
 * uniforms and uploads the meshes in the order that Placement::mesh indexes. Frame then sets the
 * state and the shared uniforms and issues one draw per placement.
 */
#pragma once

// The runner-like scene of the render benchmarks drawn with bare GL calls and the renderer's own
// shaders: 200 lit objects of three meshes ahead of the camera on a track, with fog, one program,
// one vertex array per mesh and a draw per object. The least any renderer on this GL could do;
// the render benchmarks time their frames beside it. Needs a current GL context at 720 x 1280.

#include <epoxy/gl.h>

#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/mesh.h"

namespace bench {

inline constexpr int kWidth = 720;
inline constexpr int kHeight = 1280;
inline constexpr int kObjects = 200;

// `mesh` indexes RawScene::meshes; besides the three object shapes, 3 is the ground plane.
struct Placement {
    int mesh;  // 0 box, 1 sphere, 2 capsule
    glm::mat4 model;
    glm::vec4 color;
};

// The scene both peers draw: a runner-like track of objects ahead of the camera.
inline std::vector<Placement> Layout() {
    std::vector<Placement> out;
    for (int i = 0; i < kObjects; ++i) {
        // Rows of ten, centred on x = 0 and 1.5 apart in depth; the integer division picks the
        // row. Object 37 stands at x = 2.5, z = 4.5, and the last row is at z = 28.5.
        const float x = static_cast<float>(i % 10) - 4.5f;
        const float z = static_cast<float>(i / 10) * 1.5f;
        Placement p;
        p.mesh = i % 3;
        p.model = glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.5f, z)) *
                  glm::mat4_cast(engine::Transform::FromEuler({0, static_cast<float>(i * 17), 0}));
        // Red climbs from 0.3 to 1 in seven steps and blue falls from 1 to 0.3 in five, so
        // neighbours differ: object 37 gets about 0.53 and 0.65.
        p.color = glm::vec4(0.3f + 0.7f * static_cast<float>(i % 7) / 6.0f, 0.6f,
                            1.0f - 0.7f * static_cast<float>(i % 5) / 4.0f, 1.0f);
        out.push_back(p);
    }
    // The track under them: it receives the shadows and casts none.
    Placement ground;
    ground.mesh = 3;
    // z = 14 is close to the middle of the rows, which run from 0 to 28.5.
    ground.model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 14));
    ground.color = glm::vec4(0.9f, 0.85f, 0.8f, 1.0f);
    out.push_back(ground);
    return out;
}

// Four units up and eight behind the first row, looking along +z with a pitch of 20.
inline const glm::vec3 kEye(0, 4, -8);
inline const glm::vec3 kEuler(20, 0, 0);
inline const glm::vec4 kFogStart(0, 0, 12, 0);
inline const glm::vec4 kFogExtend(0, 0, 20, 0);
inline const glm::vec4 kFogColor(0.8f, 0.8f, 0.9f, 1);

// The same frame with bare GL: one program, one VAO per mesh, a draw per object.
struct RawScene {
    GLuint program = 0;
    struct GpuMesh {
        GLuint vao, vbo, ebo;
        GLsizei count;
    };
    std::vector<GpuMesh> meshes;
    std::vector<Placement> layout = Layout();
    GLint uModel, uViewProjection, uNormal, uBase, uColor, uFinal, uST, uMode, uFog, uCentre,
        uStart, uExtend, uFogColor, uHasLight, uLightDir, uLightColor, uSky, uEquator, uGround;
    GLuint white = 0;

    static GLuint Compile(GLenum type, const char* body) {
        // GLSL wants the version line before any other code, so it is passed as a separate string
        // ahead of the body.
        const char* sources[] = {"#version 330 core\n", body};
        const GLuint s = glCreateShader(type);
        glShaderSource(s, 2, sources, nullptr);
        glCompileShader(s);
        return s;
    }

    void Build() {
        const GLuint vs = Compile(GL_VERTEX_SHADER, engine::gl_shaders::kLitVertex);
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, engine::gl_shaders::kLitFragment);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Bound locations take effect at the next link, so this must come before glLinkProgram.
        // They have to agree with the attribute numbers 0 to 3 set up for the meshes below.
        for (const engine::shader_source::VertexInput& input :
             engine::shader_source::kVertexInputs) {
            glBindAttribLocation(program, input.location, input.name);
        }
        glLinkProgram(program);
        // Gives -1 for a uniform the linked program does not use, and GL silently ignores values
        // set on -1.
        auto at = [&](const char* n) { return glGetUniformLocation(program, n); };
        uModel = at("u_model");
        uViewProjection = at("u_viewProjection");
        uNormal = at("u_normalMatrix");
        uBase = at("_BaseColor");
        uColor = at("_Color");
        uFinal = at("_FinalColor");
        uST = at("_BaseMap_ST");
        uMode = at("u_lightMode");
        uFog = at("u_fog");
        uCentre = at("_GlobalLinearFogCenter");
        uStart = at("_GlobalLinearFogStart");
        uExtend = at("_GlobalLinearFogExtend");
        uFogColor = at("_GlobalLinearFogColor");
        uHasLight = at("u_hasLight");
        uLightDir = at("u_lightDirection");
        uLightColor = at("u_lightColor");
        uSky = at("u_ambientSky");
        uEquator = at("u_ambientEquator");
        uGround = at("u_ambientGround");
        // glUniform calls write to the program in use, so it is made current first. The sampler
        // units are kept by the program and need no setting in Frame.
        glUseProgram(program);
        glUniform1i(at("_BaseMap"), 0);
        glUniform1i(at("_MainTex"), 1);

        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        const uint8_t px[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // The default filter reads mipmaps, and with just level 0 uploaded the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

        // The order fixes the mesh numbers: 0 box, 1 sphere, 2 capsule, 3 plane. Reordering it
        // changes what Layout's indices draw.
        std::unique_ptr<engine::Mesh> sources[] = {
            engine::Mesh::CreateBox(), engine::Mesh::CreateSphere(),
            engine::Mesh::CreateCapsule(0.4f, 1.0f), engine::Mesh::CreatePlane(12, 40, 1)};
        for (const auto& m : sources) {
            std::vector<float> v;
            for (size_t i = 0; i < m->Vertices().size(); ++i) {
                const glm::vec3 p = m->Vertices()[i];
                const glm::vec3 n = m->Normals()[i];
                const glm::vec2 t = m->UV()[i];
                // Twelve floats per vertex: position 3, normal 3, white colour 4, UV 2. That makes
                // a stride of 48 bytes with offsets 0, 12, 24 and 40, which the attribute pointers
                // below repeat.
                v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, 1, 1, 1, 1, t.x, t.y});
            }
            GpuMesh g{};
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * 4), v.data(),
                         GL_STATIC_DRAW);
            // The vertex array records this binding, so it must be made while `g.vao` is bound;
            // Frame then binds nothing but the array.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
            // Four bytes per index, matching GL_UNSIGNED_INT in the draw call.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->Indices().size() * 4),
                         m->Indices().data(), GL_STATIC_DRAW);
            const GLsizei stride = 12 * 4;
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(40));
            g.count = static_cast<GLsizei>(m->Indices().size());
            meshes.push_back(g);
        }
        // Unbinds the last array so that a later element buffer binding does not change it.
        glBindVertexArray(0);
    }

    void Frame() {
        // Sets its state anew each frame, so the picture does not depend on what another renderer
        // left in the context.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // glClear obeys the depth mask, so depth writes must be on before the clear.
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        // GL's default front is counter-clockwise; with culling on, the other winding would drop
        // the faces meant to be seen.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        glClearColor(kFogColor.r, kFogColor.g, kFogColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, white);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, white);
        // The camera's own placement in the world; its inverse below is the view matrix.
        const glm::mat4 place = glm::translate(glm::mat4(1.0f), kEye) *
                                glm::mat4_cast(engine::Transform::FromEuler(kEuler));
        // Left-handed, so +z is ahead, with GL's depth range of -1 to 1. The cast keeps the aspect
        // at 0.5625, where integer division would give 0.
        const glm::mat4 vp =
            glm::perspectiveLH_NO(glm::radians(60.0f), static_cast<float>(kWidth) / kHeight, 0.3f,
                                  1000.0f) *
            glm::inverse(place);
        glUniformMatrix4fv(uViewProjection, 1, GL_FALSE, glm::value_ptr(vp));
        glUniform4f(uColor, 1, 1, 1, 1);
        glUniform4f(uFinal, 0, 0, 0, 0);
        glUniform4f(uST, 1, 1, 0, 0);
        glUniform1i(uMode, 0);
        glUniform1i(uFog, 1);
        glUniform4fv(uCentre, 1, glm::value_ptr(glm::vec4(kEye, 0)));
        glUniform4fv(uStart, 1, glm::value_ptr(kFogStart));
        glUniform4fv(uExtend, 1, glm::value_ptr(kFogExtend));
        glUniform4fv(uFogColor, 1, glm::value_ptr(kFogColor));
        glUniform1i(uHasLight, 1);
        // The light's direction is the forward axis turned by its Euler angles.
        const glm::vec3 dir = engine::Transform::FromEuler({50, -30, 0}) * glm::vec3(0, 0, 1);
        glUniform3fv(uLightDir, 1, glm::value_ptr(dir));
        glUniform3f(uLightColor, 1, 1, 1);
        glUniform3f(uSky, 0.21f, 0.23f, 0.26f);
        glUniform3f(uEquator, 0.11f, 0.13f, 0.13f);
        glUniform3f(uGround, 0.05f, 0.04f, 0.03f);
        for (const Placement& p : layout) {
            const GpuMesh& m = meshes[static_cast<size_t>(p.mesh)];
            glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(p.model));
            // The inverse transpose keeps normals perpendicular to their surfaces even under
            // uneven scaling. It is worked out per object in each frame, so its cost is part of
            // the frame.
            const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(p.model)));
            glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(n));
            glUniform4fv(uBase, 1, glm::value_ptr(p.color));
            glBindVertexArray(m.vao);
            glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
    }
};

}  // namespace bench
