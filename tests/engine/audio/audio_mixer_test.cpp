/*
 * Checks the samples and voice positions that the mixer produces. The tests change a source, call
 * Update to publish the change, and then Mix to render a block. Passing 0 to Update publishes
 * without moving the sources' own time. When the gain of a voice that is already sounding changes,
 * the change is spread over one block, so exact levels are checked in the block after it.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "engine/audio/audio_mixer_group.h"
#include "tests/engine/audio/audio_fixture.h"

namespace engine {
namespace {

class AudioMixerTest : public testing::AudioTest {};

TEST_F(AudioMixerTest, SourcesAddUpWithTheirVolumesGroupsAndMute) {
    AudioMixerGroup master("master", nullptr, 0.5f);
    AudioMixerGroup effects("effects", &master, 0.5f);
    AudioSource& a = MakeSource(ConstantClip(0.25f, 1.0f));
    AudioSource& b = MakeSource(ConstantClip(0.5f, 1.0f));
    a.Play();
    b.Play();
    struct Case {
        const char* what;
        float volumeA;
        bool muteA;
        AudioMixerGroup* outputB;
        float master;
        float expected;
    };
    // Gains multiply along the path and the sources then add up. Through effects and master, b
    // gives 0.5 * 0.5 * 0.5 = 0.125, and a adds 0.25 for 0.375. The master volume scales the whole
    // sum: 0.75 * 0.5 is also 0.375.
    const Case cases[] = {
        {"both at full volume", 1, false, nullptr, 1, 0.75f},
        {"a at half volume", 0.5f, false, nullptr, 1, 0.625f},
        {"b through two groups at half volume", 1, false, &effects, 1, 0.375f},
        {"b through the master group only", 1, false, &master, 1, 0.5f},
        {"a muted", 1, true, nullptr, 1, 0.5f},
        {"master volume", 1, false, nullptr, 0.5f, 0.375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.SetVolume(c.volumeA);
        a.SetMute(c.muteA);
        b.SetOutput(c.outputB);
        Audio().SetMasterVolume(c.master);
        Audio().Update(0);
        const std::vector<float> ramp = Mix();
        // Index 126 is the left sample of frame 63, the last in the block.
        EXPECT_NEAR(ramp[126], c.expected, 1e-5) << "the ramp ends at the new level";
        const std::vector<float> out = Mix();
        for (float sample : out) {
            ASSERT_NEAR(sample, c.expected, 1e-5);
        }
    }
    EXPECT_TRUE(a.IsPlaying()) << "a muted source plays on";
    // A ramp is a ramp: the level moves within the block, not at its start.
    a.SetVolume(0);
    b.SetVolume(0);
    Audio().SetMasterVolume(1);
    b.SetOutput(nullptr);
    Audio().Update(0);
    const std::vector<float> fade = Mix();
    // The last case left the level at 0.375, so a fade that starts from there is still above 0.3
    // in its first frame.
    EXPECT_GT(fade[0], 0.3f);
    EXPECT_NEAR(fade[126], 0.0f, 1e-6);
}

TEST_F(AudioMixerTest, PitchAndSampleRateSetTheReadingSpeed) {
    std::vector<float> ramp(1000);
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    for (float& v : ramp) {
        // Sample i holds i / 1000, so an output value tells which place in the clip it was read
        // from.
        v /= 1000.0f;
    }
    struct Case {
        float pitch;
        int rate;
        double step;  // clip frames per output frame
    };
    // The step is pitch * rate / 48000, for example 2 * 96000 / 48000 = 4. Even then 100 output
    // frames use only 400 of the clip's 1000.
    const Case cases[] = {{1, 48000, 1},   {2, 48000, 2}, {0.5f, 48000, 0.5},
                          {1, 24000, 0.5}, {2, 96000, 4}, {0.5f, 96000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << " rate " << c.rate);
        AudioSource& s = MakeSource(MakeClip(ramp, 1, c.rate));
        s.SetPitch(c.pitch);
        s.Play();
        Audio().Update(0);
        const std::vector<float> out = Mix(100);
        for (size_t f = 0; f < 100; f += 7) {
            // At a step of 0.5, frame 7 falls at clip position 3.5, so the expected 0.0035 lies
            // between two samples and needs interpolation.
            ASSERT_NEAR(out[f * 2], static_cast<float>(f * c.step / 1000.0), 1e-5) << f;
        }
        double position = 0;
        ASSERT_TRUE(Audio().Mixer().Position(AudioSystem::VoiceKey(s), position));
        EXPECT_NEAR(position, 100 * c.step, 1e-9);
        // The source goes before the next case, or its voice would be added to that case's output.
        DestroyImmediate(s.Owner());
    }
}

TEST_F(AudioMixerTest, OneShotsFallSilentLoopsWrapPausedVoicesHold) {
    AudioClip& clip = MakeClip(std::vector<float>(100, 0.5f));
    ASSERT_EQ(clip.SampleFrames(), 100u);
    AudioSource& once = MakeSource(clip);
    once.Play();
    Audio().Update(0);
    Mix(64);
    std::vector<float> out = Mix(64);
    // The first block used 64 of the 100 frames, which leaves 36: frame 35 is the last with sound.
    EXPECT_FLOAT_EQ(out[35 * 2], 0.5f);
    EXPECT_FLOAT_EQ(out[36 * 2], 0.0f) << "the clip ended after 100 frames";
    EXPECT_FLOAT_EQ(Mix(64)[0], 0.0f);

    once.SetLoop(true);
    once.Play();  // a new play restarts the voice
    Audio().Update(0);
    for (int block = 0; block < 5; ++block) {
        out = Mix(64);
        for (float sample : out) {
            ASSERT_FLOAT_EQ(sample, 0.5f) << "block " << block;
        }
    }
    double before = 0;
    ASSERT_TRUE(Audio().Mixer().Position(AudioSystem::VoiceKey(once), before));
    // Five blocks of 64 are 320 frames, three full passes and 20 frames into the fourth.
    EXPECT_NEAR(before, 320 % 100, 1e-9);

    once.Pause();
    Audio().Update(0);
    out = Mix(64);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    double held = 0;
    ASSERT_TRUE(Audio().Mixer().Position(AudioSystem::VoiceKey(once), held));
    // The block mixed during the pause must not move the position at all, hence the exact
    // comparison.
    EXPECT_EQ(held, before);
    once.UnPause();
    Audio().Update(0);
    EXPECT_FLOAT_EQ(Mix(64)[0], 0.5f);

    // Stopping takes the voice out of the mix.
    once.Stop();
    Audio().Update(0);
    EXPECT_FLOAT_EQ(Mix(64)[0], 0.0f);
    EXPECT_EQ(Audio().PublishedVoices(), 0u);
}

TEST_F(AudioMixerTest, StereoClipsKeepTheirChannels) {
    std::vector<float> samples;
    for (int i = 0; i < 200; ++i) {
        samples.push_back(0.1f);
        samples.push_back(-0.3f);
    }
    AudioSource& s = MakeSource(MakeClip(samples, 2));
    s.SetVolume(0.5f);
    s.Play();
    Audio().Update(0);
    const std::vector<float> out = Mix();
    // Indices 10 and 11 are the left and right samples of frame 5, each at half the clip's level.
    EXPECT_FLOAT_EQ(out[10], 0.05f);
    EXPECT_FLOAT_EQ(out[11], -0.15f);
}

}  // namespace
}  // namespace engine
