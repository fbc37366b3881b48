// A whole start-up of the UI frame from templates: the scene manager makes the cameras, the
// canvas and the presentations; UI state changes show and hide the screens and the panel with
// their phases; a scripted press on the menu's button raises the button events.

#include <gtest/gtest.h>

#include <filesystem>

#include "appframe/base_ui_state_machine.h"
#include "appframe/director.h"
#include "appframe/events.h"
#include "appframe/panel.h"
#include "engine/app/player_loop.h"
#include "engine/assets/resources.h"
#include "engine/input/input.h"
#include "engine/physics/register_types.h"
#include "engine/render/camera.h"
#include "engine/render/render_types.h"
#include "engine/render/screen.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_router.h"
#include "engine/ui/ui_types.h"
#include "framework/entity_hooks.h"
#include "framework/managers/camera_manager.h"
#include "framework/managers/canvas_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "framework/managers/scenes_manager.h"
#include "framework/managers/tweens_manager.h"
#include "framework/types.h"
#include "support/scene_fixture.h"

namespace Quoriel {
namespace {

// An empty screen: the test needs no more than its type, which the state machine names and Find
// looks up, and which SetUpTestSuite registers before a template is made.
struct MenuScreen : Screens::Screen {
    FLOSS_OBJECT(MenuScreen, Screens::Screen, "Tests.Scene.MenuScreen")
};
struct GameScreen : Screens::Screen {
    FLOSS_OBJECT(GameScreen, Screens::Screen, "Tests.Scene.GameScreen")
};
// Unlike the other two screens, this one is in the state machine's registry but not among the
// types SetUpTestSuite registers, and the canvas gets no presentation for it. Changing to it
// therefore shows nothing and lets the test see what the others do.
struct FinishScreen : Screens::Screen {
    FLOSS_OBJECT(FinishScreen, Screens::Screen, "Tests.Scene.FinishScreen")
};
struct TopPanel : Panels::Panel {
    FLOSS_OBJECT(TopPanel, Panels::Panel, "Tests.Scene.TopPanel")
};

class TestUI : public BaseUIStateMachine {
    FLOSS_OBJECT(TestUI, BaseUIStateMachine, "Tests.Scene.TestUI")

protected:
    const UIStateRegistry& GetStateRegistry() const override {
        // Built once, on the first call, by the lambda. Being static, it outlives the state
        // machine of each test, so the returned reference stays valid.
        static const UIStateRegistry registry = [] {
            UIStateRegistry r;
            r.AddScreen<MenuScreen>();
            r.AddScreen<GameScreen>();
            r.AddScreen<FinishScreen>();
            return r;
        }();
        return registry;
    }
};

class SceneScenarioTest : public engine::testing::SceneTest {
protected:
    // Runs once before the first test of the suite, so what it registers has to serve all three
    // tests. State that a test changes is reset in SetUp and TearDown instead.
    static void SetUpTestSuite() {
        engine::RegisterRenderTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterUITypes();
        RegisterFrameworkTypes();
        InstallEntityHooks();
        engine::TypeRegistry::Register<MenuScreen>();
        engine::TypeRegistry::Register<GameScreen>();
        engine::TypeRegistry::Register<TopPanel>();
    }
    void SetUp() override {
        SceneTest::SetUp();
        engine::Resources::SetRoot(std::filesystem::path(FLOSS_TEST_FIXTURES) / "scene");
        engine::Tweens::Clear();
        // Tweens and their manager are static, so both are emptied before the manager starts
        // again. Otherwise a test could begin with tweens of the one before.
        Managers::TweensManager::ResetForTests();
        Managers::TweensManager::Initialize();
        engine::Input::Reset();
        engine::PointerRouter::Instance().Reset();
        // Run's ticks route the scripted press and advance the show and hide phases through these
        // two systems. TearDown takes the same two out again.
        engine::PlayerLoop::AddSystem(engine::PointerRouter::Instance());
        engine::PlayerLoop::AddSystem(engine::TweenSystem::Instance());
        engine::PlayerLoop::SetInputSource(&input);
        ui = MakeStateMachine<TestUI>();
        // One subscriber listens to all three events, so the list tells how many were raised but
        // not which.
        for (auto* e : {&Events::ButtonDown, &Events::ButtonUp, &Events::ButtonClicked}) {
            *e += recordButton;
        }
    }
    void TearDown() override {
        // The subscriber is a member of the fixture and dies with it, so it has to leave the
        // static events here.
        for (auto* e : {&Events::ButtonDown, &Events::ButtonUp, &Events::ButtonClicked}) {
            *e -= recordButton;
        }
        SceneTest::TearDown();  // destroys the presentations, which leave the bus
        ui.reset();
        engine::PlayerLoop::SetInputSource(nullptr);
        engine::PlayerLoop::RemoveSystem(engine::PointerRouter::Instance());
        engine::PlayerLoop::RemoveSystem(engine::TweenSystem::Instance());
        // The managers hold their entities in static fields. They are reset after the scene is
        // gone, so that the next test can initialize them anew.
        Managers::ScenesManager::ResetForTests();
        Managers::CanvasManager::ResetForTests();
        Managers::PrefabsManager::ResetForTests();
        Managers::TweensManager::ResetForTests();
        engine::Tweens::Clear();
        engine::Resources::SetRoot(engine::Resources::DefaultRoot());
    }
    void Run(float seconds) {
        // The small margin keeps rounding in the sum from adding a tick. Run(0.3f) ticks at t = 0
        // to 0.25, six times, and stops when t is about 0.3, even if the sum falls slightly short
        // of it.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
            engine::PlayerLoop::Tick(0.05f);
        }
    }
    template <class P>
    P& Find() {
        // The argument true makes the search include inactive objects, which the presentations are
        // after their first frame. The result is dereferenced unchecked, so P must have a
        // presentation under the canvas.
        return *Managers::CanvasManager::canvas.Get()->Owner().GetComponentInChildren<P>(true);
    }

    std::unique_ptr<TestUI> ui;
    engine::ScriptedInput input;
    // Static, so that the subscriber's lambda needs no capture. It also keeps its entries from
    // test to test, and a test that counts must clear it first.
    static inline std::vector<std::string> buttons;
    Event<>::Subscriber recordButton{[] { buttons.push_back("event"); }};
};

TEST_F(SceneScenarioTest, ScreensPanelsAndAButtonFromTemplates) {
    Managers::ScenesManager::Initialize();

    // Cameras, their stack and the canvas.
    ASSERT_NE(Managers::CameraManager::camera.Get(), nullptr);
    ASSERT_NE(Managers::CameraManager::ui.Get(), nullptr);
    engine::Camera* main = Managers::CameraManager::camera.Get()->GetCamera();
    // The interface camera is stacked on the main camera, and it is the sole entry.
    ASSERT_EQ(main->Stack().size(), 1u);
    EXPECT_EQ(main->Stack()[0].Get(), Managers::CameraManager::ui.Get()->GetCamera());
    ASSERT_NE(Managers::CanvasManager::canvas.Get(), nullptr);
    EXPECT_EQ(Managers::CanvasManager::canvas.Get()->GetName(), "canvas") << "no (Clone) suffix";

    // Presentations under the canvas in orderInParent order.
    std::vector<std::string> order;
    for (engine::Transform* child :
         Managers::CanvasManager::canvas.Get()->GetTransform().Children()) {
        order.push_back(child->Object().Name());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"game", "menu", "top"}));

    // Their first frame hides them.
    Run(0.05f);
    // These references stay good for the whole test, because changing screens deactivates the
    // presentations and does not destroy them.
    auto& menu = Find<MenuScreen>();
    auto& game = Find<GameScreen>();
    auto& top = Find<TopPanel>();
    EXPECT_FALSE(menu.Owner().ActiveSelf());
    EXPECT_FALSE(top.Owner().ActiveSelf());
    // The two states are used below: the panel shows together with the menu and stays when the
    // game screen comes.
    EXPECT_EQ(top.states.size(), 2u);

    // The menu shows with its phase; its button is locked until the phase ends.
    ui->ChangeScreen<MenuScreen>();
    // No frame has run since the change, so the screen is created and its phase begun within the
    // call itself.
    EXPECT_TRUE(menu.IsCreated());
    EXPECT_TRUE(menu.IsShowAnimationRunning());
    ASSERT_EQ(menu.InteractableButtons().size(), 1u);
    Entities::Button& play = *menu.InteractableButtons()[0];
    EXPECT_FALSE(play.IsInteractable());
    EXPECT_TRUE(top.IsCreated()) << "the panel shows with (MenuScreen, null)";
    EXPECT_FALSE(game.IsCreated());
    // Six ticks here and six more below put the end of the menu's phase between 0.3 and 0.6
    // seconds, while the panel's ends within the first 0.3.
    Run(0.3f);
    EXPECT_TRUE(menu.IsShowAnimationRunning());
    EXPECT_FALSE(top.IsShowAnimationRunning()) << "the panel's phase is shorter";
    Run(0.3f);
    EXPECT_FALSE(menu.IsShowAnimationRunning());
    EXPECT_TRUE(play.IsInteractable());

    // A press in the middle of the screen lands on the button.
    const long now = static_cast<long>(engine::Time::FrameCount());
    const glm::vec2 centre = glm::vec2(engine::Screen::Width(), engine::Screen::Height()) * 0.5f;
    // Frames are counted from the present one. The single tick of Run(0.05f) reaches now + 1, the
    // press, and the two ticks of Run(0.1f) reach now + 3, the release. The pressed state can so
    // be checked in between.
    input.Press(now + 1, centre).Release(now + 3, centre);
    buttons.clear();
    Run(0.05f);
    EXPECT_TRUE(play.IsPressed());
    auto* image = play.targetGraphic.Get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetColor(), engine::Color(0.5f, 0.5f, 0.5f, 1)) << "pressed colour";
    Run(0.1f);
    EXPECT_FALSE(play.IsPressed());
    EXPECT_EQ(buttons.size(), 3u) << "ButtonDown, ButtonUp, ButtonClicked";

    // The game screen: the menu hides with its phase, the panel stays.
    ui->ChangeScreen<GameScreen>();
    EXPECT_TRUE(menu.IsHideAnimationRunning());
    EXPECT_FALSE(play.IsInteractable()) << "locked while hiding";
    EXPECT_TRUE(game.IsCreated());
    EXPECT_TRUE(top.IsCreated());
    Run(0.3f);
    // The menu stays created while its hide phase runs, and is disposed and deactivated when the
    // phase ends.
    EXPECT_FALSE(menu.IsCreated());
    EXPECT_FALSE(menu.Owner().ActiveSelf());
    EXPECT_TRUE(play.IsInteractable()) << "unlocked once disposed";

    // A screen the panel does not list hides it.
    ui->ChangeScreen<FinishScreen>();
    // No frame runs between the change and these checks, so the game screen and the panel are both
    // disposed at once, without waiting for a phase.
    EXPECT_FALSE(game.IsCreated());
    EXPECT_FALSE(top.IsCreated());

    // The "Auto" templates come with the application loaded.
    Events::ApplicationLoaded.Call();
    EXPECT_NE(ActiveScene().Find("note"), nullptr);
}

TEST_F(SceneScenarioTest, TheManagersReadTheirEntitiesAsNullOnceDestroyed) {
    Managers::ScenesManager::Initialize();
    ASSERT_NE(Managers::CameraManager::ui.Get(), nullptr);
    // The entities are destroyed directly in the scene, and the managers are not told. Their
    // stored references must notice it by themselves and read as null.
    ActiveScene().DestroyImmediate(Managers::CameraManager::camera.Get()->Owner());
    ActiveScene().DestroyImmediate(Managers::CameraManager::ui.Get()->Owner());
    ActiveScene().DestroyImmediate(Managers::CanvasManager::canvas.Get()->Owner());
    EXPECT_EQ(Managers::CameraManager::camera.Get(), nullptr);
    EXPECT_EQ(Managers::CameraManager::ui.Get(), nullptr);
    EXPECT_EQ(Managers::CanvasManager::canvas.Get(), nullptr);
    // With the canvas gone this has to return quietly. Nothing is checked afterwards: the test
    // passes by getting past the call.
    Managers::CanvasManager::OnDirectorStarted();  // finds nothing to set up
}

TEST_F(SceneScenarioTest, OutsideTheFirstSceneOnlyTheAutoTemplatesAreMade) {
    // The scene is loaded before the managers start, because Initialize decides by the active
    // scene whether to make the cameras and the canvas.
    engine::Scene::Load("Level", 1);
    Managers::ScenesManager::Initialize();
    EXPECT_EQ(Managers::CameraManager::camera.Get(), nullptr);
    EXPECT_EQ(Managers::CanvasManager::canvas.Get(), nullptr);
    // Zero objects also shows that the note is not made by Initialize but by the event that
    // follows.
    EXPECT_EQ(ActiveScene().ObjectCount(), 0u);
    Events::ApplicationLoaded.Call();
    EXPECT_NE(ActiveScene().Find("note"), nullptr);
}

}  // namespace
}  // namespace Quoriel
