/*
 * Draws a scene with a GL backend into an offscreen texture, reads the pixels back and checks them
 * against a stored PNG. The fixture's SetUp has to find a window and a GL backend first, or the
 * test is skipped. RenderToImage then produces the image that ExpectMatchesGolden writes out and
 * either compares or, on request, stores as the new baseline.
 */
#include "gl_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/gl_backend.h"
#include "engine/render/render_texture.h"

namespace engine::testing {

void GlRenderTest::SetUp() {
    std::string why;
    SdlWindow* window = GlWindow(64, 64, &why);
    RenderTest::SetUp();
    // The skip waits until the base SetUp has run, because gtest calls TearDown for a skipped test
    // too.
    if (window == nullptr) {
        GTEST_SKIP() << why;
    }
    // Other tests swap backends; draw with a GL one on the window's context.
    if (std::string_view(RenderSystem::Backend().Name()) != "OpenGL") {
        std::string error;
        auto backend = CreateGlBackend(&error);
        if (!backend) {
            GTEST_SKIP() << "the GL backend does not start: " << error;
        }
        RenderSystem::SetBackend(std::move(backend));
    }
}

std::unique_ptr<Texture2D> GlRenderTest::RenderToImage(Camera& camera, int width, int height) {
    RenderTexture target(width, height);
    camera.SetTargetTexture(&target);
    RenderSystem::Instance().Render();
    auto image = std::make_unique<Texture2D>();
    target.ReadInto(*image);
    // The target is destroyed when this function returns, so the camera must let go of its pointer
    // first.
    camera.SetTargetTexture(nullptr);
    return image;
}

void ExpectMatchesGolden(const Texture2D& image, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path golden = fs::path(FLOSS_TEST_FIXTURES) / "render" / "golden" / (name + ".png");
    // The GLES run draws the same scenes beside the desktop GL one's.
    const fs::path output = fs::path(FLOSS_TEST_OUTPUT) / (GlesRun() ? "gles" : "");
    fs::create_directories(output);
    const fs::path drawn = output / (name + ".png");
    // Written before any check, so a failing test leaves the picture its messages point to.
    image.WritePNG(drawn);
    // The baselines are desktop GL's; a GLES run is only compared with them.
    if (const char* update = std::getenv("FLOSS_UPDATE_GOLDEN");
        update && *update == '1' && !GlesRun()) {
        fs::create_directories(golden.parent_path());
        image.WritePNG(golden);
        return;
    }
    Texture2D* expected = nullptr;
    std::unique_ptr<Texture2D> loaded;
    {
        std::ifstream in(golden, std::ios::binary);
        ASSERT_TRUE(in) << "no baseline " << golden << " (run with FLOSS_UPDATE_GOLDEN=1, then "
                        << "look at it)";
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        std::string error;
        loaded = Texture2D::FromPNG(bytes, &error);
        ASSERT_NE(loaded, nullptr) << error;
        expected = loaded.get();
    }
    // The loop below indexes both buffers by the drawn image's size, so the sizes must agree
    // first.
    ASSERT_EQ(expected->Width(), image.Width());
    ASSERT_EQ(expected->Height(), image.Height());
    const auto a = image.Pixels();
    const auto b = expected->Pixels();
    size_t bad = 0;
    double total = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) {
            const int d = std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c]));
            worst = std::max(worst, d);
            total += d;
        }
        // A pixel counts once, by its worst channel: a single difference of 9 is bad, four of 8
        // are not.
        if (worst > 8) {
            ++bad;
        }
    }
    const size_t pixels = a.size() / 4;
    const double mean = total / static_cast<double>(a.size());
    // Integer division: 64 x 64 is 4096 pixels, so 20 may differ; under 200 pixels none may.
    EXPECT_LE(bad, pixels / 200) << name << ": " << bad << " of " << pixels
                                 << " pixels differ; see " << fs::absolute(drawn);
    // Catches a slight shift everywhere: 2 in every channel gives no bad pixel but a mean of 2.
    EXPECT_LT(mean, 1.0) << name << ": mean difference " << mean << "; see " << fs::absolute(drawn);
}

}  // namespace engine::testing
