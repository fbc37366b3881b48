// The shipped good and bad gates drawn by the GL backend offscreen and seen through simulations
// of the three kinds of dichromacy: a player who cannot tell their hues apart must still tell the
// gates apart by their pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/template_asset.h"
#include "engine/core/instantiate.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture.h"
#include "game/effects/fluff_shader.h"
#include "gl_test_support.h"

namespace engine {
namespace {

// Linear RGB to what a dichromat sees, in linear RGB (Machado, Oliveira and Fernandes, 2009,
// severity 1), one row per output channel.
struct Condition {
    const char* name;
    float m[3][3];
};
constexpr Condition kConditions[] = {
    {"protanopia",
     {{0.152286f, 1.052583f, -0.204868f},
      {0.114503f, 0.786281f, 0.099216f},
      {-0.003882f, -0.048116f, 1.051998f}}},
    {"deuteranopia",
     {{0.367322f, 0.860646f, -0.227968f},
      {0.280085f, 0.672501f, 0.047413f},
      {-0.011820f, 0.042940f, 0.968881f}}},
    {"tritanopia",
     {{1.255528f, -0.076749f, -0.178779f},
      {-0.078411f, 0.930809f, 0.147602f},
      {0.004733f, 0.691367f, 0.303900f}}},
};

float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The picture's luminance as `condition` sees it, pixel by pixel.
std::vector<float> SeenLuminance(const Texture2D& image, const Condition& condition) {
    std::vector<float> out;
    out.reserve(static_cast<size_t>(image.Width() * image.Height()));
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const Color c = image.GetPixel(x, y);
            const float in[3] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
            float seen[3];
            for (int row = 0; row < 3; ++row) {
                seen[row] = std::clamp(condition.m[row][0] * in[0] + condition.m[row][1] * in[1] +
                                           condition.m[row][2] * in[2],
                                       0.0f, 1.0f);
            }
            out.push_back(0.2126f * seen[0] + 0.7152f * seen[1] + 0.0722f * seen[2]);
        }
    }
    return out;
}

// How unlike in structure two luminance pictures are where either shows the gate: one less
// their correlation. Pictures that differ only by brightness or contrast (two hues of one
// design) score 0 wherever they are a scaled copy of each other; a pattern that one has and the
// other lacks drives it up.
float StructuralDifference(const std::vector<float>& a, const std::vector<float>& b,
                           const std::vector<bool>& mask) {
    double n = 0, sa = 0, sb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (mask[i]) {
            n += 1;
            sa += a[i];
            sb += b[i];
        }
    }
    const double ma = sa / n;
    const double mb = sb / n;
    double cab = 0, caa = 0, cbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (mask[i]) {
            cab += (a[i] - ma) * (b[i] - mb);
            caa += (a[i] - ma) * (a[i] - ma);
            cbb += (b[i] - mb) * (b[i] - mb);
        }
    }
    return static_cast<float>(1.0 - cab / std::sqrt(caa * cbb + 1e-12));
}

class GateRenderTest : public testing::GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        Quoriel::Effects::FluffShader::Register();
        Resources::SetRoot(FLOSS_ASSETS_DIR);
        RenderSettings::SetAmbientSkyColor(Color(0.55f, 0.6f, 0.72f, 1));
        RenderSettings::SetAmbientEquatorColor(Color(0.45f, 0.42f, 0.45f, 1));
        RenderSettings::SetAmbientGroundColor(Color(0.25f, 0.22f, 0.2f, 1));
        SceneObject& sun = ActiveScene().CreateObject("sun");
        sun.GetTransform().SetEulerAngles({45, -35, 0});
        sun.AddComponent<Light>().SetColor(Color(1, 0.97f, 0.9f, 1));
    }

    // What a player sees of the gate `name` straight ahead: its posts, banner and veil (the
    // template's drawn parts, without the trigger and its game logic) over the sky's colour.
    std::unique_ptr<Texture2D> Draw(const std::string& name) {
        auto* asset = Resources::Load<TemplateAsset>("Prefabs/Elements/" + name);
        EXPECT_NE(asset, nullptr) << name;
        if (asset == nullptr) {
            return nullptr;
        }
        SceneObject& gate = ActiveScene().CreateObject(name);
        for (Transform* part : asset->Root()->GetTransform().Children()) {
            SceneObject& copy = Instantiate(part->Object(), &gate.GetTransform());
            copy.GetTransform().SetLocalPosition(part->LocalPosition());
        }
        SceneObject& eye = ActiveScene().CreateObject("camera");
        eye.GetTransform().SetPosition({0, 4.5f, -12});
        auto& camera = eye.AddComponent<Camera>();
        camera.SetClearFlags(CameraClearFlags::SolidColor);
        camera.SetBackgroundColor(kSky);
        camera.SetFieldOfView(40);
        auto image = RenderToImage(camera, kWidth, kHeight);
        ActiveScene().DestroyImmediate(gate);
        ActiveScene().DestroyImmediate(eye);
        return image;
    }

    static constexpr int kWidth = 160;
    static constexpr int kHeight = 200;
    static constexpr Color kSky{0.72f, 0.84f, 0.95f, 1};
};

// Each good gate beside each bad one it may stand next to in a level.
TEST_F(GateRenderTest, GoodAndBadGatesDifferInPatternForEveryKindOfColourBlindness) {
    // Above this the two pictures share under 60% of their structure. Gates told apart by hue
    // and a small plus or minus only scored 0.08 to 0.14 under deuteranopia here: easy to
    // mistake at a glance; striped against hearted ones score 0.7 and more.
    constexpr float kClearlyDifferent = 0.4f;
    const struct {
        const char* good;
        const char* bad;
    } pairs[] = {{"gate.strawberry", "gate.mud"},
                 {"gate.mint", "gate.mud"},
                 {"gate.lemon", "gate.ash"},
                 {"gate.mint", "gate.ash"}};
    for (const auto& pair : pairs) {
        const auto good = Draw(pair.good);
        const auto bad = Draw(pair.bad);
        ASSERT_NE(good, nullptr);
        ASSERT_NE(bad, nullptr);
        // Where either picture shows the gate rather than the sky.
        std::vector<bool> mask;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const auto away = [&](const Texture2D& t) {
                    const Color c = t.GetPixel(x, y);
                    return std::fabs(c.r - kSky.r) + std::fabs(c.g - kSky.g) +
                               std::fabs(c.b - kSky.b) >
                           0.03f;
                };
                mask.push_back(away(*good) || away(*bad));
            }
        }
        for (const Condition& condition : kConditions) {
            const float d = StructuralDifference(SeenLuminance(*good, condition),
                                                 SeenLuminance(*bad, condition), mask);
            std::printf("%s / %s, %s: structural difference %.3f\n", pair.good, pair.bad,
                        condition.name, d);
            EXPECT_GT(d, kClearlyDifferent)
                << pair.good << " and " << pair.bad << " under " << condition.name;
        }
    }
}

}  // namespace
}  // namespace engine
