// The music and sound facades over their pooled nodes: stored states and events, the chance
// draw, timed returns to the pool, loops, binds, and the audio manager's lifecycle rules.

#include <memory>

#include "engine/assets/resources.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "framework/audio/audio_nodes.h"
#include "framework/audio/reference.h"
#include "framework/audio/sound.h"
#include "framework/managers/audio_manager.h"
#include "services/services_fixture.h"

namespace Quoriel {
namespace {

using Audio::Entities::Node;
using Managers::PoolsManager;

// Every test starts with a plain two-second clip and a reference to it, and then changes the
// reference for its own case.
class AudioTest : public testing::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Sound::Initialize();
        Music::Initialize();
        Managers::AudioManager::Initialize();
        Sound::ResetForTests();
        Music::ResetForTests();
        // 96,000 mono samples at 48,000 per second last 2 s. The timing tests below count from
        // this length.
        clip = engine::AudioClip::FromSamples(std::vector<float>(2 * 48000, 0.1f), 1, 48000);
        reference.clip = clip.get();
    }
    // Counts the nodes currently taken from the pool of one type; 0 means that all have been
    // returned.
    static int Active(const engine::Type& type) {
        return static_cast<int>(PoolsManager::GetPool(type).GetActiveElements().size());
    }
    // Owns the samples. The reference holds only a raw pointer to them, so the clip must live as
    // long as anything may play it.
    std::unique_ptr<engine::AudioClip> clip;
    Audio::Reference reference;
};

TEST_F(AudioTest, NodesArePooledAtStartWithTheirCounts) {
    EXPECT_EQ(PoolsManager::GetPool<Audio::Entities::Music>().Capacity(), 5);
    EXPECT_EQ(PoolsManager::GetPool<Audio::Entities::Sound>().Capacity(), 20);
    EXPECT_EQ(PoolsManager::GetPool<Audio::Entities::SoundSpatial>().Capacity(), 20);
}

TEST_F(AudioTest, TheGamesSoundsLoadThroughTheirReferences) {
    for (const char* name : {"tap", "gate", "win", "lose", "music"}) {
        auto* played =
            engine::Resources::Load<Audio::Reference>(std::string("Audio/References/") + name);
        ASSERT_NE(played, nullptr) << name;
        ASSERT_NE(played->clip, nullptr) << name;
        EXPECT_GT(played->clip->Length(), 0.05f) << name;
    }
    auto* music = engine::Resources::Load<Audio::Reference>("Audio/References/music");
    // Four bars of four beats are 16 beats, and at 120 per minute each lasts 0.5 s, which gives 8
    // s.
    EXPECT_NEAR(music->clip->Length(), 8.0f, 0.01f) << "four bars at 120 beats per minute";
    EXPECT_NE(Music::Play(*music, true), nullptr);
}

TEST_F(AudioTest, ChanceDecidesWhetherASoundPlays) {
    reference.chance = 0.0f;
    // A fixed seed makes the fifty draws the same on each run, so the test cannot fail by chance.
    engine::Random::InitState(3);
    int played = 0;
    for (int i = 0; i < 50; ++i) {
        played += Sound::Play(reference) != nullptr;
    }
    EXPECT_EQ(played, 0) << "a draw of exactly 0 is all but impossible";
    reference.chance = 1.0f;
    for (int i = 0; i < 10; ++i) {
        // Ten plays stay below the twenty nodes of the sound pool, so a null here could only come
        // from the chance draw.
        ASSERT_NE(Sound::Play(reference), nullptr);
    }
}

TEST_F(AudioTest, NothingPlaysWhileOffOrWithoutClip) {
    Audio::Reference silent;
    // A sound without a clip gives no node at all, unlike music, which hands out a node that has
    // already ended.
    EXPECT_EQ(Sound::Play(silent), nullptr);
    Sound::SetState(FeatureState::Disabled);
    EXPECT_EQ(Sound::Play(reference), nullptr);
    Music::SetState(FeatureState::Disabled);
    EXPECT_EQ(Music::Play(reference), nullptr);
}

TEST_F(AudioTest, MusicWithoutClipIsBackInItsPoolAtOnce) {
    Music::SetState(FeatureState::Enabled);
    Audio::Reference silent;
    Node* node = Music::Play(silent);
    // The returned node is not null but already back in its pool. A caller has to ask IsCreated,
    // since the pointer alone does not show that music is playing.
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->IsCreated());
    EXPECT_EQ(Active(Audio::Entities::Music::StaticType()), 0);
}

// The node is due back after 0.5 s of delay plus 2 s of clip, at 2.5 s. The checks at 2.4 s and
// 2.6 s enclose that moment, so a return that ignored the delay would fail the first of them.
TEST_F(AudioTest, DelayedSoundStartsLateAndReturnsAfterClipPlusDelay) {
    reference.delay = 0.5f;
    Node* node = Sound::Play(reference);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->Source()->IsPlaying());
    Run(0.6f);
    EXPECT_TRUE(node->Source()->IsPlaying());
    Run(1.8f);  // 2.4 s
    EXPECT_TRUE(node->IsCreated());
    Run(0.2f);  // 2.6 s
    EXPECT_FALSE(node->IsCreated());
    EXPECT_EQ(node->Source()->Clip(), nullptr) << "the clip is let go on return";
    EXPECT_EQ(Active(Audio::Entities::Sound::StaticType()), 0);
}

TEST_F(AudioTest, ALoopSetAfterPlayKeepsTheNodeUntilStopped) {
    Node* node = Sound::Play(reference);
    // Play has already fixed the return for the 2 s mark, so setting the loop afterwards must lift
    // it. Running 3 s goes past that mark.
    node->SetLoop(true);
    Run(3.0f);
    EXPECT_TRUE(node->IsCreated());
    node->Stop();
    EXPECT_FALSE(node->IsCreated());
}

TEST_F(AudioTest, BindSeesTheNodeThenNoneWhenItEnds) {
    std::vector<Node*> seen;
    Node* node = Sound::Play(reference);
    node->Bind([&seen](Node* n) { seen.push_back(n); });
    Run(2.1f);
    // The null call tells the holder to let go of its pointer: the node returns to the pool and
    // may next play another sound.
    EXPECT_EQ(seen, (std::vector<Node*>{node, nullptr}));
}

TEST_F(AudioTest, SwitchingSoundOffStopsEveryNodeStoresAndAnnounces) {
    Sound::Play(reference);
    // The same reference now selects the spatial pool, so the switch-off below has nodes to stop
    // in both pools.
    reference.spatial = true;
    Node* spatial = Sound::Play(reference);
    ASSERT_NE(spatial, nullptr);
    EXPECT_EQ(spatial->Source()->GetRolloffMode(), engine::RolloffMode::Custom);
    EXPECT_FLOAT_EQ(spatial->Source()->MaxDistance(), 300.0f);
    testing::EventJournal journal;
    journal.Watch(Events::SoundDisabled, "SoundDisabled");
    journal.Watch(Events::SoundEnabled, "SoundEnabled");

    EXPECT_EQ(Sound::ChangeState(FeatureState::Disabled), FeatureState::Disabled);
    EXPECT_EQ(Active(Audio::Entities::Sound::StaticType()), 0);
    EXPECT_EQ(Active(Audio::Entities::SoundSpatial::StaticType()), 0);
    EXPECT_EQ(StoredInt("states.sound"), 1);
    // Asking for the current state again raises no event, which is why the journal holds a single
    // SoundDisabled.
    EXPECT_EQ(Sound::ChangeState(FeatureState::Disabled), FeatureState::Disabled) << "no change";
    EXPECT_EQ(Sound::ToggleState(), FeatureState::Enabled);
    EXPECT_EQ(StoredInt("states.sound"), 0);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"SoundDisabled", "SoundEnabled"}));
}

TEST_F(AudioTest, MusicPauseIsNotStoredAndToggleResumesTheNodes) {
    Music::Enable();
    reference.clip = clip.get();
    Node* node = Music::Play(reference, true);
    ASSERT_NE(node, nullptr);
    testing::EventJournal journal;
    journal.Watch(Events::MusicPaused, "MusicPaused");
    journal.Watch(Events::MusicResumed, "MusicResumed");
    journal.Watch(Events::MusicStopped, "MusicStopped");
    journal.Watch(Events::MusicDisabled, "MusicDisabled");

    EXPECT_EQ(Music::ChangeState(FeatureState::Paused), FeatureState::Paused);
    EXPECT_TRUE(node->Source()->IsPaused());
    // The 0 is from Enable at the top of the test. Since a pause is not stored, a restart during
    // one comes back with music on.
    EXPECT_EQ(StoredInt("states.music"), 0) << "a pause is never stored";
    Music::Disable();  // stores 1, to see the resume store 0 again
    // Sets the state without storing it or raising an event: the journal has only one MusicPaused,
    // and the store still holds 1 until the toggle writes 0.
    Music::SetState(FeatureState::Paused);
    // Toggling from a pause resumes rather than switches off, and the same node plays on.
    EXPECT_EQ(Music::ToggleState(), FeatureState::Enabled);
    EXPECT_TRUE(node->Source()->IsPlaying());
    EXPECT_EQ(StoredInt("states.music"), 0);
    EXPECT_EQ(Music::ToggleState(), FeatureState::Disabled);
    EXPECT_FALSE(node->IsCreated()) << "switching music off stops it";
    EXPECT_EQ(StoredInt("states.music"), 1);
    // Only the second MusicDisabled is followed by MusicStopped. The first Disable came during a
    // pause and left the node alive, which is why it could resume.
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"MusicPaused", "MusicDisabled", "MusicResumed",
                                        "MusicDisabled", "MusicStopped"}));
}

TEST_F(AudioTest, StatesAreReadWhenTheApplicationHasLoaded) {
    // The settings document switches both on by default.
    Sound::SetState(FeatureState::Disabled);
    Music::SetState(FeatureState::Disabled);
    Events::ApplicationLoaded.Call();
    // The earlier SetState calls stored nothing, so the load finds no saved value and falls back
    // on the settings.
    EXPECT_EQ(Sound::GetState(), FeatureState::Enabled);
    EXPECT_EQ(Music::GetState(), FeatureState::Enabled);

    engine::Preferences::SetInt("states.sound", 1);
    // Availability wins over both the stored state and the default, yet the result stays in memory
    // only, so music returns once it is available again.
    Music::isAvailable.Replace([] { return false; });
    Events::ApplicationLoaded.Call();
    EXPECT_EQ(Sound::GetState(), FeatureState::Disabled);
    EXPECT_EQ(Music::GetState(), FeatureState::Disabled);
    EXPECT_EQ(StoredInt("states.music"), -1) << "unavailable music is not stored as off";
}

TEST_F(AudioTest, ManagerAnnouncesAtStartAndFollowsPauses) {
    testing::EventJournal journal;
    journal.Watch(Events::MusicEnabled, "MusicEnabled");
    journal.Watch(Events::SoundEnabled, "SoundEnabled");
    journal.Watch(Events::MusicPaused, "MusicPaused");
    journal.Watch(Events::MusicResumed, "MusicResumed");
    // Announces the states already in force, music before sound, so listeners can set themselves
    // up without a change taking place.
    Events::ApplicationStarted.Call();
    // The event carries a flag, and the manager must act on its value: with false the music stays
    // enabled and no MusicPaused is raised.
    Events::ApplicationPaused.Call(false);  // what the director raises: no pause
    EXPECT_EQ(Music::GetState(), FeatureState::Enabled);
    Events::ApplicationPaused.Call(true);
    EXPECT_EQ(Music::GetState(), FeatureState::Paused);
    Events::ApplicationResumed.Call();
    EXPECT_EQ(Music::GetState(), FeatureState::Enabled);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"MusicEnabled", "SoundEnabled",
                                                         "MusicPaused", "MusicResumed"}));
}

}  // namespace
}  // namespace Quoriel
