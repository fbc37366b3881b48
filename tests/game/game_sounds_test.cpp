// The game's sounds on a booted game (the null audio backend: sources keep time, nothing is
// heard): which reference each event plays, at which pitch, and that the stored states silence
// them.

#include <functional>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/transform.h"
#include "framework/audio/audio_nodes.h"
#include "framework/audio/sound.h"
#include "framework/device/device.h"
#include "game/effects/game_sounds.h"
#include "game_fixture.h"

namespace Quoriel::Application {
namespace {

using Audio::Reference;
using Effects::GameSounds;

// Starts each test in the booted menu and judges sound by the active nodes of the pools, not by
// any audio output. A test raises an event directly and then reads what Playing or MusicPlaying
// finds.
class GameSoundsTest : public testing::GameTest {
protected:
    // Hides the base function of the same name, so the base has to be called here. The audio types
    // are registered before the boot in SetUp creates anything that uses them.
    static void SetUpTestSuite() {
        GameTest::SetUpTestSuite();
        engine::RegisterAudioTypes();  // the audio nodes' sources and the clips
    }
    void SetUp() override {
        GameTest::SetUp();
        Boot();
    }
    // The audio is reset before the base class clears the scene and the pools. The vibration
    // delegate is cleared because a test may have put in a lambda that refers to its own local
    // vector.
    void TearDown() override {
        Sound::ResetForTests();
        Music::ResetForTests();
        Vibration::vibrate.Clear();
        GameTest::TearDown();
    }

    // Looks through every root of the scene, where Find looks only below the canvas. Null when
    // there is none, which the tests assert against before using it.
    static GameSounds* Sounds() {
        std::vector<GameSounds*> found;
        for (engine::Transform* root : engine::Scene::Active().Roots()) {
            root->Object().GetComponentsInChildren(found, true);
        }
        return found.empty() ? nullptr : found.front();
    }
    // The references of the sound nodes playing now, with their pitch.
    static std::vector<std::pair<const Reference*, float>> Playing() {
        // The nodes come in the order of the pool's active elements, and the tests rely on it: the
        // gate is expected before the layer. A node without a source reports pitch 0.
        std::vector<std::pair<const Reference*, float>> playing;
        for (auto* node :
             Quoriel::Managers::PoolsManager::GetPoolsActiveElements<Audio::Entities::Sound>()) {
            const engine::AudioSource* source = node->Source();
            playing.emplace_back(node->GetReference(), source ? source->Pitch() : 0.0f);
        }
        return playing;
    }
    static size_t MusicPlaying() {
        size_t count = 0;
        for (auto* node :
             Quoriel::Managers::PoolsManager::GetPoolsActiveElements<Audio::Entities::Music>()) {
            // Adds 1 for a node and 0 for a null entry.
            count += node != nullptr;
        }
        return count;
    }
};

// The cases share one game and run in order, and the order matters: a loss before the finish line
// plays the crash, while the same event after it plays the girl's no.
TEST_F(GameSoundsTest, EachEventPlaysItsReference) {
    GameSounds* game = Sounds();
    ASSERT_NE(game, nullptr) << "made when the application started";
    struct Case {
        const char* what;
        // Kept as a function so that the event is raised inside the loop, after the earlier sounds
        // were stopped.
        std::function<void()> raise;
        std::vector<Reference*> expected;
    };
    const std::vector<Case> cases = {
        {"a tap", [] { Events::PointerDown.Call(); }, {game->tap}},
        {"a gate", [] { Events::CandyLayerAdded.Call(3); }, {game->gate, game->layer}},
        {"a topping", [] { Events::ToppingStuck.Call(); }, {game->topping}},
        {"a crash", [] { Events::PlayerLosed.Call(); }, {game->hit}},
        {"the finish line", [] { Events::PlayerReachedFinishLine.Call(); }, {game->finishLine}},
        {"the girl's no", [] { Events::PlayerLosed.Call(); }, {game->lose}},
        {"the girl's yes", [] { Events::PlayerFinished.Call(); }, {game->win}},
    };
    for (const Case& c : cases) {
        // Silences the previous case, so that the nodes found afterwards belong to this event
        // alone.
        Sound::Stop();
        c.raise();
        std::vector<const Reference*> played;
        for (const auto& [reference, pitch] : Playing()) {
            played.push_back(reference);
        }
        std::vector<const Reference*> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(played, expected) << c.what;
        // Guards against a false match: a null reference expected and a null reference played
        // would compare equal above.
        for (const Reference* reference : expected) {
            EXPECT_NE(reference, nullptr) << c.what << ": the template names it";
        }
    }
}

TEST_F(GameSoundsTest, TheGateRisesWithTheLayers) {
    GameSounds* game = Sounds();
    ASSERT_NE(game, nullptr);
    float previous = 0.0f;
    // Each pitch must be strictly higher than the one before, so the step from 5 to 8 layers also
    // shows that the upper limit is not reached by 5.
    for (int layers : {2, 3, 5, 8}) {
        Sound::Stop();
        Events::CandyLayerAdded.Call(layers);
        const auto playing = Playing();
        ASSERT_FALSE(playing.empty());
        // A gate plays two sounds; the first is the gate, whose pitch is the one compared here.
        EXPECT_EQ(playing.front().first, game->gate);
        EXPECT_GT(playing.front().second, previous) << layers << " layers";
        previous = playing.front().second;
    }
    EXPECT_LE(game->GatePitch(1000), game->gatePitchMax) << "a long run stays within its range";
    EXPECT_FLOAT_EQ(game->GatePitch(1), 1.0f) << "the bare candy at the clip's own pitch";
}

TEST_F(GameSoundsTest, TheMusicLoopsUntilTheVerdictAndComesBackWithTheMenu) {
    GameSounds* game = Sounds();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->MusicNode(), nullptr) << "the menu has its music";
    EXPECT_EQ(game->MusicNode()->GetReference(), game->music);
    EXPECT_EQ(MusicPlaying(), 1u);
    Tap();
    // About 720 frames. A loop that started a new node at each turn would show up as a second one.
    Run(12.0f);  // longer than the loop: still the one node
    EXPECT_EQ(MusicPlaying(), 1u);
    Events::PlayerFinished.Call();
    EXPECT_EQ(MusicPlaying(), 0u) << "the jingle plays over silence";
    // Raised directly, without playing a whole reset, to stand for the return to the menu.
    Quoriel::Events::PostReset.Call();
    EXPECT_EQ(MusicPlaying(), 1u) << "back in the menu";
    // This one arrives while the music is already playing, so it must keep the existing node and
    // not add another.
    Quoriel::Events::PostReset.Call();
    EXPECT_EQ(MusicPlaying(), 1u) << "never twice";
}

TEST_F(GameSoundsTest, TheStoredStatesSilenceIt) {
    GameSounds* game = Sounds();
    ASSERT_NE(game, nullptr);
    // Flips the stored state, so it relies on music being on after the boot; the emptied
    // preferences leave it at its default.
    Music::ToggleState();
    EXPECT_EQ(MusicPlaying(), 0u) << "switching music off stops the loop";
    EXPECT_EQ(game->MusicNode(), nullptr);
    Sound::ChangeState(FeatureState::Disabled);
    Events::PointerDown.Call();
    Events::CandyLayerAdded.Call(2);
    Events::ToppingStuck.Call();
    Events::PlayerReachedFinishLine.Call();
    Events::PlayerFinished.Call();
    // This event restarts the music in the test above; here the stored state has to hold it back.
    Quoriel::Events::PostReset.Call();
    EXPECT_TRUE(Playing().empty());
    EXPECT_EQ(MusicPlaying(), 0u);

    Music::ToggleState();
    // The toggle alone starts the loop, with no further reset event.
    EXPECT_EQ(MusicPlaying(), 1u) << "switching music on in the menu starts the loop";
    Sound::ChangeState(FeatureState::Enabled);
    Events::PointerDown.Call();
    // Exactly one: the events raised while sound was off are not kept and played later.
    EXPECT_EQ(Playing().size(), 1u);
}

TEST_F(GameSoundsTest, AGateAWinAndALossVibrateWhenVibrationIsOn) {
    std::vector<Vibration::Style> felt;
    Vibration::vibrate.Replace([&felt](Vibration::Style style) { felt.push_back(style); });
    Vibration::SetState(FeatureState::Enabled);
    Events::PointerDown.Call();
    Events::CandyLayerAdded.Call(2);
    Events::ToppingStuck.Call();
    Events::PlayerFinished.Call();
    Events::PlayerLosed.Call();
    // Five events give three entries: the gate is light, the win medium and the loss heavy, while
    // the tap and the topping add nothing.
    EXPECT_EQ(felt,
              (std::vector<Vibration::Style>{Vibration::Style::Light, Vibration::Style::Medium,
                                             Vibration::Style::Heavy}));
    // Emptied so that the check below sees only what happens after switching off.
    felt.clear();
    Vibration::SetState(FeatureState::Disabled);
    Events::CandyLayerAdded.Call(3);
    Events::PlayerFinished.Call();
    EXPECT_TRUE(felt.empty()) << "switched off";
}

}  // namespace
}  // namespace Quoriel::Application
