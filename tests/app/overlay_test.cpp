// The developer overlay: F1 in an offscreen window shows it over the frame and hides it again
// (nothing of it drawn or made while hidden), and an edit through its field path reaches the
// asset's edited-value hook, so the camera takes its placement again.
#include "app/overlay/overlay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/overlay/field_editor.h"
#include "appframe/director.h"
#include "engine/app/application.h"
#include "engine/app/sdl_window.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "framework/managers/prefabs_manager.h"
#include "framework/managers/settings_manager.h"
#include "game/entities/camera_main.h"
#include "game/gameplay_fixture.h"
#include "support/gl_window.h"

namespace Quoriel::Application::Testing {
namespace {

using Overlay::EditedField;
using Overlay::FieldWidgets;

// Edits the one field at `path` with `set` and notes the path of every field it is shown.
class Script final : public FieldWidgets {
public:
    Script(std::string path, std::function<void(EditedField::Value)> set)
        : path_(std::move(path)), set_(std::move(set)) {}

    // The path is noted before it is compared, so fields that are not edited are listed too. The
    // result tells the editor whether the value was changed.
    bool Edit(const EditedField& field) override {
        seen.emplace_back(field.path);
        if (field.path != path_) {
            return false;
        }
        set_(field.value);
        return true;
    }
    void Show(std::string_view path, std::string_view, std::string_view) override {
        seen.emplace_back(path);
    }
    // Agreeing to open each group lets the visit reach the fields nested inside it.
    bool Open(std::string_view, std::string_view, long) override { return true; }
    void Close() override {}

    std::vector<std::string> seen;

private:
    std::string path_;
    std::function<void(EditedField::Value)> set_;
};

template <class T>
std::function<void(EditedField::Value)> SetTo(T value) {
    // The value arrives as a pointer to the field, held in a variant, so the write goes straight
    // into the record. T has to be the field's exact type, or std::get throws; that is why the
    // integer case below passes an int32_t.
    return [value](EditedField::Value field) { *std::get<T*>(field) = value; };
}

// A record with a nested record and a list of records, as settings assets have.
struct Leaf {
    float value = 0.0f;
    // The range 0 to 10 is what brings an edit of 42 back to 10.
    void VisitFields(engine::FieldVisitor& v) { engine::Field(v, "value", value, {0, 10}); }
};
struct Tree {
    Leaf single;
    std::vector<Leaf> items{Leaf{1}, Leaf{2}, Leaf{3}};
    // Plain numbers in a list have no field name of their own, so their path ends at the index, as
    // in counts[1].
    std::vector<int32_t> counts{4, 5};
    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "single", single);
        engine::Field(v, "items", items);
        engine::Field(v, "counts", counts);
    }
};

// The first part visits without editing and fixes the form of the paths: a dot before a nested
// name and an index from 0 in brackets. The second part edits one path at a time and compares the
// whole tree, so a write that lands on a neighbour is noticed.
TEST(OverlayFieldEditorTest, AFieldIsEditedByItsPathAndARangedOneStaysInItsRange) {
    {
        Tree tree;
        // No field has an empty path, so the empty function is never called.
        Script script("", {});
        Overlay::FieldEditor editor(script);
        tree.VisitFields(editor);
        EXPECT_EQ(script.seen,
                  (std::vector<std::string>{"single.value", "items[0].value", "items[1].value",
                                            "items[2].value", "counts[0]", "counts[1]"}));
        EXPECT_FALSE(editor.Changed());
    }
    struct Case {
        const char* path;
        std::function<void(EditedField::Value)> set;
        Tree expected;
    };
    // Builds the tree a case should end with; the first count is always 4, as no case edits it.
    const auto tree = [](float single, float a, float b, float c, int32_t x) {
        Tree t;
        t.single.value = single;
        t.items = {Leaf{a}, Leaf{b}, Leaf{c}};
        t.counts = {4, x};
        return t;
    };
    const Case cases[] = {
        {"items[1].value", SetTo(7.5f), tree(0, 1, 7.5f, 3, 5)},
        {"single.value", SetTo(42.0f), tree(10, 1, 2, 3, 5)},  // beyond its range: brought back
        {"counts[1]", SetTo(int32_t{-3}), tree(0, 1, 2, 3, -3)},
    };
    for (const Case& c : cases) {
        // Each case starts from a new tree, so an edit does not carry over into the next one.
        Tree edited;
        Script script(c.path, c.set);
        Overlay::FieldEditor editor(script);
        edited.VisitFields(editor);
        EXPECT_TRUE(editor.Changed()) << c.path;
        EXPECT_EQ(edited.single.value, c.expected.single.value) << c.path;
        // Leaf has no comparison of its own, so the items are compared value by value.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(edited.items[i].value, c.expected.items[i].value) << c.path << " " << i;
        }
        EXPECT_EQ(edited.counts, c.expected.counts) << c.path;
    }
}

// Puts the main camera in the menu with its settings loaded, so an edit of the settings can be
// followed to the camera's position.
class OverlayEditTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        Quoriel::Managers::SettingsManager::Initialize();
        settings = Entities::CameraMain::cameraSettings();
        ASSERT_NE(settings, nullptr);
        // The test edits the loaded asset itself, so a copy of its menu values is kept for
        // TearDown.
        kept = settings->menu;
        rig = &Quoriel::Managers::PrefabsManager::Instantiate<Entities::CameraMain>(
            "Cameras/camera.main");
        // The rig is made directly here, so the step that follows a reset is called by hand before
        // the application starts.
        rig->OnPostReset();
        Directors::Director::Initialize(nullptr);
        Quoriel::Events::ApplicationStarted.Call();
    }
    void TearDown() override {
        settings->menu = kept;
        Directors::Director::ResetForTests();
        Quoriel::Managers::SettingsManager::ResetForTests();
        GameplayTest::TearDown();
    }
    // The camera's place within its rig, which is what the settings describe.
    glm::vec3 Inner() const { return rig->camera.Get()->GetLocalPosition(); }

    Settings::Camera* settings = nullptr;
    Settings::CameraParameters kept;
    Entities::CameraMain* rig = nullptr;
};

// The overlay's edit path is the live edit's: the asset hears of it through OnEdited, and the
// camera in the menu takes the edited placement at once. Looking without editing tells nothing.
TEST_F(OverlayEditTest, AnEditedCameraSettingPutsTheCameraInItsNewPlacement) {
    // The camera has to stand at its menu placement first, or a later match would prove nothing.
    ASSERT_EQ(Inner(), settings->menu.position);
    const glm::vec3 moved = settings->menu.position + glm::vec3(0, 2, -3);
    rig->camera.Get()->SetLocalPosition(glm::vec3(9));  // where no hook would put it
    Script look("", {});
    EXPECT_FALSE(Overlay::EditAsset(*settings, look));
    EXPECT_EQ(Inner(), glm::vec3(9)) << "nothing edited, nothing applied";
    // Shows that the visit did reach the field, so the unchanged camera is not owed to an empty
    // visit.
    EXPECT_NE(std::find(look.seen.begin(), look.seen.end(), "menu.position"), look.seen.end());

    // The new position differs from the old by 2 up and 3 back, and from the 9s set above, so the
    // camera can stand there only if the edit was applied.
    Script edit("menu.position", SetTo(moved));
    EXPECT_TRUE(Overlay::EditAsset(*settings, edit));
    EXPECT_EQ(settings->menu.position, moved);
    EXPECT_EQ(Inner(), moved);
}

// Drawn by the GL driver in an offscreen window, as the game's window draws.
class OverlayWindowTest : public engine::testing::SceneTest {
protected:
    static void SetUpTestSuite() { window_ = engine::testing::GlWindow(480, 320, &why_); }
    void SetUp() override {
        SceneTest::SetUp();
        // Without a window the tests are skipped with the reason, so a machine without a GL driver
        // does not fail them.
        if (window_ == nullptr) {
            GTEST_SKIP() << why_;
        }
        engine::Resources::SetRoot(engine::Resources::DefaultRoot());  // the font
        engine::RenderSystem::Install();
        auto& camera = ActiveScene().CreateObject("Camera").AddComponent<engine::Camera>();
        // A plain background and no other objects make two frames equal unless something is drawn
        // over them.
        camera.SetClearFlags(engine::CameraClearFlags::SolidColor);
        camera.SetBackgroundColor(engine::Color(0.2f, 0.6f, 0.3f, 1.0f));
        // Clears a quit that an earlier test may have asked for.
        engine::Application::ResetQuit();
    }
    void TearDown() override {
        engine::RenderSystem::Uninstall();
        SceneTest::TearDown();
    }
    // One frame through the window, its events first; the pixels it showed.
    using Pixels = std::vector<uint8_t>;
    // The screen is captured in the callback of the one frame that runs, and the pixels are copied
    // out because the image ends with this function.
    Pixels Frame() {
        engine::Texture2D image;
        window_->Run(1, 1.0f / 60.0f, [&](long) {
            engine::RenderSystem::Instance().CaptureScreen(image);
            return true;
        });
        return Pixels(image.Pixels().begin(), image.Pixels().end());
    }
    // The events wait in SDL's queue, so the key takes effect in the next Frame and not here. Each
    // press has its release, so the second press is a new one and not a held key. SDL_PushEvent
    // returns 1 when the event was queued.
    static void PressF1() {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = SDLK_F1;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
    }
    // Counts the pixels that differ in red, green or blue. Each takes four bytes, and the fourth,
    // alpha, is left out.
    static long Differing(const Pixels& pa, const Pixels& pb) {
        long n = 0;
        for (size_t i = 0; i + 3 < pa.size() && i + 3 < pb.size(); i += 4) {
            n += pa[i] != pb[i] || pa[i + 1] != pb[i + 1] || pa[i + 2] != pb[i + 2];
        }
        return n;
    }

    static inline engine::SdlWindow* window_ = nullptr;  // never closed, see support/gl_window.h
    static inline std::string why_;
};

// Takes a frame without an overlay as the measure, then compares it with frames while the overlay
// is hidden, shown and hidden again. Phase timing has to follow the same path: on while shown, off
// otherwise.
TEST_F(OverlayWindowTest, F1ShowsTheOverlayOverTheFrameAndHidesItLeavingNothingBehind) {
    const Pixels plain = Frame();
    Overlay::Overlay overlay;
    overlay.Attach(*window_);
    const Pixels hidden = Frame();
    EXPECT_EQ(Differing(plain, hidden), 0) << "hidden, nothing is drawn";
    EXPECT_EQ(overlay.DrawnFrames(), 0) << "and no frame of its own is made";
    EXPECT_FALSE(engine::PlayerLoop::PhaseTiming()) << "nor a clock read";

    PressF1();
    const Pixels shown = Frame();
    ASSERT_TRUE(overlay.Shown());
    EXPECT_EQ(overlay.DrawnFrames(), 1);
    EXPECT_TRUE(engine::PlayerLoop::PhaseTiming());
    // For 480 by 320 pixels this is 153600, so the overlay has to change more than 15360 of them
    // but not all.
    const auto pixels = static_cast<long>(shown.size() / 4);
    EXPECT_GT(Differing(plain, shown), pixels / 10) << "the overlay covers part of the screen";
    EXPECT_LT(Differing(plain, shown), pixels) << "and the game shows beside it";

    PressF1();
    const Pixels again = Frame();
    EXPECT_FALSE(overlay.Shown());
    EXPECT_EQ(Differing(plain, again), 0) << "hidden again, the frame is the game's alone";
    // One more hidden frame: the count of drawn frames has to stay at the single one that was
    // shown.
    Frame();
    EXPECT_EQ(overlay.DrawnFrames(), 1);
    EXPECT_FALSE(engine::PlayerLoop::PhaseTiming());
}

}  // namespace
}  // namespace Quoriel::Application::Testing
