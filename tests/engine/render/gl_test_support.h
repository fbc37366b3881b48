#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/sdl_window.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

namespace engine::testing {

// Whether this run draws through an OpenGL ES 3.0 context (FLOSS_TEST_GLES=1), as on Android;
// the same baselines hold for it.
bool GlesRun();

// Scenes drawn by the GL backend in an offscreen window (SDL's offscreen video driver unless
// another is asked for). Skips, saying why, when no GL context can be made.
class GlRenderTest : public RenderTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Draws a frame with `camera` rendering into a `width` x `height` texture and reads it back.
    std::unique_ptr<Texture2D> RenderToImage(Camera& camera, int width, int height);

    static SdlWindow* window_;  // never closed, see TearDownTestSuite
    static std::string why_;
};

// Compares `image` with the committed baseline tests/fixtures/render/golden/<name>.png: at most
// 0.5% of the pixels may differ by more than 8 (of 255) in a channel, and the mean difference
// must stay under 1. The image drawn is written to render-output/<name>.png in the build's test
// folder; with FLOSS_UPDATE_GOLDEN=1 it also replaces the baseline.
void ExpectMatchesGolden(const Texture2D& image, const std::string& name);

}  // namespace engine::testing
