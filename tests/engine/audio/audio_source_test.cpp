/*
 * Checks a source's play state, time, distance attenuation and panning, and how mixer groups
 * combine. The state tests step time with explicit Update calls and read the source back without
 * mixing anything. The rolloff and panning tests publish with Update(0), let one block pass for
 * the gain ramp, and compare the next block with the expected level for each ear. One test runs
 * through PlayerLoop instead and has to restore the global time scale and system list afterwards.
 */
#include <gtest/gtest.h>

#include "engine/app/player_loop.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "tests/engine/audio/audio_fixture.h"

namespace engine {
namespace {

class AudioSourceTest : public testing::AudioTest {
protected:
    // Updates until the source stops; the number of updates, or -1 if it plays on.
    int UpdatesUntilStopped(AudioSource& s, float dt, int limit = 200) {
        // The limit ends the wait for sources that never stop: at 1/8 s per update, 200 updates
        // are 25 s, far longer than the slowest one-shot tested here needs.
        for (int i = 1; i <= limit; ++i) {
            Audio().Update(dt);
            if (!s.IsPlaying()) {
                return i;
            }
        }
        return -1;
    }
};

// No device here: the sources keep time on the main thread all the same.
TEST_F(AudioSourceTest, OneShotsEndAfterTheirLengthOverThePitchLoopsPlayOn) {
    struct Case {
        float pitch;
        bool loop;
        int updates;  // of 1/8 s for a one-second clip; -1 plays on
    };
    // A one-shot needs 1 / (pitch * 0.125) updates: 8 at pitch 1, 4 at pitch 2 and 16 at pitch
    // 0.5. At pitch 0 the time never moves, so the source plays on without looping. Steps of 1/8 s
    // are exact in binary, so the end is met on the exact update.
    const Case cases[] = {{1, false, 8}, {2, false, 4}, {0.5f, false, 16},
                          {1, true, -1}, {2, true, -1}, {0, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << " loop " << c.loop);
        AudioSource& s = MakeSource(ConstantClip(0.5f, 1.0f, 1000));
        s.SetPitch(c.pitch);
        s.SetLoop(c.loop);
        s.Play();
        EXPECT_TRUE(s.IsPlaying());
        EXPECT_EQ(UpdatesUntilStopped(s, 0.125f), c.updates);
        if (!s.IsPlaying()) {
            EXPECT_EQ(s.Time(), 0.0f) << "a finished source is back at the start";
        }
        DestroyImmediate(s.Owner());
    }
    // A looping source's time wraps around the clip.
    AudioSource& looping = MakeSource(ConstantClip(0.5f, 1.0f, 1000));
    looping.SetLoop(true);
    looping.Play();
    // Twelve updates make 1.5 s, which wraps once around the one-second clip and leaves 0.5.
    for (int i = 0; i < 12; ++i) {
        Audio().Update(0.125f);
    }
    EXPECT_FLOAT_EQ(looping.Time(), 0.5f);
}

TEST_F(AudioSourceTest, PauseKeepsThePlaceStopAndPlayStartOver) {
    AudioSource& s = MakeSource(ConstantClip(0.5f, 1.0f, 1000));
    s.Pause();
    EXPECT_FALSE(s.IsPaused()) << "only a playing source pauses";
    s.Play();
    Audio().Update(0.25f);
    s.Pause();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(s.IsPaused());
    // These updates add up to 2.5 s, more than the whole clip, so a source whose time ran on
    // during the pause would have finished.
    for (int i = 0; i < 10; ++i) {
        Audio().Update(0.25f);
    }
    EXPECT_FLOAT_EQ(s.Time(), 0.25f);
    s.UnPause();
    Audio().Update(0.25f);
    EXPECT_FLOAT_EQ(s.Time(), 0.5f);
    // From 0.875 only 0.125 s is left, so the single update that follows reaches the end exactly.
    s.SetTime(0.875f);
    Audio().Update(0.125f);
    EXPECT_FALSE(s.IsPlaying()) << "the jump brought the end closer";
    s.Play();
    Audio().Update(0.25f);
    // Play on a source that is already playing goes back to the start instead of carrying on from
    // 0.25.
    s.Play();
    EXPECT_FLOAT_EQ(s.Time(), 0.0f);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_FALSE(s.IsPaused());
    EXPECT_EQ(s.Time(), 0.0f);

    // A new clip stops the source; disabling stops it; enabling plays it when asked to.
    s.Play();
    s.SetClip(&ConstantClip(0.1f, 1.0f, 1000));
    EXPECT_FALSE(s.IsPlaying());
    s.Play();
    s.SetEnabled(false);
    EXPECT_FALSE(s.IsPlaying());
    // Set only after the source was disabled, so it is the enabling that follows which starts it
    // again.
    s.SetPlayOnCreation(true);
    s.SetEnabled(true);
    EXPECT_TRUE(s.IsPlaying());
}

TEST_F(AudioSourceTest, KeepsRealTimeWhenTheGameIsPaused) {
    // Tick reaches the audio system only while it is registered with the loop.
    PlayerLoop::AddSystem(Audio());
    AudioSource& s = MakeSource(ConstantClip(0.5f, 1.0f, 1000));
    s.Play();
    Time::SetTimeScale(0);
    // Seven ticks make 0.875 s, just short of the end, and the eighth completes the second. With a
    // time scale of 0, only unscaled time can get there.
    for (int i = 0; i < 7; ++i) {
        PlayerLoop::Tick(0.125f);
    }
    EXPECT_TRUE(s.IsPlaying());
    PlayerLoop::Tick(0.125f);
    EXPECT_FALSE(s.IsPlaying());
    // The time scale and the list of systems are global, so both are put back for the tests that
    // follow.
    Time::SetTimeScale(1);
    PlayerLoop::RemoveSystem(Audio());
}

TEST_F(AudioSourceTest, RolloffCurvesAtDistances) {
    struct Case {
        RolloffMode mode;
        float minDistance, maxDistance;
        float distance;
        float gain;
    };
    // Logarithmic gain is minDistance / distance, held at 1 inside the minimum and at its value
    // for maxDistance beyond it: 2 / 8 is 0.25, and 1000 counts as 500. Linear gain falls from 1
    // at the minimum to 0 at the maximum: (110 - 60) / (110 - 10) is 0.5. The custom curve is read
    // at distance / maxDistance, so 25 gives 0.25, half way from 1 to 0.2, which is 0.6.
    const Case cases[] = {
        {RolloffMode::Logarithmic, 1, 500, 0.5f, 1},
        {RolloffMode::Logarithmic, 1, 500, 4, 0.25f},
        {RolloffMode::Logarithmic, 2, 500, 8, 0.25f},
        {RolloffMode::Logarithmic, 1, 500, 1000, 1.0f / 500},
        {RolloffMode::Linear, 10, 110, 5, 1},
        {RolloffMode::Linear, 10, 110, 60, 0.5f},
        {RolloffMode::Linear, 10, 110, 200, 0},
        // The custom curve below: 1 at the source, 0.2 at half the maximum, 0 at it.
        {RolloffMode::Custom, 1, 100, 0, 1},
        {RolloffMode::Custom, 1, 100, 25, 0.6f},
        {RolloffMode::Custom, 1, 100, 50, 0.2f},
        {RolloffMode::Custom, 1, 100, 75, 0.1f},
        {RolloffMode::Custom, 1, 100, 300, 0},
    };
    AudioSource& s = MakeSource(ConstantClip(0.5f, 1.0f));
    s.SetCustomRolloff(Curve({{0, 1}, {0.5f, 0.2f}, {1, 0}}, Curve::Interpolation::Linear));
    s.SetSpatialBlend(1);
    s.SetLoop(true);
    s.Play();
    // The listener stays at the origin, so the source's z coordinate is its distance.
    ActiveScene().CreateObject("ears").AddComponent<AudioListener>();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << static_cast<int>(c.mode) << " at " << c.distance);
        s.SetRolloffMode(c.mode);
        s.SetMinDistance(c.minDistance);
        s.SetMaxDistance(c.maxDistance);
        EXPECT_NEAR(s.Attenuation(c.distance), c.gain, 1e-5);
        // Straight ahead of the listener, so both ears hear the same.
        s.GetTransform().SetPosition({0, 0, c.distance});
        Audio().Update(0);
        Mix();  // gain changes are ramped over one block
        const std::vector<float> out = Mix();
        EXPECT_NEAR(out[0], 0.5f * c.gain, 1e-5);
        EXPECT_NEAR(out[1], 0.5f * c.gain, 1e-5);
    }
    // Half spatial: half way between the attenuated level and the full one.
    s.SetRolloffMode(RolloffMode::Linear);
    s.SetMinDistance(10);
    s.SetMaxDistance(110);
    s.GetTransform().SetPosition({0, 0, 60});
    s.SetSpatialBlend(0.5f);
    Audio().Update(0);
    Mix();  // the change is ramped over this block
    // The linear gain at 60 is 0.5, and a blend of 0.5 puts the result half way between that and
    // 1, at 0.75.
    EXPECT_NEAR(Mix()[0], 0.5f * 0.75f, 1e-5);
}

TEST_F(AudioSourceTest, SpatialSourcesPanByTheirDirectionFromTheListener) {
    AudioSource& s = MakeSource(ConstantClip(1.0f, 1.0f), {3, 0, 0});
    s.SetSpatialBlend(1);
    s.SetMinDistance(100);  // no attenuation at this distance
    s.SetLoop(true);
    s.Play();
    SceneObject& ears = ActiveScene().CreateObject("ears");
    ears.AddComponent<AudioListener>();
    struct Case {
        const char* what;
        glm::vec3 listenerEuler;
        float spread;
        float left, right;
    };
    // A source dead ahead keeps its full level in both ears, and moving it to one side only lowers
    // the far ear. Spread brings the far ear back: 0.5 at 90 degrees and the full level at 360.
    const Case cases[] = {
        {"on the right", {0, 0, 0}, 0, 0, 1},
        {"on the left once the listener turns round", {0, 180, 0}, 0, 1, 0},
        {"ahead after a right turn", {0, 90, 0}, 0, 1, 1},
        {"spread wide", {0, 0, 0}, 90, 0.5f, 1},
        {"spread all round", {0, 0, 0}, 360, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ears.GetTransform().SetEulerAngles(c.listenerEuler);
        s.SetSpread(c.spread);
        Audio().Update(0);
        // This block carries the ramp from the previous case's panning and is thrown away.
        Mix();
        const std::vector<float> out = Mix();
        EXPECT_NEAR(out[0], c.left, 1e-4);
        EXPECT_NEAR(out[1], c.right, 1e-4);
    }
}

TEST_F(AudioSourceTest, MixerGroupsMultiplyAndRefuseLoops) {
    AudioMixerGroup master("master", nullptr, 0.5f);
    AudioMixerGroup music("music", &master, 0.5f);
    EXPECT_FLOAT_EQ(music.EffectiveVolume(), 0.25f);
    // Muting a parent counts as a volume of 0 for the groups below it, while their own volumes
    // stay as they are.
    master.SetMute(true);
    EXPECT_FLOAT_EQ(music.EffectiveVolume(), 0.0f);
    master.SetMute(false);
    LogCapture log;
    // Music already has master as its parent, so this would close a circle and the chain of
    // volumes would have no top. The call is refused with a log message and master stays without a
    // parent.
    master.SetParent(&music);
    EXPECT_EQ(master.Parent(), nullptr);
    EXPECT_TRUE(log.Contains("would make a loop"));
    EXPECT_EQ(music.Name(), "music");
}

}  // namespace
}  // namespace engine
