// The settings, the pause and the keys of a desktop player, played headless: the switches go
// through the facades into the store and come back after a restart, Escape pauses a level and
// goes back a step at a time, and the space bar starts from the menu.

#include <string>

#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "framework/audio/sound.h"
#include "framework/device/device.h"
#include "game/flow/panels.h"
#include "game/flow/pause_panel.h"
#include "game/flow/screens.h"
#include "game/flow/settings_panel.h"
#include "game/managers/levels_manager.h"
#include "game_fixture.h"

namespace Quoriel::Application {
namespace {

using Controllers::GlobalStateMachine;
using Row = Panels::Settings::Row;

// Boots the game without a window and drives it the way a player would, with key events fed into
// the fixture's input and clicks on buttons found by name. The outcome is read back from the
// feature facades, the preference store, the texts on the panels and the time scale. Panels take
// time to come in and go out, so a test lets the game run for a moment after opening or closing
// one, before it clicks again. The facades keep static state and are therefore reset on both sides
// of each test.
class OptionsTest : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Sound::ResetForTests();
        Music::ResetForTests();
        Vibration::ResetForTests();
    }
    void TearDown() override {
        // A test that stops early in a pause leaves the time scale at 0, which would freeze the
        // clock for the tests after it. The vibration slot is cleared for the same reason: a test
        // may have replaced it.
        engine::Time::SetTimeScale(1.0f);
        Vibration::isAvailable.Clear();
        Sound::ResetForTests();
        Music::ResetForTests();
        Vibration::ResetForTests();
        GameTest::TearDown();
    }

    // Schedules the press for the next frame and the release two frames later, counted from the
    // current frame, so the key is seen held in between. The run at the end has to be long enough
    // to cover both frames.
    void Key(engine::Key key) {
        const long now = static_cast<long>(engine::Time::FrameCount());
        engine::InputEvent down;
        down.kind = engine::InputEvent::Kind::KeyDown;
        down.key = static_cast<int>(key);
        // Copied from the press so that both carry the same key.
        engine::InputEvent up = down;
        up.kind = engine::InputEvent::Kind::KeyUp;
        input.At(now + 1, down).At(now + 3, up);
        Run(0.1f);
    }
    // A click on the button of that name below the presentation, as the pointer gives it.
    static void Click(Presentations::Presentation& on, const std::string& name) {
        std::vector<Quoriel::Entities::Button*> buttons;
        on.Owner().GetComponentsInChildren(buttons, true);
        for (Quoriel::Entities::Button* button : buttons) {
            if (button->GetName() == name) {
                // A failed assertion here leaves only Click, not the test that called it; the
                // failure is recorded and the test runs on. It usually means that a run is needed
                // before the click, to let the panel finish its show.
                ASSERT_TRUE(on.IsCreated() && !on.IsContentLocked()) << name << " is not shown";
                // A locked button swallows the click without failing, as it does for a real
                // pointer, so a test can click one and check that nothing changed.
                if (button->IsInteractable()) {
                    button->pointerClick.Invoke();
                }
                return;
            }
        }
        FAIL() << "no button " << name;
    }
    // Finds a row's label by its place in the hierarchy: a text on an object named "state" whose
    // grandparent bears the row's name. Each such text must therefore sit at least two levels
    // deep. A row that is not found gives "(none)", which fails the caller's comparison instead of
    // crashing.
    static std::string StateText(Panels::Settings& panel, const std::string& row) {
        std::vector<Quoriel::Entities::Text*> texts;
        panel.Owner().GetComponentsInChildren(texts, true);
        for (Quoriel::Entities::Text* text : texts) {
            if (text->Owner().Name() == "state" &&
                text->GetTransform().Parent()->Parent()->Object().Name() == row) {
                return text->GetValue();
            }
        }
        return "(none)";
    }
    // Goes through the gear's own button, so the menu must be showing. The run lets the panel come
    // in and unlock its buttons.
    void OpenSettingsFromMenu() {
        auto* gear = Find<Panels::SettingsButton>();
        ASSERT_NE(gear, nullptr) << "the menu has a gear";
        auto* button = gear->GetComponent<Quoriel::Entities::Button>();
        ASSERT_NE(button, nullptr);
        button->pointerClick.Invoke();
        Run(0.5f);
    }
    static bool Paused() { return Panels::IsLevelPaused(); }
};

TEST_F(OptionsTest, SwitchesToggleTheFacadesAndShowTheStoredStatesAfterARestart) {
    // Set before Boot, because availability is taken into account when the states are loaded;
    // later on the vibration switch would already be off.
    Vibration::isAvailable.Replace([] { return true; });
    Boot();
    Run(1.0f);
    auto* settings = Find<Panels::Settings>();
    auto* tap = Find<Panels::TapToStart>();
    ASSERT_TRUE(settings && tap);
    EXPECT_FALSE(settings->IsCreated());
    OpenSettingsFromMenu();
    EXPECT_TRUE(settings->IsCreated());
    EXPECT_FALSE(tap->IsCreated()) << "the tap to start gives way to the settings";
    EXPECT_TRUE(GlobalStateMachine::IsMenuState());

    struct Case {
        // Names the button for Click and also the row for StateText, so the two objects must share
        // the name.
        const char* button;
        Row row;
        const char* key;
        FeatureState (*state)();
    };
    const Case cases[] = {
        {"sound", Row::Sound, "states.sound", &Sound::GetState},
        {"music", Row::Music, "states.music", &Music::GetState},
        {"vibration", Row::Vibration, "states.vibration", &Vibration::GetState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(StateText(*settings, c.button), "ON");
        Click(*settings, c.button);
        EXPECT_EQ(c.state(), FeatureState::Disabled);
        // The store holds 1 for off and 0 for on. The default -1 would mean that the click had
        // written nothing.
        EXPECT_EQ(engine::Preferences::GetInt(c.key, -1), 1);
        EXPECT_EQ(StateText(*settings, c.button), "OFF");
        EXPECT_FALSE(settings->IsShownOn(c.row));
    }
    // Sound back on; the others stay off.
    Click(*settings, "sound");
    EXPECT_EQ(engine::Preferences::GetInt("states.sound", -1), 0);
    Click(*settings, "close");
    Run(0.5f);
    EXPECT_FALSE(settings->IsCreated());
    EXPECT_TRUE(tap->IsCreated()) << "closing goes back to the menu as it was";

    // A restart of the store: what it reads from its file is what the panel shows.
    ASSERT_TRUE(engine::Preferences::Save());
    // Closing and reopening the file drops the store's memory, and the resets below drop the
    // facades' own, so the states loaded afterwards can only come from the file.
    engine::Preferences::Close();
    engine::Preferences::Open(prefsFile.string());
    Sound::ResetForTests();
    Music::ResetForTests();
    Vibration::ResetForTests();
    Sound::LoadState();
    Music::LoadState();
    Vibration::LoadState();
    OpenSettingsFromMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Sound was switched twice and is on again; music and vibration were switched once and
        // must come back off.
        const bool on = c.row == Row::Sound;
        EXPECT_EQ(c.state(), on ? FeatureState::Enabled : FeatureState::Disabled);
        EXPECT_EQ(StateText(*settings, c.button), on ? "ON" : "OFF");
    }
}

TEST_F(OptionsTest, AFeatureTheDeviceLacksIsShownOffAndCannotBeSwitchedOn) {
    Boot();  // no vibration here: its slot reports none
    Run(1.0f);
    OpenSettingsFromMenu();
    auto* settings = Find<Panels::Settings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(Vibration::GetState(), FeatureState::Disabled) << "unavailable at load";
    EXPECT_EQ(StateText(*settings, "vibration"), "N/A");
    std::vector<Quoriel::Entities::Button*> buttons;
    settings->Owner().GetComponentsInChildren(buttons, true);
    for (Quoriel::Entities::Button* button : buttons) {
        // The show unlocks its buttons as it ends; this one stays locked.
        EXPECT_EQ(button->IsInteractable(), button->GetName() != "vibration") << button->GetName();
    }
    Click(*settings, "vibration");
    // The click above stops at the locked button, so the handler is also called directly to show
    // that it refuses by itself.
    settings->OnVibrationPressed();
    EXPECT_EQ(Vibration::GetState(), FeatureState::Disabled);
    // The off state comes from the device, not from the player, so it must not be stored as a
    // choice.
    EXPECT_FALSE(engine::Preferences::HasKey("states.vibration")) << "no choice was made";
}

TEST_F(OptionsTest, EscapeAndBackPauseTheLevelAndResumeIt) {
    for (const engine::Key key : {engine::Key::Escape, engine::Key::Back}) {
        SCOPED_TRACE(key == engine::Key::Escape ? "escape" : "back");
        Boot();
        Run(1.0f);
        Key(key);
        EXPECT_FALSE(Paused()) << "nothing to pause on the menu";
        EXPECT_TRUE(GlobalStateMachine::IsMenuState());
        Tap();
        Run(0.5f);
        ASSERT_TRUE(GlobalStateMachine::IsGameState());
        auto* pause = Find<Panels::Pause>();
        ASSERT_NE(pause, nullptr);

        Key(key);
        EXPECT_TRUE(Paused());
        EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
        // Half a second passes with the time scale at 0, and the panel must still finish its show
        // in it.
        Run(0.5f);
        EXPECT_TRUE(pause->IsCreated());
        // The game's clock and its physics steps stand still; the panel's own tweens run.
        const float time = engine::Time::TimeSinceStart();
        const float fixed = engine::Time::FixedTime();
        Run(1.0f);
        // Exact equality is right for these floats: a stopped clock adds nothing, so there is no
        // rounding to allow for.
        EXPECT_EQ(engine::Time::TimeSinceStart(), time);
        EXPECT_EQ(engine::Time::FixedTime(), fixed);

        Key(key);
        EXPECT_FALSE(Paused());
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
        Run(0.5f);
        EXPECT_FALSE(pause->IsCreated());
        // The key's run and the half second after it make about 0.6 s, less the frames before the
        // key is handled; 0.4 s leaves room for those.
        EXPECT_GT(engine::Time::TimeSinceStart(), time + 0.4f);
        EXPECT_GT(engine::Time::FixedTime(), fixed + 0.4f);
        EXPECT_TRUE(GlobalStateMachine::IsGameState());

        // Gives the second key a fresh game. After the last pass the set-up leaves a live fixture
        // behind for the teardown that GoogleTest runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(OptionsTest, ThePausesButtonsResumeOpenTheSettingsOverItAndQuitToTheMenu) {
    Boot();
    Run(1.0f);
    Tap();
    Run(0.5f);
    // Remembered so that quitting can be told apart from finishing: a win would move the number
    // on.
    const int level = Managers::LevelsManager::GetCurrentLevelIndex();
    auto* pause = Find<Panels::Pause>();
    auto* settings = Find<Panels::Settings>();
    ASSERT_TRUE(pause && settings);

    // Resume.
    ASSERT_TRUE(Panels::PauseLevel());
    Run(0.5f);
    Click(*pause, "resume");
    // Checked without a run in between, since the time must go on at once and not wait for the
    // panel to leave.
    EXPECT_FALSE(Paused());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

    // The settings over the pause keep the time still; Escape steps back to the pause, then
    // out of it.
    Key(engine::Key::Escape);
    Run(0.5f);
    // The first visit to the settings ends with Escape and the second with the close button; both
    // must lead back to the pause with the time still stopped.
    Click(*pause, "settings");
    Run(0.5f);
    EXPECT_TRUE(settings->IsCreated());
    EXPECT_FALSE(pause->IsCreated());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    Key(engine::Key::Escape);
    Run(0.5f);
    EXPECT_FALSE(settings->IsCreated());
    EXPECT_TRUE(pause->IsCreated());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    Click(*pause, "settings");
    Run(0.5f);
    Click(*settings, "close");
    Run(0.5f);
    EXPECT_TRUE(pause->IsCreated()) << "closing the settings goes back to the pause";
    Key(engine::Key::Escape);
    EXPECT_FALSE(Paused());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

    // Quit: the menu with the same level to play, and the time running.
    Key(engine::Key::Escape);
    Run(0.5f);
    Click(*pause, "quit");
    Run(0.5f);
    EXPECT_TRUE(GlobalStateMachine::IsMenuState());
    EXPECT_FALSE(Paused());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(pause->IsCreated());
    EXPECT_EQ(Managers::LevelsManager::GetCurrentLevelIndex(), level);
    EXPECT_TRUE(Find<Panels::TapToStart>()->IsCreated());
    // The quit level has to be playable again, which also shows that the menu left behind reacts
    // to a tap as usual.
    Tap();
    EXPECT_TRUE(GlobalStateMachine::IsGameState()) << "the level plays again";
}

TEST_F(OptionsTest, SpaceStartsFromTheMenuOnlyWhileTheTapToStartShows) {
    Boot();
    Run(1.0f);
    OpenSettingsFromMenu();
    // The open settings have taken the place of the tap to start, so the key finds nothing to
    // start.
    Key(engine::Key::Space);
    EXPECT_TRUE(GlobalStateMachine::IsMenuState()) << "not through the settings";
    Key(engine::Key::Escape);
    Run(0.5f);
    EXPECT_FALSE(Find<Panels::Settings>()->IsCreated()) << "Escape closes the settings";
    // The same key now works because closing the settings has brought the tap to start back.
    Key(engine::Key::Space);
    EXPECT_TRUE(GlobalStateMachine::IsGameState());
    Run(0.5f);
    EXPECT_TRUE(Find<Screens::Game>()->IsCreated());
    Key(engine::Key::Space);
    EXPECT_TRUE(GlobalStateMachine::IsGameState()) << "space while playing is the runner's";
}

}  // namespace
}  // namespace Quoriel::Application
