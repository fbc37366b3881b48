// The whole loop headless with scripted taps: the boot behind the preloader, the menu, a level
// started by the tap to start, won by the player's finish, a tap back to the menu with the next
// level; then a loss that replays the same level.

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_text.h"
#include "framework/managers/camera_manager.h"
#include "game/entities/player.h"
#include "game/flow/panels.h"
#include "game/flow/screens.h"
#include "game/managers/currency_manager.h"
#include "game_fixture.h"

namespace Quoriel::Application {
namespace {

using Controllers::GlobalStateMachine;
using Managers::LevelsManager;
using Names = std::vector<std::string>;

class FlowScenarioTest : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        journal.clear();
        Events::LevelStarted += levelStarted;
        Events::LevelSucceed += levelSucceed;
        Events::LevelFailed += levelFailed;
        Events::LevelFinished += levelFinished;
        Events::PreReset += preReset;
        Events::PostReset += postReset;
        GlobalStateMachine& flow = Flow();
        flow.GetState<GlobalStateMachine::Menu>().enter += menuEnter;
        flow.GetState<GlobalStateMachine::Finish>().enter += finishEnter;
    }
    void TearDown() override {
        Events::LevelStarted -= levelStarted;
        Events::LevelSucceed -= levelSucceed;
        Events::LevelFailed -= levelFailed;
        Events::LevelFinished -= levelFinished;
        Events::PreReset -= preReset;
        Events::PostReset -= postReset;
        GameTest::TearDown();
    }
    static GlobalStateMachine& Flow() {
        return static_cast<GlobalStateMachine&>(BaseGlobalStateMachine::GetInstance());
    }
    static std::string Shown(Quoriel::Entities::Text* text) {
        return text ? text->GetValue() : "(none)";
    }

    static inline Names journal;
    Event<int>::Subscriber levelStarted{
        [](int level) { journal.push_back("LevelStarted " + std::to_string(level)); }};
    Event<int, int>::Subscriber levelSucceed{[](int level, int value) {
        journal.push_back("LevelSucceed " + std::to_string(level) + " " + std::to_string(value));
    }};
    Event<int, int>::Subscriber levelFailed{[](int level, int value) {
        journal.push_back("LevelFailed " + std::to_string(level) + " " + std::to_string(value));
    }};
    Event<int>::Subscriber levelFinished{
        [](int level) { journal.push_back("LevelFinished " + std::to_string(level)); }};
    Event<>::Subscriber preReset{[] {
        EXPECT_FALSE(GlobalStateMachine::IsMenuState()) << "no state during the pre-reset";
        journal.push_back("PreReset");
    }};
    Event<>::Subscriber postReset{[] { journal.push_back("PostReset (after the machines)"); }};
    Delegate<> menuEnter{[] {
        EXPECT_TRUE(GlobalStateMachine::IsMenuState());
        journal.push_back("Menu enter");
    }};
    Delegate<> finishEnter{[] {
        journal.push_back("Finish enter, stored level " +
                          std::to_string(engine::Preferences::GetInt("values.level", -1)));
    }};
};

TEST_F(FlowScenarioTest, BootWinTapLossAndReplay) {
    // The boot starts when the scene set-up makes the preloader, which shows from its first
    // frame and fills its bar with every step.
    std::vector<std::pair<float, std::string>> steps;
    Screens::Preloader::SetStepObserver(
        [&steps](float progress, const std::string& name) { steps.emplace_back(progress, name); });
    Start();
    auto* preloader = Find<Screens::Preloader>();
    ASSERT_NE(preloader, nullptr);
    ASSERT_NE(Directors::Director::Instance(), nullptr) << "made while the preloader was made";
    auto* bar = preloader->foreground->GetComponent<engine::Image>();
    ASSERT_EQ(steps.size(), 1u) << "the first step is reported in the same frame";
    for (int i = 0; i < 8; ++i) {
        Frame();
    }
    EXPECT_TRUE(preloader->IsCreated());
    EXPECT_FLOAT_EQ(bar->FillAmount(), steps.back().first);
    EXPECT_FALSE(preloader->description->IsActive()) << "developer mode is off";
    Boot();
    Screens::Preloader::SetStepObserver(nullptr);

    const auto list = InitializationList();
    ASSERT_EQ(steps.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(steps[i].second, list[i].name);
        EXPECT_FLOAT_EQ(steps[i].first, static_cast<float>(i) / static_cast<float>(list.size()));
    }

    // The menu: its screen, the tap to start and the balance; the preloader fades away.
    EXPECT_TRUE(GlobalStateMachine::IsMenuState());
    EXPECT_EQ(journal, (Names{"PreReset", "Menu enter", "PostReset (after the machines)"}));
    journal.clear();
    Run(1.0f);
    EXPECT_FALSE(preloader->IsCreated());
    auto* menu = Find<Screens::Menu>();
    auto* tapToStart = Find<Panels::TapToStart>();
    auto* currency = Find<Panels::Currency>();
    auto* progress = Find<Panels::GameProgress>();
    auto* win = Find<Panels::FinishWin>();
    auto* lose = Find<Panels::FinishLose>();
    auto* finish = Find<Screens::Finish>();
    ASSERT_TRUE(menu && tapToStart && currency && progress && win && lose && finish);
    EXPECT_TRUE(menu->IsCreated());
    EXPECT_TRUE(tapToStart->IsCreated());
    EXPECT_TRUE(currency->IsCreated());
    EXPECT_EQ(Shown(currency->currencyText.Get()), "0");
    EXPECT_FALSE(progress->IsCreated());
    EXPECT_EQ(LevelsManager::GetCurrentLevelIndex(), 1);

    // The first level's scheme: the camera clears to its fog colour.
    engine::Camera* camera = Quoriel::Managers::CameraManager::camera->GetCamera();
    EXPECT_EQ(camera->ClearFlags(), engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->BackgroundColor(), LevelsManager::GetCurrentLevelData()->scheme->fogColor);

    // Tap to start: the game screen with the level numbers and the bar at the progress.
    Tap();
    EXPECT_TRUE(GlobalStateMachine::IsGameState());
    EXPECT_EQ(journal, (Names{"LevelStarted 1"}));
    journal.clear();
    Run(0.5f);
    EXPECT_FALSE(menu->IsCreated());
    EXPECT_TRUE(Find<Screens::Game>()->IsCreated());
    EXPECT_TRUE(progress->IsCreated());
    EXPECT_EQ(Shown(progress->levelNumber.Get()), "1");
    EXPECT_EQ(Shown(progress->nextLevelNumber.Get()), "2");
    // The runner has set off along the level.
    EXPECT_GT(progress->progressForeground->FillAmount(), 0.0f);
    EXPECT_LT(progress->progressForeground->FillAmount(), 0.1f);
    // The bar closes a fraction of the gap to the runner's progress per late frame.
    progress->SetProgress(1.0f, 0.5f);
    const float before = progress->progressForeground->FillAmount();
    EXPECT_NEAR(before, 0.5f, 0.01f);
    Frame();
    EXPECT_NEAR(progress->progressForeground->FillAmount(),
                before * 0.95f + 0.05f * LevelsManager::GetCurrentLevelProgress(), 1e-3f);
    progress->SetProgress(0.0f, 1.0f);
    auto* debugButtons = Find<Panels::GameDebugButtons>();
    ASSERT_NE(debugButtons, nullptr);
    EXPECT_FALSE(debugButtons->IsCreated()) << "developer mode is off";
    Tap();
    EXPECT_TRUE(GlobalStateMachine::IsGameState()) << "a tap while playing changes nothing";

    // The player finishes: the number is stored at once, the level events come in order, and
    // the finish state is entered after them.
    Events::PlayerFinished.Call();
    EXPECT_EQ(journal,
              (Names{"LevelSucceed 1 0", "LevelFinished 1", "Finish enter, stored level 2"}));
    journal.clear();
    EXPECT_TRUE(GlobalStateMachine::IsFinishState());
    EXPECT_TRUE(finish->IsCreated());
    EXPECT_TRUE(win->IsCreated());
    EXPECT_FALSE(lose->IsCreated());
    EXPECT_TRUE(progress->IsHideAnimationRunning());
    Events::PlayerLosed.Call();
    EXPECT_TRUE(journal.empty()) << "a late loss after the win is ignored";
    // The counter stays on the finish screen (where a win's coins are counted in); it follows
    // the balance even while it is hidden.
    EXPECT_TRUE(currency->IsCreated());
    const int32_t paid = Managers::CurrencyManager::Get();
    currency->Hide({});
    EXPECT_FALSE(currency->IsCreated() && !currency->IsHideAnimationRunning());
    Managers::CurrencyManager::Add(5);
    EXPECT_EQ(Shown(currency->currencyText.Get()), std::to_string(paid + 5));

    // The finish screen lets the tap through to the touch control, which alone goes on to the
    // menu: one tap, one reset.
    Run(1.0f);
    EXPECT_FALSE(progress->IsCreated());
    Tap();
    EXPECT_TRUE(GlobalStateMachine::IsMenuState());
    // Menu's enter callbacks run twice: inside the reset's post-reset, then as the switch ends.
    EXPECT_EQ(journal,
              (Names{"PreReset", "Menu enter", "PostReset (after the machines)", "Menu enter"}));
    journal.clear();
    EXPECT_EQ(Flow().GetStatesHistory().size(), 1u);
    EXPECT_EQ(LevelsManager::GetCurrentLevelIndex(), 2);
    EXPECT_FALSE(LevelsManager::IsCurrentLevelRestarted());
    EXPECT_FALSE(win->IsCreated()) << "hidden at the reset";
    Run(0.5f);
    EXPECT_TRUE(menu->IsCreated());
    EXPECT_TRUE(tapToStart->IsCreated());

    // The second level has the sky scheme.
    EXPECT_EQ(camera->ClearFlags(), engine::CameraClearFlags::Skybox);
    EXPECT_NE(engine::RenderSettings::Skybox(), nullptr);

    // Level 2 lost: the lose banner, the stored number unchanged, the same level again.
    Tap();
    EXPECT_EQ(journal, (Names{"LevelStarted 2"}));
    journal.clear();
    Run(0.5f);
    EXPECT_EQ(Shown(progress->levelNumber.Get()), "2");
    Events::PlayerLosed.Call();
    EXPECT_EQ(journal,
              (Names{"LevelFailed 2 0", "LevelFinished 2", "Finish enter, stored level 2"}));
    journal.clear();
    EXPECT_TRUE(lose->IsCreated());
    EXPECT_FALSE(win->IsCreated());
    Run(3.0f);
    EXPECT_FLOAT_EQ(lose->image->GetScale().x, 1.0f) << "the banner has shrunk into place";
    EXPECT_FLOAT_EQ(lose->label->GetFade(), 1.0f);
    Tap();
    EXPECT_TRUE(GlobalStateMachine::IsMenuState());
    EXPECT_EQ(LevelsManager::GetCurrentLevelIndex(), 2);
    EXPECT_TRUE(LevelsManager::IsCurrentLevelRestarted());
    EXPECT_EQ(engine::Preferences::GetInt("values.level", -1), 2);
    EXPECT_EQ(engine::Preferences::GetInt("values.currency", -1), paid + 5) << "saved at every end";
    EXPECT_EQ(engine::Log::UnhandledCount(), 0);
}

// The largest stored number is shown as itself on both sides of the bar and stays stored after
// a win.
TEST_F(FlowScenarioTest, TheLargestLevelNumberIsShownAndKept) {
    constexpr int32_t largest = std::numeric_limits<int32_t>::max();
    const std::string shown = std::to_string(largest);
    engine::Preferences::SetInt("values.level", largest);
    Boot();
    Run(1.0f);
    Tap();
    Run(0.5f);
    auto* progress = Find<Panels::GameProgress>();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(progress->IsCreated());
    EXPECT_EQ(Shown(progress->levelNumber.Get()), shown);
    EXPECT_EQ(Shown(progress->nextLevelNumber.Get()), shown);
    Events::PlayerFinished.Call();
    EXPECT_EQ(engine::Preferences::GetInt("values.level", -1), largest);
    EXPECT_EQ(engine::Log::UnhandledCount(), 0);
}

// A level without a colour scheme fails the fog's step every frame: the error is one line of the
// log, while every frame still counts as an error.
TEST_F(FlowScenarioTest, AMissingSchemeIsLoggedOnce) {
    Boot();
    engine::LogCapture log;
    Events::SchemeSettingsChanged.Call(nullptr);
    Run(1.0f);
    int lines = 0;
    for (const engine::LogCapture::Line& line : log.Lines()) {
        lines += line.text.find("There is no colour scheme to apply") != std::string::npos;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_GE(engine::Log::UnhandledCount(), 60);
}

// A finger that goes down on the tap to start, or in the first frames of the run while the menu
// is still leaving, and stays down is a hold of the touch control: the runner rolls at once, and
// letting go runs again.
TEST_F(FlowScenarioTest, AHoldFromTheStartRollsAtOnce) {
    struct Case {
        const char* what;
        int tapReleaseAfter;  // frames from the tap's press to its release; 0 = no tap first
        int pressAfter;       // frames from the tap (or the menu) to the held press
    };
    const Case cases[] = {
        {"the press that starts the game", 0, 0},
        {"a press two frames after the tap", 1, 2},
        {"a press while the menu fades out", 1, 6},
    };
    Boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(1.0f);  // the menu has settled in
        ASSERT_TRUE(GlobalStateMachine::IsMenuState());
        const glm::vec2 centre =
            glm::vec2(engine::Screen::Width(), engine::Screen::Height()) * 0.5f;
        const long now = static_cast<long>(engine::Time::FrameCount());
        if (c.tapReleaseAfter > 0) {
            input.Press(now + 1, centre).Release(now + 1 + c.tapReleaseAfter, centre);
        }
        input.Press(now + 1 + c.pressAfter, centre);
        for (int i = 0; i <= c.pressAfter + 3; ++i) {
            Frame();
        }
        EXPECT_TRUE(GlobalStateMachine::IsGameState());
        EXPECT_TRUE(Entities::Control::isPointerDown) << "the control holds";
        Entities::Player* player = Managers::CharactersManager::GetPlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_NE(
            dynamic_cast<Entities::Player::RollRun*>(player->GetStateMachine()->GetCurrentState()),
            nullptr)
            << "rolling";
        const long later = static_cast<long>(engine::Time::FrameCount());
        input.Release(later + 1, centre);
        Run(0.1f);
        EXPECT_FALSE(Entities::Control::isPointerDown);
        EXPECT_NE(
            dynamic_cast<Entities::Player::Run*>(player->GetStateMachine()->GetCurrentState()),
            nullptr)
            << "running again";
        // Back to the menu for the next case.
        Events::PlayerLosed.Call();
        Run(1.0f);
        Tap();
        ASSERT_TRUE(GlobalStateMachine::IsMenuState());
    }
    EXPECT_EQ(engine::Log::UnhandledCount(), 0);
}

// The developer panel of the remote parameters: its info button shows what arrived, or the
// failure text; parameters that are not a JSON object are an error naming the panel.
TEST_F(FlowScenarioTest, TheRemotePanelShowsWhatArrived) {
    Boot();
    auto* remote = Find<Panels::Remote>();
    ASSERT_NE(remote, nullptr);
    EXPECT_FALSE(remote->IsCreated()) << "hidden with developer mode off";
    static std::string alert;
    Panels::Remote::showAlert = [](const std::string& title, const std::string& message) {
        alert = title + ": " + message;
    };
    remote->OnInfoButtonPressed();
    EXPECT_EQ(alert, "Remote Parameters: No remote parameters");

    try {
        Events::RemoteParametersReceived.Call("[1, 2");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("remote parameters for the panel remote"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(remote->isRemoteParametersReceived);

    const std::string parameters = R"({"version": "1.4.2", "unrelated": 3})";
    Events::RemoteParametersReceived.Call(parameters);
    EXPECT_EQ(remote->version, "1.4.2");
    EXPECT_EQ(remote->textVersion->GetValue(), "version 1.4.2");
    EXPECT_TRUE(remote->textVersion->Owner().ActiveSelf());
    EXPECT_FALSE(remote->textReceivedFailed->Owner().ActiveSelf());
    remote->OnInfoButtonPressed();
    EXPECT_EQ(alert, "Remote Parameters: " + parameters);
    Panels::Remote::showAlert = &Alert::Show;
}

}  // namespace
}  // namespace Quoriel::Application
