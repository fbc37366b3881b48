#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "render_test_support.h"
#include "support/gl_window.h"

namespace engine::testing {

// Scenes drawn by the GL backend in the binary's offscreen window (support/gl_window.h). Skips,
// saying why, when no GL context can be made.
class GlRenderTest : public RenderTest {
protected:
    void SetUp() override;

    // Draws a frame with `camera` rendering into a `width` x `height` texture and reads it back.
    std::unique_ptr<Texture2D> RenderToImage(Camera& camera, int width, int height);
};

// Compares `image` with the committed baseline tests/fixtures/render/golden/<name>.png: at most
// 0.5% of the pixels may differ by more than 8 (of 255) in a channel, and the mean difference
// must stay under 1. The image drawn is written to render-output/<name>.png in the build's test
// folder; with FLOSS_UPDATE_GOLDEN=1 it also replaces the baseline.
void ExpectMatchesGolden(const Texture2D& image, const std::string& name);

}  // namespace engine::testing
