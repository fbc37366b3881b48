#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/particles/particle_types.h"
#include "engine/render/render_scale.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/render_types.h"
#include "engine/render/screen.h"
#include "engine/render/shader.h"
#include "engine/render/shadows.h"
#include "engine/render/text_rasterizer.h"
#include "support/scene_fixture.h"

namespace engine::testing {

// A live scene, the resource store on the render fixtures, and the renderer's global state back
// at its start-up values for every test.
class RenderTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        RegisterRenderTypes();
        RegisterParticleTypes();
        Resources::SetRoot(FLOSS_TEST_FIXTURES "/render/assets");
        // The fixtures have no font of their own: texts are drawn in the game's.
        gameFont_ = TextRasterizer::DefaultFontPath();
        TextRasterizer::SetDefaultFontPath(FLOSS_ASSETS_DIR "/" + gameFont_);
        Shader::ResetGlobals();
        RenderSettings::Reset();
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        // Scenes draw without shadows unless a test turns a tier on.
        ShadowSettings::Reset();
        ShadowSettings::SetMode(ShadowMode::Off);
        // The world at the screen's own pixels unless a test sets a render scale.
        RenderScale::Reset();
    }
    void TearDown() override {
        SceneTest::TearDown();
        Resources::Clear();
        TextRasterizer::SetDefaultFontPath(gameFont_);
        Shader::ResetGlobals();
        RenderSettings::Reset();
        ShadowSettings::Reset();
        RenderScale::Reset();
    }

private:
    std::string gameFont_;
};

// A backend that keeps what it was asked to draw, for checking the render step's decisions.
class RecordingBackend final : public RenderBackend {
public:
    struct Pass {
        const RenderTexture* target;
        const Camera* camera;
        bool clearColor;
        bool clearDepth;
        Color clearColorValue;
        const Material* skybox;
        std::vector<DrawItem> items;
        std::vector<DrawItem> overlay;
        std::vector<DynamicVertex> vertices;
        std::vector<DrawItem> shadowCasters;  // of the pass's shadow map
        bool hasShadowMap = false;
        bool scaled = false;
    };
    std::vector<Pass> passes;
    int frames = 0;

    const char* Name() const override { return "recording"; }
    bool HasGpu() const override { return true; }
    void BeginFrame(int, int) override { ++frames; }
    void RenderPass(const CameraPass& p) override {
        passes.push_back({p.target,
                          p.view.camera,
                          p.clearColor,
                          p.clearDepth,
                          p.clearColorValue,
                          p.skybox,
                          {p.items.begin(), p.items.end()},
                          {p.overlay.begin(), p.overlay.end()},
                          {p.geometry->Vertices().begin(), p.geometry->Vertices().end()},
                          {},
                          p.shadowMap != nullptr,
                          p.scaled});
        if (p.shadowMap != nullptr) {
            passes.back().shadowCasters.assign(p.shadowMap->casters.begin(),
                                               p.shadowMap->casters.end());
        }
    }
    void ReadPixels(const RenderTexture*, int, int, int w, int h, uint8_t* rgba) override {
        std::fill(rgba, rgba + static_cast<size_t>(w) * static_cast<size_t>(h) * 4, uint8_t{7});
    }
    void ReleaseMesh(const GpuHandle&) override {}
    void ReleaseTexture(const GpuHandle&) override {}
};

}  // namespace engine::testing
