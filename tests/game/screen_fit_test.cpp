// Every text of every screen stays whole on phones from 9:21 to 3:4 and on a landscape window:
// inside the screen and inside its own box (so a long number never runs over its neighbour),
// with a 7-digit balance and level 100000, and through the lose banner's pop-in.

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/screen.h"
#include "engine/render/text_rasterizer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_text.h"
#include "game/flow/first_level_hint.h"
#include "game_fixture.h"

namespace Quoriel::Application {
namespace {

struct ScreenSize {
    const char* name;
    glm::ivec2 pixels;
};
constexpr ScreenSize kSizes[] = {
    {"9:21", {540, 1260}},          {"9:20", {360, 800}}, {"9:19.5", {540, 1170}},
    {"9:16", {1080, 1920}},         {"3:4", {768, 1024}}, {"landscape 16:9", {1280, 720}},
    {"landscape 4:3", {1024, 768}},
};

class ScreenFitTest : public testing::GameTest {
protected:
    // Lays the canvas out on each screen size and checks every drawn text; restores 9:16.
    void ExpectTextsFit(const std::string& when) {
        for (const ScreenSize& size : kSizes) {
            engine::Screen::SetSize(size.pixels.x, size.pixels.y);
            engine::UICanvas::UpdateAllLayouts();
            for (const engine::UIText* text : DrawnTexts()) {
                ExpectFits(*text, when + " at " + size.name);
            }
        }
        engine::Screen::SetSize(1080, 1920);
        engine::UICanvas::UpdateAllLayouts();
    }

    static std::vector<const engine::UIText*> DrawnTexts() {
        std::vector<const engine::UIText*> out;
        for (const engine::UICanvas* canvas : engine::UICanvas::RootCanvases()) {
            for (const engine::Graphic* g : canvas->Graphics()) {
                const auto* text = dynamic_cast<const engine::UIText*>(g);
                if (text != nullptr && !text->GetText().empty()) {
                    out.push_back(text);
                }
            }
        }
        return out;
    }

    static void ExpectFits(const engine::UIText& text, const std::string& when) {
        const engine::Rect drawn = text.DrawnRect();
        const engine::Rect box = text.LayoutRect();
        const std::string what = "'" + text.GetText() + "' (" + text.Owner().Name() + ") " + when;
        ASSERT_GT(drawn.width, 0) << what;
        // Inside its own box, a unit of rounding aside.
        EXPECT_TRUE(drawn.x >= box.x - 1 && drawn.y >= box.y - 1 &&
                    drawn.Max().x <= box.Max().x + 1 && drawn.Max().y <= box.Max().y + 1)
            << what << ": drawn " << drawn.x << "," << drawn.y << " " << drawn.width << "x"
            << drawn.height << " in a box " << box.x << "," << box.y << " " << box.width << "x"
            << box.height;
        // Inside the screen, in pixels.
        const glm::mat3& m = text.ScreenMatrix();
        const glm::vec2 corners[] = {
            drawn.Min(), drawn.Max(), {drawn.x, drawn.Max().y}, {drawn.Max().x, drawn.y}};
        const float w = static_cast<float>(engine::Screen::Width());
        const float h = static_cast<float>(engine::Screen::Height());
        for (const glm::vec2& c : corners) {
            const glm::vec3 p = m * glm::vec3(c, 1.0f);
            EXPECT_TRUE(p.x >= -1 && p.y >= -1 && p.x <= w + 1 && p.y <= h + 1)
                << what << ": a corner at " << p.x << "," << p.y << " on " << w << "x" << h;
        }
    }
};

TEST_F(ScreenFitTest, EveryTextFitsEveryScreenWithTheLongestNumbers) {
    if (engine::TextRasterizer::Measure("0", 40).x <= 0) {
        GTEST_SKIP() << "no font to measure with";
    }
    engine::Preferences::SetInt("values.level", 100000);
    engine::Preferences::SetInt("values.currency", 1234567);
    engine::Screen::SetSize(1080, 1920);
    Boot();
    Run(1.0f);
    ExpectTextsFit("on the menu");

    Tap();
    Run(1.0f);
    ExpectTextsFit("while playing");
    // The first level's hints, both up at once (they never are in play).
    auto* hint = Find<Panels::FirstLevelHint>();
    ASSERT_TRUE(hint && hint->holdHint && hint->releaseHint);
    hint->holdHint->Activate();
    hint->releaseHint->Activate();
    ExpectTextsFit("with the first level's hints");
    hint->holdHint->Deactivate();
    hint->releaseHint->Deactivate();

    Events::PlayerFinished.Call();
    for (int frame = 0; frame < 90; ++frame) {
        Frame();
        ExpectTextsFit("on the win screen, frame " + std::to_string(frame));
        if (HasFatalFailure()) {
            return;
        }
    }
    Run(0.5f);
    Tap();
    Run(1.0f);
    ExpectTextsFit("on the menu of level 100001");
    Tap();
    Run(0.5f);
    // The lose banner pops in from its largest scale: checked on every frame of it.
    Events::PlayerLosed.Call();
    for (int frame = 0; frame < 150; ++frame) {
        Frame();
        ExpectTextsFit("on the lose screen, frame " + std::to_string(frame));
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace Quoriel::Application
